#include "Codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace codec {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kLineLength = 72;
constexpr std::uint8_t kInvalid = 0x80;
constexpr std::uint8_t kPad = 0x40; // '=': value 0, marked so the last group's padding can be seen

struct DecodeTable {
    std::array<std::uint8_t, 256> value{};
    constexpr DecodeTable() {
        value.fill(kInvalid);
        for (int i = 0; i < 64; ++i) {
            value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
        }
        value['='] = kPad;
    }
};

constexpr DecodeTable kDecode;

std::string_view untilNul(std::string_view s) {
    const auto nul = s.find('\0');
    return nul == std::string_view::npos ? s : s.substr(0, nul);
}

std::span<const std::uint8_t> bytesOf(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

} // namespace

std::string base64_encode(std::span<const std::uint8_t> source) {
    constexpr std::size_t kGroupsPerLine = kLineLength / 4;
    const std::size_t groups = source.size() / 3;
    const std::size_t rest = source.size() % 3;
    const bool lastLineOpen = groups % kGroupsPerLine != 0 || rest != 0;
    std::string out(groups * 4 + (rest != 0 ? 4 : 0) + groups / kGroupsPerLine + (lastLineOpen ? 1 : 0),
                    '\0');

    const std::uint8_t* in = source.data();
    char* o = out.data();
    for (std::size_t g = 1; g <= groups; ++g, in += 3) {
        o[0] = kAlphabet[in[0] >> 2];
        o[1] = kAlphabet[((in[0] & 0x03) << 4) | (in[1] >> 4)];
        o[2] = kAlphabet[((in[1] & 0x0f) << 2) | (in[2] >> 6)];
        o[3] = kAlphabet[in[2] & 0x3f];
        o += 4;
        if (g % kGroupsPerLine == 0) {
            *o++ = '\n';
        }
    }
    if (rest != 0) {
        o[0] = kAlphabet[in[0] >> 2];
        if (rest == 1) {
            o[1] = kAlphabet[(in[0] & 0x03) << 4];
            o[2] = '=';
        } else {
            o[1] = kAlphabet[((in[0] & 0x03) << 4) | (in[1] >> 4)];
            o[2] = kAlphabet[(in[1] & 0x0f) << 2];
        }
        o[3] = '=';
        o += 4;
    }
    if (lastLineOpen) {
        *o++ = '\n';
    }
    return out;
}

std::string base64_encode(std::string_view source) {
    return base64_encode(bytesOf(source));
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    // One pass: groups of four alphabet characters ('=' counts as one) become three bytes; anything outside
    // the alphabet is skipped. A count that is not a multiple of 4 shows as a partial group at the end.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::uint8_t* o = out.data();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = in + text.size();
    std::uint32_t group = 0;
    int filled = 0;
    bool wroteGroup = false;
    bool thirdIsPad = false;
    bool fourthIsPad = false;
    bool pendingThirdPad = false;
    while (in < end) {
        // Fast path: four alphabet characters in a row at a group boundary.
        if (filled == 0 && end - in >= 4) {
            const std::uint8_t a = kDecode.value[in[0]], b = kDecode.value[in[1]], c = kDecode.value[in[2]],
                               d = kDecode.value[in[3]];
            if (((a | b | c | d) & (kInvalid | kPad)) == 0) {
                const std::uint32_t v =
                    (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6) | d;
                o[0] = static_cast<std::uint8_t>(v >> 16);
                o[1] = static_cast<std::uint8_t>(v >> 8);
                o[2] = static_cast<std::uint8_t>(v);
                o += 3;
                in += 4;
                wroteGroup = true;
                thirdIsPad = false;
                fourthIsPad = false;
                continue;
            }
        }
        const std::uint8_t v = kDecode.value[*in++];
        if (v & kInvalid) {
            continue;
        }
        group = (group << 6) | (v & 0x3f);
        if (filled == 2) {
            pendingThirdPad = (v & kPad) != 0;
        }
        if (++filled == 4) {
            o[0] = static_cast<std::uint8_t>(group >> 16);
            o[1] = static_cast<std::uint8_t>(group >> 8);
            o[2] = static_cast<std::uint8_t>(group);
            o += 3;
            wroteGroup = true;
            thirdIsPad = pendingThirdPad;
            fourthIsPad = (v & kPad) != 0;
            group = 0;
            filled = 0;
        }
    }
    if (filled != 0) {
        return std::nullopt;
    }
    std::size_t size = static_cast<std::size_t>(o - out.data());
    // Only the padding of the last group shortens the output; '=' elsewhere decodes as zero bits.
    if (wroteGroup) {
        if (thirdIsPad) {
            size -= 2;
        } else if (fourthIsPad) {
            size -= 1;
        }
    }
    out.resize(size);
    return out;
}

void prepare_key(std::span<const std::uint8_t> key, rc4_key& state) {
    const std::size_t keyLength = std::min<std::size_t>(key.size(), 256);
    for (int i = 0; i < 256; ++i) {
        state.state[i] = static_cast<std::uint8_t>(i);
    }
    std::uint8_t j = 0;
    std::size_t k = 0;
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t keyByte = keyLength == 0 ? 0 : key[k];
        j = static_cast<std::uint8_t>(j + keyByte + state.state[i]);
        std::swap(state.state[i], state.state[j]);
        if (keyLength != 0) {
            k = (k + 1) % keyLength;
        }
    }
    state.x = 0;
    state.y = 0;
}

void rc4(std::span<std::uint8_t> buffer, rc4_key& state) {
    // Word-sized cells and local indices (a byte-typed index in memory would alias the table and be
    // reloaded after every swap); the keystream is XORed eight bytes at a time. The state keeps its byte
    // layout between calls.
    std::array<std::uint32_t, 256> table;
    std::copy(state.state.begin(), state.state.end(), table.begin());
    std::uint32_t* s = table.data();
    std::uint32_t x = state.x;
    std::uint32_t y = state.y;
    std::uint8_t* p = buffer.data();
    std::size_t n = buffer.size();
    for (; n >= 8; n -= 8, p += 8) {
        std::uint64_t stream = 0;
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) {
            x = (x + 1) & 0xff;
            const std::uint32_t sx = s[x];
            y = (y + sx) & 0xff;
            const std::uint32_t sy = s[y];
            s[x] = sy;
            s[y] = sx;
            stream |= std::uint64_t{s[(sx + sy) & 0xff]} << (8 * i);
        }
        if constexpr (std::endian::native == std::endian::little) {
            std::uint64_t block;
            std::memcpy(&block, p, sizeof block);
            block ^= stream;
            std::memcpy(p, &block, sizeof block);
        } else {
            for (int i = 0; i < 8; ++i) {
                p[i] ^= static_cast<std::uint8_t>(stream >> (8 * i));
            }
        }
    }
    for (; n > 0; --n, ++p) {
        x = (x + 1) & 0xff;
        const std::uint32_t sx = s[x];
        y = (y + sx) & 0xff;
        const std::uint32_t sy = s[y];
        s[x] = sy;
        s[y] = sx;
        *p ^= static_cast<std::uint8_t>(s[(sx + sy) & 0xff]);
    }
    std::copy(table.begin(), table.end(), state.state.begin());
    state.x = static_cast<std::uint8_t>(x);
    state.y = static_cast<std::uint8_t>(y);
}

std::string rc4_base64_encrypt(std::string_view password, std::string_view text) {
    password = untilNul(password);
    text = untilNul(text);
    std::vector<std::uint8_t> work(text.begin(), text.end());
    rc4_key state;
    prepare_key(bytesOf(password), state);
    rc4(work, state);
    return base64_encode(work);
}

std::string rc4_base64_decrypt(std::string_view password, std::string_view text) {
    password = untilNul(password);
    text = untilNul(text);
    auto decoded = base64_decode(text);
    if (!decoded) {
        return {};
    }
    rc4_key state;
    prepare_key(bytesOf(password), state);
    rc4(*decoded, state);
    std::string plain(decoded->begin(), decoded->end());
    if (const auto nul = plain.find('\0'); nul != std::string::npos) {
        plain.resize(nul);
    }
    return plain;
}

} // namespace codec

#include "Codec.h"

#include <algorithm>
#include <utility>

namespace codec {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kLineLength = 72;
constexpr std::uint8_t kInvalid = 0x80;

struct DecodeTable {
    std::array<std::uint8_t, 256> value{};
    constexpr DecodeTable() {
        value.fill(kInvalid);
        for (int i = 0; i < 64; ++i) {
            value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
        }
        value['='] = 0;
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
    std::size_t count = 0;
    for (const char c : text) {
        if (kDecode.value[static_cast<unsigned char>(c)] != kInvalid) {
            ++count;
        }
    }
    if (count % 4 != 0) {
        return std::nullopt;
    }

    std::vector<std::uint8_t> out(count / 4 * 3);
    std::uint8_t* o = out.data();
    std::array<std::uint8_t, 4> block{};
    std::array<char, 4> raw{};
    std::size_t filled = 0;
    bool wroteGroup = false;
    for (const char c : text) {
        const std::uint8_t v = kDecode.value[static_cast<unsigned char>(c)];
        if (v == kInvalid) {
            continue;
        }
        block[filled] = v;
        raw[filled] = c;
        if (++filled == 4) {
            o[0] = static_cast<std::uint8_t>((block[0] << 2) | (block[1] >> 4));
            o[1] = static_cast<std::uint8_t>((block[1] << 4) | (block[2] >> 2));
            o[2] = static_cast<std::uint8_t>((block[2] << 6) | block[3]);
            o += 3;
            filled = 0;
            wroteGroup = true;
        }
    }
    // Only the padding of the last group shortens the output; '=' elsewhere decodes as zero bits.
    if (wroteGroup) {
        if (raw[2] == '=') {
            out.resize(out.size() - 2);
        } else if (raw[3] == '=') {
            out.resize(out.size() - 1);
        }
    }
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
    // Word-sized cells avoid byte-store stalls in the swap; the state keeps its byte layout between calls.
    std::array<std::uint32_t, 256> s;
    std::copy(state.state.begin(), state.state.end(), s.begin());
    std::uint32_t x = state.x;
    std::uint32_t y = state.y;
    for (std::uint8_t& byte : buffer) {
        x = (x + 1) & 0xff;
        const std::uint32_t sx = s[x];
        y = (y + sx) & 0xff;
        const std::uint32_t sy = s[y];
        s[x] = sy;
        s[y] = sx;
        byte ^= static_cast<std::uint8_t>(s[(sx + sy) & 0xff]);
    }
    std::copy(s.begin(), s.end(), state.state.begin());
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

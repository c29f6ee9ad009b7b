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

// Two alphabet characters for every 12-bit value: a 3-byte group is two look-ups.
struct PairTable {
    std::array<std::uint16_t, 4096> chars{};
    constexpr PairTable() {
        for (int v = 0; v < 4096; ++v) {
            const auto hi = static_cast<std::uint8_t>(kAlphabet[v >> 6]);
            const auto lo = static_cast<std::uint8_t>(kAlphabet[v & 0x3f]);
            // In memory order: the first character at the lower address.
            chars[v] = std::endian::native == std::endian::little
                           ? static_cast<std::uint16_t>(hi | (lo << 8))
                           : static_cast<std::uint16_t>((hi << 8) | lo);
        }
    }
};

constexpr PairTable kPairs;

// The six bits of a character already in place for its position in the group; anything that is not a plain
// alphabet character ('=' included) sets the top byte, which sends the group to the careful path.
constexpr std::uint32_t kNotPlain = 0xff000000u;
struct ShiftedTables {
    std::array<std::array<std::uint32_t, 256>, 4> at{};
    constexpr ShiftedTables() {
        for (int pos = 0; pos < 4; ++pos) {
            for (int c = 0; c < 256; ++c) {
                const std::uint8_t v = kDecode.value[c];
                at[pos][c] = (v & (kInvalid | kPad)) != 0 ? kNotPlain : std::uint32_t{v} << (18 - 6 * pos);
            }
        }
    }
};

constexpr ShiftedTables kShifted;

inline std::uint32_t load3(const std::uint8_t* in) {
    return (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
}

// Four characters of the 24-bit group v.
inline void put4(char* o, std::uint32_t v) {
    const std::uint32_t chars = std::endian::native == std::endian::little
                                    ? kPairs.chars[v >> 12] | (std::uint32_t{kPairs.chars[v & 0xfff]} << 16)
                                    : (std::uint32_t{kPairs.chars[v >> 12]} << 16) | kPairs.chars[v & 0xfff];
    std::memcpy(o, &chars, 4);
}

// The three bytes of the 24-bit group v; writes a fourth byte that the next group or the final size drops.
inline void put3(std::uint8_t* o, std::uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint32_t be = __builtin_bswap32(v << 8);
        std::memcpy(o, &be, 4);
    } else {
        const std::uint32_t be = v << 8;
        std::memcpy(o, &be, 4);
    }
}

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
    constexpr std::size_t kBytesPerLine = kGroupsPerLine * 3;
    const std::size_t groups = source.size() / 3;
    const std::size_t rest = source.size() % 3;
    const bool lastLineOpen = groups % kGroupsPerLine != 0 || rest != 0;
    std::string out(groups * 4 + (rest != 0 ? 4 : 0) + groups / kGroupsPerLine + (lastLineOpen ? 1 : 0),
                    '\0');

    const std::uint8_t* in = source.data();
    char* o = out.data();
    // Whole lines first: 18 groups and a line feed, no per-group line check.
    for (std::size_t lines = source.size() / kBytesPerLine; lines > 0; --lines) {
        for (std::size_t g = 0; g < kGroupsPerLine; ++g, in += 3, o += 4) {
            put4(o, load3(in));
        }
        *o++ = '\n';
    }
    for (std::size_t g = groups % kGroupsPerLine; g > 0; --g, in += 3, o += 4) {
        put4(o, load3(in));
    }
    if (rest != 0) {
        const std::uint32_t v = (std::uint32_t{in[0]} << 16) | (rest == 2 ? std::uint32_t{in[1]} << 8 : 0);
        put4(o, v);
        o[3] = '=';
        if (rest == 1) {
            o[2] = '=';
        }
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
    const unsigned char* noLinesBefore = in;
    while (in < end) {
        // Fastest path: whole lines as the encoder writes them, 72 characters and a line feed, checked once
        // a line. A line with anything else in it goes to the paths below, which take it from its start.
        if (filled == 0 && in >= noLinesBefore) {
            while (end - in > kLineLength && in[kLineLength] == '\n') {
                std::uint8_t* const lineOut = o;
                std::uint32_t seen = 0;
                for (int g = 0; g < kLineLength / 4; ++g, in += 4, o += 3) {
                    const std::uint32_t v = kShifted.at[0][in[0]] | kShifted.at[1][in[1]] |
                                            kShifted.at[2][in[2]] | kShifted.at[3][in[3]];
                    seen |= v;
                    put3(o, v);
                }
                if ((seen & kNotPlain) != 0) {
                    in -= kLineLength;
                    o = lineOut;
                    noLinesBefore = in + kLineLength + 1;
                    break;
                }
                ++in;
                wroteGroup = true;
                thirdIsPad = false;
                fourthIsPad = false;
            }
            // The encoder's own text ends on a whole line: nothing is left to read.
            if (in == end) {
                break;
            }
        }
        // Fast path: runs of four plain alphabet characters at a group boundary.
        if (filled == 0 && end - in >= 4) {
            const std::uint8_t* const runStart = o;
            while (end - in >= 4) {
                const std::uint32_t v = kShifted.at[0][in[0]] | kShifted.at[1][in[1]] |
                                        kShifted.at[2][in[2]] | kShifted.at[3][in[3]];
                if ((v & kNotPlain) != 0) {
                    break;
                }
                put3(o, v);
                o += 3;
                in += 4;
            }
            if (o != runStart) {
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
    std::uint32_t* const s = state.state.data();
    for (std::uint32_t i = 0; i < 256; ++i) {
        s[i] = i;
    }
    std::uint8_t j = 0;
    std::size_t k = 0;
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t si = s[i];
        j = static_cast<std::uint8_t>(j + (keyLength == 0 ? 0 : key[k]) + si);
        s[i] = s[j];
        s[j] = si;
        if (++k >= keyLength) {
            k = 0;
        }
    }
    state.x = 0;
    state.y = 0;
}

void rc4(std::span<std::uint8_t> buffer, rc4_key& state) {
    // s[x+1] and s[x+2] are read two steps before they are used, ahead of the swaps in between, so a step's
    // j does not wait on the stores to the table; a swap changes one of them only when j lands on it (one
    // step in 128), a branch that is rarely taken. Byte indices wrap without masks; the keystream is XORed
    // a word at a time.
    std::uint32_t* __restrict const s = state.state.data();
    std::uint8_t x = state.x;
    std::uint8_t y = state.y;
    std::uint32_t sx = s[static_cast<std::uint8_t>(x + 1)];
    std::uint32_t sx2 = s[static_cast<std::uint8_t>(x + 2)];
    const auto step = [&] {
        x = static_cast<std::uint8_t>(x + 1);
        y = static_cast<std::uint8_t>(y + sx);
        const auto x1 = static_cast<std::uint8_t>(x + 1);
        const auto x2 = static_cast<std::uint8_t>(x + 2);
        std::uint32_t next;
        std::uint32_t next2;
        if (y == x1) [[unlikely]] {
            next = sx;
        } else {
            next = sx2;
        }
        if (y == x2) [[unlikely]] {
            next2 = sx;
        } else {
            next2 = s[x2];
        }
        const std::uint32_t sy = s[y];
        s[y] = sx;
        s[x] = sy;
        const auto out = static_cast<std::uint8_t>(s[static_cast<std::uint8_t>(sx + sy)]);
        sx = next;
        sx2 = next2;
        return out;
    };
    std::uint8_t* __restrict p = buffer.data();
    std::size_t n = buffer.size();
    // Blocks start where x+1 is a multiple of the block, so the block's cells s[x+1..] need no wrap and sit
    // at fixed offsets from one pointer (only the two cells after the block may wrap to s[0]). The same
    // step as above, written out so that the compiler keeps those offsets.
    constexpr std::size_t kBlock = 16;
    for (std::size_t lead = std::min<std::size_t>(static_cast<std::uint8_t>(-(x + 1)) % kBlock, n); lead > 0;
         --lead, --n, ++p) {
        *p ^= step();
    }
    for (; n >= kBlock; n -= kBlock, p += kBlock) {
        const auto base = static_cast<std::uint8_t>(x + 1);
        std::uint32_t* const c = s + base;
        std::uint64_t stream[kBlock / 8] = {};
#pragma GCC unroll 16
        for (std::size_t i = 0; i < kBlock; ++i) {
            y = static_cast<std::uint8_t>(y + sx);
            const auto x1 = static_cast<std::uint8_t>(base + i + 1);
            const auto x2 = static_cast<std::uint8_t>(base + i + 2);
            std::uint32_t next;
            std::uint32_t next2;
            if (y == x1) [[unlikely]] {
                next = sx;
            } else {
                next = sx2;
            }
            if (y == x2) [[unlikely]] {
                next2 = sx;
            } else {
                next2 = i + 2 < kBlock ? c[i + 2] : s[x2];
            }
            const std::uint32_t sy = s[y];
            s[y] = sx;
            c[i] = sy;
            stream[i / 8] |= std::uint64_t{static_cast<std::uint8_t>(s[static_cast<std::uint8_t>(sx + sy)])}
                             << (8 * (i % 8));
            sx = next;
            sx2 = next2;
        }
        x = static_cast<std::uint8_t>(x + kBlock);
        for (std::size_t w = 0; w < kBlock / 8; ++w) {
            if constexpr (std::endian::native == std::endian::little) {
                std::uint64_t block;
                std::memcpy(&block, p + 8 * w, sizeof block);
                block ^= stream[w];
                std::memcpy(p + 8 * w, &block, sizeof block);
            } else {
                for (std::size_t b = 0; b < 8; ++b) {
                    p[8 * w + b] ^= static_cast<std::uint8_t>(stream[w] >> (8 * b));
                }
            }
        }
    }
    for (; n > 0; --n, ++p) {
        *p ^= step();
    }
    state.x = x;
    state.y = y;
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

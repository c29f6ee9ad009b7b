/*
 * Both converters walk the input with one decoder, which yields a code point and moves the index
 * on by at least one byte, so the loops end on any input. Each then applies its own rule for NUL
 * and surrogates before encoding. No call reports an error: malformed input shows up as U+FFFD in
 * the result.
 */
#include "ModifiedUtf8.h"

#include <cstdint>

namespace jnitext {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void put3(std::string& out, char32_t c) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
}

void putStandard(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put3(out, c);
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// One sequence at text[i] in UTF-8 form: its code point and length, or U+FFFD over the bytes that cannot
// start or continue one. Surrogates are accepted here; the callers decide about them.
char32_t decode(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    int extra = 0;
    char32_t c = 0;
    // The smallest code point that needs this length; a lower one is an overlong form. 0xC1 0x81
    // decodes to 0x41, below 0x80, and is refused.
    char32_t least = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, least = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    std::size_t j = i + 1;
    for (int k = 0; k < extra; ++k, ++j) {
        if (j >= text.size() || (static_cast<std::uint8_t>(text[j]) & 0xC0) != 0x80) {
            // The index stops at the offending byte, not past it, so that byte is decoded afresh:
            // 0xE2 0x41 gives U+FFFD and then 'A'.
            i = j;
            return kReplacement;
        }
        c = (c << 6) | (static_cast<std::uint8_t>(text[j]) & 0x3F);
    }
    i = j;
    // Modified UTF-8's NUL is the one overlong form allowed.
    if (c == 0 && extra == 1) {
        return 0;
    }
    if (c < least || c > 0x10FFFF) {
        return kReplacement;
    }
    return c;
}

} // namespace

std::string toModifiedUtf8(std::string_view utf8) {
    std::string out;
    // Half as much again covers four-byte sequences, which grow to six bytes. NULs and stray bytes
    // grow more, and then the string reallocates.
    out.reserve(utf8.size() + utf8.size() / 2);
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        char32_t c = decode(utf8, i);
        // Standard UTF-8 carries no surrogates and no overlong NUL.
        if (isSurrogate(c) || (c == 0 && i - start != 1)) {
            c = kReplacement;
        }
        if (c == 0) {
            out += "\xC0\x80";
        } else if (c < 0x10000) {
            putStandard(out, c);
        } else {
            // U+1F600 leaves v = 0xF600, which splits into 0xD83D and 0xDE00, ten bits in each
            // half.
            const char32_t v = c - 0x10000;
            put3(out, 0xD800 + (v >> 10));
            put3(out, 0xDC00 + (v & 0x3FF));
        }
    }
    return out;
}

std::string fromModifiedUtf8(std::string_view modified) {
    std::string out;
    out.reserve(modified.size());
    for (std::size_t i = 0; i < modified.size();) {
        char32_t c = decode(modified, i);
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A trial index: the next sequence is consumed only if it is a low surrogate.
            // Otherwise the main loop decodes it again, so a character after a lone high surrogate
            // is kept.
            std::size_t next = i;
            const char32_t low = next < modified.size() ? decode(modified, next) : 0;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i = next;
            } else {
                c = kReplacement;
            }
        } else if (isSurrogate(c)) {
            c = kReplacement;
        }
        putStandard(out, c);
    }
    return out;
}

} // namespace jnitext

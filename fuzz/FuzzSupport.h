// Shared by the fuzz entry functions: libFuzzer calls LLVMFuzzerTestOneInput, the corpus replay test
// calls the same function for every committed corpus file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// libxml2 reports encoding trouble on standard error whatever the parse options say; a fuzzer
// would print it for every other input.
void silenceXmlErrors();

inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A property the code under test promised and broke: abort so that both libFuzzer and the replay
// test report the input.
[[noreturn]] inline void broken(const char* what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

inline void require(bool ok, const char* what) {
    if (!ok) {
        broken(what);
    }
}

// Text a terminal shows as it is: valid UTF-8 without control characters (C0, DEL, C1).
inline bool plainText(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) {
                return false;
            }
            ++i;
            continue;
        }
        const std::size_t n = c >= 0xc2 && c <= 0xdf   ? 2
                              : c >= 0xe0 && c <= 0xef ? 3
                              : c >= 0xf0 && c <= 0xf4 ? 4
                                                       : 0;
        if (n == 0 || i + n > s.size()) {
            return false;
        }
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) {
                return false;
            }
        }
        if (c == 0xc2 && static_cast<unsigned char>(s[i + 1]) < 0xa0) {
            return false; // C1
        }
        i += n;
    }
    return true;
}

} // namespace fuzz

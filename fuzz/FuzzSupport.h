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

} // namespace fuzz

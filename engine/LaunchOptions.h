// What the process was started with, for the game to read (desktop options; defaults elsewhere).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

struct LaunchOptions {
    bool headless = false;
    // --seed N: the game seeds its random source with this instead of the time.
    std::optional<std::uint32_t> seed;
    // --lang L: language the host reports instead of the system's (empty = the system's).
    std::string language;
    // --data-dir DIR (empty = the default writable directory).
    std::string dataDir;
};

} // namespace engine

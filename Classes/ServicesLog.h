#pragma once

#include <functional>
#include <string_view>

// The diagnostic log of the services (store, bridge, hosts). They do not depend on the engine, so the game
// points this at the engine's log when it starts; until then lines go to standard error.
namespace services {

using LogSink = std::function<void(std::string_view line)>;

// An empty sink restores standard error. Set it before the game's thread starts using the services.
void setLogSink(LogSink sink);

// One printf-style line per call.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace services

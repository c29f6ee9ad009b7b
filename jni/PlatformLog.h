// Where the library's log lines go: the platform log on Android (a device discards stderr), stderr
// elsewhere.
#pragma once

#include <string_view>

namespace platformlog {

void write(std::string_view line);

} // namespace platformlog

/*
 * Formats a line and hands it to the installed sink, or to standard error while the sink is empty.
 */
#include "ServicesLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

#include "Immortal.h"

namespace services {

namespace {

LogSink& sink() {
    static Immortal<LogSink> current;
    return current.get();
}

} // namespace

void setLogSink(LogSink newSink) {
    sink() = std::move(newSink);
}

void log(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    // The first formatting uses up args, so a second pass needs its own copy.
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string line;
    if (n < 0) {
        line = format;
    } else if (static_cast<std::size_t>(n) < sizeof small) {
        line.assign(small, static_cast<std::size_t>(n));
    } else {
        // The count leaves out the terminator: a 600-character line needs 601 bytes, then is cut
        // back to 600.
        line.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(line.data(), line.size(), format, again);
        line.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    if (const auto& s = sink()) {
        s(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

} // namespace services

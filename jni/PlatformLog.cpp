/*
 * Writes one log line at info level on Android, and elsewhere to stderr with a newline added.
 */
#include "PlatformLog.h"

#include <string>

#ifdef __ANDROID__
#include <android/log.h>
#else
#include <cstdio>
#endif

namespace platformlog {

void write(std::string_view line) {
#ifdef __ANDROID__
    // The copy supplies the terminating NUL, which a string_view need not have.
    __android_log_write(ANDROID_LOG_INFO, "slidemerge", std::string(line).c_str());
#else
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
#endif
}

} // namespace platformlog

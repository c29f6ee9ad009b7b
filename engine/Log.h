// The engine's diagnostic log: one printf-style line per call.
// Lines go to standard error unless a file or a capture sink is installed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// printf-style; a trailing newline is added when the format lacks one.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    // Lines after this call go to the file (appended); false when it cannot be opened (stderr stays).
    static bool toFile(const std::string& path);
    static void toStderr();
    // Replaces the destination; the previous one is returned so it can be restored.
    static Sink setSink(Sink sink);
    // Writes one line (without its newline) to the current destination.
    static void write(std::string_view line);
};

// Collects the log lines written while it lives (tests); restores the previous destination after.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    Log::Sink previous_;
};

} // namespace engine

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
// A line already made, written as log("%.*s") would write it (up to a NUL, without trailing newlines)
// but not formatted again.
void logText(std::string_view text);

// Text from outside (a script line, a file's field) as a message may quote it: printable characters and
// valid UTF-8 as they are, every other byte (controls, escape sequences, NUL, broken UTF-8) as \xNN and a
// backslash as \\, so nothing reaches a terminal raw; cut where the shown form would pass max bytes, saying
// how long the text was.
std::string shown(std::string_view text, std::size_t max = 80);

class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    // EachLine: every line reaches the file as it is written (someone may read it while the program runs).
    // WhenAsked: lines wait in memory until flush(), the end of the process or std::terminate; for a
    // program that says when a reader looks (the headless runner, at each reply).
    enum class Flush { EachLine, WhenAsked };
    // Lines after this call go to the file (appended); false when it cannot be opened (stderr stays).
    static bool toFile(const std::string& path, Flush flush = Flush::EachLine);
    // Puts the lines a WhenAsked file holds into it.
    static void flush();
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

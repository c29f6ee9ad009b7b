#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace engine {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The log destination is process-wide by nature: every part of the program writes lines to it.
struct LogState {
    Log::Sink sink;
    // Owns the FILE that the file sinks hold as a bare pointer.
    std::unique_ptr<std::FILE, FileCloser> file;
};

LogState& state() {
    // Built on first use, so logging also works from the initialisers of other static objects.
    static LogState s;
    return s;
}

void writeStderr(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

void writeWithoutNewlines(std::string_view line) {
    while (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    Log::write(line);
}

} // namespace

void log(const char* format, ...) {
    char stackBuf[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(stackBuf, sizeof stackBuf, format, args);
    va_end(args);
    std::string longLine;
    std::string_view line;
    if (n < 0) {
        line = format;
    } else if (std::size_t(n) < sizeof stackBuf) {
        // Most lines fit: written from the buffer, no copy.
        line = std::string_view(stackBuf, std::size_t(n));
    } else {
        longLine.resize(std::size_t(n) + 1);
        std::vsnprintf(longLine.data(), longLine.size(), format, copy);
        longLine.resize(std::size_t(n));
        line = longLine;
    }
    va_end(copy);
    writeWithoutNewlines(line);
}

void logText(std::string_view text) {
    writeWithoutNewlines(text.substr(0, text.find('\0')));
}

namespace {

// The length of the UTF-8 sequence of a printable character at s[i], or 0 (a C1 control, an overlong or
// broken sequence, a surrogate).
std::size_t printableUtf8(std::string_view s, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    const std::size_t n = c >= 0xc2 && c <= 0xdf   ? 2
                          : c >= 0xe0 && c <= 0xef ? 3
                          : c >= 0xf0 && c <= 0xf4 ? 4
                                                   : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    char32_t cp = c & (0x7f >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((at(i + k) & 0xc0) != 0x80)
            return 0;
        cp = (cp << 6) | (at(i + k) & 0x3f);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff) || cp < 0xa0)
        return 0;
    return n;
}

} // namespace

std::string shown(std::string_view text, std::size_t max) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::string_view as;
        char escaped[4] = {'\\', 'x', 0, 0};
        std::size_t n = 1;
        if (c >= 0x20 && c < 0x7f)
            as = c == '\\' ? std::string_view("\\\\") : text.substr(i, 1);
        else if ((n = printableUtf8(text, i)) > 0)
            as = text.substr(i, n);
        else {
            static constexpr char kHex[] = "0123456789abcdef";
            escaped[2] = kHex[c >> 4];
            escaped[3] = kHex[c & 0xf];
            as = std::string_view(escaped, 4);
            n = 1;
        }
        // The bound is on what is shown; a character is never cut in two.
        if (out.size() + as.size() > max)
            break;
        out.append(as);
        i += n;
    }
    if (i < text.size())
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

void Log::write(std::string_view line) {
    auto& s = state();
    if (s.sink)
        s.sink(line);
    else
        writeStderr(line);
}

bool Log::toFile(const std::string& path, Flush flush) {
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f)
        return false;
    auto& s = state();
    // Closes any earlier file, whose sink still holds its pointer; both paths below replace that
    // sink before another line is written.
    s.file.reset(f);
    if (flush == Flush::EachLine) {
        s.sink = [f](std::string_view line) {
            std::fwrite(line.data(), 1, line.size(), f);
            std::fputc('\n', f);
            std::fflush(f);
        };
        return true;
    }
    // A system call per line was a large share of a headless game. stdio's buffer does the holding; a
    // normal end closes the file (and writes what it holds), an uncaught exception gets here first.
    std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
    s.sink = [f](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fputc('\n', f);
    };
    // The static runs set_terminate once, however often a file is opened. A second install would
    // get this same handler back as the previous one and call itself without end.
    static const std::terminate_handler previous = std::set_terminate([] {
        Log::flush();
        if (previous)
            previous();
        std::abort();
    });
    return true;
}

void Log::flush() {
    if (auto& f = state().file)
        std::fflush(f.get());
}

void Log::toStderr() {
    auto& s = state();
    // The sink goes first because it writes through the pointer that the reset closes.
    s.sink = nullptr;
    s.file.reset();
}

Log::Sink Log::setSink(Sink sink) {
    auto& s = state();
    // An empty result stands for standard error, and passing it back restores that. The open file
    // is not touched, so a returned file sink can still write.
    Sink old = std::move(s.sink);
    s.sink = std::move(sink);
    return old;
}

LogCapture::LogCapture() {
    // The sink holds this object's address, so nested captures must end in reverse order.
    previous_ = Log::setSink([this](std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() {
    Log::setSink(std::move(previous_));
}

bool LogCapture::contains(std::string_view text) const {
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace engine

/*
 * Turns the remembered window into a few lines of text and back. Saving checks the size, makes
 * sure of the directory and writes the file atomically; loading reads a bounded file and hands its
 * text to the parser, which accepts the whole text or nothing. Both directions use the same size
 * check, so a size that was saved passes it when read again.
 */
#include "WindowState.h"

#include "DesktopHost.h"
#include "ServicesLog.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdlib>
#include <string>

namespace desktop {

namespace {

bool sane(WindowSize s) {
    return s.width >= WindowState::kMinSide && s.height >= WindowState::kMinSide &&
           s.width <= WindowState::kMaxSide && s.height <= WindowState::kMaxSide;
}

} // namespace

std::optional<WindowLayout> WindowState::parse(std::string_view text) {
    // Exactly two decimal numbers separated by blanks, then a line end; then optionally "at X Y", then
    // optionally "fullscreen".
    auto skip = [&](std::size_t i) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        return i;
    };
    WindowLayout layout;
    WindowSize& s = layout.size;
    std::size_t i = skip(0);
    auto r = std::from_chars(text.data() + i, text.data() + text.size(), s.width);
    if (r.ec != std::errc() || r.ptr == text.data() + i)
        return std::nullopt;
    std::size_t j = static_cast<std::size_t>(r.ptr - text.data());
    i = skip(j);
    // The first number ends at the first character that is no digit, so without this "640-960"
    // would read as 640 and -960.
    if (i == j)
        return std::nullopt;
    r = std::from_chars(text.data() + i, text.data() + text.size(), s.height);
    if (r.ec != std::errc() || r.ptr == text.data() + i)
        return std::nullopt;
    std::string_view rest = text.substr(static_cast<std::size_t>(r.ptr - text.data()));
    // Takes one line end off the front of the view, or leaves it untouched and answers false.
    auto lineEnd = [](std::string_view& t) {
        for (std::string_view end : {"\r\n", "\n"})
            if (t.substr(0, end.size()) == end) {
                t.remove_prefix(end.size());
                return true;
            }
        return false;
    };
    // After each line's end, the next line may follow.
    bool lineStart = !rest.empty() && lineEnd(rest);
    if (lineStart && rest.substr(0, 3) == "at ") {
        WindowPoint at;
        const char* p = rest.data() + 3;
        const char* const e = rest.data() + rest.size();
        const auto rx = std::from_chars(p, e, at.x);
        // The end is tested before the character is read, as the view need not be followed by a
        // terminator. Exactly one space parts X from Y.
        if (rx.ec != std::errc() || rx.ptr == p || rx.ptr == e || *rx.ptr != ' ')
            return std::nullopt;
        const auto ry = std::from_chars(rx.ptr + 1, e, at.y);
        if (ry.ec != std::errc() || ry.ptr == rx.ptr + 1 || std::abs(at.x) > kMaxSide ||
            std::abs(at.y) > kMaxSide)
            return std::nullopt;
        layout.at = at;
        rest.remove_prefix(static_cast<std::size_t>(ry.ptr - rest.data()));
        lineStart = !rest.empty() && lineEnd(rest);
    }
    if (lineStart && rest.substr(0, 10) == "fullscreen") {
        rest.remove_prefix(10);
        layout.fullscreen = true;
        lineEnd(rest);
    }
    // Anything left over refuses the whole text: a blank after the height, a second line end, or a
    // place written after "fullscreen".
    if (!rest.empty())
        return std::nullopt;
    if (!sane(s))
        return std::nullopt;
    return layout;
}

WindowSize WindowState::fitWithin(WindowSize size, WindowSize bounds) {
    if (size.width <= bounds.width && size.height <= bounds.height)
        return size;
    // The tighter side sets the factor for both: 640x960 within 1280x720 gives min(2, 0.75), so
    // 480x720. Fractions are cut off, and a side that would fall to 0 becomes 1.
    const double f = std::min(double(bounds.width) / size.width, double(bounds.height) / size.height);
    return {std::max(1, int(size.width * f)), std::max(1, int(size.height * f))};
}

std::optional<WindowLayout> WindowState::load(Unreadable say) const {
    // "WIDTH HEIGHT" and "fullscreen" are two dozen bytes; a longer file is garbled.
    const DataFile file = readDataFile(dataDir_ / kFile, 64);
    if (!file.text) {
        // A missing file is the ordinary first run and is not logged.
        if (!file.missing && say == Unreadable::Log)
            services::log("%s", file.why.c_str());
        return std::nullopt;
    }
    return parse(*file.text);
}

bool WindowState::leftAlone() const {
    struct stat st {};
    // lstat looks at the link itself, so a link to a regular file counts too; a missing file does
    // not.
    return ::lstat((dataDir_ / kFile).c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool WindowState::save(WindowLayout layout) const {
    if (!sane(layout.size))
        return false;
    std::string text = std::to_string(layout.size.width) + " " + std::to_string(layout.size.height) + "\n";
    if (layout.at)
        text += "at " + std::to_string(layout.at->x) + " " + std::to_string(layout.at->y) + "\n";
    if (layout.fullscreen)
        text += "fullscreen\n";
    return ensureDataDirectory(dataDir_) && writeFileAtomically(dataDir_ / kFile, text);
}

} // namespace desktop

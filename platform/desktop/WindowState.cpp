#include "WindowState.h"

#include "DesktopHost.h"
#include "ServicesLog.h"

#include <charconv>
#include <string>

namespace desktop {

namespace {

bool sane(WindowSize s) {
    return s.width >= WindowState::kMinSide && s.height >= WindowState::kMinSide &&
           s.width <= WindowState::kMaxSide && s.height <= WindowState::kMaxSide;
}

} // namespace

std::optional<WindowSize> WindowState::parse(std::string_view text) {
    // Exactly two decimal numbers separated by blanks, optionally followed by a line end.
    auto skip = [&](std::size_t i) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        return i;
    };
    WindowSize s;
    std::size_t i = skip(0);
    auto r = std::from_chars(text.data() + i, text.data() + text.size(), s.width);
    if (r.ec != std::errc() || r.ptr == text.data() + i)
        return std::nullopt;
    std::size_t j = static_cast<std::size_t>(r.ptr - text.data());
    i = skip(j);
    if (i == j)
        return std::nullopt;
    r = std::from_chars(text.data() + i, text.data() + text.size(), s.height);
    if (r.ec != std::errc() || r.ptr == text.data() + i)
        return std::nullopt;
    std::string_view rest = text.substr(static_cast<std::size_t>(r.ptr - text.data()));
    if (!(rest.empty() || rest == "\n" || rest == "\r\n"))
        return std::nullopt;
    if (!sane(s))
        return std::nullopt;
    return s;
}

WindowSize WindowState::fitWithin(WindowSize size, WindowSize bounds) {
    if (size.width <= bounds.width && size.height <= bounds.height)
        return size;
    const double f = std::min(double(bounds.width) / size.width, double(bounds.height) / size.height);
    return {std::max(1, int(size.width * f)), std::max(1, int(size.height * f))};
}

std::optional<WindowSize> WindowState::load() const {
    // "WIDTH HEIGHT" is a dozen bytes; a longer file is garbled.
    const DataFile file = readDataFile(dataDir_ / kFile, 64);
    if (!file.text) {
        if (!file.missing)
            services::log("%s", file.why.c_str());
        return std::nullopt;
    }
    return parse(*file.text);
}

bool WindowState::save(WindowSize size) const {
    if (!sane(size))
        return false;
    return ensureDataDirectory(dataDir_) &&
           writeFileAtomically(dataDir_ / kFile,
                               std::to_string(size.width) + " " + std::to_string(size.height) + "\n");
}

} // namespace desktop

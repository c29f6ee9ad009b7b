/*
 * Resolves resource names to files on disk and reads them whole. Directories are stored with a
 * trailing slash, so a lookup only joins strings and tests each result until one is a regular
 * file. Reading goes through the same lookup, so both settle on the same path.
 */
#include "engine/Files.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace engine {

namespace {
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

// POSIX and stdio rather than <filesystem> and file streams: the engine also builds for wasm32, whose C++
// library has neither.
bool isRegularFile(const std::string& path) {
    struct stat s;
    return ::stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}
} // namespace

void Files::setWritablePath(const std::string& dir) {
    writable_ = withSlash(dir);
}

void Files::addSearchPath(const std::string& dir) {
    if (dir.empty())
        return;
    auto d = withSlash(dir);
    // Compared after the slash is added, so "res" and "res/" count as one directory, which keeps
    // its first place in the order.
    for (const auto& p : searchPaths_)
        if (p == d)
            return;
    searchPaths_.push_back(d);
}

void Files::clearSearchPaths() {
    searchPaths_.clear();
}

void Files::setSearchPaths(const std::vector<std::string>& dirs) {
    clearSearchPaths();
    for (const auto& dir : dirs)
        addSearchPath(dir);
}

std::string Files::fullPathFor(const std::string& name) const {
    if (name.empty())
        return {};
    if (name.front() == '/')
        return isRegularFile(name) ? name : std::string();
    for (const auto& dir : searchPaths_) {
        std::string candidate = dir + name;
        if (isRegularFile(candidate))
            return candidate;
    }
    // Tried last and relative to the working directory, so a search directory holding the same
    // name wins.
    if (isRegularFile(name))
        return name;
    return {};
}

std::optional<std::string> Files::readResource(const std::string& name) const {
    auto path = fullPathFor(name);
    if (path.empty())
        return std::nullopt;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!in)
        return std::nullopt;
    std::string text;
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;)
        text.append(buffer, n);
    // fread returns 0 both at the end and on an error, and ferror tells them apart. An empty file
    // gives an empty string, not nullopt.
    if (std::ferror(in.get()))
        return std::nullopt;
    return text;
}

} // namespace engine

/*
 * Turns resource names into file paths and reads whole files. Directories are stored with a
 * trailing slash, so a lookup is plain concatenation, and readResource opens only what fullPathFor
 * found.
 */
#include "engine/Files.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace engine {

namespace {
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}
} // namespace

void Files::setWritablePath(const std::string& dir) {
    writable_ = withSlash(dir);
}

void Files::addSearchPath(const std::string& dir) {
    if (dir.empty())
        return;
    // Normalised before the comparison, so "data" and "data/" count as one entry, which keeps its
    // earlier position.
    auto d = withSlash(dir);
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
    // With an error_code a failed check yields false instead of throwing.
    std::error_code ec;
    if (name.front() == '/')
        return fs::is_regular_file(name, ec) ? name : std::string();
    // Search directories are tried before the name as given, so they hide a file of that name
    // under the working directory.
    for (const auto& dir : searchPaths_) {
        std::string candidate = dir + name;
        if (fs::is_regular_file(candidate, ec))
            return candidate;
    }
    if (fs::is_regular_file(name, ec))
        return name;
    return {};
}

std::optional<std::string> Files::readResource(const std::string& name) const {
    auto path = fullPathFor(name);
    if (path.empty())
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace engine

#include "engine/Files.h"
#include "engine/Log.h"

#include <cstdlib>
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

std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/slidemerge";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/slidemerge";
    return "/tmp/slidemerge";
}
} // namespace

const std::string& Files::writablePath() {
    if (writable_.empty())
        setWritablePath(defaultDataDir());
    return writable_;
}

void Files::setWritablePath(const std::string& dir) {
    writable_ = withSlash(dir);
    std::error_code ec;
    fs::create_directories(writable_, ec);
    if (ec)
        log("cannot create the data directory %s: %s", writable_.c_str(), ec.message().c_str());
}

void Files::addSearchPath(const std::string& dir) {
    if (dir.empty())
        return;
    auto d = withSlash(dir);
    for (const auto& p : searchPaths_)
        if (p == d)
            return;
    searchPaths_.push_back(d);
}

void Files::clearSearchPaths() {
    searchPaths_.clear();
}

std::string Files::fullPathFor(const std::string& name) const {
    if (name.empty())
        return {};
    std::error_code ec;
    if (name.front() == '/')
        return fs::is_regular_file(name, ec) ? name : std::string();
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

void Files::setupDesktopSearchPath(const std::string& resourcesOption, const std::string& exeDir) {
    clearSearchPaths();
    if (!resourcesOption.empty())
        addSearchPath(resourcesOption);
#ifdef SLIDEMERGE_RESOURCES_DIR
    addSearchPath(SLIDEMERGE_RESOURCES_DIR);
#endif
    if (!exeDir.empty())
        addSearchPath(withSlash(exeDir) + "../share/slidemerge/Resources");
}

} // namespace engine

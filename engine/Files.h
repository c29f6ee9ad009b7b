// Where the engine finds resources and where the application may write.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

class Files {
public:
    // Directory the application may write to, always ending in '/'. On desktop the XDG data directory
    // ($XDG_DATA_HOME/slidemerge or ~/.local/share/slidemerge) unless set; created on first use.
    const std::string& writablePath();
    void setWritablePath(const std::string& dir);

    // Resource directories, searched in the order added.
    void addSearchPath(const std::string& dir);
    void clearSearchPaths();
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }

    // Absolute path of a resource: an absolute or existing path as given, else the first search directory
    // holding it; empty when none does.
    std::string fullPathFor(const std::string& name) const;
    bool exists(const std::string& name) const { return !fullPathFor(name).empty(); }
    std::optional<std::string> readResource(const std::string& name) const;

    // Desktop search path: the given directory (if any), then the compiled-in resource directory, then
    // <exeDir>/../share/slidemerge/Resources.
    void setupDesktopSearchPath(const std::string& resourcesOption, const std::string& exeDir);

private:
    std::string writable_;
    std::vector<std::string> searchPaths_;
};

} // namespace engine

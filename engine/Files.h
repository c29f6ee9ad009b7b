// Where the engine finds resources and where the application may write.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

class Files {
public:
    // Directory the application may write to, always ending in '/'; empty until the application says
    // which. The application creates it (with the permissions it wants) before writing there.
    const std::string& writablePath() const { return writable_; }
    void setWritablePath(const std::string& dir);

    // Resource directories, searched in the order added.
    void addSearchPath(const std::string& dir);
    void clearSearchPaths();
    // Replaces the search path with these directories (empty entries are skipped).
    void setSearchPaths(const std::vector<std::string>& dirs);
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }

    // Absolute path of a resource: an absolute or existing path as given, else the first search directory
    // holding it; empty when none does.
    std::string fullPathFor(const std::string& name) const;
    bool exists(const std::string& name) const { return !fullPathFor(name).empty(); }
    std::optional<std::string> readResource(const std::string& name) const;

private:
    std::string writable_;
    std::vector<std::string> searchPaths_;
};

} // namespace engine

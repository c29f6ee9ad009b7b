// Open fonts by file and point size, so labels do not parse a font file each time they change.
#pragma once

#include <map>
#include <string>
#include <utility>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class FontCache {
public:
    FontCache() = default;
    ~FontCache() { clear(); }
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // Null (not cached) when the file cannot be opened. Starts the font engine on first use.
    TTF_Font* get(const std::string& path, int pointSize);
    void clear();

private:
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

} // namespace engine

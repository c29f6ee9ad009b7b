/*
 * Hands out open SDL_ttf fonts; the map owns them, so a pointer from get is valid only until
 * clear.
 */
#include "engine/FontCache.h"
#include "engine/Log.h"

#include <SDL_ttf.h>

namespace engine {

TTF_Font* FontCache::get(const std::string& path, int pointSize) {
    auto key = std::make_pair(path, pointSize);
    if (auto it = fonts_.find(key); it != fonts_.end())
        return it->second;
    // Runs only on a cache miss, and must succeed before a font can be opened.
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log("font engine unavailable: %s", TTF_GetError());
        return nullptr;
    }
    TTF_Font* f = TTF_OpenFont(path.c_str(), pointSize);
    if (f)
        fonts_.emplace(key, f);
    return f;
}

void FontCache::clear() {
    if (fonts_.empty())
        return;
    for (auto& [key, f] : fonts_)
        TTF_CloseFont(f);
    fonts_.clear();
}

} // namespace engine

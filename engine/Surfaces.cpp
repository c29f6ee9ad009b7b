#include "engine/Surfaces.h"

#include <SDL.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// The surface owns pixels (SDL_FreeSurface frees them with SDL_free, as they were allocated); null if
// SDL cannot make one (pixels are freed then).
SDL_Surface* surfaceOwning(void* pixels, int w, int h) {
    if (!pixels)
        return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        SDL_free(pixels);
        return nullptr;
    }
    // Without the flag SDL_FreeSurface frees the pixels too.
    s->flags &= ~Uint32(SDL_PREALLOC);
    return s;
}

bool sizeFits(int w, int h) {
    return w > 0 && h > 0 && w <= INT_MAX / 4 / h;
}

} // namespace

SDL_Surface* blankSurface(int w, int h) {
    if (!sizeFits(w, h))
        return nullptr;
    return surfaceOwning(SDL_calloc(std::size_t(w) * std::size_t(h), 4), w, h);
}

SDL_Surface* unclearedSurface(int w, int h) {
    if (!sizeFits(w, h))
        return nullptr;
    return surfaceOwning(SDL_malloc(std::size_t(w) * std::size_t(h) * 4), w, h);
}

void flipRows(SDL_Surface* s) {
    std::vector<std::uint8_t> tmp(std::size_t(s->pitch));
    auto* px = static_cast<std::uint8_t*>(s->pixels);
    // Stopping at half the height swaps each pair once; with 5 rows, 0 and 4 then 1 and 3 trade
    // places and row 2 stays.
    for (int y = 0; y < s->h / 2; ++y) {
        std::uint8_t* a = px + y * s->pitch;
        std::uint8_t* b = px + (s->h - 1 - y) * s->pitch;
        std::memcpy(tmp.data(), a, tmp.size());
        std::memcpy(a, b, tmp.size());
        std::memcpy(b, tmp.data(), tmp.size());
    }
}

} // namespace engine

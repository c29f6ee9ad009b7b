/*
 * Creates 32-bit RGBA surfaces, cleared or not, and flips one vertically through a one-row buffer.
 * The caller owns what is returned.
 */
#include "engine/Surfaces.h"

#include <SDL.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {

SDL_Surface* blankSurface(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (s)
        SDL_FillRect(s, nullptr, 0);
    return s;
}

SDL_Surface* unclearedSurface(int w, int h) {
    // Dividing instead of multiplying keeps w * 4 * h within int without overflowing in the test
    // itself: for h = 1000 the widest allowed w is 536870.
    if (w <= 0 || h <= 0 || w > INT_MAX / 4 / h)
        return nullptr;
    void* pixels = SDL_malloc(std::size_t(w) * std::size_t(h) * 4);
    if (!pixels)
        return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        SDL_free(pixels);
        return nullptr;
    }
    // Without the flag SDL_FreeSurface frees the pixels too (with SDL_free, as they were allocated).
    s->flags &= ~Uint32(SDL_PREALLOC);
    return s;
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

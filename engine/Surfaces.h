// Small pixel-surface helpers the SDL renderer and render textures share.
#pragma once

struct SDL_Surface;

namespace engine {

// A transparent RGBA surface of w x h pixels (pitch w * 4), or null. Its pixels come zeroed from the
// allocator: the pages of a big one are not touched until something draws there.
SDL_Surface* blankSurface(int w, int h);
// An RGBA surface of w x h pixels (pitch w * 4) whose pixels are not cleared, for a caller that writes
// every one; or null. SDL_FreeSurface frees it like any other.
SDL_Surface* unclearedSurface(int w, int h);
// Turns the surface upside down in place (GL frame buffers store the bottom row first).
void flipRows(SDL_Surface* s);

} // namespace engine

#pragma once

// What the window system itself says of the window, which is not always what SDL believes: asked for
// fullscreen on a display without a window manager (or one that refuses), SDL takes the screen's size as the
// window's while the window keeps its own.

#include "WindowState.h"

#include <optional>

struct SDL_Window;

namespace desktop {

// The window's size in pixels as the X server has it; nullopt on other video drivers or when it cannot be
// asked.
std::optional<WindowSize> realWindowSize(SDL_Window* window);

} // namespace desktop

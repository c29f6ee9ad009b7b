#include "WindowGeometry.h"

#include <SDL.h>
// The X library's headers come with the X11 video driver's development files; a build without them (a
// cross build's sysroot) asks nothing.
#if defined(SDL_VIDEO_DRIVER_X11) && __has_include(<X11/Xlib.h>)
#define SLIDEMERGE_ASKS_X11 1
#include <SDL_syswm.h>
#include <dlfcn.h>
#endif

namespace desktop {

std::optional<WindowSize> realWindowSize(SDL_Window* window) {
#if defined(SLIDEMERGE_ASKS_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    // SDL has loaded the X library; its functions are taken from there rather than linked a second time.
    using GetAttributes = int (*)(Display*, Window, XWindowAttributes*);
    using Sync = int (*)(Display*, int);
    static void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11)
        return std::nullopt;
    auto get = reinterpret_cast<GetAttributes>(dlsym(x11, "XGetWindowAttributes"));
    auto sync = reinterpret_cast<Sync>(dlsym(x11, "XSync"));
    XWindowAttributes a;
    if (!get || !sync)
        return std::nullopt;
    sync(info.info.x11.display, 0);
    if (!get(info.info.x11.display, info.info.x11.window, &a))
        return std::nullopt;
    return WindowSize{a.width, a.height};
#else
    (void)window;
    return std::nullopt;
#endif
}

} // namespace desktop

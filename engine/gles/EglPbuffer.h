// An EGL pbuffer context with GL ES 2 on Mesa's surfaceless platform (no display server), current on the
// calling thread: the off-screen GL ES backend's surface, and the tests' stand-in for the host's GL surface.
#pragma once

#include <EGL/egl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class EglPbuffer {
public:
    EglPbuffer() = default;
    ~EglPbuffer() { destroy(); }
    EglPbuffer(const EglPbuffer&) = delete;
    EglPbuffer& operator=(const EglPbuffer&) = delete;

    // "" when a new width x height context is current; otherwise why not (and nothing is made).
    std::string create(int width, int height);
    // The context and its surface destroyed, with every GL name in them; nothing current afterwards.
    void destroy();
    bool alive() const { return context_ != EGL_NO_CONTEXT; }
    // Makes this context current on the calling thread again; false when there is none.
    bool makeCurrent() const;
    // The default frame buffer, RGBA rows bottom row first; empty when this context is not current.
    std::vector<std::uint8_t> readPixels() const;

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLConfig config_ = nullptr;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
    int width_ = 0, height_ = 0;
};

} // namespace engine

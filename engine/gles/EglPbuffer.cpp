/*
 * Makes an off-screen GL ES 2 context in two layers: the display and its config are found once and
 * kept, while the context and its pbuffer come and go with create() and destroy(). A create()
 * after a destroy() therefore goes straight to making a new context on the same display. Failures
 * come back as text, and a context whose surface cannot be made or bound is torn down again before
 * create() returns.
 */
#include "engine/gles/EglPbuffer.h"

#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>

namespace engine {

namespace {

std::string eglError(const char* what) {
    char text[96];
    // eglGetError() also resets the stored code, so this has to run right after the failing call,
    // before any other EGL call.
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04x)", what, unsigned(eglGetError()));
    return text;
}

// Mesa's surfaceless platform needs no display server; without it, the default display.
EGLDisplay openDisplay() {
    const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (ext && std::strstr(ext, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (d != EGL_NO_DISPLAY)
                return d;
        }
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

} // namespace

std::string EglPbuffer::create(int width, int height) {
    // A second create() is refused, since overwriting the handles would lose the old context;
    // destroy() comes first.
    if (context_ != EGL_NO_CONTEXT)
        return "a context exists already";
    if (display_ == EGL_NO_DISPLAY) {
        EGLDisplay d = openDisplay();
        EGLint major = 0, minor = 0;
        if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor))
            return eglError("eglInitialize");
        const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT,
                                     EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_ES2_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_ALPHA_SIZE,
                                     8,
                                     EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(d, attributes, &config_, 1, &count) || count < 1)
            return "no EGL config with an RGBA8 pbuffer for GL ES 2";
        // Stored only once a config was found, so a failed attempt leaves display_ empty and the
        // next create() starts again from openDisplay().
        display_ = d;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, contextAttributes);
    if (context_ == EGL_NO_CONTEXT)
        return eglError("eglCreateContext");
    std::string error;
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface_ = eglCreatePbufferSurface(display_, config_, surfaceAttributes);
    if (surface_ == EGL_NO_SURFACE)
        error = eglError("eglCreatePbufferSurface");
    else if (!eglMakeCurrent(display_, surface_, surface_, context_))
        error = eglError("eglMakeCurrent");
    if (!error.empty()) {
        // The message is already built at this point: the EGL calls in destroy() would overwrite
        // the error code.
        destroy();
        return error;
    }
    width_ = width;
    height_ = height;
    return "";
}

bool EglPbuffer::makeCurrent() const {
    return context_ != EGL_NO_CONTEXT && eglMakeCurrent(display_, surface_, surface_, context_);
}

void EglPbuffer::destroy() {
    if (display_ == EGL_NO_DISPLAY || (context_ == EGL_NO_CONTEXT && surface_ == EGL_NO_SURFACE))
        return;
    // Unbound first, because EGL puts off destroying a context or surface for as long as it is
    // current on a thread.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_ != EGL_NO_SURFACE)
        eglDestroySurface(display_, surface_);
    if (context_ != EGL_NO_CONTEXT)
        eglDestroyContext(display_, context_);
    surface_ = EGL_NO_SURFACE;
    context_ = EGL_NO_CONTEXT;
}

std::vector<std::uint8_t> EglPbuffer::readPixels() const {
    // GL calls go to whichever context is current, so without this check the pixels could be
    // another context's.
    if (context_ == EGL_NO_CONTEXT || eglGetCurrentContext() != context_)
        return {};
    std::vector<std::uint8_t> pixels(std::size_t(width_) * std::size_t(height_) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // RGBA rows are multiples of 4 bytes (width 3 gives 12), so this alignment adds no padding and
    // the vector's size is exact.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR)
        return {};
    return pixels;
}

} // namespace engine

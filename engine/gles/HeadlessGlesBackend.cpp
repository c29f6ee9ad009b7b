#include "engine/gles/HeadlessGlesBackend.h"
#include "engine/Director.h"
#include "engine/Log.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <vector>

namespace engine {

struct HeadlessGlesBackend::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

namespace {

std::string eglError(const char* what) {
    char text[96];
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

std::unique_ptr<HeadlessGlesBackend>
HeadlessGlesBackend::create(int widthPx, int heightPx, std::string* error, GlesRenderer::Filter filter) {
    std::string why;
    if (!error)
        error = &why;
    if (widthPx <= 0 || heightPx <= 0) {
        *error = "frame size must be positive";
        return nullptr;
    }
    std::unique_ptr<HeadlessGlesBackend> b(new HeadlessGlesBackend());
    b->width_ = widthPx;
    b->height_ = heightPx;
    b->egl_ = std::make_unique<Egl>();
    b->egl_->display = openDisplay();
    if (b->egl_->display == EGL_NO_DISPLAY) {
        *error = eglError("eglGetDisplay");
        return nullptr;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(b->egl_->display, &major, &minor)) {
        *error = eglError("eglInitialize");
        b->egl_->display = EGL_NO_DISPLAY;
        return nullptr;
    }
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
    if (!eglChooseConfig(b->egl_->display, attributes, &b->egl_->config, 1, &count) || count < 1) {
        *error = "no EGL config with an RGBA8 pbuffer for GL ES 2";
        return nullptr;
    }
    if (!b->makeContext(error))
        return nullptr;
    auto& d = Director::instance();
    b->renderer_ = GlesRenderer::create(d.getWinSize(), widthPx, heightPx, filter, error);
    if (!b->renderer_)
        return nullptr;
    d.setRenderer(b->renderer_.get());
    d.setAudio(std::make_unique<RecordingAudio>());
    return b;
}

bool HeadlessGlesBackend::makeContext(std::string* error) {
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    egl_->context = eglCreateContext(egl_->display, egl_->config, EGL_NO_CONTEXT, contextAttributes);
    if (egl_->context == EGL_NO_CONTEXT) {
        *error = eglError("eglCreateContext");
        return false;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width_, EGL_HEIGHT, height_, EGL_NONE};
    egl_->surface = eglCreatePbufferSurface(egl_->display, egl_->config, surfaceAttributes);
    if (egl_->surface == EGL_NO_SURFACE) {
        *error = eglError("eglCreatePbufferSurface");
        return false;
    }
    if (!eglMakeCurrent(egl_->display, egl_->surface, egl_->surface, egl_->context)) {
        *error = eglError("eglMakeCurrent");
        return false;
    }
    return true;
}

void HeadlessGlesBackend::destroyContext() {
    if (egl_->display == EGL_NO_DISPLAY)
        return;
    eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (egl_->surface != EGL_NO_SURFACE)
        eglDestroySurface(egl_->display, egl_->surface);
    if (egl_->context != EGL_NO_CONTEXT)
        eglDestroyContext(egl_->display, egl_->context);
    egl_->surface = EGL_NO_SURFACE;
    egl_->context = EGL_NO_CONTEXT;
}

HeadlessGlesBackend::~HeadlessGlesBackend() {
    if (auto* d = Director::aliveInstance(); d && renderer_ && d->renderer() == renderer_.get())
        d->setRenderer(nullptr);
    if (egl_ && egl_->context != EGL_NO_CONTEXT)
        eglMakeCurrent(egl_->display, egl_->surface, egl_->surface, egl_->context);
    renderer_.reset();
    if (egl_) {
        destroyContext();
        eglReleaseThread();
    }
}

void HeadlessGlesBackend::install() {
    eglMakeCurrent(egl_->display, egl_->surface, egl_->surface, egl_->context);
    Director::instance().setRenderer(renderer_.get());
}

void HeadlessGlesBackend::frame(float dt) {
    if (drawEveryFrame_) {
        Director::instance().drawFrame(dt);
        renderer_->flush();
        stale_ = false;
    } else {
        Director::instance().advanceFrame(dt);
        stale_ = true;
    }
}

void HeadlessGlesBackend::advance(int frames) {
    for (int i = 0; i < frames; ++i)
        frame(kFrame);
}

void HeadlessGlesBackend::syncLogicalSize() {
    renderer_->setLogicalSize(Director::instance().getWinSize());
}

void HeadlessGlesBackend::drawIfStale() const {
    if (stale_) {
        Director::instance().render();
        stale_ = false;
    }
    renderer_->flush();
}

SDL_Surface* HeadlessGlesBackend::readFrame() const {
    drawIfStale();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s)
        return nullptr;
    std::vector<std::uint8_t> rows(std::size_t(width_) * std::size_t(height_) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL gives the bottom row first.
    const std::size_t rowBytes = std::size_t(width_) * 4;
    for (int y = 0; y < height_; ++y)
        std::memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch,
                    rows.data() + std::size_t(height_ - 1 - y) * rowBytes, rowBytes);
    return s;
}

Color4B HeadlessGlesBackend::pixel(int x, int y) const {
    drawIfStale();
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {0, 0, 0, 0};
    std::uint8_t p[4] = {};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, height_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

bool HeadlessGlesBackend::savePng(const std::string& path) const {
    SDL_Surface* s = readFrame();
    if (!s)
        return false;
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok)
        log("cannot write %s: %s", path.c_str(), IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

bool HeadlessGlesBackend::loseContext(Report report, std::string* error) {
    std::string why;
    if (!error)
        error = &why;
    if (report == Report::Before)
        renderer_->contextLost();
    destroyContext();
    if (!makeContext(error))
        return false;
    if (report == Report::After) {
        Director::instance().reloadGraphics();
        return true;
    }
    return renderer_->contextRecreated(error);
}

} // namespace engine

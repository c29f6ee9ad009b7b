/*
 * Runs the Director's scenes on a GlesRenderer that draws into a pbuffer, and reads the result
 * back as a surface, a single pixel or a PNG. frame() either draws at once or only advances and
 * marks the picture stale, in which case the next read renders it. loseContext() replaces the EGL
 * context under the living renderer to exercise its recovery. The Director is given a plain
 * pointer to the renderer, so the destructor withdraws it before the renderer goes.
 */
#include "engine/gles/HeadlessGlesBackend.h"
#include "engine/Director.h"
#include "engine/Log.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <vector>

namespace engine {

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
    if (const std::string why = b->egl_.create(widthPx, heightPx); !why.empty()) {
        *error = why;
        return nullptr;
    }
    auto& d = Director::instance();
    // Needs the context made just above to be current, as it compiles shaders at once. The
    // Director is changed only after this has succeeded.
    b->renderer_ = GlesRenderer::create(d.getWinSize(), widthPx, heightPx, filter, error);
    if (!b->renderer_)
        return nullptr;
    d.setRenderer(b->renderer_.get());
    d.setAudio(std::make_unique<RecordingAudio>());
    return b;
}

HeadlessGlesBackend::~HeadlessGlesBackend() {
    // Another backend may have installed its renderer since, and that one must stay.
    if (auto* d = Director::aliveInstance(); d && renderer_ && d->renderer() == renderer_.get())
        d->setRenderer(nullptr);
    // The renderer deletes its GL names in its own context; the pbuffer goes after it.
    egl_.makeCurrent();
    renderer_.reset();
    egl_.destroy();
    eglReleaseThread();
}

void HeadlessGlesBackend::install() {
    // GL calls reach whichever context is current, so switching between backends takes both the
    // context and the renderer.
    egl_.makeCurrent();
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
        // However many frames were advanced without drawing, only the latest state is rendered,
        // once.
        Director::instance().render();
        stale_ = false;
    }
    renderer_->flush();
}

// Reads from the current context, and a stale frame is drawn by the Director's renderer, so with
// several backends install() this one first. The caller frees the surface.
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
    // In a frame 3 rows high, surface row 0 takes GL row 2 and row 2 takes GL row 0.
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
    // y counts from the top, as in readFrame(): at height 240, y = 0 reads GL row 239.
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
    // With Before, the renderer forgets its names while the old context still exists and rebuilds
    // at the end; with After, it hears nothing until the new context is current.
    if (report == Report::Before)
        renderer_->contextLost();
    // EglPbuffer::create() refuses to run while a context exists.
    egl_.destroy();
    if (const std::string made = egl_.create(width_, height_); !made.empty()) {
        *error = made;
        return false;
    }
    if (report == Report::After) {
        Director::instance().reloadGraphics();
        return true;
    }
    return renderer_->contextRecreated(error);
}

} // namespace engine

// Off-screen GL ES backend for tests and benchmarks: an EGL pbuffer on Mesa's surfaceless platform (no
// display server), the GLES renderer drawing into it, the frame read back with glReadPixels, and the
// same virtual clock as the SDL headless backend.
#pragma once

#include "engine/Types.h"
#include "engine/gles/EglPbuffer.h"
#include "engine/gles/GlesRenderer.h"

#include <memory>
#include <string>

struct SDL_Surface;

namespace engine {

class HeadlessGlesBackend {
public:
    static constexpr float kFrame = 1.0f / 60;

    // A widthPx x heightPx frame drawing the director's window size (letterboxed); installs itself as the
    // director's renderer and a recording audio backend. Null, with the reason in error, when EGL gives
    // no context.
    static std::unique_ptr<HeadlessGlesBackend>
    create(int widthPx, int heightPx, std::string* error = nullptr,
           GlesRenderer::Filter filter = GlesRenderer::Filter::Nearest);
    ~HeadlessGlesBackend();
    HeadlessGlesBackend(const HeadlessGlesBackend&) = delete;
    HeadlessGlesBackend& operator=(const HeadlessGlesBackend&) = delete;

    // Makes this backend's renderer the director's again (after another backend took over).
    void install();
    void frame(float dt = kFrame);
    void advance(int frames);
    void setDrawEveryFrame(bool on) { drawEveryFrame_ = on; }
    void syncLogicalSize();
    GlesRenderer& renderer() { return *renderer_; }
    int widthPx() const { return width_; }
    int heightPx() const { return height_; }

    // The frame as RGBA pixels, top row first (drawn first when frames only updated). Owned by the caller.
    SDL_Surface* readFrame() const;
    Color4B pixel(int x, int y) const;
    bool savePng(const std::string& path) const;

    // Context loss: the context destroyed and a new one made current; the renderer is told of the loss
    // before (Before) or, as a device's surface view does it, only once the new context is current
    // (the director's reloadGraphics). False (error set) when no new context could be made.
    enum class Report { Before, After };
    bool loseContext(Report report, std::string* error = nullptr);

private:
    HeadlessGlesBackend() = default;
    void drawIfStale() const;

    EglPbuffer egl_;
    std::unique_ptr<GlesRenderer> renderer_;
    int width_ = 0, height_ = 0;
    bool drawEveryFrame_ = true;
    mutable bool stale_ = false;
};

} // namespace engine

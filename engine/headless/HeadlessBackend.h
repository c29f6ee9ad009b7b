// Off-screen backend: SDL's software renderer drawing into a surface, no window, no audio device, and a
// virtual clock that moves only when frames are run.
#pragma once

#include "engine/SdlRenderer.h"
#include "engine/Types.h"

#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Renderer;

namespace engine {

class HeadlessBackend {
public:
    static constexpr float kFrame = 1.0f / 60;

    // Surface of widthPx x heightPx drawing a logical space of the director's window size (letterboxed);
    // installs itself as the director's renderer and a recording audio backend. Null when SDL fails.
    static std::unique_ptr<HeadlessBackend> create(int widthPx, int heightPx);
    ~HeadlessBackend();
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    // Runs one frame of dt on the virtual clock.
    void frame(float dt = kFrame);
    // Off: frames only update; the surface is drawn when asked for (pixel, savePng). On by default.
    void setDrawEveryFrame(bool on) { drawEveryFrame_ = on; }
    void advance(int frames);
    // One frame for a host that keeps what it last showed (a page's canvas): drawn only when it differs
    // from the last one drawn (Director::drawFrameIfChanged); true when the surface holds a new picture.
    bool frameIfChanged(float dt);
    double clock() const { return clock_; }

    // A surface of the new size in place of this one (a page's canvas resized): the renderer is made
    // anew on it and installed, and the next frame draws all of it. False (the old surface kept) when SDL
    // fails.
    bool resize(int widthPx, int heightPx);
    // Re-reads the director's window size (after setFrameSize).
    void syncLogicalSize();
    SdlRenderer& renderer() { return *renderer_; }
    SDL_Surface* surface() const { return surface_; }
    int widthPx() const { return width_; }
    int heightPx() const { return height_; }
    Color4B pixel(int x, int y) const;
    bool savePng(const std::string& path) const;

    // Surface pixels (origin top left) to window points (origin bottom left).
    Vec2 pixelToPoint(float xPx, float yPx) const;

private:
    HeadlessBackend() = default;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    int width_ = 0, height_ = 0;
    double clock_ = 0;
    bool drawEveryFrame_ = true;
    mutable bool stale_ = false;
};

} // namespace engine

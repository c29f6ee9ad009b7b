#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/Types.h"

namespace engine {
class GlesRenderer;
class HeadlessBackend;
} // namespace engine

// What draws the game's frames for the page: the GL ES renderer on the canvas's WebGL context (host.js's
// webglPresenter, platform/web/webgl.js), or where the page has no WebGL the engine's software renderer
// drawing into memory that the page copies into a 2D canvas (softwarePresenter).
namespace web {

class WebDisplay {
public:
    virtual ~WebDisplay() = default;
    // One engine frame of dt seconds; true when a new picture is ready to be shown.
    virtual bool frame(float dt) = 0;
    // Surface pixels (origin top left) to window points and back, letterboxed as the desktop's window is.
    virtual engine::Vec2 pixelToPoint(float xPx, float yPx) const = 0;
    virtual engine::Vec2 pointToPixel(engine::Vec2 point) const = 0;
    virtual int widthPx() const = 0;
    virtual int heightPx() const = 0;
    // The canvas's new backing size (the window resized, or moved to a screen of another density): the
    // next frame draws all of the picture at that size. False (the old size kept) when it cannot be made.
    virtual bool resize(int widthPx, int heightPx) = 0;
};

// The canvas's WebGL context, current for the whole page. A lost context is the phone's: contextLost when
// the page hears of it, contextRestored once it is back, and the next frame draws all of it again.
class GlesDisplay final : public WebDisplay {
public:
    // The director's window size must be set. Null (and logged) when the renderer cannot be made.
    static std::unique_ptr<GlesDisplay> create(int widthPx, int heightPx);
    ~GlesDisplay() override;

    bool frame(float dt) override;
    engine::Vec2 pixelToPoint(float xPx, float yPx) const override;
    engine::Vec2 pointToPixel(engine::Vec2 point) const override;
    int widthPx() const override { return width_; }
    int heightPx() const override { return height_; }
    bool resize(int widthPx, int heightPx) override;

    void contextLost();
    // False (and logged) when the renderer cannot be built again.
    bool contextRestored();

private:
    GlesDisplay(std::unique_ptr<engine::GlesRenderer> renderer, int widthPx, int heightPx);
    std::unique_ptr<engine::GlesRenderer> renderer_;
    int width_, height_;
};

class SoftwareDisplay final : public WebDisplay {
public:
    // The director's window size must be set. Null when the surface cannot be made.
    static std::unique_ptr<SoftwareDisplay> create(int widthPx, int heightPx);
    ~SoftwareDisplay() override;

    bool frame(float dt) override;
    engine::Vec2 pixelToPoint(float xPx, float yPx) const override;
    engine::Vec2 pointToPixel(engine::Vec2 point) const override;
    int widthPx() const override;
    int heightPx() const override;
    bool resize(int widthPx, int heightPx) override;

    // The picture: RGBA bytes, widthPx * 4 a row.
    const std::uint8_t* pixels() const;
    // The part of the picture the last new frame changed, in pixels: x, y, width, height.
    const std::array<int, 4>& damage() const { return damage_; }

private:
    explicit SoftwareDisplay(std::unique_ptr<engine::HeadlessBackend> backend);
    std::unique_ptr<engine::HeadlessBackend> backend_;
    std::array<int, 4> damage_{};
};

} // namespace web

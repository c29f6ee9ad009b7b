/*
 * Draws the game's frames either through GL ES or into memory, behind one interface for the page.
 * Each display asks the engine for a frame only if something changed and reports whether there is
 * a new picture. Touches and layout queries pass through the same letterbox arithmetic in both,
 * built anew from the current size on each call, so a resize needs no other update. The software
 * display also works out which pixels the last new frame touched.
 */
#include "WebDisplay.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SdlRenderer.h"
#include "engine/gles/GlesRenderer.h"
#include "engine/headless/HeadlessBackend.h"

namespace web {

namespace {

// The logical window letterboxed into the surface, as the renderers place it: surface pixels (origin top
// left) to window points (origin bottom left), and back.
struct Letterbox {
    float scale, offX, offY, height;
    // The smaller ratio wins, so the whole window fits and the spare space is halved on both
    // sides. A 480 x 800 window on 1000 x 1000 pixels gets scale 1.25 and offX 200, offY 0; pixel
    // (200, 0) is then point (0, 800), the window's top left.
    Letterbox(engine::Size logical, int widthPx, int heightPx)
        : scale(std::min(float(widthPx) / logical.width, float(heightPx) / logical.height)),
          offX((float(widthPx) - logical.width * scale) / 2),
          offY((float(heightPx) - logical.height * scale) / 2), height(logical.height) {}
    engine::Vec2 toPoint(float xPx, float yPx) const {
        return {(xPx - offX) / scale, height - (yPx - offY) / scale};
    }
    engine::Vec2 toPixel(engine::Vec2 p) const { return {offX + p.x * scale, offY + (height - p.y) * scale}; }
};

} // namespace

std::unique_ptr<GlesDisplay> GlesDisplay::create(int widthPx, int heightPx) {
    auto& d = engine::Director::instance();
    std::string error;
    auto renderer = engine::GlesRenderer::create(d.getWinSize(), widthPx, heightPx,
                                                 engine::GlesRenderer::Filter::Linear, &error);
    if (!renderer) {
        engine::log("web: no GL ES renderer on WebGL: %s", error.c_str());
        return nullptr;
    }
    // The director gets a bare pointer while the display owns the renderer; moving the unique_ptr
    // below leaves that address unchanged.
    d.setRenderer(renderer.get());
    return std::unique_ptr<GlesDisplay>(new GlesDisplay(std::move(renderer), widthPx, heightPx));
}

GlesDisplay::GlesDisplay(std::unique_ptr<engine::GlesRenderer> renderer, int widthPx, int heightPx)
    : renderer_(std::move(renderer)), width_(widthPx), height_(heightPx) {}

GlesDisplay::~GlesDisplay() {
    // The director may already be gone at exit, or may have been given another renderer since;
    // only a pointer to this one is cleared, before the renderer is destroyed.
    if (auto* d = engine::Director::aliveInstance(); d && d->renderer() == renderer_.get())
        d->setRenderer(nullptr);
}

bool GlesDisplay::frame(float dt) {
    if (!engine::Director::instance().drawFrameIfChanged(dt))
        return false;
    renderer_->flush();
    return true;
}

engine::Vec2 GlesDisplay::pixelToPoint(float xPx, float yPx) const {
    return Letterbox(renderer_->logicalSize(), width_, height_).toPoint(xPx, yPx);
}

engine::Vec2 GlesDisplay::pointToPixel(engine::Vec2 p) const {
    return Letterbox(renderer_->logicalSize(), width_, height_).toPixel(p);
}

bool GlesDisplay::resize(int widthPx, int heightPx) {
    renderer_->setOutputSize(widthPx, heightPx);
    width_ = widthPx;
    height_ = heightPx;
    // A canvas given a new size has lost its picture.
    engine::Director::instance().invalidateFrame();
    return true;
}

void GlesDisplay::contextLost() {
    renderer_->contextLost();
}

bool GlesDisplay::contextRestored() {
    std::string error;
    if (!renderer_->contextRecreated(&error)) {
        engine::log("web: the GL ES renderer after a lost context: %s", error.c_str());
        // The frame is not invalidated here, as there is no rebuilt renderer to draw it.
        return false;
    }
    // The canvas lost its picture with the context.
    engine::Director::instance().invalidateFrame();
    return true;
}

std::unique_ptr<SoftwareDisplay> SoftwareDisplay::create(int widthPx, int heightPx) {
    auto backend = engine::HeadlessBackend::create(widthPx, heightPx);
    if (!backend)
        return nullptr;
    return std::unique_ptr<SoftwareDisplay>(new SoftwareDisplay(std::move(backend)));
}

SoftwareDisplay::SoftwareDisplay(std::unique_ptr<engine::HeadlessBackend> backend)
    : backend_(std::move(backend)) {}

// Defined here because the header only declares HeadlessBackend, and unique_ptr needs the complete
// type to delete it.
SoftwareDisplay::~SoftwareDisplay() = default;

bool SoftwareDisplay::frame(float dt) {
    // Without a new picture damage_ keeps the previous frame's area, so it goes with the last call
    // that returned true.
    if (!backend_->frameIfChanged(dt))
        return false;
    const int w = backend_->widthPx(), h = backend_->heightPx();
    auto& d = engine::Director::instance();
    const engine::Rect r = d.lastFrameDamage();
    // An empty rectangle cannot say what changed, so the whole picture is reported, as for a full
    // redraw.
    if (d.lastFrameReplacedAll() || r.size.width <= 0 || r.size.height <= 0) {
        damage_ = {0, 0, w, h};
        return true;
    }
    // Points to pixels, a pixel wider on each side for the filtering at the edges.
    const engine::Vec2 a = pointToPixel({r.origin.x, r.origin.y + r.size.height});
    // The y axis flips, so a is the upper left pixel corner and b the lower right. With scale
    // 1.25, offsets 200 and 0 and height 800, a rect at (10, 20) of 30 x 40 gives a (212.5, 925)
    // and b (250, 975), hence damage 211, 924, 40, 52.
    const engine::Vec2 b = pointToPixel({r.origin.x + r.size.width, r.origin.y});
    const int x0 = std::clamp(int(std::floor(a.x)) - 1, 0, w),
              y0 = std::clamp(int(std::floor(a.y)) - 1, 0, h);
    const int x1 = std::clamp(int(std::ceil(b.x)) + 1, 0, w), y1 = std::clamp(int(std::ceil(b.y)) + 1, 0, h);
    damage_ = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

engine::Vec2 SoftwareDisplay::pixelToPoint(float xPx, float yPx) const {
    return Letterbox(backend_->renderer().logicalSize(), widthPx(), heightPx()).toPoint(xPx, yPx);
}

engine::Vec2 SoftwareDisplay::pointToPixel(engine::Vec2 p) const {
    return Letterbox(backend_->renderer().logicalSize(), widthPx(), heightPx()).toPixel(p);
}

bool SoftwareDisplay::resize(int widthPx, int heightPx) {
    return backend_->resize(widthPx, heightPx);
}

int SoftwareDisplay::widthPx() const {
    return backend_->widthPx();
}

int SoftwareDisplay::heightPx() const {
    return backend_->heightPx();
}

const std::uint8_t* SoftwareDisplay::pixels() const {
    return static_cast<const std::uint8_t*>(backend_->surface()->pixels);
}

} // namespace web

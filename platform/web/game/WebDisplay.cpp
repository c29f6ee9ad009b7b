#include "WebDisplay.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/SdlRenderer.h"
#include "engine/headless/HeadlessBackend.h"

namespace web {

std::unique_ptr<SoftwareDisplay> SoftwareDisplay::create(int widthPx, int heightPx) {
    auto backend = engine::HeadlessBackend::create(widthPx, heightPx);
    if (!backend)
        return nullptr;
    return std::unique_ptr<SoftwareDisplay>(new SoftwareDisplay(std::move(backend)));
}

SoftwareDisplay::SoftwareDisplay(std::unique_ptr<engine::HeadlessBackend> backend)
    : backend_(std::move(backend)) {}

SoftwareDisplay::~SoftwareDisplay() = default;

bool SoftwareDisplay::frame(float dt) {
    if (!backend_->frameIfChanged(dt))
        return false;
    const int w = backend_->widthPx(), h = backend_->heightPx();
    auto& d = engine::Director::instance();
    const engine::Rect r = d.lastFrameDamage();
    if (d.lastFrameReplacedAll() || r.size.width <= 0 || r.size.height <= 0) {
        damage_ = {0, 0, w, h};
        return true;
    }
    // Points to pixels, a pixel wider on each side for the filtering at the edges.
    const engine::Vec2 a = pointToPixel({r.origin.x, r.origin.y + r.size.height});
    const engine::Vec2 b = pointToPixel({r.origin.x + r.size.width, r.origin.y});
    const int x0 = std::clamp(int(std::floor(a.x)) - 1, 0, w),
              y0 = std::clamp(int(std::floor(a.y)) - 1, 0, h);
    const int x1 = std::clamp(int(std::ceil(b.x)) + 1, 0, w), y1 = std::clamp(int(std::ceil(b.y)) + 1, 0, h);
    damage_ = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

engine::Vec2 SoftwareDisplay::pixelToPoint(float xPx, float yPx) const {
    return backend_->pixelToPoint(xPx, yPx);
}

engine::Vec2 SoftwareDisplay::pointToPixel(engine::Vec2 p) const {
    // The inverse of pixelToPoint: two of its points fix the scale and the offsets.
    const engine::Vec2 origin = backend_->pixelToPoint(0, 0);
    const engine::Vec2 unit = backend_->pixelToPoint(1, 1);
    const float perPx = unit.x - origin.x;
    return {(p.x - origin.x) / perPx, (origin.y - p.y) / perPx};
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

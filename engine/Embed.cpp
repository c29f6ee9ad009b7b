/*
 * Connects a host-driven GL ES surface to the director: one process-wide State owns the renderer
 * and the frame clock, and the functions forward frames, touches, keys, pause and resume to
 * Director. The host calls surfaceCreated first, then runApplication, then drawFrame for each
 * frame, until shutdown. Touch positions go through letterbox, which is worked out anew on each
 * call, so size changes apply at once.
 */
#include "engine/Embed.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/gles/GlesRenderer.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace engine::embed {

namespace {
// The embedded engine: one GL surface per process, like the host's one GL view.
struct State {
    std::unique_ptr<GlesRenderer> renderer;
    bool started = false;
    int width = 0, height = 0;
    std::chrono::steady_clock::time_point last{};
    bool haveLast = false;
};

State& state() {
    static State s;
    return s;
}

// The logical space letterboxed into the surface, as the renderer draws it.
struct Letterbox {
    float scale, offX, offY, logicalHeight;
};

Letterbox letterbox() {
    auto& s = state();
    const Size logical = s.renderer ? s.renderer->logicalSize() : Director::instance().getWinSize();
    // A scale of 1 keeps toPoint from dividing by zero before the sizes are known.
    if (logical.width <= 0 || logical.height <= 0 || s.width <= 0 || s.height <= 0)
        return {1, 0, 0, logical.height};
    // The smaller ratio makes both sides fit. For 640 x 960 points on 1080 x 1920 pixels it is
    // min(1.6875, 2) = 1.6875, leaving bars of (1920 - 1620) / 2 = 150 pixels; pixel (540, 960)
    // then becomes point (320, 480).
    const float scale = std::min(float(s.width) / logical.width, float(s.height) / logical.height);
    return {scale, (float(s.width) - logical.width * scale) / 2,
            (float(s.height) - logical.height * scale) / 2, logical.height};
}

Vec2 toPoint(float x, float y) {
    const Letterbox b = letterbox();
    return {(x - b.offX) / b.scale, b.logicalHeight - (y - b.offY) / b.scale};
}

void makeRenderer() {
    auto& s = state();
    auto& d = Director::instance();
    std::string error;
    s.renderer =
        GlesRenderer::create(d.getWinSize(), s.width, s.height, GlesRenderer::Filter::Linear, &error);
    if (!s.renderer)
        log("GL ES renderer: %s; nothing is drawn", error.c_str());
    d.setRenderer(s.renderer.get());
}
} // namespace

bool surfaceCreated(int widthPx, int heightPx) {
    auto& s = state();
    s.width = widthPx;
    s.height = heightPx;
    if (s.started) {
        // A renderer that could not be made earlier is tried again with the new surface; the
        // director takes it through setRenderer.
        if (s.renderer) {
            Director::instance().reloadGraphics();
            s.renderer->setOutputSize(widthPx, heightPx);
        } else {
            makeRenderer();
        }
        return false;
    }
    s.started = true;
    s.haveLast = false;
    makeRenderer();
    Director::instance().setAudio(std::make_unique<RecordingAudio>());
    return true;
}

bool runApplication(std::unique_ptr<Application> app) {
    syncLogicalSize();
    return Director::instance().runApplication(std::move(app));
}

void syncLogicalSize() {
    if (auto* r = state().renderer.get())
        r->setLogicalSize(Director::instance().getWinSize());
}

void drawFrame() {
    auto& s = state();
    auto now = std::chrono::steady_clock::now();
    // The first frame, and the first after resume, has no earlier time to measure from and uses
    // the animation interval. The clamp below turns a 3 second stall into a step of 0.25.
    float dt = s.haveLast ? std::chrono::duration<float>(now - s.last).count()
                          : float(Director::instance().getAnimationInterval());
    s.last = now;
    s.haveLast = true;
    drawFrame(std::clamp(dt, 0.0f, 0.25f));
}

void drawFrame(float dt) {
    Director::instance().drawFrame(dt);
    if (auto* r = state().renderer.get())
        r->flush();
}

void touchBegan(int id, float x, float y) {
    Director::instance().touchDispatcher().touchBegan(id, toPoint(x, y));
}
void touchMoved(int id, float x, float y) {
    Director::instance().touchDispatcher().touchMoved(id, toPoint(x, y));
}
void touchEnded(int id, float x, float y) {
    Director::instance().touchDispatcher().touchEnded(id, toPoint(x, y));
}
void touchCancelled(int id, float x, float y) {
    Director::instance().touchDispatcher().touchCancelled(id, toPoint(x, y));
}

Vec2 pointToPixel(Vec2 p) {
    const Letterbox b = letterbox();
    return {p.x * b.scale + b.offX, (b.logicalHeight - p.y) * b.scale + b.offY};
}

void keyBack() {
    Director::instance().keypadDispatcher().dispatch(Key::Back);
}
void keyMenu() {
    Director::instance().keypadDispatcher().dispatch(Key::Menu);
}
void pause() {
    Director::instance().enterBackground();
}
void resume() {
    // Forgets the last frame time, so the time spent in the background is not counted as a step.
    state().haveLast = false;
    Director::instance().enterForeground();
}

bool started() {
    return state().started;
}

void shutdown() {
    auto& s = state();
    auto& d = Director::instance();
    // The order matters: the director drops its scene and textures while the renderer still
    // exists, then lets go of its raw pointer, and only then is the renderer destroyed. With
    // started false, the next surfaceCreated is a first call again.
    d.reset();
    d.setRenderer(nullptr);
    s.renderer.reset();
    s.started = false;
}

GlesRenderer* renderer() {
    return state().renderer.get();
}

} // namespace engine::embed

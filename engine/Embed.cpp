#include "engine/Embed.h"
#include "engine/Director.h"
#include "engine/headless/HeadlessBackend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

namespace engine::embed {

namespace {
// The embedded engine: one drawing surface per process, like the host's one GL view.
struct State {
    std::unique_ptr<HeadlessBackend> backend;
    std::chrono::steady_clock::time_point last{};
    bool haveLast = false;
};

State& state() {
    static State s;
    return s;
}

Vec2 toPoint(float x, float y) {
    auto& s = state();
    return s.backend ? s.backend->pixelToPoint(x, y) : Vec2{x, Director::instance().getWinSize().height - y};
}
} // namespace

bool surfaceCreated(int widthPx, int heightPx) {
    auto& s = state();
    if (s.backend) {
        Director::instance().reloadGraphics();
        return false;
    }
    s.backend = HeadlessBackend::create(widthPx, heightPx);
    s.haveLast = false;
    return true;
}

bool runApplication(std::unique_ptr<Application> app) {
    auto& s = state();
    if (s.backend)
        s.backend->syncLogicalSize();
    return Director::instance().runApplication(std::move(app));
}

void drawFrame() {
    auto& s = state();
    auto now = std::chrono::steady_clock::now();
    float dt = s.haveLast ? std::chrono::duration<float>(now - s.last).count()
                          : float(Director::instance().getAnimationInterval());
    s.last = now;
    s.haveLast = true;
    drawFrame(std::clamp(dt, 0.0f, 0.25f));
}

void drawFrame(float dt) {
    auto& s = state();
    if (s.backend)
        s.backend->frame(dt);
    else
        Director::instance().drawFrame(dt);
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
    state().haveLast = false;
    Director::instance().enterForeground();
}

void shutdown() {
    auto& s = state();
    Director::instance().reset();
    s.backend.reset();
}

HeadlessBackend* backend() {
    return state().backend.get();
}

} // namespace engine::embed

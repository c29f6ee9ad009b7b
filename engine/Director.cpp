#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

#include <SDL_ttf.h>

#include <algorithm>

namespace engine {

namespace {
Director* g_alive = nullptr;
}

Director& Director::instance() {
    static Director director;
    return director;
}

Director* Director::aliveInstance() {
    return g_alive;
}

Director::Director() : audio_(std::make_unique<RecordingAudio>()) {
    g_alive = this;
}

Director::~Director() {
    reset();
    g_alive = nullptr;
    fonts_.clear();
    if (TTF_WasInit())
        TTF_Quit();
}

void Director::setAudio(std::unique_ptr<Audio> audio) {
    audio_ = audio ? std::move(audio) : std::make_unique<RecordingAudio>();
}

void Director::runWithScene(Scene::Ptr scene) {
    if (!scene)
        return;
    if (!running_ && !next_) {
        // Nothing runs yet, so no call-back can be inside the scene being left: start at once.
        running_ = std::move(scene);
        running_->onEnter();
        return;
    }
    replaceScene(std::move(scene));
}

void Director::replaceScene(Scene::Ptr scene) {
    if (scene)
        next_ = std::move(scene);
}

void Director::swapScene() {
    if (!next_)
        return;
    Scene::Ptr old = std::move(running_);
    running_ = std::move(next_);
    next_ = nullptr;
    if (old) {
        old->onExit();
        old->cleanup();
    }
    running_->onEnter();
}

void Director::setFrameSize(Size points) {
    winSize_ = points;
    if (renderer_)
        renderer_->setLogicalSize(points);
}

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0)
        interval_ = seconds;
}

void Director::pause() {
    paused_ = true;
}
void Director::resume() {
    paused_ = false;
}

void Director::drawFrame(float dt) {
    if (!animating_)
        return;
    advanceFrame(dt);
    render();
}

void Director::advanceFrame(float dt) {
    if (!animating_)
        return;
    swapScene();
    audio_->poll();
    if (!paused_)
        scheduler_.tick(std::max(0.0f, dt));
    ++frames_;
}

void Director::render() {
    if (!renderer_)
        return;
    renderer_->clear(clearColor_);
    if (running_)
        running_->visit(*renderer_, Affine::identity());
}

bool Director::runApplication(std::unique_ptr<Application> app) {
    app_ = std::move(app);
    return app_ && app_->applicationDidFinishLaunching();
}

void Director::enterBackground() {
    touches_.cancelAll();
    if (app_)
        app_->applicationDidEnterBackground();
}

void Director::enterForeground() {
    if (app_)
        app_->applicationWillEnterForeground();
}

void Director::reloadGraphics() {
    if (renderer_)
        renderer_->restoreAfterContextLoss();
}

void Director::reset() {
    Scene::Ptr old = std::move(running_);
    running_ = nullptr;
    next_ = nullptr;
    if (old) {
        old->onExit();
        old->cleanup();
    }
    old.reset();
    app_.reset();
    actions_.removeAll();
    scheduler_.unscheduleAll();
    touches_.removeAll();
    keypad_.removeAll();
    notifications_ = NotificationCenter();
    hooks_.clear();
    textures_.clear();
    fonts_.clear();
    audio_ = std::make_unique<RecordingAudio>();
    paused_ = false;
    animating_ = true;
    endRequested_ = false;
    frames_ = 0;
    interval_ = 1.0 / 60;
    particleSeed_ = 12345;
}

} // namespace engine

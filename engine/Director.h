// The engine's one singleton: runs scenes frame by frame and owns the shared services.
#pragma once

#include "engine/ActionManager.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Files.h"
#include "engine/FontCache.h"
#include "engine/KeypadDispatcher.h"
#include "engine/Layer.h"
#include "engine/Notifications.h"
#include "engine/Particles.h"
#include "engine/Scheduler.h"
#include "engine/ScriptHooks.h"
#include "engine/TextureCache.h"
#include "engine/TouchDispatcher.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine {

class Renderer;
class FrameRecord;

class Director {
public:
    static Director& instance();
    // The director unless the process is already tearing it down (for destructors); else null.
    static Director* aliveInstance();
    ~Director();

    // --- services -----------------------------------------------------------------------------------
    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actions_; }
    TouchDispatcher& touchDispatcher() { return touches_; }
    KeypadDispatcher& keypadDispatcher() { return keypad_; }
    TextureCache& textureCache() { return textures_; }
    Files& files() { return files_; }
    NotificationCenter& notifications() { return notifications_; }
    ParticleConfigCache& particleConfigs() { return particleConfigs_; }
    FontCache& fonts() { return fonts_; }
    ScriptHooks& scriptHooks() { return hooks_; }
    // Never null: a recording backend until a real one is installed.
    Audio& audio() { return *audio_; }
    void setAudio(std::unique_ptr<Audio> audio);
    // The current drawing target, owned by the backend; null without one (frames then only update).
    Renderer* renderer() const { return renderer_; }
    void setRenderer(Renderer* r);

    // --- scenes -------------------------------------------------------------------------------------
    // Both take effect at the start of the next frame, so a call-back may replace its own scene.
    void runWithScene(Scene::Ptr scene);
    void replaceScene(Scene::Ptr scene);
    // The scene being shown (the pending one once the swap happened).
    Scene::Ptr getRunningScene() const { return running_; }

    // --- view ---------------------------------------------------------------------------------------
    // Logical window in points (e.g. 640 x H); the renderer's logical size follows it.
    void setFrameSize(Size points);
    Size getWinSize() const { return winSize_; }
    Size getVisibleSize() const { return winSize_; }
    // Device pixels per point.
    void setContentScaleFactor(float s) { contentScale_ = s; }
    float getContentScaleFactor() const { return contentScale_; }
    bool enableRetinaDisplay(bool on) {
        retina_ = on;
        return true;
    }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return interval_; }
    void setClearColor(Color4B c) { clearColor_ = c; }

    // --- frame loop ---------------------------------------------------------------------------------
    // Paused: time stands still (no actions, updates or timers) but frames are still drawn.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // Stopped: no frames at all (the application is in the background).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Asks the backend to leave its loop after this frame.
    void end() { endRequested_ = true; }
    // The end asked for is not taken (a replay holding its last frame after the game's own end).
    void cancelEnd() { endRequested_ = false; }
    bool isEndRequested() const { return endRequested_; }

    // One frame: the pending scene swap, then (unless paused) actions, updates and timers advanced by
    // dt, then drawing into the renderer (if any). Does nothing while the animation is stopped.
    void drawFrame(float dt);
    // The same frame without drawing (off-screen runs that only look at the picture now and then).
    void advanceFrame(float dt);
    // Drawing only (e.g. a screenshot of the current state).
    //
    // Every drawn frame is recorded first. Where the renderer can keep a picture, the leading calls a
    // frame shares with the last one drawn are drawn once, copied into it, and later frames starting
    // with the same calls copy the picture and draw only the rest: the same pixels for less.
    void render();
    // The same frame for a window that keeps what it last showed: the scene is drawn into a record of
    // the renderer's calls, which reaches the renderer only when it differs from the last one drawn (or
    // after invalidateFrame). True when the renderer drew and the picture should be presented.
    bool drawFrameIfChanged(float dt);
    // What the renderer showed is gone (window exposed, resized, restored): the next frame draws.
    void invalidateFrame() { frameShown_ = false; }
    std::uint64_t frameCount() const { return frames_; }
    // Where (points) the last frame drawn by drawFrameIfChanged can differ from what the window showed
    // before it: the whole window after invalidateFrame or render; empty when nothing changed. A window
    // needs to present only that part.
    Rect lastFrameDamage() const { return damage_; }
    // Whether that frame was drawn because the window's picture was lost (or never shown): all of the
    // window, letterbox included, is to be shown again.
    bool lastFrameReplacedAll() const { return lost_; }
    // Calls of the last drawn frame that came from the kept picture (statistics, tests).
    std::size_t lastPictureOps() const { return lastPictureOps_; }

    // --- application --------------------------------------------------------------------------------
    // Keeps the application and calls its applicationDidFinishLaunching; returns its result.
    bool runApplication(std::unique_ptr<Application> app);
    Application* application() const { return app_.get(); }
    // Background / foreground as the host reports them (calls the application).
    void enterBackground();
    void enterForeground();

    // After the drawing context was lost and a new one made current: the renderer makes again what it
    // kept on the GPU (shaders, textures).
    void reloadGraphics();

    // Seeds for particle systems, drawn from the director's own sequence (never the game's generator).
    void setRandomSeed(std::uint32_t seed) { particleSeed_ = seed; }
    std::uint32_t nextParticleSeed() { return particleSeed_ = particleSeed_ * 1664525u + 1013904223u; }

    // Drops scenes, handlers, actions, timers, textures, hooks and the application; the state of a new
    // process (tests, shutdown).
    void reset();

private:
    Director();
    void swapScene();
    // The scene's drawing into record_, then into the renderer (through the kept picture where it can).
    void record();
    void compose();

    Files files_;
    ActionManager actions_;
    Scheduler scheduler_{actions_};
    TouchDispatcher touches_;
    KeypadDispatcher keypad_;
    TextureCache textures_{files_};
    ParticleConfigCache particleConfigs_;
    NotificationCenter notifications_;
    FontCache fonts_;
    ScriptHooks hooks_;
    std::unique_ptr<Audio> audio_;
    Renderer* renderer_ = nullptr;
    std::unique_ptr<Application> app_;

    Scene::Ptr running_;
    Scene::Ptr next_;
    Size winSize_{640, 960};
    float contentScale_ = 1;
    bool retina_ = false;
    bool displayStats_ = false;
    double interval_ = 1.0 / 60;
    Color4B clearColor_{0, 0, 0, 255};
    bool paused_ = false;
    bool animating_ = true;
    bool endRequested_ = false;
    std::uint64_t frames_ = 0;
    std::uint32_t particleSeed_ = 12345;
    // The frame being drawn, the last one drawn, and the leading calls the renderer's picture holds.
    std::unique_ptr<FrameRecord> record_, shown_, picture_;
    bool frameShown_ = false;
    bool haveShown_ = false;
    std::size_t pictureOps_ = 0;
    std::size_t lastPictureOps_ = 0;
    Rect damage_;
    bool lost_ = true;
};

} // namespace engine

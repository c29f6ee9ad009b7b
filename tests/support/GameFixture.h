#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FakeHost.h"
#include "GameManager.h"
#include "VantorUserDefault_android.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/headless/HeadlessBackend.h"

namespace testsupport {

// The game without a window: a fresh director on the headless backend with the game's resources for every
// test, the settings store on one fake host for the process, a game manager with no pop-ups, presenters or
// observers left over, and helpers to run frames and touch the screen.
class GameFixture : public ::testing::Test {
public:
    struct Window {
        int height = 1136;    // the window is 640 points wide
        int surfaceWidth = 0; // pixels of the headless surface; 0: one per point
        int surfaceHeight = 0;
        bool drawEveryFrame = true; // off: frames only update, pictures are drawn when asked for
    };

    // The process's host: the store binds to the host installed when it is first used, so this installs
    // it before anything asks. Its replies: the language "en-us", the versions "1.0.0", "1" and "desktop".
    static FakeHost& host();
    static VantorUserDefault_android& store();
    static GameManager& gm();

protected:
    void SetUp() override { start({}); }
    void TearDown() override;

    // Starts over: director, surface, search path, layout flags from the window, a clean game manager.
    void start(const Window& window);

    engine::HeadlessBackend& backend() { return *backend_; }
    engine::RecordingAudio& audio();
    engine::Scene::Ptr runningScene() { return engine::Director::instance().getRunningScene(); }

    // Runs the scene and lets it enter.
    void run(engine::Scene::Ptr scene);
    // Frames of 1/60 s.
    void frames(int n) { backend_->advance(n); }
    void seconds(float s);
    // A touch down and up at one window point, with no frame between or after.
    void touch(engine::Vec2 windowPoint);
    // Centre of a node in window points.
    static engine::Vec2 centreOf(engine::Node* node);

    // Effects played since the last markSounds (or the start), by file name ("18_sound.mp3").
    int soundCount(const std::string& file);
    void markSounds();

    // The file a sprite shows, or "" when none.
    static std::string imageOf(const engine::Node* node);
    // A sprite whose image is the file, searched depth first under root; null when none.
    static engine::Sprite* findSprite(engine::Node* root, const std::string& image);
    static int countSprites(engine::Node* root, const std::string& image);

private:
    // No pop-ups, and the game's own alert presenter with no observers (a test's would outlive it).
    static void cleanGameManager();

    std::unique_ptr<engine::HeadlessBackend> backend_;
    std::size_t soundsMark_ = 0;
};

} // namespace testsupport

#pragma once

#include "AlertLayer.h"
#include "GameManager.h"
#include "HostCalls.h"
#include "VantorUserDefault_android.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A host that records every call, keeps the settings text and answers the version strings.
class RecordingHost : public host::HostCalls {
public:
    std::vector<std::string> calls;
    std::map<std::string, std::string> strings{{"c2d_get_umeng_channel", "desktop"},
                                               {"c2d_get_game_version", "1.0.0"},
                                               {"c2d_get_game_code", "1"},
                                               {"c2d_get_only_id", "screens-a"},
                                               {"c2d_get_game_language", "en-us"}};
    std::optional<std::string> stored;

    std::optional<std::string> callString(const char* method, host::Charset) override {
        calls.emplace_back(method);
        if (std::string(method) == "c2d_read_preferences") {
            return stored.value_or("none");
        }
        auto it = strings.find(method);
        return it == strings.end() ? std::nullopt : std::optional(it->second);
    }
    bool callVoid(const char* method) override {
        calls.emplace_back(method);
        return true;
    }
    bool callVoidString(const char* method, const std::string& argument) override {
        calls.emplace_back(method);
        if (std::string(method) == "c2d_write_preferences") {
            stored = argument;
        }
        return true;
    }
    bool callVoidStringString(const char* method, const std::string&, const std::string&) override {
        calls.emplace_back(method);
        return true;
    }
    std::optional<int> callInt(const char* method) override {
        calls.emplace_back(method);
        return 0;
    }
    int count(const std::string& method) const { return int(std::count(calls.begin(), calls.end(), method)); }
};

// One process-wide host: the settings store binds to the host installed when it is first used.
inline RecordingHost& testHost() {
    static std::shared_ptr<RecordingHost> host = [] {
        auto h = std::make_shared<RecordingHost>();
        host::installHost(h);
        return h;
    }();
    return *host;
}

// A fresh director with an off-screen window of the given height, the game's resources, an empty pop-up
// stack and sound and music on.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { startEngine(1136); }
    void TearDown() override {
        GameManager::sharedGameManager()->popups.clear();
        engine::Director::instance().reset();
        backend_.reset();
    }

    void startEngine(int height) {
        // Before anything asks the host: the game manager and the store bind to it on first use.
        testHost().calls.clear();
        auto& d = engine::Director::instance();
        d.reset();
        backend_.reset();
        d.setFrameSize({640, float(height)});
        backend_ = engine::HeadlessBackend::create(640, height);
        ASSERT_NE(backend_, nullptr);
        d.files().clearSearchPaths();
        d.files().addSearchPath(SLIDEMERGE_RESOURCES_DIR);
        auto* gm = GameManager::sharedGameManager();
        gm->popups.clear();
        gm->isEnglish = true;
        gm->gameMode = 1;
        gm->setAlertPresenter({}); // the real one: an AlertLayer on the running scene
        store()->setBoolForKey("soundOn", true);
        store()->setBoolForKey("musicOn", true);
    }

    static VantorUserDefault_android* store() {
        testHost();
        return VantorUserDefault_android::sharedUserDefault();
    }
    static GameManager* gm() { return GameManager::sharedGameManager(); }
    static RecordingHost& host() { return testHost(); }

    engine::RecordingAudio& audio() {
        return dynamic_cast<engine::RecordingAudio&>(engine::Director::instance().audio());
    }
    int clicks() {
        const auto& e = audio().effectsPlayed();
        return int(std::count(e.begin(), e.end(), std::string("1_sound.mp3")));
    }

    // Runs the scene and lets it enter.
    void run(engine::Scene::Ptr scene) {
        engine::Director::instance().runWithScene(std::move(scene));
        frames(1);
    }
    void frames(int n) { backend_->advance(n); }

    void tapAt(PopupInfo::WindowPoint p) { tap(engine::Vec2{p.x, p.y}); }
    void tap(engine::Vec2 p) {
        auto& t = engine::Director::instance().touchDispatcher();
        t.touchBegan(0, p);
        t.touchEnded(0, p);
    }
    // Centre of a node's box in window points.
    static engine::Vec2 centreOf(engine::Node* node) {
        const engine::Rect box = node->boundingBox();
        return node->getParent()->convertToWorldSpace(
            {box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2});
    }

    void screenshot(const std::string& name) {
        std::filesystem::create_directories(SCREENSHOT_DIR);
        engine::Director::instance().render();
        EXPECT_TRUE(backend_->savePng(std::string(SCREENSHOT_DIR) + "/" + name + ".png"));
    }

    // The file a sprite shows, or "" when none.
    static std::string imageOf(const engine::Node* node) {
        auto* sprite = dynamic_cast<const engine::Sprite*>(node);
        return sprite != nullptr && sprite->getTexture() ? sprite->getTexture()->name() : std::string();
    }
    // The caption of a button: its child at z-order 1.
    static std::string captionOf(const engine::Node* item) {
        for (const auto& child : item->getChildren()) {
            if (child->getZOrder() == 1) {
                return imageOf(child.get());
            }
        }
        return {};
    }

    engine::Scene::Ptr runningScene() { return engine::Director::instance().getRunningScene(); }

    std::unique_ptr<engine::HeadlessBackend> backend_;
};

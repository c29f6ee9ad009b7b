#pragma once

#include "AlertLayer.h"
#include "GameFixture.h"

#include <algorithm>
#include <filesystem>
#include <string>

// The title, menu, help and alert tests: the shared headless game, every frame drawn so a screenshot shows
// the state, sound and music on and English texts, in the pointer style these tests use. A tap does not
// step a frame (StandInScreenFixture.h's does).
class DrawnScreenTest : public testsupport::GameFixture {
protected:
    void SetUp() override { startEngine(1136); }

    // A fresh game on a window of this height.
    void startEngine(int height) {
        host().calls.clear();
        start({.height = height});
        gm()->isEnglish = true;
        gm()->gameMode = 1;
        store()->setBoolForKey("soundOn", true);
        store()->setBoolForKey("musicOn", true);
    }

    static VantorUserDefault_android* store() { return &GameFixture::store(); }
    static GameManager* gm() { return &GameFixture::gm(); }

    int clicks() { return soundCount("1_sound.mp3"); }

    void tapAt(PopupInfo::WindowPoint p) { tap(engine::Vec2{p.x, p.y}); }
    void tap(engine::Vec2 p) { touch(p); }

    void screenshot(const std::string& name) {
        std::filesystem::create_directories(SCREENSHOT_DIR);
        engine::Director::instance().render();
        EXPECT_TRUE(backend().savePng(std::string(SCREENSHOT_DIR) + "/" + name + ".png"));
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
};

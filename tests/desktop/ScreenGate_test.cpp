#include "KeyboardPlay.h"

#include "GameFixture.h"
#include "ModeSelect.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class ScreenGateTest : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        gm().popups.clear();
        run(ModeSelect::scene());
        play = std::make_unique<KeyboardPlay>();
        play->install(engine::Director::instance().scriptHooks());
        seconds(1.5f); // the title's buttons are in
    }
    void TearDown() override {
        play.reset();
        GameFixture::TearDown();
    }
    std::unique_ptr<KeyboardPlay> play;
};

// Presses that reach the game in one go must not run through screens the player never saw: after Space or
// Enter pressed something, the next Space or Enter waits for the frame that shows what it did. Keys that only
// move the ring or the cursor go on at once.
TEST_F(ScreenGateTest, AfterAPressTheNextWaitsForTheFrameThatShowsIt) {
    struct Case {
        const char* what;
        std::vector<PlayKey> before; // a frame apart, on the drawn title; the last one acts
        int framesBetween;
        PlayKey key;
        bool acts;
    };
    using K = PlayKey;
    const Case cases[] = {
        {"Space on the collection it opened in the same frame",
         {K::Tab, K::Tab, K::Confirm},
         0,
         K::Confirm,
         false},
        {"Enter on it in the same frame", {K::Tab, K::Tab, K::Confirm}, 0, K::Enter, false},
        {"Space on it a frame later", {K::Tab, K::Tab, K::Confirm}, 1, K::Confirm, true},
        {"Space on the title's play twice in one frame", {K::Tab, K::Enter}, 0, K::Confirm, false},
        {"arrows in one frame", {K::Tab, K::Down}, 0, K::Down, true},
        {"Tab then Space in one frame, on a drawn screen", {K::Tab}, 0, K::Confirm, true},
        {"Tab on the collection it opened in the same frame", {K::Tab, K::Tab, K::Confirm}, 0, K::Tab, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        KeyboardPlay& keys = *play;
        for (std::size_t i = 0; i < c.before.size(); ++i) {
            ASSERT_TRUE(keys.key(c.before[i], false)) << i;
            frames(i + 1 < c.before.size() ? 1 : c.framesBetween);
        }
        EXPECT_EQ(keys.key(c.key, false), c.acts);
        gm().popups.clear();
    }
}

} // namespace

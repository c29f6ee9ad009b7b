#include "AlertLayer.h"
#include "AppDelegate.h"
#include "DrawnScreenFixture.h"
#include "HelloWorldScene.h"
#include "MenuLayer.h"
#include "ModeSelect.h"

namespace {

class LaunchFlowTest : public DrawnScreenTest {
protected:
    ModeSelect* title() {
        auto scene = runningScene();
        return scene && !scene->getChildren().empty()
                   ? dynamic_cast<ModeSelect*>(scene->getChildren().front().get())
                   : nullptr;
    }
    int musicStarts() {
        int n = 0;
        for (const auto& c : audio().calls()) {
            n += c.rfind("playBackgroundMusic", 0) == 0 ? 1 : 0;
        }
        return n;
    }
};

// From the launch through a game given up back to the title, by touches only.
TEST_F(LaunchFlowTest, LaunchPlayGiveUpAndBackToTheTitle) {
    store()->setIntegerForKey("versionNumber", 1);
    store()->setBoolForKey("newbee", false);
    auto& director = engine::Director::instance();
    ASSERT_TRUE(director.runApplication(std::make_unique<AppDelegate>()));
    frames(1);
    ModeSelect* first = title();
    ASSERT_NE(first, nullptr);
    // A new title may reuse the old one's address: whether it is new shows in the old one being gone.
    const std::weak_ptr<engine::Node> firstTitle = first->sharedPtr();
    EXPECT_EQ(musicStarts(), 1);

    tap(centreOf(first->button(ModeSelect::kTagPlay)));
    frames(2);
    auto* board = runningScene()->getChildByTag<HelloWorld>(HelloWorld::kTag).get();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(gm()->gameMode, 1);
    EXPECT_TRUE(store()->getBoolForKey("g1_ingame", false));

    const auto pause = board->inspect().buttonCentreInWindow("pause");
    ASSERT_TRUE(pause.has_value());
    tap(*pause);
    ASSERT_EQ(gm()->popups.size(), 1u);
    auto* menu = dynamic_cast<MenuLayer*>(gm()->popups.back());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isPauseVariant());

    tap(centreOf(menu->button(MenuLayer::kTagGiveUp)));
    auto* confirm = dynamic_cast<AlertLayer*>(gm()->popups.back());
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->kind, AlertEndGame);
    tapAt(*confirm->primaryButtonInWindow());
    frames(1);

    ModeSelect* again = title();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(firstTitle.expired());
    EXPECT_TRUE(gm()->popups.empty());
    EXPECT_FALSE(store()->getBoolForKey("g1_ingame", true));
    // The music went on playing through the game and was not started again.
    EXPECT_EQ(musicStarts(), 1);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());

    // Back asks to quit; cancel keeps the game running.
    engine::Director::instance().keypadDispatcher().dispatch(engine::Key::Back);
    auto* quit = dynamic_cast<AlertLayer*>(gm()->popups.back());
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->kind, AlertQuit);
    tapAt(*quit->cancelButtonInWindow());
    EXPECT_TRUE(gm()->popups.empty());
    EXPECT_EQ(host().count("c2d_exit"), 0);
}

} // namespace

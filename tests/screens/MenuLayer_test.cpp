#include "AlertLayer.h"
#include "DrawnScreenFixture.h"
#include "GalleryLayer.h"
#include "HelpLayer.h"
#include "MenuLayer.h"
#include "engine/Label.h"

using engine::Vec2;

namespace {

// SetUp gives each test a fresh game, but a test that calls open more than once keeps its store,
// popup list and sound counts between the calls. Such loops must therefore leave the popup list
// empty at the end of a pass or compare against a count taken beforehand.
class MenuTest : public DrawnScreenTest {
protected:
    // Opens the menu over a scene that holds a stand-in board (tag 54188) or nothing.
    MenuLayer* open(bool onBoard) {
        auto scene = engine::Scene::create();
        auto base = engine::Layer::create();
        // The tag goes on before the menu is created and added, so the menu finds the board in
        // place from the start.
        if (onBoard) {
            base->setTag(54188);
        }
        scene->addChild(base);
        run(scene);
        auto menu = MenuLayer::create();
        base->addChild(menu, onBoard ? 600 : 10000);
        gm()->popups.push_back(menu);
        // A bare pointer is enough because the running scene holds the node. It is good until
        // another scene replaces this one, and the next open sets it again.
        base_ = base.get();
        return menu.get();
    }
    // Goes through touch handling instead of calling the button's action, so a button that is
    // covered or out of reach fails the test.
    void press(engine::MenuItem* item) { tap(centreOf(item)); }
    // Taps the veil, off every button.
    void tapVeil(int times) {
        for (int i = 0; i < times; ++i) {
            tap({20, 20});
        }
    }
    engine::Node* base_ = nullptr;
};

TEST_F(MenuTest, SettingsVariantOnTheTitle) {
    MenuLayer* menu = open(false);
    EXPECT_FALSE(menu->isPauseVariant());
    auto* back = menu->button(MenuLayer::kTagBack);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getPosition(), Vec2(364, 92));
    EXPECT_EQ(captionOf(back), "en_gallery_back.png");
    ASSERT_NE(menu->resetButton(), nullptr);
    EXPECT_EQ(menu->resetButton()->getPosition(), Vec2(140, 92));
    EXPECT_EQ(captionOf(menu->resetButton()), "en_restut.png");
    // A button the variant lacks is reported as null, so absence can be checked by tag.
    for (int tag : {MenuLayer::kTagGiveUp, MenuLayer::kTagGallery, MenuLayer::kTagHelp}) {
        EXPECT_EQ(menu->button(tag), nullptr) << tag;
    }
    auto* label = dynamic_cast<engine::LabelTTF*>(menu->versionLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "desktop - 1.0.0 (1)");
    EXPECT_EQ(label->getFontName(), "Helvetica");
    EXPECT_EQ(label->getFontSize(), 24);
    EXPECT_EQ(label->getColor(), engine::colors::black);
    // Positions are relative to the parent: the label sits at (224, 50) inside the credits
    // picture, which itself sits at (272, 308).
    EXPECT_EQ(label->getPosition(), Vec2(224, 50));
    EXPECT_EQ(imageOf(label->getParent()), "setting_credits.png");
    EXPECT_EQ(label->getParent()->getPosition(), Vec2(272, 308));
    EXPECT_EQ(menu->popupName(), "menu");
}

TEST_F(MenuTest, PauseVariantOnTheBoard) {
    // Has to come before open, since SetUp chose English and the captions expected below are the
    // cn_ images.
    gm()->isEnglish = false;
    MenuLayer* menu = open(true);
    EXPECT_TRUE(menu->isPauseVariant());
    EXPECT_EQ(menu->resetButton(), nullptr);
    EXPECT_EQ(menu->versionLabel(), nullptr);
    struct Case {
        int tag;
        Vec2 at;
        const char* caption;
        const char* image;
    };
    for (Case c : {Case{MenuLayer::kTagBack, {272, 92}, "cn_resume.png", "setting_back_bg1.png"},
                   Case{MenuLayer::kTagGiveUp, {272, 412}, "cn_setting_giveup.png", "pause_btna1.png"},
                   Case{MenuLayer::kTagHelp, {272, 204}, "cn_setting_help.png", "pause_btnc1.png"},
                   Case{MenuLayer::kTagGallery, {272, 308}, "cn_setting_gallery.png", "pause_btnb1.png"}}) {
        auto* item = dynamic_cast<engine::MenuItemSprite*>(menu->button(c.tag));
        ASSERT_NE(item, nullptr) << c.tag;
        EXPECT_EQ(item->getPosition(), c.at) << c.tag;
        // The caption is a child laid over the button, while the background is the button's own
        // normal image, so the two are checked separately.
        EXPECT_EQ(captionOf(item), c.caption) << c.tag;
        EXPECT_EQ(imageOf(item->getNormalImage().get()), c.image) << c.tag;
    }
    // The host is not asked for the credits line here.
    EXPECT_EQ(host().count("c2d_get_game_version"), 0);
}

TEST_F(MenuTest, SwitchesShowTheStoredSettings) {
    store()->setBoolForKey("soundOn", false);
    store()->setBoolForKey("musicOn", true);
    MenuLayer* menu = open(false);
    auto* sound = dynamic_cast<engine::MenuItemToggle*>(menu->button(MenuLayer::kTagSound));
    auto* music = dynamic_cast<engine::MenuItemToggle*>(menu->button(MenuLayer::kTagMusic));
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(music, nullptr);
    // Index 0 is the on state and index 1 the off state, so a stored false shows as 1.
    EXPECT_EQ(sound->getSelectedIndex(), 1u);
    EXPECT_EQ(music->getSelectedIndex(), 0u);
    EXPECT_EQ(sound->getPosition(), Vec2(364, 604));
    EXPECT_EQ(music->getPosition(), Vec2(364, 516));
    EXPECT_EQ(imageOf(dynamic_cast<engine::MenuItemSprite*>(sound->selectedItem())->getNormalImage().get()),
              "setting_off.png");

    // Turning sound on: the click comes after the switch, so it is heard.
    press(sound);
    EXPECT_TRUE(store()->getBoolForKey("soundOn", false));
    EXPECT_EQ(sound->getSelectedIndex(), 0u);
    EXPECT_EQ(clicks(), 1);
    press(music);
    EXPECT_FALSE(store()->getBoolForKey("musicOn", true));
    EXPECT_EQ(music->getSelectedIndex(), 1u);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    press(music);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    EXPECT_EQ(audio().currentMusic(), "bgm.mp3");
}

// Checks both sides of the limit: 14 touches do nothing, the 15th calls the host and sets the
// counter back to 0, and it takes another full 15 for the second call.
TEST_F(MenuTest, EveryFifteenthTouchOffTheButtonsOpensRedeem) {
    MenuLayer* menu = open(false);
    tapVeil(14);
    EXPECT_EQ(host().count("c2d_redeem"), 0);
    // Touches taken by buttons do not count.
    press(menu->button(MenuLayer::kTagSound));
    // The second press restores the sound setting, and the counter must still read 14 after both.
    press(menu->button(MenuLayer::kTagSound));
    EXPECT_EQ(menu->tapCount(), 14);
    EXPECT_EQ(host().count("c2d_redeem"), 0);
    tapVeil(1);
    EXPECT_EQ(host().count("c2d_redeem"), 1);
    EXPECT_EQ(menu->tapCount(), 0);
    tapVeil(14);
    EXPECT_EQ(host().count("c2d_redeem"), 1);
    tapVeil(1);
    EXPECT_EQ(host().count("c2d_redeem"), 2);
}

// 10 touches on the first menu and 5 on the second make 15, so a counter carried over from one
// menu to the next would call redeem here.
TEST_F(MenuTest, CounterStartsAfreshWithEveryOpening) {
    MenuLayer* menu = open(false);
    tapVeil(10);
    // Closes the first menu, so its pointer must not be used from here on; base_ stays good
    // because the scene has not changed.
    tapAt(*menu->primaryButtonInWindow());
    auto again = MenuLayer::create();
    base_->addChild(again, 10000);
    gm()->popups.push_back(again);
    tapVeil(5);
    EXPECT_EQ(host().count("c2d_redeem"), 0);
    EXPECT_EQ(again->tapCount(), 5);
}

TEST_F(MenuTest, BackAndResumeClose) {
    for (bool onBoard : {false, true}) {
        MenuLayer* menu = open(onBoard);
        // Clicks add up over both passes, so each pass compares with the count just before its own
        // tap.
        const int before = clicks();
        tapAt(*menu->primaryButtonInWindow());
        EXPECT_EQ(clicks(), before + 1);
        EXPECT_TRUE(gm()->popups.empty());
        EXPECT_TRUE(base_->getChildren().empty());
    }
}

TEST_F(MenuTest, GiveUpAsksAndCancelLeavesTheMenu) {
    MenuLayer* menu = open(true);
    press(menu->button(MenuLayer::kTagGiveUp));
    ASSERT_EQ(gm()->popups.size(), 2u);
    auto* alert = dynamic_cast<AlertLayer*>(gm()->popups.back());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->kind, AlertEndGame);
    tapAt(*alert->cancelButtonInWindow());
    ASSERT_EQ(gm()->popups.size(), 1u);
    EXPECT_EQ(gm()->popups.back(), menu);
    EXPECT_EQ(menu->getParent(), base_);
    // One click for give up and one for cancel.
    EXPECT_EQ(clicks(), 2);
}

TEST_F(MenuTest, ResetAsksAndItsOkBringsBackTheTutorialAndEveryHint) {
    const char* flags[] = {"alreadyHaveRobot", "first100",        "firstBuyDazhao", "firstDazhao",
                           "firstBall",        "firstAlienMerge", "firstLarge"};
    // Every key starts at the opposite of what the reset should leave. newbee runs the other way
    // round from the hint flags: true brings the tutorial back, while false brings back a hint.
    store()->setBoolForKey("newbee", false);
    for (const char* f : flags) {
        store()->setBoolForKey(f, true);
    }
    MenuLayer* menu = open(false);
    press(menu->resetButton());
    ASSERT_EQ(gm()->popups.size(), 2u);
    auto* alert = dynamic_cast<AlertLayer*>(gm()->popups.back());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->kind, AlertReset);
    // Drops the calls made so far, so the single preferences write expected below belongs to OK
    // alone. The click count is kept apart and still includes the press on reset.
    host().calls.clear();
    tapAt(*alert->primaryButtonInWindow());
    // The fallback passed here and in the loop is the wrong answer on purpose, so a key that was
    // removed instead of written fails too.
    EXPECT_TRUE(store()->getBoolForKey("newbee", false));
    for (const char* f : flags) {
        EXPECT_FALSE(store()->getBoolForKey(f, true)) << f;
    }
    EXPECT_EQ(host().count("c2d_write_preferences"), 1);
    EXPECT_EQ(runningScene()->getChildByTag(AlertLayer::kTag), nullptr);
    EXPECT_EQ(clicks(), 2);
    // The menu stays.
    ASSERT_EQ(gm()->popups.size(), 1u);
    EXPECT_EQ(gm()->popups.back(), menu);
}

TEST_F(MenuTest, GiveUpOkLeavesForANewTitleWithoutTheGame) {
    store()->setBoolForKey("g1_ingame", true);
    // Saves the running game first; the calls are cleared later, so this write is not counted with
    // the one made by OK.
    store()->flush();
    gm()->gameMode = 1;
    MenuLayer* menu = open(true);
    press(menu->button(MenuLayer::kTagGiveUp));
    auto* alert = dynamic_cast<AlertLayer*>(gm()->popups.back());
    ASSERT_NE(alert, nullptr);
    host().calls.clear();
    tapAt(*alert->primaryButtonInWindow());
    EXPECT_FALSE(store()->getBoolForKey("g1_ingame", true));
    EXPECT_EQ(host().count("c2d_write_preferences"), 1);
    EXPECT_EQ(clicks(), 2);
    // The flag and the write are checked before this frame, the new scene only after it, because
    // the change of scene takes effect when a frame runs.
    frames(1);
    auto scene = runningScene();
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_STREQ(scene->getChildren().front()->typeName(), "ModeSelect");
    EXPECT_TRUE(gm()->popups.empty());
}

TEST_F(MenuTest, CollectionAndHelpTakeTheMenusPlace) {
    for (int tag : {MenuLayer::kTagGallery, MenuLayer::kTagHelp}) {
        SCOPED_TRACE(tag);
        MenuLayer* menu = open(true);
        press(menu->button(tag));
        // Still one entry, not two as with an alert: the menu has left the list and its pointer
        // must not be used any more.
        ASSERT_EQ(gm()->popups.size(), 1u);
        engine::Layer* next = gm()->popups.back();
        if (tag == MenuLayer::kTagGallery) {
            EXPECT_NE(dynamic_cast<GalleryLayer*>(next), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<HelpLayer*>(next), nullptr);
        }
        EXPECT_EQ(next->getParent(), runningScene().get());
        EXPECT_EQ(next->getZOrder(), 10000);
        EXPECT_TRUE(base_->getChildren().empty());
        // Closing it shows the board again, without the menu.
        EXPECT_TRUE(gm()->closeTopPopup());
        EXPECT_EQ(runningScene()->getChildrenCount(), 1u);
    }
}

} // namespace

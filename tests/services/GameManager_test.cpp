// GameManager and AppDelegate on the real engine (headless, recording audio) and a fake host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "AppDelegate.h"
#include "GameFixture.h"
#include "GameManager.h"
#include "HostInbox.h"
#include "VantorUserDefault_android.h"
#include "engine/Director.h"
#include "engine/Log.h"

using ::testing::Contains;

namespace {

// Adds shortcuts to the shared game fixture: the recording audio engine, the game manager and the
// sound switch in the store.
class GameTest : public testsupport::GameFixture {
protected:
    // Before the game manager exists: it asks the language once, when it is made.
    static void SetUpTestSuite() { host().strings["c2d_get_game_language"] = "zh-CN"; }

    // The base class sets up first, and the two pointers are fetched anew for each test instead of
    // being carried over from an earlier one.
    void SetUp() override {
        GameFixture::SetUp();
        recording = &audio();
        gm = &GameFixture::gm();
    }
    std::vector<std::string> played() const { return recording->effectsPlayed(); }
    // Compares the whole recorded text, arguments included, so a call with another file or without
    // "loop" does not match.
    bool called(const std::string& call) const {
        const auto& calls = recording->calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // Removes a key by rewriting nothing: the store has no erase, so tests use fresh key states instead.
    void soundOn(bool on) { store().setBoolForKey("soundOn", on); }

    // Both pointers are borrowed from the fixture; nothing here deletes them.
    engine::RecordingAudio* recording = nullptr;
    GameManager* gm = nullptr;
};

} // namespace

TEST_F(GameTest, CreationKeepsEnglishForUpperCaseChineseAndSetsNoLayoutYet) {
    // The host answers "zh-CN": only the exact lower-case tags select Chinese.
    EXPECT_TRUE(gm->isEnglish);
    for (const char* tag : {"zh-cn", "zh-hk", "zh-tw"}) {
        EXPECT_TRUE(GameManager::isChineseLanguage(tag)) << tag;
    }
    // Near misses: another case, another region, the bare language, and tags with a blank before
    // or after. The comparison is exact and trims nothing.
    for (const char* tag : {"zh-CN", "zh-sg", "zh", "", "en", " zh-cn", "zh-cn "}) {
        EXPECT_FALSE(GameManager::isChineseLanguage(tag)) << tag;
    }
    // The layout flags come from this separate call, which has to run before they are read.
    gm->detectDevice();
    EXPECT_TRUE(gm->hdLayout);
    EXPECT_TRUE(gm->tallLayout);
}

TEST_F(GameTest, PlayFollowsTheSoundSwitchAndTheEffectTable) {
    // Effects 0 and 1 share one file and 18 is the last entry of the table. 19 and -1 lie outside
    // it and are ignored, so five calls leave three recorded effects.
    soundOn(true);
    gm->play(0);
    gm->play(1);
    gm->play(18);
    gm->play(19);
    gm->play(-1);
    EXPECT_EQ(played(), (std::vector<std::string>{"1_sound.mp3", "1_sound.mp3", "18_sound.mp3"}));
    EXPECT_FLOAT_EQ(recording->getEffectsVolume(), 0.7f);

    soundOn(false);
    // With the switch off the call leaves a log line and no sound: the count stays at the three
    // effects from before.
    engine::LogCapture log;
    gm->play(2);
    EXPECT_EQ(played().size(), 3u);
    EXPECT_TRUE(log.contains("sound off!"));
}

TEST_F(GameTest, SwitchesToggleStoreAndFlush) {
    soundOn(false);
    store().setBoolForKey("musicOn", false);
    // Writes made up to here are counted first, so the final comparison sees the four switches
    // below and nothing from the setup.
    const auto writes = host().written.size();

    gm->soundSwitch();
    EXPECT_TRUE(store().getBoolForKey("soundOn", false));
    EXPECT_EQ(played(), std::vector<std::string>{"1_sound.mp3"}) << "turning sound on is heard";
    // Turning the sound off again is silent, so the number of effects stays at one.
    gm->soundSwitch();
    EXPECT_FALSE(store().getBoolForKey("soundOn", true));
    EXPECT_EQ(played().size(), 1u);

    // Turning music on stores the setting and starts the looped track at its own volume of 0.3;
    // turning it off stops the track as well as storing false.
    gm->musicSwitch();
    EXPECT_TRUE(store().getBoolForKey("musicOn", false));
    EXPECT_TRUE(recording->isBackgroundMusicPlaying());
    EXPECT_TRUE(called("playBackgroundMusic bgm.mp3 loop"));
    EXPECT_FLOAT_EQ(recording->getBackgroundMusicVolume(), 0.3f);
    gm->musicSwitch();
    EXPECT_FALSE(store().getBoolForKey("musicOn", true));
    EXPECT_FALSE(recording->isBackgroundMusicPlaying());

    EXPECT_EQ(host().written.size(), writes + 4) << "every switch flushes";
}

TEST_F(GameTest, HalfSizePointsAreDoubled) {
    // Both helpers give the same result: 136 becomes 272 and 106 becomes 212.
    EXPECT_EQ(gm->cePoint(136, 106).x, 272);
    EXPECT_EQ(gm->cePoint(136, 106).y, 212);
    EXPECT_EQ(gm->cdPoint(136, 106).x, 272);
    EXPECT_EQ(gm->cdPoint(136, 106).y, 212);
}

TEST_F(GameTest, PopupStackFollowsTheBackKeyProtocol) {
    auto scene = engine::Scene::create();
    auto first = engine::Layer::create();
    auto second = engine::Layer::create();
    scene->addChild(first);
    scene->addChild(second);

    gm->popups.pop_back(); // empty: nothing happens
    EXPECT_EQ(gm->popups.back(), nullptr);
    // The stack accepts a raw pointer as well as a shared one. For the raw pointer it must be able
    // to reach the layer's existing shared owner, because it holds a reference of its own.
    gm->popups.push_back(first.get());
    gm->popups.push_back(second);
    EXPECT_EQ(gm->popups.size(), 2u);
    EXPECT_EQ(gm->popups.back(), second.get());

    // Closing takes the top layer off the stack and out of its parent. The layer below becomes the
    // top and stays in the scene.
    EXPECT_TRUE(gm->closeTopPopup());
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(gm->popups.back(), first.get());
    EXPECT_EQ(first->getParent(), scene.get());

    // A layer dropped by the scene while still on the stack stays valid until it is popped.
    std::weak_ptr<engine::Layer> watch = first;
    scene->removeAllChildren();
    // With the scene's and the test's references gone, the one held by the stack is the last, so
    // closing the pop-up must also destroy the layer.
    first.reset();
    ASSERT_FALSE(watch.expired());
    EXPECT_TRUE(gm->closeTopPopup());
    EXPECT_TRUE(watch.expired());
    // False tells the caller that no pop-up was there to close.
    EXPECT_FALSE(gm->closeTopPopup());

    // A layer on the C++ stack has no shared owner, so the stack cannot keep it alive and leaves
    // it out instead of storing a pointer that could dangle.
    engine::Layer unowned;
    gm->popups.push_back(&unowned);
    EXPECT_TRUE(gm->popups.empty());
}

TEST_F(GameTest, AlertGoesThroughThePresenterAndObserversSeeEveryCall) {
    std::vector<int> alerts, plays, presented;
    gm->setAlertObserver([&](int k) { alerts.push_back(k); });
    gm->setPlayObserver([&](int t) { plays.push_back(t); });
    // By default the alert screen opens on the running scene and goes on the pop-up stack.
    auto& director = engine::Director::instance();
    // The default presenter adds its layer to the running scene, so a scene has to be running
    // before the first alert.
    director.runWithScene(engine::Scene::create());
    director.drawFrame(1.0f / 60);
    gm->alert(5);
    auto shown = director.getRunningScene()->getChildByTag(1008);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getZOrder(), 10000);
    EXPECT_STREQ(shown->typeName(), "AlertLayer");
    EXPECT_EQ(gm->popups.size(), 1u);
    EXPECT_EQ(gm->popups.back(), shown.get());

    // From here alerts go to this callback. The observer still sees both numbers, 5 and 18, while
    // the presenter gets just 18 and the stack keeps the single layer from before.
    gm->setAlertPresenter([&](int k, AlertAnswers) { presented.push_back(k); });
    gm->alert(18);
    soundOn(false);
    gm->play(3);
    EXPECT_EQ(alerts, (std::vector<int>{5, 18}));
    EXPECT_EQ(presented, std::vector<int>{18});
    EXPECT_EQ(gm->popups.size(), 1u) << "the installed presenter replaced the alert screen";
    EXPECT_EQ(plays, std::vector<int>{3}) << "recorded even with sound off";
}

TEST_F(GameTest, LaunchWritesDefaultsOnceAndKeepsThemAfter) {
    // Version number 0 makes the store look like a first launch, whatever an earlier test left in
    // it, so the defaults are written again.
    store().setIntegerForKey("versionNumber", 0);
    AppDelegate::initProfile();
    EXPECT_EQ(store().getIntegerForKey("gold", 0), 200);
    EXPECT_EQ(store().getIntegerForKey("shuffleLeft", 0), 5);
    EXPECT_TRUE(store().getBoolForKey("newbee", false));
    EXPECT_FALSE(store().getBoolForKey("alreadyComment", true));

    // A second launch keeps what the player has.
    store().setIntegerForKey("gold", 17);
    store().setBoolForKey("musicOn", false);
    // Taken after the player's values were changed, so an equal count at the end shows that the
    // second launch sent nothing to the host.
    const auto writes = host().written.size();
    AppDelegate::initProfile();
    EXPECT_EQ(store().getIntegerForKey("gold", 0), 17);
    EXPECT_FALSE(store().getBoolForKey("musicOn", true));
    EXPECT_EQ(host().written.size(), writes) << "nothing to write";
}

TEST_F(GameTest, LaunchRunsTheTitleAndDeliversHostCallsEachFrame) {
    auto& director = engine::Director::instance();
    int built = 0;
    // Replaces the title screen with an empty scene and counts how often it is asked for; a launch
    // must build it once.
    AppDelegate::setTitleSceneFactory([&] {
        ++built;
        return engine::Scene::create();
    });
    ASSERT_TRUE(director.runApplication(std::make_unique<AppDelegate>()));
    EXPECT_EQ(built, 1);
    EXPECT_DOUBLE_EQ(director.getAnimationInterval(), 1.0 / 60);
    EXPECT_FALSE(director.isDisplayStats());
    EXPECT_TRUE(gm->hdLayout && gm->tallLayout);

    store().setIntegerForKey("gold", 10);
    // Posting just queues the coins. The balance stays at 10 until the next frame delivers them
    // and makes it 15.
    HostInbox::shared().postRedeemCoin(5);
    EXPECT_EQ(store().getIntegerForKey("gold", 0), 10);
    director.drawFrame(1.0f / 60);
    EXPECT_EQ(store().getIntegerForKey("gold", 0), 15);

    // The runner's scripted answers take the same way.
    const auto* command = director.scriptHooks().findCommand("host");
    ASSERT_NE(command, nullptr);
    // The command is called directly, without a script running, so this context merely satisfies
    // the interface: its actions do nothing.
    struct NoContext : engine::ScriptContext {
        void advanceFrames(int) override {}
        void touchDown(engine::Vec2, int) override {}
        void touchMove(engine::Vec2, int) override {}
        void touchUp(engine::Vec2, int) override {}
        void key(engine::Key) override {}
        bool saveScreenshot(const std::string&) override { return false; }
        int line() const override { return 1; }
    } ctx;
    // The accepted commands are queued like the redeemed coins above. After the next frame the
    // balance is 15 + 100 for the comment - 3 = 112; the two failing calls, with a word for a
    // number and with no arguments, add nothing.
    EXPECT_FALSE((*command)({"comment"}, ctx).failed());
    EXPECT_FALSE((*command)({"redeemcoin", "-3"}, ctx).failed());
    EXPECT_TRUE((*command)({"redeemcoin", "lots"}, ctx).failed());
    EXPECT_TRUE((*command)({}, ctx).failed());
    director.drawFrame(1.0f / 60);
    EXPECT_EQ(store().getIntegerForKey("gold", 0), 112);
    EXPECT_TRUE(store().getBoolForKey("alreadyComment", false));
    // The factory refers to the local counter, so it has to be taken out before the counter goes
    // out of scope.
    AppDelegate::setTitleSceneFactory({});
}

TEST_F(GameTest, DefaultFirstSceneIsTheTitleScreen) {
    auto& director = engine::Director::instance();
    // An empty factory selects the built-in first scene, also when an earlier test had installed
    // its own.
    AppDelegate::setTitleSceneFactory({});
    ASSERT_TRUE(director.runApplication(std::make_unique<AppDelegate>()));
    director.drawFrame(1.0f / 60);
    auto scene = director.getRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(scene->getChildren().empty());
    EXPECT_STREQ(scene->getChildren().front()->typeName(), "ModeSelect");
    EXPECT_TRUE(gm->hdLayout && gm->tallLayout);
}

TEST_F(GameTest, BackgroundStopsFramesAndMusicOffStaysOff) {
    auto& director = engine::Director::instance();
    AppDelegate app;
    app.applicationDidEnterBackground();
    EXPECT_FALSE(director.isAnimating());
    app.applicationWillEnterForeground();
    EXPECT_TRUE(director.isAnimating());
    // No music was playing before the switch to the background, so coming back must not start any.
    EXPECT_FALSE(recording->isBackgroundMusicPlaying());

    // Started on the audio engine directly. This time the background pauses the track and the
    // foreground resumes it, so it counts as playing and no longer as paused.
    recording->playBackgroundMusic("bgm.mp3", true);
    app.applicationDidEnterBackground();
    EXPECT_TRUE(recording->isMusicPaused());
    app.applicationWillEnterForeground();
    EXPECT_TRUE(recording->isBackgroundMusicPlaying());
    EXPECT_FALSE(recording->isMusicPaused());
}

/*
 * Opens alerts through gm()->alert on a running scene and checks their look, their buttons, the
 * touches they hold back and the answers they run. An open alert lives in two places: as a child
 * of the scene, found by its tag, and as an entry at the end of gm()->popups. Closing one normally
 * has to undo both, so most tests look at the scene and at the stack. Loops over several kinds
 * share one scene, so a round must leave no alert behind for the next.
 */
#include "AlertLayer.h"
#include "DrawnScreenFixture.h"
#include "HelloWorldScene.h"
#include "engine/Log.h"

#include <gmock/gmock.h>

using engine::Vec2;

namespace {

// image lacks the language prefix, which the test adds as "en_" or "cn_". cancel tells whether the
// box has a second button, which also moves OK.
struct KindCase {
    int kind;
    const char* image;
    bool cancel;
};

// Two tests walk this table, one for the look of every row and one for the rows with a Cancel
// button, so a kind added here is covered by both as far as its flag says.
const KindCase kKinds[] = {
    {AlertNoGold, "alerttext_nogold.png", true},
    {AlertEndGame, "alerttext_endgame.png", true},
    {AlertSoldOut, "alerttext_soldout.png", false},
    {AlertNoEnergy, "alerttext_noenerge.png", true},
    {AlertRobot, "alerttext_robot.png", false},
    {AlertFirstDazhao, "alerttext_1dazhao.png", false},
    {AlertBall, "alerttext_ball.png", false},
    {AlertAlien, "alerttext_alien.png", false},
    {AlertLarge, "alerttext_large.png", false},
    {Alert100, "alerttext_100.png", false},
    {AlertBuyDazhao, "alerttext_1buydazhao.png", false},
    {AlertNoTwo, "alerttext_notwo.png", false},
    {AlertReset, "alerttext_reset.png", true},
    {AlertQuit, "alerttext_quit.png", true},
};

// OK of these only closes the box.
const int kCloseOnOk[] = {AlertNoGold,      AlertSoldOut, AlertRobot, AlertBall,      AlertAlien,
                          AlertFirstDazhao, AlertLarge,   Alert100,   AlertBuyDazhao, AlertNoTwo};

// Every test starts on a plain scene with a touch-counting layer, so that a touch passing through
// an alert can be noticed.
class AlertTest : public DrawnScreenTest {
protected:
    void SetUp() override {
        DrawnScreenTest::SetUp();
        run(plainScene());
    }

    // A scene with one layer that counts every touch reaching it.
    engine::Scene::Ptr plainScene() {
        auto scene = engine::Scene::create();
        auto below = std::make_shared<CountingLayer>();
        // The layer is built directly with make_shared, so init has to be called here.
        below->init();
        // Without this a count of 0 would prove nothing, as the layer might simply not be
        // listening.
        below->setTouchEnabled(true);
        below_ = below.get();
        scene->addChild(below);
        return scene;
    }

    // Returns null when no alert was opened. The pointer does not own the alert; the scene does,
    // so it must not be used once the alert has closed.
    AlertLayer* open(int kind) {
        gm()->alert(kind);
        auto alert = runningScene()->getChildByTag<AlertLayer>(AlertLayer::kTag);
        return alert.get();
    }

    struct CountingLayer : engine::Layer {
        int touches = 0;
        // Counts touches and not calls: a set of two adds 2.
        void onTouchesBegan(const engine::TouchSet& t) override { touches += int(t.size()); }
    };
    // Owned by the scene from plainScene, so it is good only as long as that scene lives; a test
    // that runs another scene must not read it.
    CountingLayer* below_ = nullptr;
};

TEST_F(AlertTest, EveryKindShowsItsMessageAndButtonsInBothLanguages) {
    for (bool english : {true, false}) {
        // Set before the alert opens, since the message and the captions are expected in this
        // language.
        gm()->isEnglish = english;
        const std::string lang = english ? "en_" : "cn_";
        for (const KindCase& c : kKinds) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " " << lang);
            const std::size_t before = gm()->popups.size();
            AlertLayer* alert = open(c.kind);
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->getZOrder(), AlertLayer::kZOrder);
            EXPECT_EQ(gm()->popups.size(), before + 1);
            EXPECT_EQ(gm()->popups.back(), alert);
            EXPECT_EQ(alert->popupName(), "alert:" + std::to_string(c.kind));

            ASSERT_NE(alert->message, nullptr);
            EXPECT_EQ(imageOf(alert->message), lang + c.image);
            EXPECT_EQ(alert->message->getParent(), alert->background);
            // Relative to the box, the message's parent, whereas the box itself is placed in the
            // middle of the window.
            EXPECT_EQ(alert->message->getPosition(), Vec2(272, 212));
            EXPECT_EQ(imageOf(alert->background), "alert_bg.png");
            EXPECT_EQ(alert->background->getPosition(), Vec2(320, 568));

            ASSERT_NE(alert->okItem, nullptr);
            EXPECT_EQ(imageOf(alert->okItem->getNormalImage().get()), "alert_ok_1.png");
            EXPECT_EQ(imageOf(alert->okItem->getSelectedImage().get()), "alert_ok_2.png");
            EXPECT_EQ(captionOf(alert->okItem), lang + "alert_ok.png");
            // The box is centred on x 272. A lone OK sits there, while a pair stands 88 to either
            // side, at 184 and 360.
            if (c.cancel) {
                EXPECT_EQ(alert->okItem->getPosition(), Vec2(184, 76));
                ASSERT_NE(alert->cancelItem, nullptr);
                EXPECT_EQ(alert->cancelItem->getPosition(), Vec2(360, 76));
                EXPECT_EQ(imageOf(alert->cancelItem->getNormalImage().get()), "alert_cancel_1.png");
                EXPECT_EQ(imageOf(alert->cancelItem->getSelectedImage().get()), "alert_cancel_2.png");
                EXPECT_EQ(captionOf(alert->cancelItem), lang + "alert_cancel.png");
                EXPECT_TRUE(alert->cancelButtonInWindow().has_value());
            } else {
                EXPECT_EQ(alert->okItem->getPosition(), Vec2(272, 76));
                EXPECT_EQ(alert->cancelItem, nullptr);
                EXPECT_FALSE(alert->cancelButtonInWindow().has_value());
            }
            // The alert is taken down without a tap on its buttons, so the stack is emptied by
            // hand and the next round starts clean.
            alert->removeFromParent();
            gm()->popups.clear();
        }
    }
}

TEST_F(AlertTest, VeilDimsTheWholeWindow) {
    AlertLayer* alert = open(AlertSoldOut);
    ASSERT_NE(alert, nullptr);
    // The veil is found as the alert's first child, so a child added before it would break this
    // test. An opacity of 128 out of 255 is about half, and the scale of 1000 stretches the image
    // from the window's centre over its edges.
    auto veil = std::dynamic_pointer_cast<engine::Sprite>(alert->getChildren().front());
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(imageOf(veil.get()), "black.png");
    EXPECT_EQ(veil->getOpacity(), 128);
    EXPECT_EQ(veil->getScale(), 1000);
    EXPECT_EQ(veil->getPosition(), Vec2(320, 568));
}

TEST_F(AlertTest, CancelOnEveryKindClicksAndRestoresTheStack) {
    // Stands for a pop-up that was open before. Cancel must take off the alert's entry alone and
    // leave this one on the stack.
    auto marker = engine::Layer::create();
    runningScene()->addChild(marker);
    for (const KindCase& c : kKinds) {
        // Kinds without the button have no cancel position, and the tap below reads that position
        // unchecked.
        if (!c.cancel) {
            continue;
        }
        SCOPED_TRACE(c.kind);
        gm()->popups.clear();
        gm()->popups.push_back(marker);
        AlertLayer* alert = open(c.kind);
        ASSERT_NE(alert, nullptr);
        // The click count runs on through the loop, so only the difference belongs to this tap.
        const int clicksBefore = clicks();
        const auto calls = host().calls.size();
        tapAt(*alert->cancelButtonInWindow());
        EXPECT_EQ(clicks(), clicksBefore + 1);
        ASSERT_EQ(gm()->popups.size(), 1u);
        EXPECT_EQ(gm()->popups.back(), marker.get());
        EXPECT_EQ(runningScene()->getChildByTag(AlertLayer::kTag), nullptr);
        // Cancel changes nothing stored and asks nothing of the host.
        EXPECT_EQ(host().calls.size(), calls);
    }
}

TEST_F(AlertTest, OkOfTheHintsAndRefusalsOnlyCloses) {
    for (int kind : kCloseOnOk) {
        SCOPED_TRACE(kind);
        // An alert left over from the last round would be caught by the empty stack and the tag
        // lookup at the end.
        AlertLayer* alert = open(kind);
        ASSERT_NE(alert, nullptr);
        const int clicksBefore = clicks();
        tapAt(*alert->primaryButtonInWindow());
        EXPECT_EQ(clicks(), clicksBefore + 1);
        EXPECT_TRUE(gm()->popups.empty());
        EXPECT_EQ(runningScene()->getChildByTag(AlertLayer::kTag), nullptr);
    }
}

TEST_F(AlertTest, StackedAlertsCloseTopFirst) {
    AlertLayer* first = open(AlertRobot);
    // Not through open, which looks up by tag: both alerts carry the same one, so the second is
    // taken from the end of the stack instead.
    gm()->alert(AlertBall);
    ASSERT_EQ(gm()->popups.size(), 2u);
    auto* second = dynamic_cast<AlertLayer*>(gm()->popups.back());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->kind, AlertBall);
    // Both OK buttons are in the same place: only the top alert's takes the tap.
    tapAt(*second->primaryButtonInWindow());
    ASSERT_EQ(gm()->popups.size(), 1u);
    EXPECT_EQ(gm()->popups.back(), first);
    // The lower alert must still hang in the scene, not just be listed on the stack.
    EXPECT_EQ(first->getParent(), runningScene().get());
}

TEST_F(AlertTest, TouchesOutsideTheButtonsReachNothing) {
    AlertLayer* alert = open(AlertNoGold);
    ASSERT_NE(alert, nullptr);
    // Two points near opposite corners, the middle of the box, and one near the lower edge; none
    // of them lies on a button.
    for (Vec2 p : {Vec2(5, 5), Vec2(320, 568), Vec2(635, 1130), Vec2(320, 20)}) {
        tap(p);
    }
    // The alert must swallow the touches without closing or clicking.
    EXPECT_EQ(below_->touches, 0);
    EXPECT_EQ(gm()->popups.size(), 1u);
    EXPECT_EQ(alert->getParent(), runningScene().get());
    EXPECT_EQ(clicks(), 0);
}

TEST_F(AlertTest, OkAndCancelCloseFirstThenRunTheCallersAnswerOnce) {
    // The caller's answer finds the alert gone: it may open the next pop-up or leave the scene.
    struct Case {
        int kind;
        bool ok;
        std::size_t entriesDuringAnswer; // the quit question's entry stays: the application ends
    };
    const Case cases[] = {{AlertNoGold, true, 0}, {AlertNoGold, false, 0}, {AlertReset, true, 0},
                          {AlertQuit, true, 1},   {AlertQuit, false, 0},   {AlertSoldOut, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << (c.ok ? " ok" : " cancel"));
        // A quit answered with OK leaves its entry on the stack, which the next round must not
        // count.
        gm()->popups.clear();
        int oks = 0, cancels = 0;
        // Both start at values that fail the checks below, so an answer that never runs cannot
        // pass.
        std::size_t entries = 99;
        bool alertShown = true;
        // Builds an answer bound to one of the two counters. It refers to the locals of this
        // round, so it must not be run after the round ends.
        auto answer = [&](int& count) {
            return [&] {
                ++count;
                entries = gm()->popups.size();
                alertShown = runningScene()->getChildByTag(AlertLayer::kTag) != nullptr;
            };
        };
        // Both answers are handed over, so that running the wrong one shows up in its counter; a
        // kind without Cancel gets one too.
        gm()->alert(c.kind, {answer(oks), answer(cancels)});
        auto alert = runningScene()->getChildByTag<AlertLayer>(AlertLayer::kTag);
        ASSERT_NE(alert, nullptr);
        const int clicksBefore = clicks();
        const auto button = c.ok ? alert->primaryButtonInWindow() : alert->cancelButtonInWindow();
        ASSERT_TRUE(button);
        tapAt(*button);
        tapAt(*button); // nothing is left to answer a second tap
        EXPECT_EQ(oks, c.ok ? 1 : 0);
        EXPECT_EQ(cancels, c.ok ? 0 : 1);
        EXPECT_EQ(entries, c.entriesDuringAnswer);
        EXPECT_FALSE(alertShown);
        // Two taps but one click: the second finds no button.
        EXPECT_EQ(clicks(), clicksBefore + 1);
    }
    gm()->popups.clear();
}

TEST_F(AlertTest, NoEnergyOkBuysThePowerOnTheBoard) {
    // The board raises it (the power button on a meter that is not full) and answers its OK.
    store()->setBoolForKey("newbee", false);
    store()->setIntegerForKey("gold", 100);
    run(HelloWorld::scene());
    auto* board = dynamic_cast<HelloWorld*>(runningScene()->getChildByTag(HelloWorld::kTag).get());
    ASSERT_NE(board, nullptr);
    // Starts from an empty stack, so the check at the end speaks of the power alert alone.
    gm()->popups.clear();
    // The button's place is asked from the board, so the test does not depend on its layout.
    const auto power = board->inspect().buttonCentreInWindow("power");
    ASSERT_TRUE(power);
    tap(*power);
    auto alert = runningScene()->getChildByTag<AlertLayer>(AlertLayer::kTag);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->kind, AlertNoEnergy);
    tapAt(*alert->primaryButtonInWindow());
    // The power costs 70 of the 100 gold, which leaves 30.
    EXPECT_EQ(store()->getIntegerForKey("gold", 0), 30);
    EXPECT_EQ(runningScene()->getChildByTag(AlertLayer::kTag), nullptr);
    EXPECT_TRUE(gm()->popups.empty());
}

TEST_F(AlertTest, ValuesWithoutAMessageOpenNothing) {
    // Must exist before the first alert call to catch its line. The lines gather over the loop,
    // but each names its number, so a round cannot pass on another's.
    engine::LogCapture log;
    // Gaps between the kinds, a number beyond them and a negative one: such a value is logged, and
    // neither the scene nor the stack changes.
    for (int kind : {1, 2, 3, 6, 8, 19, -1}) {
        gm()->alert(kind);
        EXPECT_EQ(runningScene()->getChildByTag(AlertLayer::kTag), nullptr) << kind;
        EXPECT_TRUE(log.contains("alert " + std::to_string(kind) + " has no message")) << kind;
    }
    EXPECT_TRUE(gm()->popups.empty());
}

} // namespace

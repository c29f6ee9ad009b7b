// The special power: the fever overlay of a full meter, firing, buying, the rotations and the end.
#include "BoardTest.h"

#include "BBSprite.h"
#include "VantorUserDefault_android.h"
#include "engine/Label.h"

namespace boardtest {
namespace {

using PowerTest = BoardTest;

// Looks at direct children without descending further, so a result of 1 proves both that the
// overlay is there and that no second one was stacked on it.
int childrenTagged(engine::Node* node, int tag) {
    int n = 0;
    for (const auto& child : node->getChildren())
        n += child->getTag() == tag;
    return n;
}

int count(const std::vector<int>& v, int x) {
    return static_cast<int>(std::count(v.begin(), v.end(), x));
}

// Starts one point short of full so that a real move fills the meter. Later redraws at 100 must
// neither add another overlay nor replay sound 10.
TEST_F(PowerTest, FeverOverlayComesOnceWithOneSound) {
    setCells(14);
    cmdOk("set-field dazhaoPercent 99");
    EXPECT_EQ(childrenTagged(board(), HelloWorld::kFeverOverlayTag), 0);
    const engine::Vec2 p = board()->inspect().cellCentreInWindow(2, 4);
    ctx.touchDown(p);
    ctx.touchMove(p + engine::Vec2{0, 60});
    ctx.touchUp(p + engine::Vec2{0, 60});
    frames(2); // the move is committed
    // Checked before the turn settles: the overlay belongs to the moment the meter fills, not to
    // the end of the turn.
    EXPECT_EQ(childrenTagged(board(), HelloWorld::kFeverOverlayTag), 1);
    BoardScriptCommands::settle(ctx); // the end of the turn redraws the bottle again
    const engine::Json s = state();
    EXPECT_EQ(s["dazhaoPercent"].asInt(), 100);
    EXPECT_EQ(childrenTagged(board(), HelloWorld::kFeverOverlayTag), 1);
    EXPECT_EQ(count(ints(s["sounds"]), 10), 1);
    // An empty change with a Hud redraw runs the drawing again while the meter stays at 100.
    board()->changeModel({}, HelloWorld::Redraw::Hud);
    EXPECT_EQ(childrenTagged(board(), HelloWorld::kFeverOverlayTag), 1);
    // The earlier state() already reported sound 10, so zero here means the extra redraw played
    // nothing new.
    EXPECT_EQ(count(ints(state()["sounds"]), 10), 0);
}

TEST_F(PowerTest, BottleFillsWithTheMeter) {
    auto* empty = dynamic_cast<BBSprite*>(board()->inspect().view().bottleView());
    ASSERT_NE(empty, nullptr);
    EXPECT_NEAR(empty->getFraction(), 0.5367f, 1e-4f);
    cmdOk("set-field dazhaoPercent 100");
    // Fetched again after the meter changed instead of reusing the earlier pointer, since a redraw
    // may put another sprite in its place.
    auto* full = dynamic_cast<BBSprite*>(board()->inspect().view().bottleView());
    ASSERT_NE(full, nullptr);
    // The fraction grows linearly from 0.5367 at 0 to 1.44117 at 100. At 40 that gives 0.5367 +
    // 0.4 * 0.90447 = 0.89849, the value the next test expects.
    EXPECT_NEAR(full->getFraction(), 1.44117f, 1e-4f);
    EXPECT_EQ(full->getPosition(),
              board()->inspect().view().boardImage()->getPosition() + engine::Vec2(0, 396));
    EXPECT_EQ(full->getZOrder(), 100);
    shot("meter_full");
}

TEST_F(PowerTest, EachFillLevelIsRenderedOnceAndLooksTheSameWhenItComesBack) {
    auto bottle = [&] { return dynamic_cast<BBSprite*>(board()->inspect().view().bottleView()); };
    cmdOk("set-field dazhaoPercent 40");
    ASSERT_NE(bottle(), nullptr);
    // Holding the shared pointer keeps this texture alive, so a later texture cannot get the same
    // address and the pointer comparisons below stay meaningful.
    const std::shared_ptr<engine::Texture> first = bottle()->getTexture();
    const engine::Color4B midFirst = first->pixel(first->pixelWidth() / 2, first->pixelHeight() / 4);
    cmdOk("set-field dazhaoPercent 41");
    EXPECT_NE(bottle()->getTexture(), first) << "a new level is a new picture";
    cmdOk("set-field dazhaoPercent 40");
    ASSERT_NE(bottle(), nullptr);
    EXPECT_EQ(bottle()->getTexture(), first) << "a level shown before is not rendered again";
    EXPECT_NEAR(bottle()->getFraction(), 0.89849f, 1e-5f);
    // The same pointer alone would not show that drawing level 41 left this picture untouched, so
    // a pixel is compared as well.
    EXPECT_EQ(bottle()->getTexture()->pixel(first->pixelWidth() / 2, first->pixelHeight() / 4), midFirst);
    EXPECT_TRUE(bottle()->isFlipY());
}

TEST_F(PowerTest, FullMeterFiresThePower) {
    setCells(14);
    cmdOk("set-field dazhaoPercent 100");
    // Makes sure the overlay exists first; otherwise its absence after firing would prove nothing.
    ASSERT_EQ(childrenTagged(board(), HelloWorld::kFeverOverlayTag), 1);
    const engine::Json s = cmdOk("button power");
    EXPECT_TRUE(s["dazhaoying"].asBool());
    // Mode 4 is in force while the power runs and accepts rotations; mode 1 is back once it ends.
    EXPECT_EQ(s["moveMode"].asInt(), 4);
    EXPECT_EQ(s["dazhaoLeft"].asInt(), 3);
    EXPECT_EQ(s["dazhaoPercent"].asInt(), 0);
    EXPECT_EQ(count(ints(s["sounds"]), 11), 1);
    EXPECT_EQ(childrenTagged(board(), HelloWorld::kFeverOverlayTag), 0);
    EXPECT_EQ(childrenTagged(board(), HelloWorld::kPowerOverlayTag), 1);
    EXPECT_EQ(board()->inspect().view().dazhaoLabel()->getOpacity(), 255);
    EXPECT_EQ(board()->inspect().view().dazhaoLabel()->getString(), "3");
    shot("power_running");
}

// The boundary case: 70 gold is just enough and leaves 0. With the meter not full, the button
// first opens alert 7, and the power is running once that pop-up is closed.
TEST_F(PowerTest, BuyingWithExactlySeventyGold) {
    setCells(14);
    cmdOk("set-setting gold int 70");
    engine::Json s = cmdOk("button power");
    EXPECT_EQ(ints(s["sounds"]), std::vector<int>{14});
    EXPECT_EQ(ints(s["alerts"]), std::vector<int>{7});
    ASSERT_EQ(s["popups"].size(), 1u);
    EXPECT_EQ(popupAt(s, 0), "alert:7");
    s = cmdOk("close-popup");
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(VantorUserDefault_android::sharedUserDefault()->getIntegerForKey("gold", -1), 0);
    EXPECT_TRUE(s["dazhaoying"].asBool());
    EXPECT_EQ(s["moveMode"].asInt(), 4);
    EXPECT_EQ(s["dazhaoLeft"].asInt(), 3);
    EXPECT_EQ(s["popups"].size(), 0u);
}

// One gold short: closing the pop-up leads to alert 0, and gold, power and move mode stay as they
// were.
TEST_F(PowerTest, BuyingWithLessGoldSpendsNothing) {
    setCells(14);
    cmdOk("set-setting gold int 69");
    cmdOk("button power");
    const engine::Json s = cmdOk("close-popup");
    EXPECT_EQ(ints(s["alerts"]), std::vector<int>{0});
    EXPECT_EQ(VantorUserDefault_android::sharedUserDefault()->getIntegerForKey("gold", -1), 69);
    EXPECT_FALSE(s["dazhaoying"].asBool());
    EXPECT_EQ(s["moveMode"].asInt(), 1);
}

// Arming leaves three traces that must go together: the targeting flag, the nodes on the marker
// layer and the button's selected image.
TEST_F(PowerTest, PowerButtonDisarmsAnArmedBomb) {
    setCells(14, {{26, 0}});
    cmdOk("button bomb");
    const engine::Json s = cmdOk("button power");
    EXPECT_FALSE(s["bombTargeting"].asBool());
    EXPECT_EQ(board()->inspect().view().markerLayer()->getChildrenCount(), 0u);
    EXPECT_EQ(board()->inspect().view().bombButton()->getSelectedIndex(), 0u);
}

// The count runs 3, 2, 2, 1, end: the column turned by 0 uses up nothing, while a negative shift
// counts like a positive one.
TEST_F(PowerTest, ThreeRotationsEndThePowerAndOneBackOnItsStartDoesNotCount) {
    setCells(14);
    cmdOk("set-field dazhaoPercent 100");
    cmdOk("button power");
    engine::Json s = cmdOk("rotate row 0 1");
    EXPECT_EQ(s["dazhaoLeft"].asInt(), 2);
    EXPECT_EQ(board()->inspect().view().dazhaoLabel()->getString(), "2");
    s = cmdOk("rotate col 1 0");
    EXPECT_EQ(s["dazhaoLeft"].asInt(), 2);
    s = cmdOk("rotate col 1 -2");
    EXPECT_EQ(s["dazhaoLeft"].asInt(), 1);
    s = cmdOk("rotate row 5 3");
    EXPECT_FALSE(s["dazhaoying"].asBool());
    EXPECT_EQ(s["moveMode"].asInt(), 1);
    // 150 steps at the deal less three counted rotations; the turn by 0 cost no step either.
    EXPECT_EQ(s["stepLeft"].asInt(), 147);
    EXPECT_EQ(childrenTagged(board(), HelloWorld::kPowerOverlayTag), 0);
    EXPECT_EQ(board()->inspect().view().dazhaoLabel()->getOpacity(), 0);
    // Uses cmd, not cmdOk, because the command has to be refused once the power is over.
    EXPECT_TRUE(cmd("rotate row 0 1").failed());
}

// Firing emptied the meter, so outside the power another press of its button would offer a
// purchase. Here it must open no pop-up.
TEST_F(PowerTest, ToolsRefuseWhileThePowerRuns) {
    setCells(14, {{20, 0}, {21, 0}});
    cmdOk("set-field dazhaoPercent 100");
    cmdOk("button power");
    for (const char* tool : {"button bomb", "button two", "button shuffle", "button power"}) {
        SCOPED_TRACE(tool);
        const engine::Json s = cmdOk(tool);
        // Sound 14 also accompanies the purchase alert, so it does not prove a refusal by itself;
        // the flags and the empty pop-up list below do.
        EXPECT_EQ(ints(s["sounds"]), std::vector<int>{14});
        EXPECT_FALSE(s["bombTargeting"].asBool());
        EXPECT_FALSE(s["twoTargeting"].asBool());
        EXPECT_EQ(s["popups"].size(), 0u);
    }
}

} // namespace
} // namespace boardtest

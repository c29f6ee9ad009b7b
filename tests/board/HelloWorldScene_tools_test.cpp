// The tools: arming and disarming, target picks, the confirmation, costs and refusals, the won-tool icon.
#include "BoardTest.h"

#include <algorithm>

#include "AlertLayer.h"
#include "VantorUserDefault_android.h"
#include "rules/Grid.h"

namespace boardtest {
namespace {

using ToolsTest = BoardTest;

// The fallback of -1 keeps a key that was never stored apart from a real count of 0.
int setting(const char* key) {
    return VantorUserDefault_android::sharedUserDefault()->getIntegerForKey(key, -1);
}

std::vector<std::string> popupNames(const engine::Json& s) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < s["popups"].size(); ++i)
        names.push_back(s["popups"][i].asString());
    return names;
}

// The price is looked at only when the confirmation is accepted: with 9 gold, one short of the 10
// a bomb costs, arming and picking still work, and OK brings up alert 0 in place of the
// confirmation.
TEST_F(ToolsTest, BombWithoutEnoughGoldShowsNoGoldAndSpendsNothing) {
    // A cell's index is row * 6 + column, so 26 is the cell (2, 4) picked below; 14, the empty
    // cell, is (2, 2).
    setCells(14, {{26, 0}});
    cmdOk("set-setting bombLeft int 5");
    cmdOk("set-setting gold int 9");
    cmdOk("button bomb");
    engine::Json s = cmdOk("cell 2 4");
    EXPECT_EQ(popupNames(s), std::vector<std::string>{"tool-confirm:2"});
    shot("tool_confirmation");
    // close-popup accepts the confirmation, whereas cancel-popup turns it down.
    s = cmdOk("close-popup");
    EXPECT_EQ(ints(s["alerts"]), std::vector<int>{0});
    EXPECT_EQ(popupNames(s), std::vector<std::string>{"alert:0"});
    EXPECT_EQ(setting("bombLeft"), 5);
    EXPECT_EQ(setting("gold"), 9);
    EXPECT_EQ(s["stepLeft"].asInt(), 150);
    EXPECT_FALSE(s["bombTargeting"].asBool());
    EXPECT_EQ(s["cells"][std::size_t{26}].asInt(), 0);
    EXPECT_TRUE(s["touchEnabled"].asBool());
    EXPECT_EQ(board()->inspect().view().markerLayer()->getChildrenCount(), 0u);
}

// A new board starts with 10 bombs, 200 gold and 150 steps, so accepting costs one bomb, 10 gold
// and one step.
TEST_F(ToolsTest, BombPaysAndBlowsUpTheTarget) {
    setCells(14, {{26, 0}});
    cmdOk("button bomb");
    EXPECT_EQ(board()->inspect().view().markerLayer()->getChildrenCount(),
              1u); // collection items take no mark
    cmdOk("cell 2 4");
    const engine::Json s = cmdOk("close-popup");
    EXPECT_EQ(setting("bombLeft"), 9);
    EXPECT_EQ(setting("gold"), 190);
    EXPECT_EQ(s["stepLeft"].asInt(), 149);
    const std::vector<int> sounds = ints(s["sounds"]);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 8), sounds.end());
    EXPECT_EQ(board()->inspect().view().bombButton()->getSelectedIndex(), 0u);
    EXPECT_TRUE(s["touchEnabled"].asBool());
}

// Robots count as equal for this tool whatever way they face: 17 on cell 20 and 19 on cell 21 are
// both marked, and picking (2, 3), which is cell 20, leaves 21 there. The two costs 30 gold, 200
// to 170, and one step.
TEST_F(ToolsTest, TwoOnRobotsOfDifferentFacings) {
    // The only equal neighbours are two robots facing different ways.
    cmdOk("set-cells " + quietCells(14, {{20, 17}, {21, 19}}));
    const engine::Json armed = cmdOk("button two");
    EXPECT_TRUE(armed["twoTargeting"].asBool());
    EXPECT_EQ(board()->inspect().view().markerLayer()->getChildrenCount(), 2u);
    EXPECT_EQ(popupNames(cmdOk("cell 2 3")), std::vector<std::string>{"tool-confirm:1"});
    const engine::Json s = cmdOk("close-popup");
    EXPECT_EQ(s["cells"][std::size_t{20}].asInt(), 21); // dd
    const std::vector<int> sounds = ints(s["sounds"]);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 7), sounds.end());
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 4), sounds.end());
    EXPECT_EQ(setting("twoLeft"), 9);
    EXPECT_EQ(setting("gold"), 170);
    EXPECT_EQ(s["stepLeft"].asInt(), 149);
    EXPECT_FALSE(s["twoTargeting"].asBool());
}

// The search for a mergeable pair runs when the button is pressed, so with none the tool is not
// armed and no pick is awaited. The sounds are compared as a whole list: 1 must come before the
// refusal, 13.
TEST_F(ToolsTest, TwoWithNothingToMergeRefuses) {
    setCells(14);
    const engine::Json s = cmdOk("button two");
    EXPECT_FALSE(s["twoTargeting"].asBool());
    EXPECT_EQ(ints(s["sounds"]), (std::vector<int>{1, 13}));
    EXPECT_EQ(ints(s["alerts"]), std::vector<int>{16});
    EXPECT_EQ(board()->inspect().view().twoButton()->getSelectedIndex(), 0u);
}

TEST_F(ToolsTest, ArmingSwitchingAndDisarming) {
    // 20 and 21 are equal neighbours for the two; 26 holds a 9 with no equal beside it, which
    // makes (2, 4) an unmarked pick for the two later on.
    cmdOk("set-cells " + quietCells(14, {{20, 0}, {21, 0}, {26, 9}}));
    engine::Json s = cmdOk("button bomb");
    EXPECT_TRUE(s["bombTargeting"].asBool());
    EXPECT_EQ(board()->inspect().view().bombButton()->getSelectedIndex(), 1u);
    s = cmdOk("button bomb"); // the armed bomb again: disarmed without a sound
    EXPECT_FALSE(s["bombTargeting"].asBool());
    EXPECT_TRUE(ints(s["sounds"]).empty());
    EXPECT_EQ(board()->inspect().view().markerLayer()->getChildrenCount(), 0u);
    cmdOk("button bomb");
    s = cmdOk("button two"); // switches to the two
    EXPECT_FALSE(s["bombTargeting"].asBool());
    EXPECT_TRUE(s["twoTargeting"].asBool());
    EXPECT_EQ(board()->inspect().view().bombButton()->getSelectedIndex(), 0u);
    EXPECT_EQ(board()->inspect().view().twoButton()->getSelectedIndex(), 1u);
    EXPECT_EQ(board()->inspect().view().markerLayer()->getChildrenCount(), 2u);
    // A pick on an unmarked cell disarms with the refusal.
    s = cmdOk("cell 2 4");
    EXPECT_FALSE(s["twoTargeting"].asBool());
    EXPECT_EQ(ints(s["sounds"]), std::vector<int>{13});
    EXPECT_TRUE(s["popups"].size() == 0);
    // The bomb off the board, on the empty cell and on a collection item: refused and disarmed.
    for (const char* pick : {"cell 6 2", "cell 2 2", "cell 0 0"}) {
        SCOPED_TRACE(pick);
        // A refused pick disarms, so each pass has to arm the bomb again. Columns run from 0 to 5,
        // which puts (6, 2) one past the right edge.
        cmdOk("button bomb");
        s = cmdOk(pick);
        EXPECT_FALSE(s["bombTargeting"].asBool());
        EXPECT_EQ(ints(s["sounds"]), std::vector<int>{13});
        EXPECT_EQ(s["popups"].size(), 0u);
    }
}

TEST_F(ToolsTest, CancelDisarmsAndSpendsNothing) {
    setCells(14, {{26, 0}});
    cmdOk("button bomb");
    cmdOk("cell 2 4");
    const engine::Json s = cmdOk("cancel-popup");
    EXPECT_FALSE(s["bombTargeting"].asBool());
    EXPECT_EQ(s["popups"].size(), 0u);
    EXPECT_EQ(setting("bombLeft"), 10);
    EXPECT_EQ(setting("gold"), 200);
    EXPECT_EQ(s["stepLeft"].asInt(), 150);
}

// Two pop-ups are stacked here. Back closes the upper one and disarms the tool while the
// confirmation stays open below, so the later cancel meets a tool that is already off and must not
// switch it on again.
TEST_F(ToolsTest, CancelAfterANewerPopUpDisarmedTheToolLeavesItDisarmed) {
    struct Case {
        const char* button;
        const char* pick;
        const char* flag;
    };
    for (const Case& c :
         {Case{"bomb", "cell 2 4", "bombTargeting"}, Case{"two", "cell 2 3", "twoTargeting"}}) {
        setCells(14, {{20, 0}, {21, 0}, {26, 1}});
        cmdOk(std::string("button ") + c.button);
        engine::Json s = cmdOk(c.pick);
        ASSERT_EQ(s["popups"].size(), 1u) << c.button;
        board()->playAnimate(1);    // a collection item's detail arrives over the confirmation
        ctx.key(engine::Key::Back); // closes the detail and disarms the tool
        s = state();
        ASSERT_FALSE(s[c.flag].asBool()) << c.button;
        ASSERT_EQ(s["popups"].size(), 1u) << c.button;
        s = cmdOk("cancel-popup");
        EXPECT_FALSE(s[c.flag].asBool()) << c.button;
        EXPECT_EQ(board()->inspect().view().markerLayer()->getChildrenCount(), 0u) << c.button;
        EXPECT_EQ(s["popups"].size(), 0u) << c.button;
        EXPECT_TRUE(s["alerts"].asArray().empty()) << c.button;
    }
}

TEST_F(ToolsTest, ConfirmationLeavesThePickedItemInSight) {
    // Every row, so the panel has to go above some picks and below others.
    for (int row = 0; row < 6; ++row) {
        setCells(14, {{row * 6 + 1, 0}});
        cmdOk("button bomb");
        cmdOk("cell 1 " + std::to_string(row));
        auto* confirmation = dynamic_cast<AlertLayer*>(GameManager::sharedGameManager()->popups.back());
        ASSERT_NE(confirmation, nullptr) << row;
        ASSERT_NE(confirmation->background, nullptr);
        const engine::Rect panel = confirmation->background->boundingBox();
        const engine::Vec2 cell = board()->inspect().cellCentreInWindow(1, row);
        // y grows upwards and 52 is half a cell, so the panel's lower edge must be at or above the
        // cell's top, or its upper edge at or below the cell's bottom. For a centre at y 400 that
        // means from 452 up, or up to 348.
        const bool apart = panel.minY() >= cell.y + 52 || panel.maxY() <= cell.y - 52;
        EXPECT_TRUE(apart) << "row " << row << ": panel " << panel.minY() << ".." << panel.maxY();
        EXPECT_GE(panel.minY(), 0) << row;
        EXPECT_LE(panel.maxY(), engine::Director::instance().getWinSize().height) << row;
        cmdOk("cancel-popup");
    }
}

TEST_F(ToolsTest, ShuffleKeepsTheItemsAndSpendsNoStep) {
    setCells(14); // collection items: nothing can merge after the shuffle
    cmdOk("set-setting shuffleLeft int 2");
    engine::Json s = cmdOk("button shuffle");
    std::vector<int> before = ints(s["cells"]);
    EXPECT_EQ(popupNames(s), std::vector<std::string>{"tool-confirm:3"});
    s = cmdOk("close-popup");
    EXPECT_EQ(setting("shuffleLeft"), 1);
    EXPECT_EQ(setting("gold"), 180);
    EXPECT_EQ(s["stepLeft"].asInt(), 150);
    const std::vector<int> sounds = ints(s["sounds"]);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 9), sounds.end());
    EXPECT_TRUE(s["touchEnabled"].asBool());
    std::vector<int> after = ints(s["cells"]);
    EXPECT_NE(after, before);
    // Sorting comes after the check that the order changed, because it destroys that order; equal
    // sorted lists then show that no item was lost, added or altered.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    // Every view stands on its new cell.
    for (int i = 0; i < 36; ++i) {
        engine::Node* v = board()->inspect().view().viewNode(board()->inspect().rules().itemView(i));
        ASSERT_NE(v, nullptr);
        const rules::Point c = rules::getPositionFromIDX(i);
        EXPECT_EQ(v->getPosition(), (engine::Vec2{c.x, c.y})) << i;
    }
}

TEST_F(ToolsTest, SoldOutToolsRefuse) {
    for (const char* tool : {"bomb", "two", "shuffle"}) {
        SCOPED_TRACE(tool);
        cmdOk(std::string("set-setting ") + tool + "Left int 0");
        // The count is checked before the tool is armed. A sold-out tool answers with sound 14 and
        // alert 5, unlike the 13 of a wrong pick.
        const engine::Json s = cmdOk(std::string("button ") + tool);
        EXPECT_EQ(ints(s["sounds"]), std::vector<int>{14});
        EXPECT_EQ(ints(s["alerts"]), std::vector<int>{5});
        EXPECT_FALSE(s["bombTargeting"].asBool());
        EXPECT_FALSE(s["twoTargeting"].asBool());
        cmdOk("close-popup");
    }
}

TEST_F(ToolsTest, BadgesShowTheCounts) {
    cmdOk("set-setting bombLeft int 0");
    cmdOk("set-setting twoLeft int 7");
    engine::Node* bomb = board()->inspect().view().bombButton();
    engine::Node* two = board()->inspect().view().twoButton();
    // A badge's children all stay in place and are switched by opacity: with a count of 0 only 202
    // shows, with 7 left 201 and 203 show instead.
    EXPECT_EQ(bomb->getChildByTag(201)->getOpacity(), 0);
    EXPECT_EQ(bomb->getChildByTag(202)->getOpacity(), 255);
    EXPECT_EQ(bomb->getChildByTag(203)->getOpacity(), 0);
    EXPECT_EQ(two->getChildByTag(201)->getOpacity(), 255);
    EXPECT_EQ(two->getChildByTag(202)->getOpacity(), 0);
    EXPECT_EQ(two->getChildByTag(203)->getOpacity(), 255);
}

TEST_F(ToolsTest, WonToolIconFliesFromTheCellsWindowPosition) {
    // Three b4 meet at (2, 3) after the slide: b5 is made there and paid out as a two.
    cmdOk("set-cells " + quietCells(14, {{26, 12}, {19, 12}, {21, 12}}));
    // Releasing at 60 points, past the half cell of 52, slides the line up: 26 goes to 20, between
    // 19 and 21, and the three 12s stand side by side.
    const engine::Vec2 p = board()->inspect().cellCentreInWindow(2, 4);
    ctx.touchDown(p);
    ctx.touchMove(p + engine::Vec2{0, 60});
    ctx.touchUp(p + engine::Vec2{0, 60});
    engine::Node* icon = nullptr;
    // The icon moves once it exists, so the board is searched after every single frame and the
    // loop ends at the first sight of it; its place then is still the starting point. Among the
    // board's children it is told by its z-order, 700.
    for (int f = 0; f < 10 && !icon; ++f) {
        frames(1);
        for (const auto& child : board()->getChildren())
            if (child->getZOrder() == 700)
                icon = child.get();
    }
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getPosition(), board()->inspect().cellCentreInWindow(2, 3));
    BoardScriptCommands::settle(ctx);
    // New items dropping in may merge again and win more; the b5 alone gives these.
    EXPECT_GE(setting("twoLeft"), 11);
    // The move takes one step, 150 to 149, and the b5 gives back 30, so at least 179 remain.
    EXPECT_GE(state()["stepLeft"].asInt(), 149 + 30);
}

} // namespace
} // namespace boardtest

// Touch handling: drag limits and settling, blocked lines, a second finger, armed tools, touch off during a
// turn, the rotation strip, and touches on the board's edges.
#include "BoardTest.h"

#include "rules/Grid.h"

namespace boardtest {
namespace {

using TouchTest = BoardTest;

// Empty cell at (2, 2); the touched cell for each direction and the finger's way towards the empty cell.
struct DragCase {
    int direction;
    int column, row;
    engine::Vec2 unit;
};
const DragCase kDirections[] = {
    {1, 2, 4, {0, 1}},  // below the empty cell: the line moves up
    {2, 2, 0, {0, -1}}, // above: down
    {3, 4, 2, {-1, 0}}, // right of it: left
    {4, 0, 2, {1, 0}},  // left of it: right
};

TEST_F(TouchTest, ReleaseMovesTheLineOnlyPastHalfACell) {
    for (const DragCase& c : kDirections) {
        for (float distance : {51.0f, 52.0f, 53.0f}) {
            SCOPED_TRACE("direction " + std::to_string(c.direction) + ", " + std::to_string(distance) +
                         " points");
            setCells(14);
            // All twelve passes share one board and those that move spend a step, so the count is
            // put back first.
            cmdOk("set-field stepLeft 150");
            const engine::Vec2 p = board()->inspect().cellCentreInWindow(c.column, c.row);
            ctx.touchDown(p);
            ctx.touchMove(p + c.unit * distance);
            ctx.touchUp(p + c.unit * distance);
            BoardScriptCommands::settle(ctx);
            const engine::Json s = state();
            // At exactly half a cell the scan order lets the neighbour win for directions 1 and 3 only.
            const bool moves = distance > 52 || (distance == 52 && (c.direction == 1 || c.direction == 3));
            EXPECT_EQ(s["stepLeft"].asInt(), moves ? 149 : 150);
            // A moved line leaves its touched cell empty: from (2, 4), item 26 goes to 20 and 20
            // to 14, so the empty cell is then (2, 4).
            EXPECT_EQ(ints(s["emptyGrid"]),
                      moves ? (std::vector<int>{c.column, c.row}) : (std::vector<int>{2, 2}));
            EXPECT_TRUE(s["touchEnabled"].asBool());
        }
    }
}

TEST_F(TouchTest, DragIsClampedToOneCellAndFollowsTheFingerBack) {
    setCells(14);
    const engine::Vec2 p = board()->inspect().cellCentreInWindow(2, 4); // line (2,4), (2,3) moving up
    engine::Node* touched = board()->inspect().view().viewNode(board()->inspect().rules().itemView(26));
    engine::Node* next = board()->inspect().view().viewNode(board()->inspect().rules().itemView(20));
    const engine::Vec2 home = touched->getPosition();
    const engine::Vec2 nextHome = next->getPosition();
    ctx.touchDown(p);
    ctx.touchMove(p + engine::Vec2{0, 300}); // far past the neighbour
    EXPECT_EQ(touched->getPosition(), home + engine::Vec2(0, 104));
    EXPECT_EQ(next->getPosition(), nextHome + engine::Vec2(0, 104));
    // The offset is clamped after every move and the next one is added to the clamped value: 104 -
    // 50 gives 54. Clamping the finger's whole distance, 250, would leave the line at 104 until
    // the finger had come most of the way back.
    ctx.touchMove(p + engine::Vec2{0, 250}); // back by 50: the line follows at once
    EXPECT_EQ(touched->getPosition(), home + engine::Vec2(0, 54));
    ctx.touchMove(p + engine::Vec2{0, -100}); // away from the empty cell: stays on its own cell
    EXPECT_EQ(touched->getPosition(), home);
    ctx.touchUp(p + engine::Vec2{0, -100});
    BoardScriptCommands::settle(ctx);
    EXPECT_EQ(state()["stepLeft"].asInt(), 150);
}

TEST_F(TouchTest, LineBlockedAtItsThirdCellWobblesOnlyThatCellsBubbles) {
    // Empty cell at (0, 2); the touched cell (5, 2) holds the line 17, 16, 15, 14, 13. Robots cover 15 (from
    // 21, facing up), 14 (from 8, facing down) and 27 (from 33, facing up) once the build has turned them on.
    cmdOk("set-cells " + quietCells(12, {{21, 20}, {8, 18}, {33, 20}}));
    // Checks the layout before the gesture: the up-facing robots give mark 0 and the down-facing
    // one 2. 14 lies in the same line beyond 15, and 27 lies outside it, so they show that a
    // refusal stops at the first blocked cell.
    const std::vector<int> marks = ints(state()["bubbleMarks"]);
    ASSERT_EQ(marks[15], 0);
    ASSERT_EQ(marks[14], 2);
    ASSERT_EQ(marks[27], 0);

    const engine::Vec2 p = board()->inspect().cellCentreInWindow(5, 2);
    ctx.touchDown(p);
    EXPECT_FALSE(board()->inspect().input().isHolding());
    ctx.touchMove(p + engine::Vec2{-60, 0});
    ctx.touchUp(p + engine::Vec2{-60, 0});
    frames(6); // the first wobble step (0.1 s)
    int wobbled = 0;
    for (const auto& bubble : board()->inspect().view().bubbleLayer()->getChildren()) {
        const engine::Vec2 at = bubble->getPosition();
        const int cell = rules::convertToIDXByPoint({at.x, at.y});
        if (cell == 15) {
            ++wobbled;
            EXPECT_NEAR(bubble->getScaleX(), 0.9f, 0.02f);
            EXPECT_NEAR(bubble->getScaleY(), 1.1f, 0.02f);
        } else {
            EXPECT_FLOAT_EQ(bubble->getScaleX(), 1.0f) << "bubble on cell " << cell;
        }
    }
    // Without this count the loop would also pass if no bubble stood on cell 15.
    EXPECT_EQ(wobbled, 1);
    const engine::Json s = state();
    EXPECT_EQ(ints(s["sounds"]), std::vector<int>{13});
    EXPECT_EQ(s["stepLeft"].asInt(), 150);
    frames(20);
    for (const auto& bubble : board()->inspect().view().bubbleLayer()->getChildren())
        EXPECT_FLOAT_EQ(bubble->getScaleX(), 1.0f);
}

TEST_F(TouchTest, RefusedTouchesPlayTheRefusalOrNothing) {
    setCells(14);
    struct Case {
        const char* what;
        engine::Vec2 at;
        std::vector<int> sounds;
    };
    const engine::Vec2 board00 = board()->inspect().cellCentreInWindow(0, 0);
    // From the centre of (0, 0), 52 left and 52 up is the board's top-left corner; 624, six cells
    // of 104, further down is the bottom-left one.
    const engine::Vec2 origin = board00 - engine::Vec2{52, -52} - engine::Vec2{0, 624}; // bottom-left corner
    // Both edge points are in line with the empty cell: 52 + 3 * 104 = 364 above the bottom is the
    // middle of row 2, and 52 + 2 * 104 = 260 from the left is the middle of column 2. Only their
    // being off the board keeps them from holding a line. Cells on the board that cannot move play
    // 13; points off it stay silent.
    const Case cases[] = {
        {"empty cell", board()->inspect().cellCentreInWindow(2, 2), {13}},
        {"not in line", board()->inspect().cellCentreInWindow(4, 4), {13}},
        {"right edge", origin + engine::Vec2{624, 52 + 3 * 104}, {}},
        {"top edge", origin + engine::Vec2{52 + 2 * 104, 624}, {}},
        {"outside", origin + engine::Vec2{-1, 100}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reading the state empties the list of sounds, so the reading after the touch holds this
        // case's alone.
        state();
        ctx.touchDown(c.at);
        EXPECT_FALSE(board()->inspect().input().isHolding());
        ctx.touchUp(c.at);
        EXPECT_EQ(ints(state()["sounds"]), c.sounds);
    }
    // The left and bottom edges are on the board: (0, 5) is a move candidate next to nothing here.
    EXPECT_EQ(board()->inspect().input().convertToGrid(origin), (rules::GridPoint{0, 5}));
    EXPECT_EQ(board()->inspect().input().convertToGrid(origin + engine::Vec2{624, 300}),
              (rules::GridPoint{-1, -1}));
    EXPECT_EQ(board()->inspect().input().convertToGrid(origin + engine::Vec2{300, 624}),
              (rules::GridPoint{-1, -1}));
}

TEST_F(TouchTest, SecondFingerIsIgnoredAndEitherFingerReleases) {
    setCells(14);
    const engine::Vec2 first = board()->inspect().cellCentreInWindow(2, 4);
    // (4, 2), cell 16, is in line with the empty cell and could be held on its own, so its
    // standing still shows that the second finger is ignored.
    const engine::Vec2 second = board()->inspect().cellCentreInWindow(4, 2);
    engine::Node* held = board()->inspect().view().viewNode(board()->inspect().rules().itemView(26));
    engine::Node* other = board()->inspect().view().viewNode(board()->inspect().rules().itemView(16));
    const engine::Vec2 heldHome = held->getPosition();
    const engine::Vec2 otherHome = other->getPosition();
    ctx.touchDown(first, 0);
    ctx.touchDown(second, 1);
    EXPECT_TRUE(board()->inspect().input().isHolding());
    ctx.touchMove(first + engine::Vec2{0, 30}, 0);
    EXPECT_EQ(held->getPosition(), heldHome + engine::Vec2(0, 30));
    EXPECT_EQ(other->getPosition(), otherHome);
    // Lifting the second finger lets go of the first finger's line. At 30 points, less than half a
    // cell, the line goes home, and the first finger's own release afterwards must find nothing to
    // move.
    ctx.touchUp(second, 1);
    EXPECT_FALSE(board()->inspect().input().isHolding());
    BoardScriptCommands::settle(ctx);
    EXPECT_EQ(held->getPosition(), heldHome);
    ctx.touchUp(first + engine::Vec2{0, 30}, 0);
    BoardScriptCommands::settle(ctx);
    EXPECT_EQ(state()["stepLeft"].asInt(), 150);
}

// With a tool armed, a drag moves nothing although (2, 4) is in line with the empty cell; the
// release picks the cell under the finger, 40 points being still within its half of 52, and no
// step is spent before the confirmation is accepted.
TEST_F(TouchTest, ArmedToolTakesTheReleaseAndDragsMoveNothing) {
    setCells(14, {{26, 0}});
    cmdOk("button bomb");
    ASSERT_TRUE(board()->inspect().arming().isArmed(rules::Tool::Bomb));
    engine::Node* view = board()->inspect().view().viewNode(board()->inspect().rules().itemView(26));
    const engine::Vec2 home = view->getPosition();
    const engine::Vec2 p = board()->inspect().cellCentreInWindow(2, 4);
    ctx.touchDown(p);
    ctx.touchMove(p + engine::Vec2{0, 40});
    EXPECT_EQ(view->getPosition(), home);
    ctx.touchUp(p + engine::Vec2{0, 40}); // still on (2, 4): the bomb's target
    BoardScriptCommands::settle(ctx);
    const engine::Json s = state();
    ASSERT_EQ(s["popups"].size(), 1u);
    EXPECT_EQ(popupAt(s, 0), "tool-confirm:2");
    EXPECT_EQ(s["stepLeft"].asInt(), 150);
}

TEST_F(TouchTest, TouchStaysOffUntilTheTurnEnds) {
    // a1 at (2,4), (1,3) and (3,3): sliding (2,4) up puts three a1 side by side at row 3.
    cmdOk("set-cells " + quietCells(14, {{26, 0}, {19, 0}, {21, 0}}));
    const engine::Vec2 p = board()->inspect().cellCentreInWindow(2, 4);
    ctx.touchDown(p);
    ctx.touchMove(p + engine::Vec2{0, 60});
    ctx.touchUp(p + engine::Vec2{0, 60});
    frames(3);
    EXPECT_FALSE(state()["touchEnabled"].asBool());
    frames(9); // the merged views slide together
    shot("mid_cascade");
    EXPECT_GT(board()->inspect().turns().pending(), 0u);
    // Neither the HUD nor the board reacts meanwhile.
    tap(board()->inspect().buttonCentreInWindow("shuffle"));
    tap(board()->inspect().buttonCentreInWindow("pause"));
    // (2, 1) is in the empty cell's column and could otherwise be held.
    const engine::Vec2 q = board()->inspect().cellCentreInWindow(2, 1);
    ctx.touchDown(q);
    EXPECT_FALSE(board()->inspect().input().isHolding());
    ctx.touchUp(q);
    EXPECT_EQ(state()["popups"].size(), 0u);
    BoardScriptCommands::settle(ctx);
    const engine::Json s = state();
    EXPECT_TRUE(s["touchEnabled"].asBool());
    EXPECT_EQ(s["cells"][std::size_t{20}].asInt(), 1); // the a2 the merge made
    EXPECT_EQ(s["score"].asInt(), 1);
}

class RotationTest : public BoardTest {
protected:
    // The base set-up comes first because it makes the board that the commands work on. The three
    // fields then switch a drag from sliding a line to turning a whole row or column; a turn that
    // changes the board takes one from stepLeft and one from dazhaoLeft.
    void SetUp() override {
        BoardTest::SetUp();
        setCells(14);
        cmdOk("set-field dazhaoying 1");
        cmdOk("set-field dazhaoLeft 3");
        cmdOk("set-field moveMode 4");
    }
};

TEST_F(RotationTest, FirstDragChoosesTheAxis) {
    struct Case {
        engine::Vec2 drag;
        bool vertical;
    };
    // The axis is vertical only if the drag is longer in y than in x, so the tie at 31, 31 is
    // horizontal. Every drag is under half a cell, 52, and settles back without spending anything.
    for (const Case& c : {Case{{30, 31}, true}, Case{{31, 31}, false}, Case{{31, 30}, false}}) {
        SCOPED_TRACE(std::to_string(c.drag.x) + "," + std::to_string(c.drag.y));
        // In this mode a touch may start on the empty cell, which a line drag refuses with 13.
        const engine::Vec2 p = board()->inspect().cellCentreInWindow(2, 2);
        ctx.touchDown(p);
        ctx.touchMove(p + c.drag);
        ASSERT_TRUE(board()->inspect().rules().hasRotationStrip());
        EXPECT_EQ(board()->inspect().rules().rotationStrip().vertical, c.vertical);
        ctx.touchUp(p + c.drag);
        BoardScriptCommands::settle(ctx);
        const engine::Json s = state();
        EXPECT_EQ(s["stepLeft"].asInt(), 150);
        EXPECT_EQ(s["dazhaoLeft"].asInt(), 3);
        EXPECT_TRUE(s["touchEnabled"].asBool());
    }
}

// Six shifts in a row of six bring each item back to its cell; this counts as no move, however far
// the strip travelled.
TEST_F(RotationTest, SixCellsComeBackAndSpendNothing) {
    const std::vector<int> before = ints(state()["cells"]);
    const engine::Json s = cmdOk("rotate row 2 6");
    EXPECT_EQ(ints(s["cells"]), before);
    EXPECT_EQ(s["stepLeft"].asInt(), 150);
    EXPECT_EQ(s["dazhaoLeft"].asInt(), 3);
    EXPECT_TRUE(s["touchEnabled"].asBool());
}

TEST_F(RotationTest, RowSettlesOnTheNearestWholeShift) {
    const std::vector<int> before = ints(state()["cells"]);
    const engine::Vec2 p = board()->inspect().cellCentreInWindow(2, 2);
    ctx.touchDown(p);
    // 2.4 cells is 249.6 points and settles on two, so the item now at column m was at m - 2,
    // written as (m + 4) % 6 so that it does not go negative: column 0 gets the one from column 4,
    // column 2 the one from column 0.
    ctx.touchMove(p + engine::Vec2{2.4f * 104, 0});
    ctx.touchUp(p + engine::Vec2{2.4f * 104, 0});
    BoardScriptCommands::settle(ctx);
    const engine::Json s = state();
    for (int m = 0; m < 6; ++m)
        EXPECT_EQ(s["cells"][static_cast<std::size_t>(12 + m)].asInt(),
                  before[static_cast<size_t>(12 + (m + 4) % 6)])
            << m;
    EXPECT_EQ(s["stepLeft"].asInt(), 149);
    EXPECT_EQ(s["dazhaoLeft"].asInt(), 2);
    // Every cell's view stands on its centre.
    for (int i = 0; i < 36; ++i) {
        engine::Node* v = board()->inspect().view().viewNode(board()->inspect().rules().itemView(i));
        ASSERT_NE(v, nullptr) << i;
        const rules::Point c = rules::getPositionFromIDX(i);
        EXPECT_EQ(v->getPosition(), (engine::Vec2{c.x, c.y})) << i;
        EXPECT_EQ(v->getOpacity(), 255) << i;
    }
}

TEST_F(RotationTest, TouchOffTheBoardOrWithoutDragDoesNothing) {
    // The start decides: a touch on the right edge, which is off the board, makes no strip even
    // when the finger then moves 200 points inwards.
    const engine::Vec2 edge =
        board()->inspect().cellCentreInWindow(5, 2) + engine::Vec2{52, 0}; // the right edge
    ctx.touchDown(edge);
    ctx.touchMove(edge + engine::Vec2{-200, 0});
    EXPECT_FALSE(board()->inspect().rules().hasRotationStrip());
    ctx.touchUp(edge + engine::Vec2{-200, 0});
    const engine::Vec2 p = board()->inspect().cellCentreInWindow(3, 3);
    ctx.touchDown(p);
    ctx.touchUp(p);
    BoardScriptCommands::settle(ctx);
    const engine::Json s = state();
    EXPECT_EQ(s["stepLeft"].asInt(), 150);
    EXPECT_TRUE(s["touchEnabled"].asBool());
    EXPECT_TRUE(ints(s["sounds"]).empty());
}

} // namespace
} // namespace boardtest

namespace boardtest {
namespace {

// 80 points is past half a cell, so a release would have moved the line; a cancel must bring it
// home. The position is checked before settling, which shows that this happens at once and not by
// an animation.
TEST_F(TouchTest, CancelledGesturePutsTheLineBack) {
    setCells(14);
    engine::Node* touched = board()->inspect().view().viewNode(board()->inspect().rules().itemView(26));
    const engine::Vec2 home = touched->getPosition();
    const engine::Vec2 p = board()->inspect().cellCentreInWindow(2, 4);
    ctx.touchDown(p);
    ctx.touchMove(p + engine::Vec2{0, 80});
    engine::Director::instance().touchDispatcher().touchCancelled(0, p + engine::Vec2{0, 80});
    EXPECT_FALSE(board()->inspect().input().isHolding());
    EXPECT_EQ(touched->getPosition(), home);
    BoardScriptCommands::settle(ctx);
    const engine::Json s = state();
    EXPECT_EQ(s["stepLeft"].asInt(), 150);
    EXPECT_TRUE(s["touchEnabled"].asBool());
}

// 150 points is about 1.44 cells, which a release would settle as one; after a cancel the row
// keeps its items, and touch has to come on again for the next turn.
TEST_F(RotationTest, CancelledStripEndsTheTurnUnshifted) {
    const std::vector<int> before = ints(state()["cells"]);
    const engine::Vec2 p = board()->inspect().cellCentreInWindow(1, 1);
    ctx.touchDown(p);
    ctx.touchMove(p + engine::Vec2{150, 0});
    engine::Director::instance().touchDispatcher().touchCancelled(0, p + engine::Vec2{150, 0});
    BoardScriptCommands::settle(ctx);
    const engine::Json s = state();
    EXPECT_EQ(ints(s["cells"]), before);
    EXPECT_EQ(s["stepLeft"].asInt(), 150);
    EXPECT_EQ(s["dazhaoLeft"].asInt(), 3);
    EXPECT_TRUE(s["touchEnabled"].asBool());
    // 6 to 11 is row 1, the one dragged: each item must still have its view once the strip is
    // gone.
    for (int i = 6; i < 12; ++i)
        EXPECT_NE(board()->inspect().view().viewNode(board()->inspect().rules().itemView(i)), nullptr) << i;
}

} // namespace
} // namespace boardtest

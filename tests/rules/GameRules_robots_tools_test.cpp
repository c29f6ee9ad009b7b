/*
 * Tests robots, bubbles, slide holds, tools and the power on boards laid out by hand. Game::place
 * fills the rest of the board with items that never group, so an outcome follows from the few
 * cells a case names. Tests call a rule directly or go through the driver, then compare the board,
 * the settings (gold and tool counts) and the recorded effects. The tool actions return a
 * Continuation that the driver can run to the end of the turn. Many tests are tables of cases
 * whose names appear in the failure messages.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Fixture.h"

namespace rules::test {
namespace {

using Kind = Effect::Kind;

// A turn tries up, right, down, left in a circle, starting after the present facing, and takes the
// first neighbour that is on the board and not empty. For cell 1 facing left, up is off the board
// and right is the empty cell 2, so it ends facing down at cell 7. Corners get the plain ROBOT
// state although two of their neighbours are on the board.
TEST(Robots, Turning) {
    struct Case {
        const char* name;
        int cell;
        ItemId state;
        int empty;
        ItemId expected;
    };
    for (const Case& c : {
             Case{"up is off the board and right is the empty cell", 1, ROBOT_LEFT, 2, ROBOT_DOWN},
             Case{"a corner has no facing", 35, ROBOT_UP, 20, ROBOT},
             Case{"corner 0", 0, ROBOT_RIGHT, 20, ROBOT},
             Case{"out of a corner: first valid from up", index(2, 2), ROBOT, 35, ROBOT_UP},
             Case{"from up to right", index(2, 2), ROBOT_UP, 35, ROBOT_RIGHT},
             Case{"left wraps to up", index(2, 2), ROBOT_LEFT, 35, ROBOT_UP},
             Case{"skips the empty cell above", index(2, 2), ROBOT_LEFT, index(2, 1), ROBOT_RIGHT},
             Case{"left column: down then up", index(0, 3), ROBOT_DOWN, 35, ROBOT_UP},
             Case{"bottom row: skips down", index(3, 5), ROBOT_RIGHT, 0, ROBOT_LEFT},
         }) {
        Game game;
        game.place(c.empty, {{c.cell, c.state}});
        game.rules.turnRobots();
        EXPECT_EQ(game.board().cells[static_cast<size_t>(c.cell)], c.expected) << c.name;
        const auto faces = game.fx.all(Kind::ShowRobotFace);
        // One robot on the board means exactly one face effect, sent even when the robot ends up
        // with no facing.
        ASSERT_EQ(faces.size(), 1u) << c.name;
        EXPECT_EQ(faces[0]->item, c.expected) << c.name;
        // Indexed by item id minus 17, so the four facings must stay consecutive ids starting at
        // 17. The plain ROBOT has no angle and reports -1.
        const std::array<int, 4> degrees{180, 270, 0, 90};
        EXPECT_EQ(faces[0]->value2, c.expected == ROBOT ? -1 : degrees[static_cast<size_t>(c.expected - 17)]);
        // Bubbles are built from the facings that turnRobots has just stored, so this call has to
        // come second.
        game.rules.reloadBubbles();
        EXPECT_EQ(game.fx.count(Kind::AddBubble), c.expected == ROBOT ? 0 : 1) << c.name;
    }
}

TEST(Robots, AsleepDuringThePower) {
    Game game;
    game.place(35, {{index(2, 2), ROBOT_UP}});
    game.board().dazhaoying = true;
    game.rules.turnRobots();
    // The power changes only what is shown: the cell keeps its facing while the view gets the
    // plain face. Code that needs the real state must read the cell, not the view.
    EXPECT_EQ(game.board().cells[static_cast<size_t>(index(2, 2))], ROBOT_UP);
    EXPECT_EQ(game.fx.all(Kind::ShowRobotFace)[0]->item, ROBOT);
    // No robot here faces cell 3, so a recount would wipe this mark. Its survival shows that
    // reloadBubbles leaves the marks alone while the power runs.
    game.board().bubbleMarks[3] = 2;
    game.rules.reloadBubbles();
    EXPECT_EQ(game.board().bubbleMarks[3], 2) << "marks keep their last values";
    EXPECT_EQ(game.fx.count(Kind::ClearBubbles), 0);
}

TEST(Bubbles, MarksFollowFacingsButNeverCoverRobots) {
    Game game;
    // (2,2) faces right at (3,2), which faces left back at it; (4,4) faces up at (4,3); (1,4)
    // faces down at the empty cell (1,5).
    game.place(index(1, 5), {{index(2, 2), ROBOT_RIGHT},
                             {index(3, 2), ROBOT_LEFT},
                             {index(4, 4), ROBOT_UP},
                             {index(1, 4), ROBOT_DOWN},
                             {index(5, 0), ROBOT}});
    game.rules.reloadBubbles();
    std::vector<int> covered;
    for (int i = 0; i < CELL_COUNT; ++i)
        if (game.board().bubbleMarks[static_cast<size_t>(i)] >= 0)
            covered.push_back(i);
    // The two robots facing each other leave no marks and the plain one has no facing, which
    // leaves two bubbles from five robots. The empty cell can be covered too.
    EXPECT_EQ(covered, (std::vector<int>{index(4, 3), index(1, 5)}));
    EXPECT_EQ(game.board().bubbleMarks[static_cast<size_t>(index(4, 3))], 0);
    EXPECT_EQ(game.board().bubbleMarks[static_cast<size_t>(index(1, 5))], 2);
    const auto bubbles = game.fx.all(Kind::AddBubble);
    ASSERT_EQ(bubbles.size(), 2u);
    // Bubbles come in order of the robots' indexes, not of the covered cells: robot 25 covers cell
    // 31 and comes before robot 28, which covers cell 22. The value field names the robot and
    // value2 the covered cell.
    EXPECT_EQ(bubbles[0]->value, index(1, 4)) << "tagged with the robot's index";
    EXPECT_EQ(bubbles[0]->degrees, 180);
    EXPECT_EQ(bubbles[0]->value2, index(1, 5));
}

// A touch in the empty cell's row or column holds the cells from the touched one up to the one
// beside the empty cell, in that order. Direction is 1 from below, 2 from above, 3 from the right
// and 4 from the left. A bubble matters only inside that line: touching (2, 2) holds, while
// touching (0, 2) takes in the covered (1, 2) and is blocked.
TEST(Slide, HoldingALine) {
    struct Case {
        const char* name;
        GridPoint touch;
        HoldResult result;
        int direction;
        std::vector<int> line;
    };
    // Empty cell (4, 2); a bubble covers (1, 2).
    for (const Case& c : {
             Case{"below the empty cell",
                  grid(4, 5),
                  HoldResult::Held,
                  1,
                  {index(4, 5), index(4, 4), index(4, 3)}},
             Case{"above, next to it", grid(4, 1), HoldResult::Held, 2, {index(4, 1)}},
             Case{"right of it", grid(5, 2), HoldResult::Held, 3, {index(5, 2)}},
             Case{"left, line of two", grid(2, 2), HoldResult::Held, 4, {index(2, 2), index(3, 2)}},
             Case{"left, a covered cell in the line",
                  grid(0, 2),
                  HoldResult::Blocked,
                  4,
                  {index(0, 2), index(1, 2), index(2, 2), index(3, 2)}},
             Case{"the empty cell", grid(4, 2), HoldResult::EmptyCell, 0, {}},
             Case{"elsewhere", grid(0, 0), HoldResult::NotInLine, 0, {}},
             Case{"outside", grid(-1, -1), HoldResult::OffBoard, 0, {}},
             Case{"right edge", grid(6, 2), HoldResult::OffBoard, 0, {}},
             Case{"top edge", grid(4, -1), HoldResult::OffBoard, 0, {}},
         }) {
        // Touches past an edge must be refused by column and row before any index is formed. (6,
        // 2) would give 2 * 6 + 6 = 18, which is the real cell (0, 3), and the answer would be
        // NotInLine instead of OffBoard.
        Game game;
        game.place(index(4, 2), {});
        game.board().bubbleMarks[static_cast<size_t>(index(1, 2))] = 1;
        const SlideHold hold = game.rules.beginSlide(c.touch);
        EXPECT_EQ(hold.result, c.result) << c.name;
        EXPECT_EQ(hold.direction, c.direction) << c.name;
        // A blocked hold still reports its direction and whole line, along with the cell that
        // blocks it.
        if (c.result == HoldResult::Held || c.result == HoldResult::Blocked) {
            EXPECT_EQ(hold.line, c.line) << c.name;
        }
        if (c.result == HoldResult::Blocked) {
            EXPECT_EQ(hold.blockedIndex, index(1, 2));
        }
        // The candidate test has to agree with beginSlide in every row of the table, since it
        // tells which slides are open without starting one.
        EXPECT_EQ(isSlideCandidate(game.board(), c.touch), c.result == HoldResult::Held) << c.name;
    }
}

TEST(Tools, TwoTargetsFoldRobotsAndSkipCollectionItems) {
    Game game;
    game.place(35,
               {{index(0, 0), ROBOT_UP}, {index(0, 1), ROBOT_DOWN}, {index(3, 3), A1}, {index(5, 5), B1}});
    // The filler collection items stand side by side everywhere else and never count.
    EXPECT_EQ(game.rules.twoTargets(), (std::vector<int>{index(0, 0), index(0, 1)}));
}

// The one answer the button, the confirmation and the driver share: why a tool cannot arm or act.
TEST(Tools, ArmingAndUseAnswerWithAReason) {
    using R = ToolRefusal;
    // The cases fix which reason wins when several apply. The running power comes first, even with
    // no count and no gold; then an empty count, even when there is no pair; then a missing pair.
    // Lack of gold never stops arming and shows up only in the answer about use, so a player can
    // arm a tool that cannot yet be paid for.
    struct Case {
        const char* name;
        Tool tool;
        bool power;
        int count;
        int gold;
        bool pair; // (0, 0) and (1, 0) hold equal items; else only (0, 0) is an item
        GridPoint target;
        R arming;
        R use;
    };
    for (const Case& c : {
             Case{"bomb ready", Tool::Bomb, false, 1, 10, false, grid(0, 0), R::None, R::None},
             Case{"bomb on a collection item", Tool::Bomb, false, 1, 10, false, grid(1, 0), R::None,
                  R::NotATarget},
             Case{"bomb on the empty cell", Tool::Bomb, false, 1, 10, false, grid(5, 5), R::None,
                  R::NotATarget},
             Case{"bomb off the board", Tool::Bomb, false, 1, 10, false, grid(6, 0), R::None, R::NotATarget},
             Case{"bomb one gold short", Tool::Bomb, false, 1, 9, false, grid(0, 0), R::None, R::NoGold},
             Case{"bomb sold out", Tool::Bomb, false, 0, 100, false, grid(0, 0), R::SoldOut, R::SoldOut},
             Case{"bomb during the power", Tool::Bomb, true, 0, 0, false, grid(0, 0), R::PowerRunning,
                  R::PowerRunning},
             Case{"two on the target", Tool::Two, false, 1, 30, true, grid(0, 0), R::None, R::None},
             Case{"two on the partner", Tool::Two, false, 1, 30, true, grid(1, 0), R::None, R::None},
             Case{"two on an unmarked cell", Tool::Two, false, 1, 30, true, grid(2, 0), R::None,
                  R::NotATarget},
             Case{"two without an equal pair", Tool::Two, false, 1, 30, false, grid(0, 0), R::NoTarget,
                  R::NoTarget},
             Case{"two one gold short", Tool::Two, false, 1, 29, true, grid(0, 0), R::None, R::NoGold},
             Case{"two sold out before the search", Tool::Two, false, 0, 30, false, grid(0, 0), R::SoldOut,
                  R::SoldOut},
             Case{"two during the power", Tool::Two, true, 5, 100, true, grid(0, 0), R::PowerRunning,
                  R::PowerRunning},
             Case{"shuffle ready", Tool::Shuffle, false, 1, 20, false, grid(-1, -1), R::None, R::None},
             Case{"shuffle one gold short", Tool::Shuffle, false, 1, 19, false, grid(-1, -1), R::None,
                  R::NoGold},
             Case{"shuffle below zero", Tool::Shuffle, false, -1, 100, false, grid(-1, -1), R::SoldOut,
                  R::SoldOut},
             Case{"shuffle during the power", Tool::Shuffle, true, 5, 100, false, grid(-1, -1),
                  R::PowerRunning, R::PowerRunning},
         }) {
        Game game;
        if (c.pair)
            game.place(35, {{index(0, 0), A1}, {index(1, 0), A1}});
        else
            game.place(35, {{index(0, 0), A1}});
        game.board().dazhaoying = c.power;
        game.settings.setIntegerForKey(toolPrice(c.tool).countKey, c.count);
        game.settings.setIntegerForKey("gold", c.gold);

        const ToolArming arming = game.rules.armTool(c.tool);
        EXPECT_EQ(arming.refusal, c.arming) << c.name;
        // Under the power the count in the answer is not part of what is promised, so it is left
        // unchecked.
        if (c.arming != R::PowerRunning) {
            EXPECT_EQ(arming.count, c.count) << c.name;
        }
        // Stays empty for a refused tool and for the shuffle, which needs no cell. A bomb may hit
        // only (0, 0), the one cell here that is neither empty nor a collection item, while the
        // two tool offers both halves of the pair.
        std::vector<int> targets;
        if (arming.armed() && c.tool == Tool::Bomb)
            targets = {index(0, 0)};
        else if (arming.armed() && c.tool == Tool::Two)
            targets = {index(0, 0), index(1, 0)};
        EXPECT_EQ(arming.targets, targets) << c.name;
        EXPECT_EQ(game.rules.toolUse(c.tool, c.target), c.use) << c.name;

        // The driver acts on the same answer: refused before acting leaves no trace; short of gold the
        // tool turns itself down as after OK.
        const std::size_t before = game.fx.effects.size();
        bool used = false;
        if (c.tool == Tool::Bomb)
            used = driver::bomb(game.rules, c.target);
        else if (c.tool == Tool::Two)
            used = driver::two(game.rules, c.target);
        else
            used = driver::shuffle(game.rules);
        EXPECT_EQ(used, c.use == R::None) << c.name;
        // Lack of gold is the one refusal that the player sees: the driver lets the tool run into
        // its own alert, and the count must stay as it was.
        if (c.use == R::NoGold) {
            EXPECT_EQ(game.fx.alerts(), std::vector<Alert>{Alert::NoGold}) << c.name;
            EXPECT_EQ(game.settings.getIntegerForKey(toolPrice(c.tool).countKey, 0), c.count) << c.name;
        } else if (c.use != R::None) {
            EXPECT_EQ(game.fx.effects.size(), before) << c.name;
        } else {
            // The price comes from the same table the rules use, so this checks that it is taken
            // once; PricesAreWhatTheToolsCharge fixes the amounts themselves.
            EXPECT_EQ(game.settings.getIntegerForKey("gold", 0), c.gold - toolPrice(c.tool).gold) << c.name;
        }
    }
}

TEST(Tools, PricesAreWhatTheToolsCharge) {
    struct Case {
        Tool tool;
        int gold;
        int steps;
        const char* key;
    };
    for (const Case& c : {Case{Tool::Shuffle, 20, 0, "shuffleLeft"}, Case{Tool::Bomb, 10, 1, "bombLeft"},
                          Case{Tool::Two, 30, 1, "twoLeft"}}) {
        const ToolPrice& price = toolPrice(c.tool);
        EXPECT_EQ(price.gold, c.gold) << c.key;
        EXPECT_EQ(price.steps, c.steps) << c.key;
        EXPECT_STREQ(price.countKey, c.key);
        Game game;
        // One board serves the three tools: (0, 0) is a valid bomb target and also half of an
        // equal pair.
        game.place(35, {{index(0, 0), A1}, {index(1, 0), A1}});
        game.settings.setIntegerForKey("gold", 100);
        game.settings.setIntegerForKey(c.key, 3);
        if (c.tool == Tool::Bomb)
            game.rules.doBomb(grid(0, 0));
        else if (c.tool == Tool::Two)
            game.rules.doTwo(grid(0, 0));
        else
            game.rules.doShuffle();
        EXPECT_EQ(game.settings.getIntegerForKey("gold", 0), 100 - c.gold) << c.key;
        EXPECT_EQ(game.settings.getIntegerForKey(c.key, 0), 2) << c.key;
        // The shuffle costs gold and a use but no step, so 100 stays 100; the other two leave 99.
        EXPECT_EQ(game.board().stepLeft, 100 - c.steps) << c.key;
    }
}

TEST(Tools, TwoTakesThePartnerAboveFirst) {
    Game game;
    // The target has an equal item above and another on its left. Only one may be used up, and the
    // upper one is taken, so the order of the partner search is part of the rules.
    game.place(35, {{index(2, 2), A2}, {index(2, 1), A2}, {index(1, 2), A2}});
    game.settings.setIntegerForKey("gold", 100);
    game.settings.setIntegerForKey("twoLeft", 2);
    // doTwo merges the pair and drops new items before it returns. The checks below therefore see
    // a refilled board, while the merge's score is still pending.
    const Continuation next = game.rules.doTwo(grid(2, 2));
    EXPECT_EQ(next.next, NextStep::Check);
    EXPECT_EQ(game.board().cells[static_cast<size_t>(index(1, 2))], A2) << "the left one stays";
    EXPECT_EQ(game.board().pendingScore, 4);
    EXPECT_EQ(game.board().stepLeft, 99);
    EXPECT_EQ(game.settings.getIntegerForKey("gold", 0), 70);
    EXPECT_EQ(game.settings.getIntegerForKey("twoLeft", 0), 1);
    const auto sounds = game.fx.sounds();
    EXPECT_EQ(sounds, (std::vector<int>{7, 3}));
    // The partner's hole above was refilled by the drop; the a3 stays on the target.
    EXPECT_EQ(game.board().cells[static_cast<size_t>(index(2, 2))], A3);
    // Matching views also mean that none is left over: the live count must equal the number of
    // cells, so a partner's view that outlived the merge would fail here.
    game.expectViewsMatchCells();
}

TEST(Tools, TwoMakingABigBallCollectsIt) {
    Game game;
    // Two balls merge into a top item, which is collected at once and adds 5 pending steps, where
    // the A2 pair above left an a3 on the board.
    game.place(35, {{index(2, 2), BALL}, {index(3, 2), BALL}});
    game.settings.setIntegerForKey("gold", 30);
    game.settings.setIntegerForKey("twoLeft", 1);
    game.rules.doTwo(grid(2, 2));
    EXPECT_EQ(game.board().pendingSteps, 5);
    const auto sounds = game.fx.sounds();
    EXPECT_EQ(sounds, (std::vector<int>{7, 6}));
    EXPECT_EQ(game.fx.all(Kind::PlayFlash)[0]->flash, FlashKind::Yellow);
    EXPECT_TRUE(game.fx.logged("found top level item"));
    // The default is -1 so that a missing key cannot pass for gold spent down to 0.
    EXPECT_EQ(game.settings.getIntegerForKey("gold", -1), 0);
}

TEST(Tools, NotEnoughGoldSpendsNothing) {
    struct Case {
        Tool tool;
        int gold;
    };
    // Each amount is one below the tool's price of 10, 30 or 20, the closest case that must still
    // be refused.
    for (const Case& c : {Case{Tool::Bomb, 9}, Case{Tool::Two, 29}, Case{Tool::Shuffle, 19}}) {
        Game game;
        game.place(35, {{0, A1}, {1, A1}});
        game.settings.setIntegerForKey("gold", c.gold);
        game.settings.setIntegerForKey("bombLeft", 5);
        game.settings.setIntegerForKey("twoLeft", 5);
        game.settings.setIntegerForKey("shuffleLeft", 5);
        const auto before = game.board().cells;
        Continuation next;
        if (c.tool == Tool::Bomb)
            next = game.rules.doBomb(grid(0, 0));
        else if (c.tool == Tool::Two)
            next = game.rules.doTwo(grid(0, 0));
        else
            next = game.rules.doShuffle();
        // None tells the caller that no turn follows. Touch must be enabled again by then, since
        // no later step would do it.
        EXPECT_EQ(next.next, NextStep::None);
        EXPECT_EQ(game.board().cells, before);
        EXPECT_EQ(game.board().stepLeft, 100);
        EXPECT_EQ(game.settings.getIntegerForKey("gold", 0), c.gold);
        EXPECT_EQ(game.settings.getIntegerForKey("bombLeft", 0), 5);
        EXPECT_EQ(game.settings.getIntegerForKey("twoLeft", 0), 5);
        EXPECT_EQ(game.settings.getIntegerForKey("shuffleLeft", 0), 5);
        EXPECT_EQ(game.fx.sounds(), std::vector<int>{13});
        EXPECT_EQ(game.fx.alerts(), std::vector<Alert>{Alert::NoGold});
        EXPECT_TRUE(game.fx.touchEnabled);
    }
}

TEST(Tools, BombLeavesAHoleThatTheDropRefills) {
    Game game;
    // A4 is not in the spawn pool that place sets up, so the refill cannot bring one back and the
    // later count of 0 is certain. The single step left makes the bomb the last move.
    game.place(35, {{index(2, 3), A4}}, 1);
    game.settings.setIntegerForKey("gold", 10);
    game.settings.setIntegerForKey("bombLeft", 5);
    const Continuation next = game.rules.doBomb(grid(2, 3));
    EXPECT_EQ(next.next, NextStep::Check);
    EXPECT_EQ(game.board().stepLeft, 0);
    EXPECT_EQ(game.board().countOf(ITEM_HOLE), 0);
    EXPECT_EQ(game.board().countOf(A4), 0);
    EXPECT_EQ(game.settings.getIntegerForKey("bombLeft", 0), 4);
    EXPECT_EQ(game.fx.all(Kind::PlayFlash)[0]->flash, FlashKind::Explosion);
    // The rest of the turn has to run before the end of the game is checked; doBomb by itself
    // returns with that check still to come.
    driver::runToEnd(game.rules, next);
    EXPECT_TRUE(game.rules.gameEnded()) << "the bomb spent the last step";
}

TEST(Tools, BombRefusesCollectionItemsAndTheEmptyCell) {
    Game game;
    game.place(35, {{0, A1}});
    EXPECT_TRUE(game.rules.isBombTarget(grid(0, 0)));
    EXPECT_FALSE(game.rules.isBombTarget(grid(1, 0)));
    EXPECT_FALSE(game.rules.isBombTarget(grid(5, 5)));
    EXPECT_FALSE(game.rules.isBombTarget(grid(6, 0)));
}

TEST(Tools, ShuffleKeepsTheMultisetAndSpendsNoStep) {
    for (int seed = 1; seed <= 30; ++seed) {
        Game game(seed);
        game.rules.loadProfile();
        game.rules.buildItemViews();
        game.settings.setIntegerForKey("gold", 100);
        auto before = game.board().cells;
        // Seeding again sets the draw count back to zero, so the 35 draws below belong to the
        // shuffle alone and not to the deal.
        Random::shared().seed(seed);
        const Continuation next = game.rules.doShuffle();
        EXPECT_EQ(Random::shared().draws(), 35u);
        EXPECT_EQ(next.next, NextStep::Check);
        EXPECT_FLOAT_EQ(next.delay, 0.4f);
        auto after = game.board().cells;
        // The empty cell moves with the shuffle like the items do, so emptyGrid has to be updated;
        // a stale one would point at an item.
        EXPECT_EQ(game.board().at(game.board().emptyGrid), ITEM_EMPTY);
        // Sorting both sides removes the order and compares only which items are there and how
        // many of each.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before);
        EXPECT_EQ(game.board().stepLeft, 150);
        EXPECT_EQ(game.settings.getIntegerForKey("shuffleLeft", 0), 29);
        game.expectViewsMatchCells();
    }
}

TEST(Tools, ShufflePermutationIsTheSwapWalk) {
    Random::shared().seed(21);
    const auto p = shufflePermutation(Random::shared());
    srand48(21);
    std::array<int, CELL_COUNT> expected{};
    for (int i = 0; i < CELL_COUNT; ++i)
        expected[static_cast<size_t>(i)] = i;
    // The walk goes upwards and swaps place i with one of 0 to i, itself included, so an item may
    // stay where it is. i runs from 1 to 35 with one draw each, which gives the 35 draws counted
    // above. Walking downwards would shuffle as well but give another order for the same seed.
    for (int i = 1; i < CELL_COUNT; ++i)
        std::swap(expected[static_cast<size_t>(i)], expected[static_cast<size_t>(lrand48() % (i + 1))]);
    EXPECT_EQ(p, expected);
}

TEST(Power, FiringRunningAndEnding) {
    Game game;
    game.place(35, {{index(2, 2), ROBOT_UP}});
    game.board().dazhaoPercent = 100;
    game.rules.dazhao();
    Board& b = game.board();
    EXPECT_TRUE(b.dazhaoying);
    EXPECT_EQ(b.moveMode, 4);
    EXPECT_EQ(b.dazhaoLeft, 3);
    EXPECT_EQ(b.dazhaoPercent, 0);
    EXPECT_EQ(game.fx.sounds(), std::vector<int>{11});
    EXPECT_EQ(game.fx.all(Kind::ShowRobotFace)[0]->item, ROBOT);
    // Three rotations (one back on its start does not count) end it.
    for (int shift : {1, 0, 1, 2}) {
        // Cleared before each rotation, so the alert and background change checked afterwards must
        // come from the last one, which ends the power.
        game.fx.clear();
        ASSERT_TRUE(driver::rotate(game.rules, false, 4, shift));
    }
    EXPECT_FALSE(b.dazhaoying);
    EXPECT_EQ(b.moveMode, 1);
    EXPECT_EQ(b.stepLeft, 97);
    EXPECT_EQ(game.fx.alerts(), std::vector<Alert>{Alert::BuyDazhao});
    EXPECT_EQ(game.fx.count(Kind::SetBackgroundColour), 1);
    // With the power over, the driver refuses a rotation.
    EXPECT_FALSE(driver::rotate(game.rules, false, 4, 1));
}

// Firing needs a full meter, so 99 is refused, while buying ignores the meter and takes 70 gold.
TEST(Power, RefusedOrBought) {
    struct Case {
        int meter;
        int gold;
        bool buy;
        bool fires;
        int goldAfter;
    };
    for (const Case& c :
         {Case{99, 0, false, false, 0}, Case{10, 70, true, true, 0}, Case{10, 69, true, false, 69}}) {
        Game game;
        game.place(35, {});
        game.board().dazhaoPercent = c.meter;
        game.settings.setIntegerForKey("gold", c.gold);
        if (c.buy)
            game.rules.buyDazhao();
        else
            game.rules.dazhao();
        EXPECT_EQ(game.board().dazhaoying, c.fires);
        EXPECT_EQ(game.settings.getIntegerForKey("gold", 0), c.goldAfter);
        // dazhao disarms both tools even when the meter then refuses it, as in the first case. A
        // purchase that fails for lack of gold leaves them armed.
        EXPECT_EQ(game.fx.count(Kind::DisarmTool), c.gold >= 70 || !c.buy ? 2 : 0) << "both tools disarm";
    }
}

TEST(Power, RestoredGameWithASpentCounterEndsThePower) {
    Game game;
    game.place(35, {});
    game.board().dazhaoying = true;
    // The counter is already at 0 when the step is spent. A rule that waited for it to fall from 1
    // to 0 would leave such a game in the power for good.
    game.board().dazhaoLeft = 0;
    game.rules.spendStep();
    EXPECT_FALSE(game.board().dazhaoying);
}

} // namespace
} // namespace rules::test

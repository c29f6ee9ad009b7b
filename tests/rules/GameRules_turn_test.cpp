/*
 * Runs single steps of a turn by hand on a prepared board and checks what they leave in the board,
 * the recorded view effects and the settings. spendStep books a move, check either merges or
 * closes the turn, and drop refills the holes and hands back to check. A Continuation names the
 * next step and its delay, and resume runs it. comboCount, pendingSteps and lastRobot carry over
 * between calls, so repeated drops without a closing check count as one cascade.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Fixture.h"

namespace rules::test {
namespace {

using Kind = Effect::Kind;

// Passes 2 to 4 pay 2 * (pass - 1) steps; pass 1 and the tested passes from 5 on pay nothing. The
// rewards pile up in pendingSteps, which reads 0, 2, 6, 12, 12, 12 because no check books them in
// between.
TEST(Drop, CascadeBonusAndBanner) {
    struct Case {
        int pass;   // comboCount after the pass
        int bonus;  // steps
        int banner; // comboCount shown, 0 for none
    };
    Game game;
    game.place(35, {});
    int total = 0;
    for (const Case& c :
         {Case{1, 0, 0}, Case{2, 2, 2}, Case{3, 4, 3}, Case{4, 6, 4}, Case{5, 0, 5}, Case{8, 0, 8}}) {
        // A drop leaves the count at that case's pass, so this loop only matters for the jump from
        // 5 to 8: it lifts the count to 7 and the drop makes it 8.
        while (game.board().comboCount < c.pass - 1)
            game.board().comboCount += 1;
        game.fx.clear();
        game.rules.drop();
        total += c.bonus;
        EXPECT_EQ(game.board().comboCount, c.pass);
        EXPECT_EQ(game.board().pendingSteps, total) << "pass " << c.pass;
        const auto numbers = game.fx.all(Kind::ShowRewardNumber);
        ASSERT_EQ(numbers.size(), c.bonus ? 1u : 0u) << "pass " << c.pass;
        if (c.bonus) {
            EXPECT_EQ(numbers[0]->value, c.bonus);
            EXPECT_TRUE(numbers[0]->flag);
            EXPECT_EQ(numbers[0]->at, (Point{320, 320}));
        }
        const auto banners = game.fx.all(Kind::ShowComboBanner);
        ASSERT_EQ(banners.size(), c.banner ? 1u : 0u);
        if (c.banner) {
            EXPECT_EQ(banners[0]->value, c.banner);
        }
    }
    // The pass that finds nothing ends the turn and starts the count again.
    game.rules.check();
    EXPECT_EQ(game.board().comboCount, 0);
}

TEST(Drop, EachPassFillsTheMeterUncapped) {
    Game game;
    game.place(35, {});
    game.board().dazhaoPercent = 100;
    game.rules.drop();
    EXPECT_EQ(game.board().dazhaoPercent, 101);
    game.rules.updateBigOpcity();
    EXPECT_EQ(game.board().dazhaoPercent, 100);
}

// Two holes bring the whole stack down two rows: B2 from 3 to 5, B1 from 2 to 4, A2 from 1 to 3,
// A1 from 0 to 2. Rows 0 and 1 are left for new items, so all six cells change. At 0.5 s per row
// the delay is 1.0 s.
TEST(Drop, StackFallsAndNewItemsLandTogether) {
    Game game;
    // Column 2: rows 4 and 5 are holes under a full stack.
    game.place(35, {{index(2, 0), A1}, {index(2, 1), A2}, {index(2, 2), B1}, {index(2, 3), B2}});
    game.hole(index(2, 4));
    game.hole(index(2, 5));
    const ViewId topView = game.rules.itemView(index(2, 0));
    const Continuation next = game.rules.drop();
    EXPECT_EQ(next.next, NextStep::Check);
    EXPECT_FLOAT_EQ(next.delay, 1.0f);
    const auto& cells = game.board().cells;
    EXPECT_EQ(cells[static_cast<size_t>(index(2, 5))], B2);
    EXPECT_EQ(cells[static_cast<size_t>(index(2, 4))], B1);
    EXPECT_EQ(cells[static_cast<size_t>(index(2, 2))], A1);
    EXPECT_EQ(game.rules.itemView(index(2, 2)), topView);
    EXPECT_EQ(game.board().movedCells.size(), 6u) << "every refilled cell of the column";
    EXPECT_EQ(game.board().slideDirection, 2);
    // The two new items start one and two pitches above the board and fall for the same time.
    const auto built = game.fx.all(Kind::BuildItemView);
    ASSERT_EQ(built.size(), 2u);
    // The centre of row 0 is at y 572 and the pitch is 104, which gives 676 and 780. The first
    // item lands in row 1 and the second in row 0, so both fall two rows.
    EXPECT_EQ(built[0]->at, (Point{260, 676}));
    EXPECT_EQ(built[1]->at, (Point{260, 780}));
    std::vector<float> newFalls;
    for (const Effect* e : game.fx.all(Kind::MoveItemView)) {
        EXPECT_EQ(e->motion, Motion::BounceOut);
        if (e->view == built[0]->view || e->view == built[1]->view)
            newFalls.push_back(e->seconds);
    }
    EXPECT_EQ(newFalls, (std::vector<float>{1.0f, 1.0f}));
    game.expectViewsMatchCells();
}

// Gravity treats the empty cell like an item: it sinks from row 4 to row 5, and emptyGrid has to
// follow or it would disagree with cells.
TEST(Drop, EmptyCellFallsToo) {
    Game game;
    game.place(index(0, 4), {});
    game.hole(index(0, 5));
    const Continuation next = game.rules.drop();
    EXPECT_EQ(game.board().emptyGrid, grid(0, 5));
    EXPECT_EQ(game.board().cells[static_cast<size_t>(index(0, 5))], ITEM_EMPTY);
    EXPECT_FLOAT_EQ(next.delay, 0.5f);
}

TEST(Drop, NothingToFillTakesNoTime) {
    Game game;
    game.place(35, {});
    const Continuation next = game.rules.drop();
    EXPECT_EQ(next.next, NextStep::Check);
    EXPECT_FLOAT_EQ(next.delay, 0.0f);
}

// Fills column 0 with holes and drops; returns what the new items were.
std::vector<ItemId> dropColumn(Game& game, int holes) {
    // The holes start at the top row, so nothing can fall into them and each gets a new item. The
    // result runs from row 0 down, the reverse of the order of making.
    for (int r = 0; r < holes; ++r)
        game.hole(index(0, r));
    game.rules.drop();
    std::vector<ItemId> made;
    for (int r = 0; r < holes; ++r)
        made.push_back(game.board().cells[static_cast<size_t>(index(0, r))]);
    return made;
}

// lastRobot counts the items made since the last robot. Five items bring it from 0 to 5, four more
// to 9, and none of the nine may be a robot.
TEST(Spawning, NoRobotWithinNineItemsOfTheLast) {
    for (int seed = 1; seed <= 100; ++seed) {
        Game game(seed);
        game.place(35, {});
        game.board().spawnPool = {A1, A2, B1, B2, BALL, ROBOT};
        game.board().lastRobot = 0;
        const auto made = dropColumn(game, 5);
        EXPECT_EQ(std::count(made.begin(), made.end(), ROBOT), 0);
        EXPECT_EQ(game.board().lastRobot, 5);
        const auto more = dropColumn(game, 4);
        EXPECT_EQ(std::count(more.begin(), more.end(), ROBOT), 0);
    }
}

TEST(Spawning, AtMostOneRobotPerPassAndTheCounterRestarts) {
    int robotsSeen = 0;
    for (int seed = 1; seed <= 300; ++seed) {
        Game game(seed);
        game.place(35, {});
        game.board().spawnPool = {A1, A2, B1, B2, BALL, ROBOT};
        game.board().lastRobot = 20;
        const auto made = dropColumn(game, 6);
        const auto robots = std::count(made.begin(), made.end(), ROBOT);
        EXPECT_LE(robots, 1);
        if (robots == 1) {
            ++robotsSeen;
            // Column 0 fills bottom up: row 5 is the first new item.
            const auto at = std::find(made.begin(), made.end(), ROBOT) - made.begin();
            // Rows above the robot are filled after it, so its row number equals the count of
            // later items: a robot in row 2 is followed by rows 1 and 0, and lastRobot ends at 2.
            EXPECT_EQ(game.board().lastRobot, static_cast<int>(at)) << "items dropped after the robot";
        }
    }
    // Without this the loop could pass with no robot drawn and the counter untested.
    EXPECT_GT(robotsSeen, 50);
}

TEST(Spawning, SixRobotsOnTheBoardBlockAndHintOnce) {
    for (int seed = 1; seed <= 50; ++seed) {
        Game game(seed);
        // None of these cells is in column 0, so the holes made below leave the robots standing.
        // lastRobot is set to 20 to rule out the spacing as the reason why no robot is made.
        game.place(35, {{7, 16}, {8, 17}, {9, 18}, {10, 19}, {13, 20}, {14, 16}});
        game.board().spawnPool = {A1, A2, B1, B2, BALL, ROBOT};
        game.board().lastRobot = 20;
        const auto made = dropColumn(game, 1);
        EXPECT_NE(made[0], ROBOT);
        EXPECT_EQ(game.fx.alerts(), std::vector<Alert>{Alert::Robot});
        game.fx.clear();
        dropColumn(game, 1);
        EXPECT_EQ(game.fx.alerts(), std::vector<Alert>{});
    }
}

TEST(Spawning, TutorialForcesOneBall) {
    Game game;
    game.place(35, {});
    game.settings.setBoolForKey("newbee", true);
    const auto made = dropColumn(game, 3);
    EXPECT_EQ(made[2], BALL) << "the first new item (bottom row) is the ball";
    EXPECT_TRUE(game.board().tutorialBallGiven);
}

// The move being spent counts: 28 becomes 29 and adds nothing, 29 becomes 30 and adds the robot.
// The row with 60 shows a threshold, not a match with exactly 30.
TEST(SpendStep, RobotsJoinFromTheThirtiethMoveButNotDuringThePower) {
    struct Case {
        int spentBefore;
        int moveMode;
        bool joins;
    };
    for (const Case& c : {Case{28, 1, false}, Case{29, 1, true}, Case{60, 1, true}, Case{29, 4, false}}) {
        Game game;
        game.place(35, {});
        game.board().stepSpend = c.spentBefore;
        game.board().moveMode = c.moveMode;
        game.rules.spendStep();
        EXPECT_EQ(game.board().spawnPool.back() == ROBOT, c.joins) << c.spentBefore << " " << c.moveMode;
        // The row from 28 now reaches 30 and gains its robot, while the rows that already have one
        // must not append a second. In mode 4 the pool stays without it even at 31.
        game.rules.spendStep();
        EXPECT_EQ(std::count(game.board().spawnPool.begin(), game.board().spawnPool.end(), ROBOT),
                  c.moveMode == 4 ? 0 : 1);
    }
}

// The rows sit at the edges: 101 steps leave 100 and give a hint, 10 leave 9 and sound the
// warning, 11 leave 10 and stay quiet. A full meter stays at 100.
TEST(SpendStep, BookkeepingSoundsAndHints) {
    struct Case {
        int stepsBefore;
        int meterBefore;
        bool warning;
        std::vector<Alert> hints;
        int meterAfter;
    };
    for (const Case& c : {
             Case{101, 10, false, {Alert::Hundred}, 11},
             Case{10, 10, true, {}, 11},
             Case{11, 10, false, {}, 11},
             Case{50, 99, false, {Alert::FirstDazhao}, 100},
             Case{50, 100, false, {Alert::FirstDazhao}, 100},
         }) {
        Game game;
        game.place(35, {}, c.stepsBefore);
        game.board().dazhaoPercent = c.meterBefore;
        game.rules.spendStep();
        EXPECT_EQ(game.board().stepLeft, c.stepsBefore - 1);
        EXPECT_EQ(game.board().stepSpend, 1);
        EXPECT_EQ(game.board().dazhaoPercent, c.meterAfter);
        const auto sounds = game.fx.sounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 14), c.warning ? 1 : 0) << c.stepsBefore;
        EXPECT_EQ(game.fx.alerts(), c.hints) << c.stepsBefore << " " << c.meterBefore;
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 10), c.meterAfter == 100 ? 1 : 0)
            << "the fever overlay comes with sound 10 once";
    }
}

TEST(SpendStep, FeverOverlayIsShownOnce) {
    Game game;
    game.place(35, {});
    game.board().dazhaoPercent = 99;
    game.rules.spendStep();
    game.rules.updateBigOpcity();
    EXPECT_EQ(game.fx.count(Kind::ShowFeverOverlay), 1);
    const auto meters = game.fx.all(Kind::ShowMeter);
    EXPECT_NEAR(meters.back()->seconds, 1.44117f, 1e-5);
}

// Closing the turn moves the pending amounts over, 40 + 3 = 43 steps and 12 points, and zeroes
// them so that the next check cannot book them twice.
TEST(Turn, EndOfTurnBooksSavesAndEnablesTouch) {
    Game game;
    game.place(35, {}, 40);
    game.board().pendingScore = 12;
    game.board().pendingSteps = 3;
    const Continuation next = game.rules.check();
    EXPECT_EQ(next.next, NextStep::None);
    EXPECT_EQ(game.board().score, 12);
    EXPECT_EQ(game.board().stepLeft, 43);
    EXPECT_EQ(game.board().pendingScore, 0);
    EXPECT_EQ(game.board().pendingSteps, 0);
    EXPECT_EQ(game.settings.getIntegerForKey("g1_score", 0), 12);
    EXPECT_TRUE(game.fx.touchEnabled);
    EXPECT_TRUE(game.fx.logged("checked, no more merge, enable touch"));
}

TEST(Turn, LastStepWithAStepRewardKeepsTheGameGoing) {
    // Sliding (3,5) left into the empty (2,5) lines up three balls: 5 steps won on the last step.
    Game game;
    game.place(index(2, 5), {{index(0, 5), BALL}, {index(1, 5), BALL}, {index(3, 5), BALL}}, 1);
    ASSERT_TRUE(driver::slide(game.rules, grid(3, 5)));
    EXPECT_FALSE(game.rules.gameEnded());
    // The slide uses the last step, so the 5 won must be booked before the end of the game is
    // decided. The bound is open above because refilled items can cascade and win more.
    EXPECT_GE(game.board().stepLeft, 5);
    EXPECT_TRUE(game.fx.touchEnabled);
    game.expectViewsMatchCells();
}

TEST(Turn, GameEndsAtZeroWithTalliesOfTheFinalBoard) {
    Game game;
    game.place(35, {{0, A4}, {2, A4}, {4, A5}, {12, A7}, {14, A8}, {16, A8}}, 1);
    game.settings.setIntegerForKey("bigGot", 2);
    game.settings.setBoolForKey("g1_ingame", true);
    game.rules.spendStep();
    Continuation next = game.rules.check();
    EXPECT_EQ(next.next, NextStep::GameOver);
    EXPECT_FLOAT_EQ(next.delay, 1.0f);
    EXPECT_FALSE(game.fx.touchEnabled);
    EXPECT_EQ(game.fx.count(Kind::OpenResults), 1);
    // The default is true, so a missing key would fail here: false must really be stored. The -1
    // for bigGot below works the same way.
    EXPECT_FALSE(game.settings.getBoolForKey("g1_ingame", true));
    EXPECT_TRUE(game.fx.logged("ending game g1_"));
    next = game.rules.resume(next.next);
    EXPECT_EQ(next.next, NextStep::None);
    // The counts of A4 to A8 on the board are 2, 1, 0, 1, 2; the last 2 is the value stored under
    // bigGot, which then goes back to 0.
    EXPECT_EQ(game.rules.tallies(), (std::vector<int>{2, 1, 0, 1, 2, 2}));
    EXPECT_EQ(game.settings.getIntegerForKey("bigGot", -1), 0);
    ASSERT_EQ(game.fx.count(Kind::RevealResults), 1);
}

// Shifts wrap into 0..5: -1 becomes 5, -2 becomes 4, and 6, -6 and 18 become 0. A line that ends
// where it began costs neither a step nor one of the power's moves.
TEST(Rotation, ShiftByTheSmallestInsideTag) {
    struct Case {
        bool vertical;
        int shift;     // cells, right or down
        int rotatedBy; // 0..5 as applied to the line
        bool spendsStep;
    };
    for (const Case& c : {Case{false, 1, 1, true}, Case{false, 2, 2, true}, Case{false, -1, 5, true},
                          Case{false, 6, 0, false}, Case{false, -6, 0, false}, Case{false, 0, 0, false},
                          Case{true, 1, 1, true}, Case{true, -2, 4, true}, Case{true, 6, 0, false},
                          Case{true, 18, 0, false}}) {
        Game game;
        // Line 1 holds six different collection items (they never merge), except the empty cell.
        game.place(35, {});
        std::array<ItemId, 6> line{};
        for (int m = 0; m < 6; ++m) {
            const int i = c.vertical ? m * 6 + 1 : 6 + m;
            line[static_cast<size_t>(m)] = m == 3 ? ITEM_EMPTY : 31 + m;
            game.board().cells[static_cast<size_t>(i)] = line[static_cast<size_t>(m)];
        }
        // The empty cell has moved from 35 into the line, so 35 gets an item to keep a single
        // empty cell. Writing cells directly leaves the views behind, hence the rebuild.
        game.board().cells[35] = 30;
        game.rebuildViews();
        game.board().dazhaoying = true;
        game.board().moveMode = 4;
        game.board().dazhaoLeft = 3;
        ASSERT_TRUE(driver::rotate(game.rules, c.vertical, 1, c.shift));
        for (int m = 0; m < 6; ++m) {
            const int i = c.vertical ? m * 6 + 1 : 6 + m;
            // Position m takes the item rotatedBy places before it, and + 6 keeps the index from
            // going negative: for a shift of 1, m = 0 takes line[5].
            EXPECT_EQ(game.board().cells[static_cast<size_t>(i)],
                      line[static_cast<size_t>((m - c.rotatedBy + 6) % 6)])
                << "shift " << c.shift << " m " << m;
        }
        EXPECT_EQ(game.board().stepLeft, c.spendsStep ? 99 : 100) << c.shift;
        EXPECT_EQ(game.board().dazhaoLeft, c.spendsStep ? 2 : 3);
        // The empty cell starts at position 3 and turns with the line: a vertical shift of -2
        // gives (3 + 4) % 6 = 1, which is cell 7.
        const int e = c.vertical ? ((3 + c.rotatedBy) % 6) * 6 + 1 : 6 + (3 + c.rotatedBy) % 6;
        EXPECT_EQ(game.board().emptyGrid, convertToGridByIDX(e));
        game.expectViewsMatchCells();
    }
}

TEST(Rotation, StripCopiesAndSettling) {
    Game game;
    game.place(35, {{6, A5}, {7, A6}});
    game.board().moveMode = 4;
    game.board().dazhaoying = true;
    game.rules.beginRotation(grid(2, 1));
    // Seeding sets the draw counter back to 0, so doing it here makes draws() cover the strip
    // alone.
    Random::shared().seed(3);
    const RotationStrip& strip = game.rules.buildRotationStrip(false);
    ASSERT_EQ(strip.views.size(), 18u);
    EXPECT_EQ(strip.views.front().tag, 10000);
    EXPECT_EQ(strip.views.back().tag, 10017);
    EXPECT_EQ(strip.views[0].home, (Point{52 - 624, 468}));
    EXPECT_EQ(game.fx.count(Kind::RemoveItemView), 6) << "the line's real views go";
    // Three copies of an a5 and an a6: each view draws its own plan.
    uint64_t draws = 0;
    // An a6 plan costs one draw, for the pause. Other plans add, for each of two runs, its length
    // plus the draw that stopped it.
    for (const Effect* e : game.fx.all(Kind::BuildItemView))
        if (e->idle)
            draws += e->item == A6 ? 1 : static_cast<uint64_t>(e->idle->firstRun + e->idle->secondRun + 3);
    EXPECT_EQ(Random::shared().draws(), draws);
    // A drag settles on the nearest whole cell: 2.4 cells become 2, or 208, and -0.6 becomes -1,
    // or -104.
    EXPECT_FLOAT_EQ(game.rules.settleRotation(2.4f * 104), 208.0f);
    EXPECT_FLOAT_EQ(game.rules.settleRotation(-0.4f * 104), 0.0f);
    EXPECT_FLOAT_EQ(game.rules.settleRotation(-0.6f * 104), -104.0f);
}

} // namespace
} // namespace rules::test

namespace rules::test {
namespace {

// The chain a screen runs: every Drop comes 0.2 s after a merge pass, every Check after the longest
// fall of the drop pass before it, and the chain ends with the turn.
TEST(Turn, ContinuationsCarryTheDelays) {
    for (int seed = 1; seed <= 20; ++seed) {
        Game game(seed);
        game.place(index(2, 5), {{index(0, 5), A1}, {index(1, 5), A1}, {index(3, 5), A1}});
        ASSERT_EQ(game.rules.beginSlide(grid(3, 5)).result, HoldResult::Held);
        Continuation c = game.rules.checkMoved(true);
        int passes = 0;
        while (c.next != NextStep::None) {
            if (c.next == NextStep::Drop) {
                EXPECT_FLOAT_EQ(c.delay, 0.2f);
                game.fx.clear();
                c = game.rules.resume(c.next);
                ASSERT_EQ(c.next, NextStep::Check);
                float longest = 0;
                for (const Effect* e : game.fx.all(Effect::Kind::MoveItemView))
                    longest = std::max(longest, e->seconds);
                EXPECT_FLOAT_EQ(c.delay, longest);
                ++passes;
            } else {
                c = game.rules.resume(c.next);
            }
        }
        // The slide lines up three A1, so a merge must happen; with no pass the delay checks above
        // would not have run.
        EXPECT_GE(passes, 1);
        EXPECT_EQ(game.board().comboCount, 0);
        EXPECT_TRUE(game.fx.touchEnabled);
    }
}

TEST(Turn, RestoredPowerCountsDownOnSlides) {
    Game game;
    game.rules.loadProfile();
    game.board().dazhaoying = true;
    game.board().dazhaoLeft = 1;
    game.rules.saveProfile();
    GameRules restored(game.settings, game.fx, Random::shared());
    restored.loadProfile();
    driver::buildScreen(restored);
    // The mode comes back as 1, not 4, but the power and its one remaining move are restored. A
    // plain slide must use up that move and end the power.
    EXPECT_EQ(restored.board().moveMode, 1);
    const auto candidates = slideCandidates(restored.board());
    ASSERT_FALSE(candidates.empty());
    ASSERT_TRUE(driver::slide(restored, candidates.front()));
    EXPECT_FALSE(restored.board().dazhaoying);
    EXPECT_EQ(restored.board().dazhaoLeft, 0);
}

} // namespace
} // namespace rules::test

/*
 * Plays merge passes on boards laid out by hand and checks which cell keeps the merged item, what
 * it becomes and what it earns. A test creates a Game, fills cells with place() or by writing to
 * the board, then starts a pass with check(), or a slide with beginSlide() and checkMoved().
 * Results are read from the board, the settings store and the effects recorded in game.fx. Board
 * fields and settings are set after place() and before the pass, because the pass reads them.
 */
#include <gtest/gtest.h>

#include "Fixture.h"

namespace rules::test {
namespace {

using Kind = Effect::Kind;

TEST(Merge, ShapesThatMergeAndThatDoNot) {
    struct Case {
        const char* name;
        std::vector<int> cells;
        int target; // -1: no merge
    };
    // Indices are row * 6 + column, so the L covers 7, 13 and 14 and the column covers 4, 10 and
    // 16. With no moved cells, the highest index of the group, 14 or 16, keeps the merged item.
    // Cells that touch only at a corner do not connect, and two are too few.
    for (const Case& c : {
             Case{"L of three", {index(1, 1), index(1, 2), index(2, 2)}, index(2, 2)},
             Case{"two side by side", {index(1, 1), index(1, 2)}, -1},
             Case{"diagonal three", {index(0, 0), index(1, 1), index(2, 2)}, -1},
             Case{"column of three", {index(4, 0), index(4, 1), index(4, 2)}, index(4, 2)},
         }) {
        Game game;
        std::initializer_list<std::pair<int, ItemId>> none{};
        game.place(index(5, 5), none);
        for (int i : c.cells)
            game.board().cells[static_cast<size_t>(i)] = A1;
        const Continuation next = game.rules.check();
        if (c.target < 0) {
            EXPECT_EQ(next.next, NextStep::None) << c.name;
            EXPECT_EQ(game.board().pendingScore, 0) << c.name;
            continue;
        }
        EXPECT_EQ(next.next, NextStep::Drop) << c.name;
        EXPECT_FLOAT_EQ(next.delay, 0.2f);
        for (int i : c.cells)
            EXPECT_EQ(game.board().cells[static_cast<size_t>(i)], i == c.target ? A2 : ITEM_HOLE) << c.name;
        EXPECT_EQ(game.board().pendingScore, 1) << c.name;
    }
}

TEST(Merge, FourA3MakeOneA4For32Points) {
    Game game;
    game.place(35, {{0, A3}, {1, A3}, {2, A3}, {3, A3}});
    game.rules.check();
    const auto& cells = game.board().cells;
    // A group of four still makes one item, on the highest index, and uses up all four cells; no
    // spare a3 is left over.
    EXPECT_EQ(cells[3], A4);
    EXPECT_EQ(cells[0], ITEM_HOLE);
    EXPECT_EQ(cells[1], ITEM_HOLE);
    EXPECT_EQ(cells[2], ITEM_HOLE);
    EXPECT_EQ(game.board().pendingScore, 32);
    const auto numbers = game.fx.all(Kind::ShowRewardNumber);
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0]->value, 32);
    // The flag tells points from steps: it is false here and true for the step bonus that drop()
    // shows.
    EXPECT_FALSE(numbers[0]->flag);
    EXPECT_EQ(numbers[0]->at, getPositionFromIDX(3));
    EXPECT_EQ(game.fx.count(Kind::MergeItemViewInto), 4);
    EXPECT_EQ(game.fx.alerts(), std::vector<Alert>{}) << "the a4 hint is for merging a4, not making one";
}

TEST(Merge, GroupsMergeInOnePassHigherIndexFirst) {
    Game game;
    game.place(20, {{0, A1}, {1, A1}, {2, A1}, {33, B1}, {34, B1}, {35, B1}});
    game.rules.check();
    const auto built = game.fx.all(Kind::BuildMergedItemView);
    // One check() handles both groups, and the order of the effects shows the order of work: the
    // group ending at 35 comes before the one ending at 2. Each brings one point, hence the 2
    // below.
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[0]->item, B2);
    EXPECT_EQ(built[0]->at, getPositionFromIDX(35));
    EXPECT_EQ(built[1]->item, A2);
    EXPECT_EQ(built[1]->at, getPositionFromIDX(2));
    EXPECT_EQ(game.board().pendingScore, 2);
}

TEST(Merge, TargetFollowsTheMovedCells) {
    // Group: row 2, columns 0..2 (indices 12, 13, 14).
    struct Case {
        std::vector<int> moved;
        int direction;
        int target;
    };
    // Directions are 1 up, 2 down, 3 left and 4 right. Among the moved cells inside the group, up
    // and left take the smallest index, down and right the largest, whatever the order of the
    // list: {14, 13, 12} with 3 gives 12. With none inside the group, its highest index wins, here
    // 14.
    for (const Case& c : {
             Case{{}, 2, 14},
             Case{{20, 21}, 1, 14}, // moved cells outside the group do not count
             Case{{12}, 4, 12},
             Case{{13}, 1, 13},
             Case{{12, 13}, 1, 12},
             Case{{12, 13}, 3, 12},
             Case{{12, 13}, 2, 13},
             Case{{12, 13, 14}, 4, 14},
             Case{{14, 13, 12}, 3, 12},
         }) {
        Game game;
        game.place(35, {{12, A2}, {13, A2}, {14, A2}});
        game.board().movedCells = c.moved;
        game.board().slideDirection = c.direction;
        game.rules.check();
        EXPECT_EQ(game.board().cells[static_cast<size_t>(c.target)], A3)
            << "direction " << c.direction << " moved " << c.moved.size();
    }
}

TEST(Merge, SlideCommitLandsOnTheFurthestMovedCell) {
    // Empty at (0,0); sliding (0,3) up moves (0,1), (0,2), (0,3) up by one. The moved a1s at (0,0)
    // and (0,1) group with the unmoved a1 at (1,0); direction 1 takes the smallest moved index.
    Game game;
    game.place(index(0, 0), {{index(0, 1), A1}, {index(0, 2), A1}, {index(0, 3), B1}, {index(1, 0), A1}});
    const SlideHold hold = game.rules.beginSlide(grid(0, 3));
    ASSERT_EQ(hold.result, HoldResult::Held);
    EXPECT_EQ(hold.direction, 1);
    game.rules.checkMoved(convertToPoint(grid(0, 2)));
    // The list holds the three cells that received items (0, 6 and 12) and also 18, where the
    // empty cell ended up. The whole line costs one step, not one per item.
    EXPECT_EQ(game.board().movedCells, (std::vector<int>{0, 6, 12, 18}));
    EXPECT_TRUE(game.fx.logged("merge index:0"));
    EXPECT_TRUE(game.fx.logged("moved_in_merge_count = 1"));
    EXPECT_EQ(game.board().stepLeft, 99);
}

TEST(Merge, SlideReleasedOnItsStartChangesNothing) {
    Game game;
    game.place(index(0, 0), {{index(0, 1), A1}});
    const auto before = game.board().cells;
    game.rules.beginSlide(grid(0, 1));
    const Continuation next = game.rules.checkMoved(convertToPoint(grid(0, 1)));
    EXPECT_EQ(next.next, NextStep::None);
    EXPECT_EQ(game.board().cells, before);
    EXPECT_EQ(game.board().stepLeft, 100);
    ASSERT_EQ(game.fx.effects.size(), 1u);
    EXPECT_EQ(game.fx.effects[0].kind, Kind::SetTouchEnabled);
    EXPECT_TRUE(game.fx.effects[0].flag);
}

TEST(Merge, RewardsByItem) {
    struct Case {
        const char* name;
        std::vector<ItemId> group; // placed along row 1 from column 0
        ItemId made;               // left on the target cell after the pass (-2: collected)
        int points;
        int steps;
        int bombs; // tools won
        int twos;
        int sound;
    };
    // Robots merge whatever their facing, so ids 16 to 20 may be mixed in one group. Size changes
    // the reward: three c bring 5 steps and four bring 8. Where the result is collected, the
    // target becomes a hole like the other cells of the group.
    for (const Case& c : {
             Case{"robots of four facings", {17, 18, 19, 20}, MERGED_ROBOT, 2, 0, 0, 0, 4},
             Case{"robots without facing", {16, 16, 19}, MERGED_ROBOT, 1, 0, 0, 0, 4},
             Case{"three dd", {21, 21, 21}, ITEM_HOLE, 4, 20, 1, 0, 4},
             Case{"three b4", {12, 12, 12}, ITEM_HOLE, 58, 30, 0, 1, 5},
             Case{"three c", {14, 14, 14}, ITEM_HOLE, 0, 5, 0, 0, 6},
             Case{"four c", {14, 14, 14, 14}, ITEM_HOLE, 0, 8, 0, 0, 6},
             Case{"three a7", {6, 6, 6}, A8, 2020, 0, 0, 0, 3},
             Case{"five a5", {4, 4, 4, 4, 4}, A6, 400, 0, 0, 0, 3},
             Case{"three b1", {9, 9, 9}, B2, 1, 0, 0, 0, 5},
         }) {
        Game game;
        game.place(35, {});
        for (size_t k = 0; k < c.group.size(); ++k)
            game.board().cells[6 + k] = c.group[k];
        game.settings.setIntegerForKey("bombLeft", 10);
        game.settings.setIntegerForKey("twoLeft", 10);
        // The last cell has the highest index and none counts as moved, so it is the target: five
        // a5 fill 6 to 10 and the a6 lands on 10.
        const int target = 6 + static_cast<int>(c.group.size()) - 1;
        game.rules.check();
        EXPECT_EQ(game.board().cells[static_cast<size_t>(target)], c.made) << c.name;
        EXPECT_EQ(game.board().pendingScore, c.points) << c.name;
        EXPECT_EQ(game.board().pendingSteps, c.steps) << c.name;
        EXPECT_EQ(game.settings.getIntegerForKey("bombLeft", 0), 10 + c.bombs) << c.name;
        EXPECT_EQ(game.settings.getIntegerForKey("twoLeft", 0), 10 + c.twos) << c.name;
        EXPECT_EQ(game.fx.sounds(), std::vector<int>{c.sound}) << c.name;
        EXPECT_EQ(game.fx.count(Kind::FlyRewardIcon), c.bombs + c.twos) << c.name;
        if (c.made == ITEM_HOLE) {
            EXPECT_EQ(game.rules.itemView(target), NO_VIEW) << c.name;
        }
    }
}

TEST(Merge, OneTimeHintsShowOnce) {
    struct Case {
        ItemId item;
        const char* key;
        Alert alert;
    };
    for (const Case& c :
         {Case{BALL, "firstBall", Alert::Ball}, Case{ROBOT_UP, "firstAlienMerge", Alert::Alien},
          Case{A4, "firstLarge", Alert::Large}}) {
        Game game;
        // Both rounds share one Game, so the key stored in the first silences the second. The
        // second expects no alerts at all, which relies on place() dropping those recorded before
        // it.
        for (int round = 0; round < 2; ++round) {
            game.place(35, {{0, c.item}, {1, c.item}, {2, c.item}});
            game.rules.check();
            EXPECT_EQ(game.fx.alerts(), round == 0 ? std::vector<Alert>{c.alert} : std::vector<Alert>{})
                << c.key;
        }
        EXPECT_TRUE(game.settings.getBoolForKey(c.key, false));
    }
}

TEST(Merge, CollectionItemsInOrderThenAtRandomNeverTheFirst) {
    struct Case {
        int madeBefore;
        ItemId expected; // 0: any of 31..38
    };
    // The stored count picks the item: 30 + count while the count is 0 to 8, so 8 gives 38. With 9
    // or 40 the item is drawn from 31 to 38, which is why those rows run 200 seeds and the fixed
    // ones just one.
    for (const Case& c : {Case{0, 30}, Case{1, 31}, Case{8, 38}, Case{9, 0}, Case{40, 0}}) {
        for (int seed = 1; seed <= (c.expected ? 1 : 200); ++seed) {
            Game game(seed);
            game.place(35, {{0, A8}, {1, A8}, {2, A8}});
            game.settings.setIntegerForKey("bigOnes", c.madeBefore);
            game.rules.check();
            const ItemId made = game.board().cells[2];
            if (c.expected) {
                EXPECT_EQ(made, c.expected);
            } else {
                EXPECT_TRUE(made >= 31 && made <= 38) << made;
            }
            EXPECT_EQ(game.settings.getIntegerForKey("bigOnes", 0), c.madeBefore + 1);
            EXPECT_EQ(game.settings.getIntegerForKey("bigGot", 0), 1);
            const auto detail = game.fx.all(Kind::OpenCollectionDetail);
            ASSERT_EQ(detail.size(), 1u);
            // The detail number starts at 1: item 30 opens 1 and item 38 opens 9.
            EXPECT_EQ(detail[0]->value, made - 30 + 1);
            EXPECT_FLOAT_EQ(detail[0]->seconds, 1.0f);
            EXPECT_EQ(game.board().pendingScore, 6262);
        }
    }
}

TEST(Merge, MergedItemViewIsBuiltRightAfterItsDraws) {
    // a4 x3 -> a5: the new view's idle plan is the only draw of the pass.
    Game game(11);
    game.place(35, {{0, A4}, {1, A4}, {2, A4}});
    // Seeding again after place() restarts the draw count, so it covers this pass alone.
    Random::shared().seed(11);
    game.rules.check();
    const auto built = game.fx.all(Kind::BuildMergedItemView);
    ASSERT_EQ(built.size(), 1u);
    ASSERT_TRUE(built[0]->idle);
    EXPECT_TRUE(built[0]->flag) << "merge-made a5 carries its start flash";
    // A plan with runs of 2 and 4, for example, accounts for 2 + 4 + 3 = 9 draws; an extra draw
    // elsewhere in the pass would break the count.
    EXPECT_EQ(Random::shared().draws(),
              static_cast<uint64_t>(built[0]->idle->firstRun + built[0]->idle->secondRun + 3));
    EXPECT_EQ(game.fx.all(Kind::PlayFlash)[0]->flash, FlashKind::Green);
}

} // namespace
} // namespace rules::test

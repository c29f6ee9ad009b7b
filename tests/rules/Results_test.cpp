/*
 * Checks the arithmetic of a finished game's results: board contents become row counts, counts
 * become gold per row, and the rows are summed and doubled into the award. Separate functions
 * judge the high score, add up gold and games, and decide on the rating prompt. The tests are
 * tables of input and expected output, many with values at the ends of the int range, where sums
 * and products must stop instead of wrapping.
 */
#include <gtest/gtest.h>

#include "Fixture.h"
#include "rules/Results.h"

#include <climits>

namespace rules::test {
namespace {

// The rows run from a4 to a8, then the collection items, at 4, 8, 16, 32, 64 and 128 gold apiece.
// Two a8 and one collection item make 2 * 64 + 1 * 128 = 256, doubled to 512.
TEST(Results, BoardContentsGiveTheRowsAndTheDoubledAward) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int, ItemId>> cells; // the rest hold collection items
        // The sixth row comes from this number alone. The collection items that fill the rest of
        // the board are not counted, as the first case shows with a board full of them and a count
        // of 0.
        int collectionItemsMade;
        ResultRows counts;
        ResultRows rowGold;
        int award;
    };
    const Case cases[] = {
        {"nothing left, nothing made", {{0, A1}, {1, A3}, {2, B1}, {3, BALL}}, 0, {}, {}, 0},
        {"two a8 and one collection item",
         {{3, A8}, {20, A8}},
         1,
         {0, 0, 0, 0, 2, 1},
         {0, 0, 0, 0, 128, 128},
         512},
        {"one of each row, a3 and the second chain not counted",
         {{0, A3}, {1, A4}, {7, A5}, {13, A6}, {19, A7}, {25, A8}, {26, B1}, {27, B2}},
         3,
         {1, 1, 1, 1, 1, 3},
         {4, 8, 16, 32, 64, 384},
         2 * 508},
        {"three a4", {{0, A4}, {10, A4}, {34, A4}}, 0, {3, 0, 0, 0, 0, 0}, {12, 0, 0, 0, 0, 0}, 24},
        {"nine collection items made", {}, 9, {0, 0, 0, 0, 0, 9}, {0, 0, 0, 0, 0, 1152}, 2304},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game game;
        game.place(35, c.cells);
        const ResultRows counts = resultCounts(game.board(), c.collectionItemsMade);
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(rowGold(counts), c.rowGold);
        EXPECT_EQ(doubledAward(rowGold(counts)), c.award);
    }
}

TEST(Results, BoardFullOfA8PaysEveryCellButTheEmptyOne) {
    Game game;
    game.place(0, {});
    // The fill overwrites the empty cell too, so it has to be emptied again afterwards; 36 cells
    // less that one leave 35.
    game.board().cells.fill(A8);
    game.board().cells[0] = ITEM_EMPTY;
    const ResultRows counts = resultCounts(game.board(), 0);
    EXPECT_EQ(counts, (ResultRows{0, 0, 0, 0, 35, 0}));
    EXPECT_EQ(doubledAward(rowGold(counts)), 2 * 35 * 64);
}

TEST(Results, RowGoldAndAwardHoldToTheIntRange) {
    // Counts from the board stay small; the collection count comes from the store, which may say anything.
    struct Case {
        ResultRows counts;
        ResultRows rowGold;
        int award;
    };
    // INT_MAX / 128 is 16777215, and times 128 it still fits, but its double does not. One more
    // makes 16777216 * 128, one past INT_MAX, so the row itself stops there. Negative counts are
    // carried through and stop at INT_MIN in the same way.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, INT_MAX / 128}, {0, 0, 0, 0, 0, INT_MAX / 128 * 128}, INT_MAX},
        {{0, 0, 0, 0, 0, INT_MAX / 256}, {0, 0, 0, 0, 0, INT_MAX / 256 * 128}, INT_MAX / 256 * 256},
        {{0, 0, 0, 0, 0, INT_MAX / 128 + 1}, {0, 0, 0, 0, 0, INT_MAX}, INT_MAX},
        {{INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
         {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
         INT_MAX},
        {{0, 0, 0, 0, 0, -1}, {0, 0, 0, 0, 0, -128}, -256},
        {{0, 0, 0, 0, 0, INT_MIN}, {0, 0, 0, 0, 0, INT_MIN}, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "collection count " << c.counts[5]);
        EXPECT_EQ(rowGold(c.counts), c.rowGold);
        EXPECT_EQ(doubledAward(c.rowGold), c.award);
    }
    // The doubling itself saturates: rows that fit an int but whose double does not.
    EXPECT_EQ(doubledAward({INT_MAX / 2, 0, 0, 0, 0, 0}), INT_MAX - 1);
    // INT_MAX / 2 is 1073741823 and doubles to INT_MAX - 1; a single gold more would double to one
    // past the top.
    EXPECT_EQ(doubledAward({INT_MAX / 2, 1, 0, 0, 0, 0}), INT_MAX);
    // Three quarters of the range still fit an int as a sum, so it is the doubling that has to
    // stop.
    EXPECT_EQ(doubledAward({INT_MAX / 4, INT_MAX / 4, INT_MAX / 4, 0, 0, 0}), INT_MAX);
}

TEST(Results, HighScoreBeatenTiedOrNot) {
    struct Case {
        int score;
        int stored;
        HighScore expected;
    };
    // beaten needs a score above the stored one and decides about storing; newRecord needs a score
    // above 0 that is at least the stored one.
    const Case cases[] = {
        {0, 0, {0, false, false}},      // first game of the mode, nothing scored: no record
        {1, 0, {1, true, true}},        // first game, anything scored: a record
        {50, 100, {100, false, false}}, // below
        {100, 100, {100, false, true}}, // a tie is a record but nothing to store
        {150, 100, {150, true, true}},  // beaten
        {0, -7, {0, true, false}},      // a stored value below any score: stored, but 0 is no record
        {5, -7, {5, true, true}},
        {INT_MAX, INT_MAX - 1, {INT_MAX, true, true}},
        {INT_MAX - 1, INT_MAX, {INT_MAX, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "score " << c.score << " stored " << c.stored);
        const HighScore high = judgeHighScore(c.score, c.stored);
        EXPECT_EQ(high.value, c.expected.value);
        EXPECT_EQ(high.beaten, c.expected.beaten);
        EXPECT_EQ(high.newRecord, c.expected.newRecord);
    }
}

TEST(Results, GoldAndGameCountSaturate) {
    struct GoldCase {
        int stored;
        int award;
        int after;
    };
    // The three rows around INT_MAX - 512 mark the edge for an award of 512: one below the top,
    // exactly on it, and one past it, which is held. Negative gold is added to as it stands,
    // without being raised to 0.
    const GoldCase gold[] = {
        {100, 512, 612},
        {37, 0, 37},
        {INT_MAX - 513, 512, INT_MAX - 1},
        {INT_MAX - 512, 512, INT_MAX},
        {INT_MAX - 511, 512, INT_MAX},
        {INT_MAX, INT_MAX, INT_MAX},
        {INT_MAX, 0, INT_MAX},
        {-50, 24, -26},
        {INT_MIN, -256, INT_MIN},
    };
    for (const GoldCase& c : gold)
        EXPECT_EQ(goldAfterAward(c.stored, c.award), c.after) << c.stored << " + " << c.award;

    // A plain step of one, also from -1 to 0, except that INT_MAX stays where it is.
    const std::pair<int, int> games[] = {{0, 1}, {1, 2}, {-1, 0}, {INT_MAX - 1, INT_MAX}, {INT_MAX, INT_MAX}};
    for (auto [stored, after] : games)
        EXPECT_EQ(gameCountAfter(stored), after) << stored;
}

TEST(Results, RatingPromptFromTheSecondFinishedGameUntilRated) {
    struct Case {
        int finishedGames; // this one counted
        bool alreadyRated;
        bool offered;
    };
    // The offer needs a count of at least 2 and no rating yet; a count stuck at INT_MAX still
    // qualifies.
    const Case cases[] = {
        {1, false, false}, {2, false, true},       {2, true, false},
        {7, false, true},  {INT_MAX, false, true}, {0, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(offersRatingPrompt(c.finishedGames, c.alreadyRated), c.offered)
            << c.finishedGames << (c.alreadyRated ? " rated" : "");
}

} // namespace
} // namespace rules::test

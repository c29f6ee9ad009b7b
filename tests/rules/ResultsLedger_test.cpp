/*
 * Checks that a ResultsLedger makes each change to the store at most once: paying the award,
 * counting the game and raising the high score. A ledger is built on a settings store and the
 * number of the game, which picks keys such as g2_score. The first two tests repeat their requests
 * on one ledger, then compare the answers, the stored values and the flush count.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "rules/MemorySettings.h"
#include "rules/ResultsLedger.h"

namespace rules::test {
namespace {

TEST(ResultsLedger, EachStoreIsMadeOnceWhoeverAsksAndHowOften) {
    // The panel's timeline and an early exit (completeNow) may both ask; the second ask must pay nothing.
    struct Case {
        const char* what;
        int gold;
        int payments; // how often the award is asked for
        int counts;   // how often the game is counted
        int goldAfter;
        int gameCountAfter;
        int flushes;
    };
    const ResultRows rows{4, 0, 0, 0, 0, 128}; // award 2 * 132 = 264
    // The award and the count flush once each, however often they are asked for, so a row with
    // both expects 2. With 200 gold the award gives 200 + 264 = 464, also after a second ask.
    const Case cases[] = {
        {"the timeline alone", 200, 1, 1, 464, 1, 2},
        {"the timeline, then an exit", 200, 2, 2, 464, 1, 2},
        {"an exit asked three times", 0, 3, 3, 264, 1, 2},
        {"gold near the top holds there", INT_MAX - 10, 2, 1, INT_MAX, 1, 2},
        {"not yet counted", 50, 1, 0, 314, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySettings settings;
        settings.setIntegerForKey("gold", c.gold);
        ResultsLedger ledger(settings, 1);
        // A repeated ask still returns the full 264; only the stored gold shows that nothing was
        // added again.
        for (int i = 0; i < c.payments; ++i)
            EXPECT_EQ(ledger.payAward(rows), 264);
        int counted = 0;
        // countGame returns a value only when it really counts, so this sum is the number of
        // counts made.
        for (int i = 0; i < c.counts; ++i)
            counted += ledger.countGame().has_value();
        EXPECT_EQ(counted, c.counts > 0 ? 1 : 0);
        EXPECT_EQ(settings.getIntegerForKey("gold", -1), c.goldAfter);
        EXPECT_EQ(settings.getIntegerForKey("gameCount", 0), c.gameCountAfter);
        EXPECT_EQ(settings.flushCount(), c.flushes);
        EXPECT_TRUE(ledger.awardPaid());
        EXPECT_EQ(ledger.gameCounted(), c.counts > 0);
    }
}

TEST(ResultsLedger, HighScoreIsJudgedAndStoredOnce) {
    struct Case {
        const char* what;
        std::optional<int> storedHigh;
        int score;
        int highAfter;
        bool newRecord;
        int flushes;
    };
    // A record and a store are separate matters: 300 against 300 is a new record, but the stored
    // value is already right and nothing is flushed.
    const Case cases[] = {
        {"first game, score 0: no record, nothing to store", std::nullopt, 0, 0, false, 0},
        {"first game, score 1: a record", std::nullopt, 1, 1, true, 1},
        {"beaten", 120, 300, 300, true, 1},
        {"tied", 300, 300, 300, true, 0},
        {"lower", 500, 300, 500, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySettings settings;
        settings.setIntegerForKey("g2_score", c.score);
        // A first game leaves the key out altogether, which has to judge like a stored 0.
        if (c.storedHigh)
            settings.setIntegerForKey("g2_hiscore", *c.storedHigh);
        ResultsLedger ledger(settings, 2);
        // The second round must repeat the first answer, although the first may have raised the
        // stored high score by then.
        for (int i = 0; i < 2; ++i) {
            const HighScore& high = ledger.judgeScore();
            EXPECT_EQ(high.value, c.highAfter);
            EXPECT_EQ(high.newRecord, c.newRecord);
        }
        EXPECT_EQ(ledger.score(), c.score);
        EXPECT_EQ(settings.getIntegerForKey("g2_hiscore", 0), c.highAfter);
        EXPECT_EQ(settings.flushCount(), c.flushes);
    }
}

TEST(ResultsLedger, RatingPromptFromTheSecondGameUntilRated) {
    struct Case {
        int gameCountBefore;
        bool rated;
        bool offer;
    };
    // The decision uses the count after this game: 0 becomes 1 and offers nothing, 1 becomes 2 and
    // offers the prompt unless alreadyComment is set.
    const Case cases[] = {{0, false, false}, {1, false, true}, {7, false, true}, {1, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameCountBefore);
        MemorySettings settings;
        settings.setIntegerForKey("gameCount", c.gameCountBefore);
        settings.setBoolForKey("alreadyComment", c.rated);
        ResultsLedger ledger(settings, 1);
        const auto counted = ledger.countGame();
        ASSERT_TRUE(counted);
        EXPECT_EQ(counted->finishedGames, c.gameCountBefore + 1);
        EXPECT_EQ(counted->offerPrompt, c.offer);
    }
}

} // namespace
} // namespace rules::test

#include <gtest/gtest.h>

#include "Fixture.h"
#include "rules/Bots.h"

#include <algorithm>

namespace rules::test {
namespace {

// Plays a whole game: greedy slides, the power when it is full (rotations), now and then a tool.
// Returns one line per move with the board text, so runs can be compared.
std::vector<std::string> playGame(Settings& settings, ViewEffects& fx, int seed, bool checkViews,
                                  RecordingEffects* recording) {
    Random::shared().seed(seed);
    GameRules rules(settings, fx, Random::shared());
    rules.loadProfile();
    driver::buildScreen(rules);
    settings.setIntegerForKey("gold", 1000);
    BotRandom bot(static_cast<uint64_t>(seed));
    std::vector<std::string> boards;
    for (int move = 0; move < 400 && !rules.gameEnded(); ++move) {
        Board& b = rules.board();
        if (b.moveMode == 4) {
            EXPECT_TRUE(driver::rotate(rules, bot.next() % 2 == 0, static_cast<int>(bot.next() % 6),
                                       static_cast<int>(bot.next() % 11) - 5));
        } else if (b.dazhaoPercent >= 100) {
            rules.dazhao();
            EXPECT_TRUE(b.dazhaoying);
        } else if (move % 37 == 5) {
            driver::shuffle(rules);
        } else if (move % 41 == 7) {
            driver::bomb(rules, convertToGridByIDX(static_cast<int>(bot.next() % 36)));
        } else if (const ToolArming two = move % 43 == 9 ? rules.armTool(Tool::Two) : ToolArming{};
                   move % 43 == 9 && two.armed()) {
            EXPECT_TRUE(driver::two(rules, convertToGridByIDX(two.targets[bot.next() % two.targets.size()])));
        } else {
            const GridPoint g = chooseGreedySlide(b, bot);
            if (g.column < 0)
                break;
            EXPECT_TRUE(driver::slide(rules, g));
        }
        // Between moves: one empty cell where emptyGrid says, no holes, no top items.
        EXPECT_EQ(b.countOf(ITEM_EMPTY), 1);
        EXPECT_EQ(b.at(b.emptyGrid), ITEM_EMPTY);
        EXPECT_EQ(b.countOf(ITEM_HOLE), 0);
        for (ItemId v : b.cells)
            EXPECT_FALSE(isTopItem(v));
        EXPECT_EQ(b.pendingScore, 0);
        EXPECT_EQ(b.comboCount, 0);
        if (checkViews && recording) {
            if (::testing::Test::HasFailure())
                return boards;
            // Views stand for the cells after every move.
            for (int i = 0; i < CELL_COUNT; ++i) {
                const auto it = recording->live.find(rules.itemView(i));
                if (it == recording->live.end()) {
                    ADD_FAILURE() << "no live view, move " << move << " cell " << i;
                    return boards;
                }
                EXPECT_EQ(foldRobot(it->second.item), foldRobot(b.cells[static_cast<size_t>(i)]));
                EXPECT_EQ(it->second.at, getPositionFromIDX(i)) << "move " << move << " cell " << i;
                EXPECT_EQ(it->second.opacity, 255);
            }
            EXPECT_EQ(recording->live.size(), static_cast<size_t>(CELL_COUNT)) << "move " << move;
        }
        boards.push_back(boardText(b.cells) + " " + std::to_string(b.score) + " " +
                         std::to_string(b.stepLeft));
    }
    return boards;
}

TEST(Games, InvariantsHoldAndViewsFollowTheCells) {
    for (int seed : {1, 2, 3, 17}) {
        MemorySettings settings;
        RecordingEffects fx;
        // Only the live views are needed here, so the log is not kept over hundreds of moves.
        fx.keepLog = false;
        const auto boards = playGame(settings, fx, seed, true, &fx);
        // Guards against a game that ends early and so passes with few moves checked.
        EXPECT_GT(boards.size(), 100u) << seed;
        if (HasFailure())
            return;
    }
}

TEST(Games, SameSeedSameGameWhateverTheView) {
    // Each run gets its own settings, because a store used before would hold a game to resume
    // instead of letting the seed deal one.
    MemorySettings a;
    RecordingEffects recorded;
    const auto first = playGame(a, recorded, 5, false, nullptr);
    MemorySettings b;
    NullViewEffects none;
    const auto second = playGame(b, none, 5, false, nullptr);
    EXPECT_EQ(first, second);
    MemorySettings c;
    NullViewEffects none2;
    // Another seed must give another game, or the equality above would prove nothing.
    EXPECT_NE(playGame(c, none2, 6, false, nullptr), first);
}

// The rules draw from the source they are given: a game on a generator of its own is the game the
// shared stream gives from the same seed, and the shared stream is left alone. The views' draws can
// go to another source without moving a rule's choice.
TEST(Games, DrawFromTheSourceTheyAreGiven) {
    auto play = [](RandomSource& random, RandomSource* looks) {
        MemorySettings settings;
        NullViewEffects fx;
        GameRules rules(settings, fx, random);
        if (looks)
            rules.setLooksRandom(*looks);
        rules.loadProfile();
        driver::buildScreen(rules);
        BotRandom bot(5);
        std::vector<std::string> boards;
        while (!rules.gameEnded()) {
            const GridPoint g = chooseGreedySlide(rules.board(), bot);
            if (g.column < 0 || !driver::slide(rules, g))
                break;
            boards.push_back(boardText(rules.board().cells));
        }
        return boards;
    };
    Random::shared().seed(5);
    const auto shared = play(Random::shared(), nullptr);
    ASSERT_GT(shared.size(), 100u);
    Random::shared().seed(99);
    Random own;
    own.seed(5);
    EXPECT_EQ(play(own, nullptr), shared);
    EXPECT_EQ(Random::shared().draws(), 0u);
    // Without the views' draws the same seed deals other items: they share one stream in the game.
    Random rulesOnly;
    rulesOnly.seed(5);
    Random looks;
    looks.seed(1234);
    const auto split = play(rulesOnly, &looks);
    EXPECT_GT(looks.draws(), 0u);
    EXPECT_NE(split, shared);
    EXPECT_EQ(Random::shared().draws(), 0u);
}

TEST(Games, ResumedGameContinuesFromTheStore) {
    MemorySettings settings;
    NullViewEffects fx;
    Random::shared().seed(8);
    std::string saved;
    {
        GameRules rules(settings, fx, Random::shared());
        rules.loadProfile();
        driver::buildScreen(rules);
        BotRandom bot(8);
        for (int i = 0; i < 20; ++i)
            driver::slide(rules, chooseGreedySlide(rules.board(), bot));
        saved = boardText(rules.board().cells);
    }
    GameRules again(settings, fx, Random::shared());
    again.loadProfile();
    EXPECT_EQ(boardText(again.board().cells), saved);
    EXPECT_EQ(again.board().stepSpend, 20);
}

} // namespace
} // namespace rules::test

namespace rules::test {
namespace {

// The bots' view of a slide agrees with the rules: the same candidates, and the immediate reward
// is what the first merge pass of the real slide books.
TEST(Bots, AgreeWithTheRules) {
    MemorySettings settings;
    NullViewEffects fx;
    Random::shared().seed(12);
    GameRules rules(settings, fx, Random::shared());
    rules.loadProfile();
    driver::buildScreen(rules);
    BotRandom bot(12);
    int rewarded = 0;
    for (int move = 0; move < 300 && !rules.gameEnded(); ++move) {
        const Board& b = rules.board();
        const auto candidates = slideCandidates(b);
        int best = -1;
        for (GridPoint g : candidates)
            best = std::max(best, immediateReward(b, g));
        const GridPoint pick = chooseGreedySlide(b, bot);
        if (candidates.empty()) {
            EXPECT_LT(pick.column, 0);
            break;
        }
        EXPECT_NE(std::find(candidates.begin(), candidates.end(), pick), candidates.end());
        EXPECT_EQ(immediateReward(b, pick), best);
        const GridPoint any = chooseRandomSlide(b, bot);
        EXPECT_NE(std::find(candidates.begin(), candidates.end(), any), candidates.end());
        ASSERT_EQ(rules.beginSlide(pick).result, HoldResult::Held);
        const Continuation first = rules.checkMoved(true);
        if (first.next == NextStep::Drop) {
            ++rewarded;
            EXPECT_EQ(b.pendingScore + b.pendingSteps, best) << "move " << move;
        }
        driver::runToEnd(rules, first);
    }
    EXPECT_GT(rewarded, 10);
}

} // namespace
} // namespace rules::test

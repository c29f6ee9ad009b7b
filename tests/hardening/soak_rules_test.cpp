// Whole games on the rule model, checked after every move: the board stays playable, robots and their
// bubbles agree, counters stay in range, and what was saved is the game and resumes as it.
#include <gtest/gtest.h>

#include <string>

#include "BoardInvariants.h"
#include "rules/Bots.h"
#include "rules/GameRules.h"
#include "rules/MemorySettings.h"
#include "rules/Random.h"
#include "rules/TurnDriver.h"

namespace {

using namespace rules;

// Counts finished turns: the end of a turn turns touch back on, or opens the results.
class QuietEffects final : public NullViewEffects {
public:
    bool wantsLog() const override { return false; }
    void log(std::string_view) override {}
    void setTouchEnabled(bool enabled) override { turnsEnded += enabled ? 1 : 0; }
    void openResults() override { ++turnsEnded; }
    int turnsEnded = 0;
};

void firstStart(MemorySettings& s) {
    s.setIntegerForKey("versionNumber", 1);
    s.setIntegerForKey("gold", 2000); // enough for the tools and the bought power to be tried
    s.setIntegerForKey("shuffleLeft", 5);
    s.setIntegerForKey("twoLeft", 5);
    s.setIntegerForKey("bombLeft", 5);
    s.setBoolForKey("soundOn", true);
    s.setBoolForKey("musicOn", true);
    s.setBoolForKey("newbee", false);
}

// The stored game, loaded by a second screen as the next launch would, is this game.
std::string resumeProblem(const GameRules& game, const MemorySettings& settings) {
    MemorySettings copy = settings;
    QuietEffects effects;
    const Random::State before = Random::shared().state();
    GameRules resumed(copy, effects, Random::shared());
    resumed.loadProfile();
    const Board& a = game.board();
    const Board& b = resumed.board();
    const bool same = a.cells == b.cells && a.score == b.score && a.stepLeft == b.stepLeft &&
                      a.stepSpend == b.stepSpend && a.lastRobot == b.lastRobot &&
                      a.dazhaoying == b.dazhaoying && a.dazhaoLeft == b.dazhaoLeft && b.moveMode == 1;
    // The build caps the meter (and turns the robots, so the cells are compared before it).
    driver::buildScreen(resumed);
    Random::shared().restore(before);
    if (!same || a.dazhaoPercent != b.dazhaoPercent) {
        return "the next launch does not resume the saved game";
    }
    return {};
}

// One move of a player who mostly slides greedily but also tries the tools and the special power.
// False when nothing could be done.
bool playOneMove(GameRules& game, BotRandom& bot) {
    const Board& b = game.board();
    if (b.moveMode == 4) {
        return driver::rotate(game, bot.next() % 2 == 0, static_cast<int>(bot.next() % 6),
                              static_cast<int>(bot.next() % 11) - 5);
    }
    const unsigned roll = bot.next() % 40;
    if (b.dazhaoPercent == 100 && roll < 20) {
        game.dazhao();
        return true;
    }
    if (roll == 0) {
        game.buyDazhao();
        return true;
    }
    if (roll == 1 && driver::bomb(game, convertToGridByIDX(static_cast<int>(bot.next() % CELL_COUNT)))) {
        return true;
    }
    if (roll == 2) {
        const auto targets = game.twoTargets();
        if (!targets.empty() && driver::two(game, convertToGridByIDX(targets[bot.next() % targets.size()]))) {
            return true;
        }
    }
    if (roll == 3 && driver::shuffle(game)) {
        return true;
    }
    const GridPoint g = chooseGreedySlide(b, bot);
    if (g.column >= 0) {
        return driver::slide(game, g);
    }
    return driver::shuffle(game);
}

struct GameSummary {
    int moves = 0;
    bool ended = false;
};

GameSummary soakOneGame(int seed) {
    MemorySettings settings;
    firstStart(settings);
    QuietEffects effects;
    Random::shared().seed(seed);
    GameRules game(settings, effects, Random::shared());
    game.loadProfile();
    driver::buildScreen(game);
    BotRandom bot(static_cast<uint64_t>(seed));
    GameSummary summary;
    const auto where = [&] {
        return "seed " + std::to_string(seed) + " move " + std::to_string(summary.moves);
    };

    while (!game.gameEnded() && summary.moves < 2000) {
        const int turnsBefore = effects.turnsEnded;
        if (!playOneMove(game, bot)) {
            break;
        }
        ++summary.moves;
        const Board& b = game.board();
        if (effects.turnsEnded == turnsBefore) {
            continue; // a refused action, or the power just fired: no turn ran, nothing was saved
        }
        const std::string cells = hardening::cellProblem(b);
        EXPECT_EQ(cells, "") << where();
        const std::string saved = hardening::savedProblem(b, settings, game.prefix());
        EXPECT_EQ(saved, "") << where();
        if (game.gameEnded()) {
            EXPECT_FALSE(settings.getBoolForKey(game.prefix() + "ingame", true)) << where();
            EXPECT_EQ(b.stepLeft, 0) << where();
            break;
        }
        const std::string counters = hardening::counterProblem(b);
        EXPECT_EQ(counters, "") << where();
        if (!b.dazhaoying) {
            const std::string robots = hardening::robotProblem(b);
            EXPECT_EQ(robots, "") << where();
        }
        const std::string resume = resumeProblem(game, settings);
        EXPECT_EQ(resume, "") << where();
        if (!cells.empty() || !saved.empty() || !counters.empty() || !resume.empty()) {
            break; // one report per game is enough
        }
    }
    summary.ended = game.gameEnded();
    return summary;
}

// 1,000 games in four parts, so that ctest can run them side by side.
class RulesSoak : public ::testing::TestWithParam<int> {};

TEST_P(RulesSoak, EveryMoveKeepsTheBoardSavedAndPlayable) {
    constexpr int kGamesPerPart = 250;
    int ended = 0;
    for (int k = 0; k < kGamesPerPart; ++k) {
        const GameSummary s = soakOneGame(GetParam() * kGamesPerPart + k + 1);
        ended += s.ended ? 1 : 0;
        if (HasFailure()) {
            return;
        }
    }
    // A stuck game (every line under a bubble, no shuffles left) is possible but must stay rare.
    EXPECT_GE(ended, kGamesPerPart * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(Games, RulesSoak, ::testing::Values(0, 1, 2, 3));

} // namespace

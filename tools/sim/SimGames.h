// Whole games played by a bot on the rule model: what the simulator prints and the benchmark measures.
#pragma once

#include <cstddef>
#include <vector>

#include "rules/Planner.h"

namespace sim {

enum class Strategy { Random, Greedy, Plan };
const char* nameOf(Strategy s);

struct GameResult {
    long long seed = 0;
    int score = 0;
    int steps = 0; // moves that spent a step (slides, rotations)
    int moves = 0; // every decision the bot made
    int collection = 0;
    int robots = 0;          // robots dropped in
    int highestLevel = 0;    // main chain level 1..8 made by a merge, 9 for a collection item
    bool stuck = false;      // no move left (every line covered, no gold for a shuffle)
    int tools = 0;           // shuffles, bombs and twos used
    int powerBought = 0;     // meters filled for gold
    double thinkSeconds = 0; // the bot's choices, thread CPU time
};

// One game from a first start's purse, dealt from `seed` as the game deals it.
GameResult playGame(long long seed, Strategy strategy, const rules::PlanSettings& plan);

// Games firstSeed, firstSeed + 1, ... on `threads` threads (0: every core; one where there are no
// threads), in seed order; each game depends on its seed alone.
std::vector<GameResult> playGames(long long firstSeed, size_t games, Strategy strategy,
                                  const rules::PlanSettings& plan, int threads);

} // namespace sim

#pragma once

// A planning player on the value model. For each candidate move it plays a few short futures: the
// move, then greedy moves (the best first-pass reward, the power fired when full), on refills drawn
// from a generator of its own, and takes the move whose futures end best on average. Every future
// of a decision draws from the same seeds whatever the candidate, so that candidates are compared
// on the same refills. It never reads or moves the game's random source.

#include <cstdint>
#include <optional>

#include "rules/Bots.h"
#include "rules/GameState.h"

namespace rules {

struct PlanSettings {
    int rollouts = 8;      // futures per candidate
    int depth = 6;         // greedy moves after the candidate in each future
    bool tools = false;    // tools and the power bought for gold are candidates too
    bool power = true;     // firing the full meter is a candidate (the futures fire it either way)
    int shortlist = 8;     // candidates beyond the slides kept for futures, best first-pass first
    double stepWorth = 12; // what one move left is worth at a future's end, in points
    double goldWorth = 0;  // what one coin left is worth at a future's end
    // Gold kept back from tools and the bought power: what a shuffle costs, for a board whose lines
    // are all covered (without it the game cannot go on).
    int goldReserve = 20;
    double buildWorth = 0.25; // how much of the points its next merge pays an item on the board is worth
    double nowWorth = 0.5;    // share of a slide's first-pass reward counted on top of its futures
};

// The setting the board's hint uses.
PlanSettings hintPlanSettings();
// The stronger setting: tools and the bought power, more and longer futures.
PlanSettings strongPlanSettings();

// A number that names the position (board, counters, purse): the same position, the same number.
uint64_t positionHash(const GameState& state);

// The move to make; nullopt when there is none. `seed` is mixed with the position, so the same
// position and seed give the same move.
std::optional<Move> planMove(const GameState& state, const PlanSettings& settings, uint64_t seed = 0);

// The greedy continuation the futures play: the power when full, the best rotation while it runs,
// else the best slide, else a shuffle. nullopt when none is legal.
std::optional<Move> greedyMove(const GameState& state, BotRandom& rng);

// What the futures' ends are worth: points, moves left, gold, and the items built towards merges.
double positionWorth(const GameState& state, const PlanSettings& settings);

} // namespace rules

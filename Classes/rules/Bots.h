#pragma once

#include <cstdint>

#include "rules/Board.h"

namespace rules {

// Simple players for the headless tools. Bots draw from their own generator, never from the
// game's random source, so that a bot does not change the game's stream.
struct BotRandom {
    uint64_t state;
    explicit BotRandom(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    uint32_t next();
};

// Points plus steps of the first merge pass a slide on `g` would set off (no drop, no draw).
int immediateReward(const Board& board, GridPoint g);

// A legal slide at random; {-1, -1} when there is none.
GridPoint chooseRandomSlide(const Board& board, BotRandom& rng);
// The legal slide with the best immediate reward; ties are broken at random by `rng`.
// {-1, -1} when there is none.
GridPoint chooseGreedySlide(const Board& board, BotRandom& rng);

} // namespace rules

#pragma once

#include <cstdint>

#include "rules/Board.h"
#include "rules/Grid.h"

namespace rules {

// Simple players for the headless tools. Bots draw from their own generator, never from the
// game's random source, so that a bot does not change the game's stream; a look-ahead hands the
// rules one of these as their random source.
struct BotRandom final : RandomSource {
    uint64_t state;
    explicit BotRandom(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    uint32_t next();
    int32_t among(int32_t n) override { return static_cast<int32_t>(next() % static_cast<uint32_t>(n)); }
};

// Points plus steps of the first merge pass a slide on `g` would set off (no drop, no draw).
int immediateReward(const Board& board, GridPoint g);
// The same for the line from index `touched` sliding into index `empty`, `stride` apart (1 or 6,
// signed: touched = empty + k * stride), as forEachSlide hands them out.
int slideReward(const Board& board, int touched, int empty, int stride);
// The same for turning row or column `line` by `shift` cells while the power runs.
int rotationReward(const Board& board, bool vertical, int line, int shift);

// Calls f(touchedIndex, stride) for every legal slide, walking out from the empty cell in each of
// the four directions until the board's edge or the first covered cell.
template <typename F> void forEachSlide(const Board& board, F&& f) {
    const int e = convertToIDX(board.emptyGrid);
    if (e == INDEX_OFF_BOARD)
        return;
    for (int d = 0; d < 4; ++d) {
        // Walking away from the empty cell in direction d; the line slides back towards it.
        const int step = neighbourTable[static_cast<size_t>(e)][static_cast<size_t>(d)] - e;
        for (int t = neighbourIndex(e, d); t >= 0; t = neighbourIndex(t, d)) {
            if (board.bubbleMarks[static_cast<size_t>(t)] >= 0)
                break;
            f(t, step);
        }
    }
}

// A legal slide at random; {-1, -1} when there is none.
GridPoint chooseRandomSlide(const Board& board, BotRandom& rng);
// The legal slide with the best immediate reward; ties are broken at random by `rng`.
// {-1, -1} when there is none.
GridPoint chooseGreedySlide(const Board& board, BotRandom& rng);

} // namespace rules

#pragma once

// What a drop pass brings in: the distribution of the next new item on a board, so that a planner
// can enumerate or sample it, and the one draw the rules make from it.

#include "rules/Board.h"

namespace rules {

// The next new item: each of the `count` entries is equally likely (an item listed twice is twice as
// likely). With `forced` set (the tutorial's ball) the draw is still made but this item comes.
struct RefillChances {
    const ItemId* items = nullptr; // the first `count` entries of the board's spawn pool
    int count = 0;
    ItemId forced = ITEM_HOLE; // ITEM_HOLE: none

    // The chance of `item`, 0..1.
    double probability(ItemId item) const;
};

// For the next new item of a drop pass on `board` (before drawRefill counts it). `tutorial`: the
// tutorial is running. The result points into board.spawnPool.
RefillChances refillChances(const Board& board, bool tutorial);

// The new item: one draw from `random`, and the robot and tutorial counters it moves.
ItemId drawRefill(Board& board, bool tutorial, RandomSource& random);

} // namespace rules

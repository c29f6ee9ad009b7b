/*
 * Scores a move by copying the board's cells, applying the move to the copy and adding up the
 * groups that run through the changed cells, so the real board is not altered. The slide and
 * rotation scorers differ in how they build the copy and the list of changed cells, then share one
 * scoring path. The two choosers go through the legal slides and draw only from the bot's own
 * generator.
 */
#include "rules/Bots.h"

#include "rules/Slide.h"
#include "rules/TurnRules.h"

namespace rules {

uint32_t BotRandom::next() {
    // xorshift64*
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<uint32_t>((state * 0x2545F4914F6CDD1DULL) >> 32);
}

namespace {

// Flood fill over equal folded ids, with `open` as a stack. A cell is marked in `taken` when it is
// pushed, so it enters the stack at most once and CELL_COUNT slots are enough. Negative cells and
// collection items count as a group of 1.
int groupSize(const std::array<ItemId, CELL_COUNT>& cells, int start, bool* taken) {
    const ItemId v = foldRobot(cells[static_cast<size_t>(start)]);
    taken[start] = true;
    if (v >= COLLECTION_FIRST || v < 0)
        return 1;
    int open[CELL_COUNT];
    int n = 0;
    int size = 1;
    open[n++] = start;
    while (n > 0) {
        const int p = open[--n];
        for (int q : neighbourTable[static_cast<size_t>(p)]) {
            if (q >= 0 && !taken[q] && foldRobot(cells[static_cast<size_t>(q)]) == v) {
                taken[q] = true;
                open[n++] = q;
                ++size;
            }
        }
    }
    return size;
}

} // namespace

namespace {

// Points plus steps of the groups through `changed` (n cells) on `cells`: between moves the board
// holds no group, so after a move every group contains a cell that changed.
int groupsReward(const std::array<ItemId, CELL_COUNT>& cells, const int* changed, int n) {
    bool taken[CELL_COUNT] = {};
    int reward = 0;
    for (int k = 0; k < n; ++k) {
        const int i = changed[k];
        if (taken[i])
            continue;
        const int size = groupSize(cells, i, taken);
        if (size < 3)
            continue;
        const ItemId v = cells[static_cast<size_t>(i)];
        const MergeReward r = mergeReward(v, size);
        reward += r.points + r.steps;
        if (v == B4)
            reward += 30; // b5 pays 30 steps at once
        else if (v == MERGED_ROBOT)
            reward += 20; // ddd pays 20 steps
    }
    return reward;
}

} // namespace

int slideReward(const Board& board, int touched, int empty, int stride) {
    std::array<ItemId, CELL_COUNT> cells = board.cells;
    int changed[BOARD_SIDE];
    int n = 0;
    // With empty 2, touched 5 and stride 1, cells 2, 3 and 4 take the items of 3, 4 and 5. Cell 5
    // ends up empty, so it is not listed as changed.
    for (int i = empty; i != touched; i += stride) {
        cells[static_cast<size_t>(i)] = cells[static_cast<size_t>(i + stride)];
        changed[n++] = i;
    }
    cells[static_cast<size_t>(touched)] = ITEM_EMPTY;
    return groupsReward(cells, changed, n);
}

int rotationReward(const Board& board, bool vertical, int line, int shift) {
    std::array<ItemId, CELL_COUNT> cells = board.cells;
    rotateLineCells(cells, vertical, line, shift);
    int changed[BOARD_SIDE];
    for (int m = 0; m < BOARD_SIDE; ++m)
        changed[m] = vertical ? m * BOARD_SIDE + line : line * BOARD_SIDE + m;
    return groupsReward(cells, changed, BOARD_SIDE);
}

int immediateReward(const Board& board, GridPoint g) {
    const int t = convertToIDX(g);
    const int e = convertToIDX(board.emptyGrid);
    if (t == INDEX_OFF_BOARD || e == INDEX_OFF_BOARD || t == e)
        return 0;
    const int stride =
        t % BOARD_SIDE == e % BOARD_SIDE ? (t > e ? BOARD_SIDE : -BOARD_SIDE) : (t > e ? 1 : -1);
    return slideReward(board, t, e, stride);
}

GridPoint chooseRandomSlide(const Board& board, BotRandom& rng) {
    // The empty cell has at most 5 others in its row and 5 in its column, so 20 slots are enough.
    int candidates[20];
    int n = 0;
    forEachSlide(board, [&](int t, int) { candidates[n++] = t; });
    if (n == 0)
        return {-1, -1};
    return convertToGridByIDX(candidates[rng.next() % static_cast<uint32_t>(n)]);
}

GridPoint chooseGreedySlide(const Board& board, BotRandom& rng) {
    GridPoint best{-1, -1};
    // Starts below 0 so that a slide worth nothing can still be chosen.
    int bestReward = -1;
    uint32_t ties = 0;
    const int e = convertToIDX(board.emptyGrid);
    forEachSlide(board, [&](int t, int stride) {
        const int reward = slideReward(board, t, e, stride);
        // The second slide with an equal reward replaces the pick with chance 1/2, the third with
        // 1/3, so tied slides are equally likely without a list of them.
        if (reward > bestReward) {
            bestReward = reward;
            best = convertToGridByIDX(t);
            ties = 1;
        } else if (reward == bestReward && rng.next() % ++ties == 0) {
            best = convertToGridByIDX(t);
        }
    });
    return best;
}

} // namespace rules

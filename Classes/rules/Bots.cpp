#include "rules/Bots.h"

#include "rules/Slide.h"

namespace rules {

uint32_t BotRandom::next() {
    // xorshift64*
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<uint32_t>((state * 0x2545F4914F6CDD1DULL) >> 32);
}

namespace {

// The cells after a slide of the line from `g` into the empty cell.
void applySlide(std::array<ItemId, CELL_COUNT>& cells, int touched, int empty) {
    const int tc = touched % BOARD_SIDE;
    const int ec = empty % BOARD_SIDE;
    const int stride = tc == ec ? (touched > empty ? BOARD_SIDE : -BOARD_SIDE) : (touched > empty ? 1 : -1);
    for (int i = empty; i != touched; i += stride)
        cells[static_cast<size_t>(i)] = cells[static_cast<size_t>(i + stride)];
    cells[static_cast<size_t>(touched)] = ITEM_EMPTY;
}

int groupSize(const std::array<ItemId, CELL_COUNT>& cells, int start, bool* taken) {
    int open[CELL_COUNT];
    int n = 0;
    int size = 1;
    open[n++] = start;
    taken[start] = true;
    const ItemId v = foldRobot(cells[static_cast<size_t>(start)]);
    if (v >= COLLECTION_FIRST)
        return 1;
    while (n > 0) {
        const int p = open[--n];
        for (int d = 0; d < 4; ++d) {
            const int q = neighbourIndex(p, d);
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

int immediateReward(const Board& board, GridPoint g) {
    std::array<ItemId, CELL_COUNT> cells = board.cells;
    applySlide(cells, convertToIDX(g), convertToIDX(board.emptyGrid));
    bool taken[CELL_COUNT] = {};
    int reward = 0;
    for (int s = CELL_COUNT - 1; s >= 0; --s) {
        if (taken[s])
            continue;
        const int size = groupSize(cells, s, taken);
        if (size < 3)
            continue;
        const ItemId v = cells[static_cast<size_t>(s)];
        const MergeReward r = mergeReward(v, size);
        reward += r.points + r.steps;
        if (v == B4)
            reward += 30; // b5 pays 30 steps at once
        else if (v == MERGED_ROBOT)
            reward += 20; // ddd pays 20 steps
    }
    return reward;
}

GridPoint chooseRandomSlide(const Board& board, BotRandom& rng) {
    const auto candidates = slideCandidates(board);
    if (candidates.empty())
        return {-1, -1};
    return candidates[rng.next() % candidates.size()];
}

GridPoint chooseGreedySlide(const Board& board, BotRandom& rng) {
    GridPoint best{-1, -1};
    int bestReward = -1;
    uint32_t ties = 0;
    const int e = convertToIDX(board.emptyGrid);
    if (e == INDEX_OFF_BOARD)
        return best;
    for (int i = 0; i < CELL_COUNT; ++i) {
        const GridPoint g = convertToGridByIDX(i);
        if (!isSlideCandidate(board, g))
            continue;
        const int reward = immediateReward(board, g);
        if (reward > bestReward) {
            bestReward = reward;
            best = g;
            ties = 1;
        } else if (reward == bestReward && rng.next() % ++ties == 0) {
            best = g;
        }
    }
    return best;
}

} // namespace rules

#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "rules/GameRules.h"
#include "rules/MemorySettings.h"
#include "rules/RecordingEffects.h"
#include "rules/TurnDriver.h"

namespace rules::test {

// A game on a hand-made board. Unlisted cells hold collection items, which never group, so only
// the cells a test places can merge.
struct Game {
    MemorySettings settings;
    RecordingEffects fx;
    GameRules rules{settings, fx, Random::shared()};

    explicit Game(int seed = 1) { Random::shared().seed(seed); }

    Board& board() { return rules.board(); }

    // cells: (index, value) pairs; `empty` is the empty cell.
    void place(int empty, std::initializer_list<std::pair<int, ItemId>> cells, int stepLeft = 100) {
        Board& b = board();
        b.cells.fill(COLLECTION_FIRST);
        for (auto [i, v] : cells)
            b.cells[static_cast<size_t>(i)] = v;
        b.cells[static_cast<size_t>(empty)] = ITEM_EMPTY;
        b.stepLeft = stepLeft;
        b.spawnPool = {A1, A2, B1, B2, BALL, A3};
        rules.buildItemViews();
        fx.clear();
    }

    // After a test edits the cells by hand: views built afresh for them.
    void rebuildViews() {
        fx.live.clear();
        rules.forgetViews();
        rules.buildItemViews();
        fx.clear();
    }

    // A cell emptied by hand, as a merge would leave it (its view gone).
    void hole(int i) {
        fx.live.erase(rules.itemView(i));
        board().cells[static_cast<size_t>(i)] = ITEM_HOLE;
    }

    // The recorded views stand for the cells: one live view per non-hole cell, with its item (robots
    // folded, since a sleeping robot shows the plain face) and on the cell's centre.
    void expectViewsMatchCells() {
        for (int i = 0; i < CELL_COUNT; ++i) {
            const ViewId v = rules.itemView(i);
            ASSERT_NE(v, NO_VIEW) << "cell " << i;
            auto it = fx.live.find(v);
            ASSERT_NE(it, fx.live.end()) << "cell " << i;
            EXPECT_EQ(foldRobot(it->second.item), foldRobot(board().cells[static_cast<size_t>(i)]))
                << "cell " << i;
            EXPECT_EQ(it->second.at, getPositionFromIDX(i)) << "cell " << i;
        }
        EXPECT_EQ(fx.live.size(), static_cast<size_t>(CELL_COUNT));
    }
};

inline int index(int column, int row) {
    return row * BOARD_SIDE + column;
}
inline GridPoint grid(int column, int row) {
    return {static_cast<float>(column), static_cast<float>(row)};
}

} // namespace rules::test

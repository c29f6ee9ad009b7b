#pragma once

#include <array>
#include <cstddef>

#include "rules/Types.h"

namespace rules {

// Up, right, down, left in grid offsets; index k is also a robot's facing index.
inline constexpr std::array<GridPoint, 4> neighbourOffsets{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};

// Seconds an idle-animated item waits between loops; one is picked per view.
inline constexpr std::array<float, 10> idlePauses{15.0f, 15.5f, 16.0f, 16.5f, 17.0f,
                                                  17.5f, 18.0f, 18.5f, 19.0f, 19.5f};

// (i mod 6, i div 6).
GridPoint convertToGridByIDX(int index);
// row * 6 + column, or INDEX_OFF_BOARD (-3) off the board.
int convertToIDX(GridPoint grid);
// Cell centre (104 c + 52, 572 - 104 r).
Point convertToPoint(GridPoint grid);
Point getPositionFromIDX(int index);
// Index of the cell an item view standing on a cell centre is in.
int convertToIDXByPoint(Point boardPoint);
// Window point -> grid point, given where the board view's centre stands in the window;
// (-1, -1) outside the board. The right and top edges give column or row 6 or -1.
GridPoint convertToGrid(Point windowPoint, Point boardViewPosition);
// Board point -> window point for a W x H window, the board view assumed centred.
Point convertToGlobal(Point boardPoint, float windowWidth, float windowHeight);

// For every cell, its neighbours in neighbourOffsets order, -1 off the board.
inline constexpr std::array<std::array<int, 4>, CELL_COUNT> neighbourTable = [] {
    std::array<std::array<int, 4>, CELL_COUNT> t{};
    for (int i = 0; i < CELL_COUNT; ++i) {
        for (int k = 0; k < 4; ++k) {
            const int c = i % BOARD_SIDE + static_cast<int>(neighbourOffsets[static_cast<size_t>(k)].column);
            const int r = i / BOARD_SIDE + static_cast<int>(neighbourOffsets[static_cast<size_t>(k)].row);
            t[static_cast<size_t>(i)][static_cast<size_t>(k)] =
                c < 0 || c >= BOARD_SIDE || r < 0 || r >= BOARD_SIDE ? -1 : r * BOARD_SIDE + c;
        }
    }
    return t;
}();

// Index of the neighbour of `index` in direction k (0..3), or -1 off the board.
inline int neighbourIndex(int index, int direction) {
    return neighbourTable[static_cast<size_t>(index)][static_cast<size_t>(direction)];
}

} // namespace rules

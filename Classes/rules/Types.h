#pragma once

#include <cstdint>

namespace rules {

// What a board cell holds; see Catalogue.h for the values.
using ItemId = int32_t;

inline constexpr ItemId ITEM_HOLE = -2;
inline constexpr ItemId ITEM_EMPTY = -1;
// Fills the cells of a Board that has not been loaded or dealt yet.
inline constexpr ItemId ITEM_PLACEHOLDER = -10;
// convertToIDX of a grid point off the board.
inline constexpr int INDEX_OFF_BOARD = -3;

inline constexpr int BOARD_SIDE = 6;
inline constexpr int CELL_COUNT = 36;
inline constexpr float CELL_PITCH = 104.0f;
inline constexpr float BOARD_SIZE = 624.0f;

// A cell as (column, row), both whole numbers held as floats; column 0 is the left, row 0 the top.
struct GridPoint {
    float column = 0;
    float row = 0;
    friend bool operator==(const GridPoint&, const GridPoint&) = default;
};

// A position in board-view coordinates (origin bottom-left of the 624 x 624 board image, y up),
// or in window coordinates where an operation says so.
struct Point {
    float x = 0;
    float y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Colour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

// Handle of one item view. The rules hand them out and keep the cell -> view table; the screen maps
// each handle to its node. 0 means "no view" (a hole).
using ViewId = int32_t;
inline constexpr ViewId NO_VIEW = 0;

} // namespace rules

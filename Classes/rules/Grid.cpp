/*
 * Converts between cell indices, grid points, board points and window points, on a 624-point board
 * of 104-point cells where rows count downward but y grows upward.
 */
#include "rules/Grid.h"

namespace rules {

GridPoint convertToGridByIDX(int index) {
    return {static_cast<float>(index % BOARD_SIDE), static_cast<float>(index / BOARD_SIDE)};
}

int convertToIDX(GridPoint grid) {
    // Testing before the casts matters, since a column of -0.5 would otherwise truncate to 0 and
    // look valid.
    if (grid.column < 0 || grid.column > 5 || grid.row < 0 || grid.row > 5)
        return INDEX_OFF_BOARD;
    return static_cast<int>(grid.row) * BOARD_SIDE + static_cast<int>(grid.column);
}

Point convertToPoint(GridPoint grid) {
    return {104.0f * grid.column + 52.0f, 572.0f - 104.0f * grid.row};
}

Point getPositionFromIDX(int index) {
    return convertToPoint(convertToGridByIDX(index));
}

int convertToIDXByPoint(Point p) {
    // This inverts convertToPoint in halved units. The centre (260, 260) gives column (130 - 26) /
    // 52 = 2 and row (286 - 130) / 52 = 3, so index 20.
    const int col = (static_cast<int>(p.x) / 2 - 26) / 52;
    const int row = (286 - static_cast<int>(p.y) / 2) / 52;
    return row * BOARD_SIDE + col;
}

GridPoint convertToGrid(Point windowPoint, Point boardViewPosition) {
    const float px = windowPoint.x - (boardViewPosition.x - 312.0f);
    const float py = windowPoint.y - (boardViewPosition.y - 312.0f);
    if (px < 0 || py < 0 || px > 624 || py > 624)
        return {-1, -1};
    return {static_cast<float>(static_cast<int>(px) / 104),
            static_cast<float>(5 - static_cast<int>(py) / 104)};
}

Point convertToGlobal(Point boardPoint, float windowWidth, float windowHeight) {
    return {boardPoint.x + windowWidth / 2 - 312.0f, boardPoint.y + windowHeight / 2 - 312.0f};
}

} // namespace rules

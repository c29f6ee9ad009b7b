/*
 * Works out which cells a touch can slide, how far a drag may go, and how lines look while they
 * rotate. holdLine describes the line from the touched cell to the empty one, while
 * isSlideCandidate answers the same question with a plain yes or no and slideCandidates asks it
 * for the whole board. The remaining functions are pure geometry on points.
 */
#include "rules/Slide.h"

#include <cmath>

namespace rules {

SlideHold holdLine(const Board& board, GridPoint g) {
    SlideHold hold;
    if (convertToIDX(g) == INDEX_OFF_BOARD) {
        hold.result = HoldResult::OffBoard;
        return hold;
    }
    const GridPoint e = board.emptyGrid;
    if (g.column != e.column && g.row != e.row) {
        hold.result = HoldResult::NotInLine;
        return hold;
    }
    // Must follow the line test and precede the direction choice, which assumes the two cells
    // differ.
    if (g == e) {
        hold.result = HoldResult::EmptyCell;
        return hold;
    }
    const int c = static_cast<int>(g.column);
    const int r = static_cast<int>(g.row);
    const int ec = static_cast<int>(e.column);
    const int er = static_cast<int>(e.row);
    if (c == ec) {
        if (r > er) {
            hold.direction = SLIDE_UP;
            hold.neighbourGrid = {g.column, g.row - 1};
            // The line starts at the touched cell and stops beside the empty one: touched row 4
            // and empty row 1 give rows 4, 3, 2.
            for (int row = r; row >= er + 1; --row)
                hold.line.push_back(row * BOARD_SIDE + c);
        } else {
            hold.direction = SLIDE_DOWN;
            hold.neighbourGrid = {g.column, g.row + 1};
            for (int row = r; row <= er - 1; ++row)
                hold.line.push_back(row * BOARD_SIDE + c);
        }
    } else if (c > ec) {
        hold.direction = SLIDE_LEFT;
        hold.neighbourGrid = {g.column - 1, g.row};
        for (int col = c; col >= ec + 1; --col)
            hold.line.push_back(r * BOARD_SIDE + col);
    } else {
        hold.direction = SLIDE_RIGHT;
        hold.neighbourGrid = {g.column + 1, g.row};
        for (int col = c; col <= ec - 1; ++col)
            hold.line.push_back(r * BOARD_SIDE + col);
    }
    for (int i : hold.line) {
        // A mark of 0 or more blocks the slide. The first one met from the touched cell is
        // reported, with direction and line already filled in.
        if (board.bubbleMarks[static_cast<size_t>(i)] >= 0) {
            hold.result = HoldResult::Blocked;
            hold.blockedIndex = i;
            return hold;
        }
    }
    hold.result = HoldResult::Held;
    return hold;
}

bool isSlideCandidate(const Board& board, GridPoint g) {
    const int idx = convertToIDX(g);
    if (idx == INDEX_OFF_BOARD || g == board.emptyGrid)
        return false;
    const GridPoint e = board.emptyGrid;
    if (g.column != e.column && g.row != e.row)
        return false;
    const int ei = convertToIDX(e);
    if (ei == INDEX_OFF_BOARD)
        return false;
    const int step =
        g.column == e.column ? (g.row < e.row ? BOARD_SIDE : -BOARD_SIDE) : (g.column < e.column ? 1 : -1);
    // Both cells share a row or column, so the steps land exactly on the empty cell and the loop
    // ends.
    for (int i = idx; i != ei; i += step)
        if (board.bubbleMarks[static_cast<size_t>(i)] >= 0)
            return false;
    return true;
}

std::vector<GridPoint> slideCandidates(const Board& board) {
    std::vector<GridPoint> list;
    for (int i = 0; i < CELL_COUNT; ++i) {
        const GridPoint g = convertToGridByIDX(i);
        if (isSlideCandidate(board, g))
            list.push_back(g);
    }
    return list;
}

// The bound on the up or right side comes second, so the neighbour is second for up and right,
// first for down and left.
DragRange dragRange(int direction, GridPoint touchedGrid, GridPoint neighbourGrid) {
    const Point t = convertToPoint(touchedGrid);
    const Point n = convertToPoint(neighbourGrid);
    switch (direction) {
    case SLIDE_UP:
        return {true, t.y, n.y};
    case SLIDE_DOWN:
        return {true, n.y, t.y};
    case SLIDE_LEFT:
        return {false, n.x, t.x};
    default:
        return {false, t.x, n.x};
    }
}

Point nearestCellCentre(Point p) {
    // A point with no centre closer than 1000 is returned unchanged.
    float best = 1000.0f;
    Point centre = p;
    for (int c = 0; c < BOARD_SIDE; ++c) {
        for (int r = 0; r < BOARD_SIDE; ++r) {
            const Point q = convertToPoint({static_cast<float>(c), static_cast<float>(r)});
            const float d = std::hypot(q.x - p.x, q.y - p.y);
            if (d < best) {
                best = d;
                centre = q;
            }
        }
    }
    return centre;
}

bool rotationIsVertical(Point lastTouch, Point current) {
    // Fractions are dropped before comparing, so 3.2 across and 3.9 down count as a tie, which is
    // not vertical.
    const int dx = static_cast<int>(lastTouch.x - current.x);
    const int dy = static_cast<int>(lastTouch.y - current.y);
    return std::abs(dx) < std::abs(dy);
}

float rotationOpacity(float c) {
    if (c >= 52 && c <= 572)
        return 255;
    // Fades over 104 units past either edge: at 624 this gives 52 * 255 / 104 = 127.5.
    if (c > 572 && c < 676)
        return (676 - c) * 255 / 104;
    if (c > -52 && c < 52)
        return (52 + c) * 255 / 104;
    return 0;
}

bool rotationInside(float coordinate) {
    // Rounding first lets 51.6 count as inside, while 51.4 stays outside.
    const float c = std::round(coordinate);
    return c >= 52 && c <= 572;
}

} // namespace rules

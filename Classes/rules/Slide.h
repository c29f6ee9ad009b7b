#pragma once

#include <vector>

#include "rules/Board.h"

namespace rules {

// Pure geometry and legality of the board's two gestures, shared by the screen and the headless
// driver.

enum class HoldResult {
    OffBoard,  // column -1: ignored, no sound
    EmptyCell, // sound 13
    NotInLine, // neither the empty cell's row nor its column: sound 13
    Blocked,   // a cell of the line is under a bubble: wobble that cell's bubbles, sound 13
    Held,      // the line is held
};

struct SlideHold {
    HoldResult result = HoldResult::OffBoard;
    int direction = SLIDE_NONE;      // a SlideDirection (set for Blocked and Held)
    GridPoint neighbourGrid{-1, -1}; // the cell next to the touched one towards the empty cell
    std::vector<int> line;           // touched cell first, ending next to the empty cell
    int blockedIndex = -1;           // the first covered cell of the line (Blocked)
};

// What a slide-mode touch-down on `g` takes hold of. Any grid point off the board (column or row
// -1 or 6, as the board's edges give) is OffBoard.
SlideHold holdLine(const Board& board, GridPoint g);

// Model-only legality: `g` is a move candidate.
bool isSlideCandidate(const Board& board, GridPoint g);
// All candidates in index order.
std::vector<GridPoint> slideCandidates(const Board& board);

// Where the touched view may stand along the slide axis, in board points: [low, high] on x for
// directions 3, 4 and on y for 1, 2.
struct DragRange {
    bool vertical = false;
    float low = 0;
    float high = 0;
    float clamp(float v) const { return v < low ? low : (v > high ? high : v); }
};
DragRange dragRange(int direction, GridPoint touchedGrid, GridPoint neighbourGrid);

// Settling: the first nearest cell centre to `p` scanned column by column, row by row, comparing
// distances strictly from a bound of 1000 points. Returns the centre.
Point nearestCellCentre(Point p);

// Rotation drag: the first drag event picks the axis; vertical iff |dx| < |dy|, both truncated,
// with d = lastTouch - current.
bool rotationIsVertical(Point lastTouch, Point current);
// Opacity of a strip view by its coordinate along the drag axis (fades out over one pitch).
float rotationOpacity(float coordinate);
// A strip view is inside (kept) when its coordinate lies in 52..572 inclusive (rounded to whole
// points first).
bool rotationInside(float coordinate);

} // namespace rules

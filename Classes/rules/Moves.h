#pragma once

namespace rules {

// Board::moveMode: how a touch on the board moves items. Scripts read and set these numbers.
enum MoveMode : int {
    MOVE_SLIDE = 1,    // slide a line into the empty cell
    MOVE_ROTATION = 4, // the special power runs: rotate a whole row or column
};

// Board::slideDirection during a slide: the way the held line moves towards the empty cell (row 0 is the
// top). 0 before a line is held.
enum SlideDirection : int {
    SLIDE_NONE = 0,
    SLIDE_UP = 1,
    SLIDE_DOWN = 2,
    SLIDE_LEFT = 3,
    SLIDE_RIGHT = 4,
};

// Board::slideDirection during a rotation: which line turns. 0 until the drag has chosen.
enum RotationAxis : int {
    ROTATION_UNDECIDED = 0,
    ROTATION_COLUMN = 1,
    ROTATION_ROW = 2,
};

} // namespace rules

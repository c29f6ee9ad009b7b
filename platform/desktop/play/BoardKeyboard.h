#pragma once

// The board's keyboard cursor: a cell outline moved by the arrow keys. Space or Enter slides the cursor's
// line into the empty cell with exactly the gesture of a finger (touch-down on the cell centre, one move of
// 60 points towards the empty cell, touch-up); while the special power runs, Shift+arrow rotates the
// cursor's row or column by one cell, again as a finger would drag it.

#include <memory>

#include "FocusRing.h"

class HelloWorld;

class BoardKeyboard {
public:
    static constexpr float kSlideDrag = 60;
    static constexpr float kPitch = 104;
    static constexpr int kZOrder = 900;

    // Shows the cursor (the first press only shows it) or moves it by one cell, kept on the board.
    void move(HelloWorld& board, int dColumn, int dRow);
    // The slide gesture from the cursor's cell. False when the board takes no touches now.
    bool slide(HelloWorld& board);
    // Shift+arrow while the power runs: the row (dColumn = ±1) or column (dRow = ±1, +1 = down) by one cell.
    bool rotate(HelloWorld& board, int dColumn, int dRow);
    void hide();
    bool isShown() const { return shown_; }
    int column() const { return column_; }
    int row() const { return row_; }
    // Puts the cursor on a cell of the board and shows it (the hint's cell, for Enter to play it).
    void placeAt(HelloWorld& board, int column, int row);
    // The cell (row * 6 + column) the last slide or rotation gesture started from; -1 before any.
    int lastGestureCell() const { return lastGesture_; }
    // Once a frame: the outline stands on the cursor's cell of the running board, or nowhere.
    void sync(HelloWorld* board, bool boardTakesInput);

private:
    std::weak_ptr<FrameOutline> frame_;
    const HelloWorld* board_ = nullptr; // identity only: a new board puts the cursor on its empty cell
    int column_ = 0, row_ = 0;
    bool shown_ = false;
    int lastGesture_ = -1;
};

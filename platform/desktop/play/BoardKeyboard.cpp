/*
 * Turns key presses into touch gestures on the board and keeps a cell outline in step with the
 * cursor. The key-driven methods only change the cursor's state or send a gesture; the outline
 * itself is made, moved and dropped in sync, which has to run each frame for a change to be seen.
 * Gestures go out only while the cursor is shown for the same board and that board takes touches.
 */
#include "BoardKeyboard.h"

#include <algorithm>

#include "HelloWorldScene.h"
#include "engine/Director.h"

using engine::Vec2;

namespace {

// All three phases go out within one call, so the board has the whole gesture before slide or
// rotate returns.
void drag(Vec2 from, Vec2 by) {
    auto& touches = engine::Director::instance().touchDispatcher();
    touches.touchBegan(kKeyboardTouchId, from);
    touches.touchMoved(kKeyboardTouchId, from + by);
    touches.touchEnded(kKeyboardTouchId, from + by);
}

} // namespace

void BoardKeyboard::move(HelloWorld& board, int dColumn, int dRow) {
    if (board_ != &board) {
        board_ = &board;
        column_ = board.inspect().board().emptyGrid.column;
        row_ = board.inspect().board().emptyGrid.row;
        shown_ = false;
    }
    // Rows and columns run from 0 to 5: right from column 5 clamps 6 back to 5, so the cursor
    // stops at the edge without wrapping.
    if (shown_) {
        column_ = std::clamp(column_ + dColumn, 0, 5);
        row_ = std::clamp(row_ + dRow, 0, 5);
    }
    shown_ = true;
}

void BoardKeyboard::placeAt(HelloWorld& board, int column, int row) {
    board_ = &board;
    column_ = std::clamp(column, 0, 5);
    row_ = std::clamp(row, 0, 5);
    shown_ = true;
}

bool BoardKeyboard::slide(HelloWorld& board) {
    if (!shown_ || board_ != &board || !board.inspect().view().isTouchOn())
        return false;
    // The same drag as a finger's, so the board applies its own rules (and refusals) to it.
    const rules::GridPoint empty = board.inspect().board().emptyGrid;
    // This default drag also goes out when the cursor is on the empty cell or shares no line with
    // it, so true means a gesture was sent, not that a line moved. With the empty cell at column 2
    // and the cursor at column 4 of its row, the drag is 60 points left.
    Vec2 by{kSlideDrag, 0};
    const bool isEmpty = column_ == empty.column && row_ == empty.row;
    if (!isEmpty && column_ == empty.column)
        by = row_ > empty.row ? Vec2{0, kSlideDrag} : Vec2{0, -kSlideDrag};
    else if (!isEmpty && row_ == empty.row)
        by = column_ > empty.column ? Vec2{-kSlideDrag, 0} : Vec2{kSlideDrag, 0};
    lastGesture_ = row_ * 6 + column_;
    drag(board.inspect().cellCentreInWindow(column_, row_), by);
    return true;
}

bool BoardKeyboard::rotate(HelloWorld& board, int dColumn, int dRow) {
    if (!shown_ || board_ != &board || !board.inspect().view().isTouchOn() ||
        board.inspect().board().moveMode != rules::MOVE_ROTATION)
        return false;
    // The strip is taken at its third cell, as the gesture below drags it.
    if (dColumn != 0) {
        lastGesture_ = row_ * 6 + 2;
        drag(board.inspect().cellCentreInWindow(2, row_), {kPitch * static_cast<float>(dColumn), 0});
    } else {
        // Window y grows upwards while rows count downwards, hence the minus: dRow = 1 drags by
        // -104.
        lastGesture_ = 2 * 6 + column_;
        drag(board.inspect().cellCentreInWindow(column_, 2), {0, -kPitch * static_cast<float>(dRow)});
    }
    return true;
}

void BoardKeyboard::hide() {
    shown_ = false;
    if (auto frame = frame_.lock())
        frame->removeFromParent(true);
    frame_.reset();
}

void BoardKeyboard::sync(HelloWorld* board, bool boardTakesInput) {
    auto frame = frame_.lock();
    if (board != board_ && board_ != nullptr)
        shown_ = false; // a new board: the next arrow shows the cursor on its empty cell
    engine::Node* host = board ? board->inspect().view().boardImage() : nullptr;
    if (!shown_ || !board || board != board_ || !boardTakesInput || !host) {
        if (frame)
            frame->removeFromParent(true);
        frame_.reset();
        return;
    }
    // An outline under another parent is rebuilt, since its position is given in this host's
    // coordinates.
    if (!frame || frame->getParent() != host) {
        if (frame)
            frame->removeFromParent(true);
        frame = FrameOutline::createHighlight({255, 150, 30, 255});
        host->addChild(frame, kZOrder);
        frame_ = frame;
    }
    const Vec2 centre = host->convertToNodeSpace(board->inspect().cellCentreInWindow(column_, row_));
    frame->setPosition(centre.x - kPitch / 2, centre.y - kPitch / 2);
    frame->setContentSize({kPitch, kPitch});
}

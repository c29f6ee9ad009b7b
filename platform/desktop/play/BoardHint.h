#pragma once

// H on the board: the slide the planning player would make is outlined (the line that would move), until
// the board changes or stops taking input. Nothing of the game changes: no move, no draw of its random
// source, no settings write.
// Never during the tutorial, the power's rotations or a tool's targeting.

#include <array>
#include <memory>
#include <optional>

#include "FocusRing.h"
#include "rules/Types.h"

class HelloWorld;

class BoardHint {
public:
    static constexpr int kZOrder = 899; // under the keyboard cursor

    // Shows the hint for the board; false (and nothing shown) when it gives none now.
    bool show(HelloWorld& board);
    void hide();
    // The cell whose line the hint would slide, while it is shown.
    std::optional<rules::GridPoint> cell() const;
    // Once a frame: gone once the board changed, or when it takes no input.
    void sync(HelloWorld* board, bool boardTakesInput);

private:
    std::weak_ptr<FrameOutline> frame_;
    const HelloWorld* board_ = nullptr;                    // identity only
    std::array<rules::ItemId, rules::CELL_COUNT> cells_{}; // the board the hint was made for
    rules::GridPoint cell_{-1, -1};
};

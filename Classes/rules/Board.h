#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "rules/Catalogue.h"
#include "rules/Grid.h"
#include "rules/Moves.h"
#include "rules/Random.h"
#include "rules/Types.h"

namespace rules {

// The rule model of one game: plain data, the rules in GameRules work on it. Every member not
// given a start value starts at 0 or false; loadProfile fills the stored ones.
struct Board {
    std::array<ItemId, CELL_COUNT> cells = filledCells(ITEM_PLACEHOLDER);
    GridPoint emptyGrid{-1, -1};
    std::array<int, CELL_COUNT> bubbleMarks = filledMarks(-1); // -1 free, else the facing 0..3
    std::vector<int> movedCells;     // moved by the last slide, or refilled by the last drop pass
    int slideDirection = SLIDE_NONE; // a SlideDirection, or a RotationAxis during a rotation
    GridPoint touchedGrid{0, 0};
    int moveMode = MOVE_SLIDE; // a MoveMode
    int score = 0;
    int stepLeft = 0;
    int stepSpend = 0;
    int dazhaoPercent = 0;   // the special-power meter
    bool dazhaoying = false; // the special power is running
    int dazhaoLeft = 0;
    int lastRobot = 0; // new items dropped since the last robot
    int pendingScore = 0;
    int pendingSteps = 0;
    int comboCount = 0;
    bool robotSpawnBlocked = false;
    bool tutorialBallGiven = false;
    int collectionIndex = 0; // 0..8, made by the last a8 merge
    std::vector<ItemId> spawnPool{A1, A2, B1, B2, BALL};

    // The value at `g`; INDEX_OFF_BOARD (-3) for a point off the board.
    ItemId at(GridPoint g) const {
        const int i = convertToIDX(g);
        return i == INDEX_OFF_BOARD ? INDEX_OFF_BOARD : cells[static_cast<size_t>(i)];
    }
    // Index of the first -1 cell, or -1 when there is none.
    int firstEmptyIndex() const;
    int countOf(ItemId id) const;
    int robotCount() const;

    static constexpr std::array<ItemId, CELL_COUNT> filledCells(ItemId v) {
        std::array<ItemId, CELL_COUNT> a{};
        a.fill(v);
        return a;
    }
    static constexpr std::array<int, CELL_COUNT> filledMarks(int v) {
        std::array<int, CELL_COUNT> a{};
        a.fill(v);
        return a;
    }
};

// The tutorial's fixed board.
extern const std::array<ItemId, CELL_COUNT> tutorialBoard;

// "100,c0,c1,...,c35".
std::string boardText(const std::array<ItemId, CELL_COUNT>& cells);
// Pieces of `text` between characters of `delimiters`; empty pieces are dropped.
std::vector<std::string> split(const std::string& text, const std::string& delimiters);
// C atoi: leading blanks and a sign, digits up to the first non-digit, 0 when there are none.
int atoiValue(const std::string& text);
// The 36 cells of a stored board text, or nullopt when it is not 37 numbers whose last 36 are
// catalogue values (-1, 0..22, 30..38) with exactly one -1.
std::optional<std::array<ItemId, CELL_COUNT>> parseBoardText(const std::string& text);

} // namespace rules

// What must hold on a board between two moves, checked by the soak, the fuzz targets and the
// crash tests. Each check returns the first broken rule as text, or an empty text.
#pragma once

#include <array>
#include <string>

#include "rules/Board.h"
#include "rules/Catalogue.h"
#include "rules/Grid.h"
#include "rules/Settings.h"

namespace hardening {

// The cells alone: one empty cell where emptyGrid says, no hole, no top item, only catalogue values.
// `allowTopItems` for boards that came from a hand-edited store holding them.
inline std::string cellProblem(const rules::Board& b, bool allowTopItems = false) {
    int empties = 0;
    for (int i = 0; i < rules::CELL_COUNT; ++i) {
        const rules::ItemId v = b.cells[static_cast<size_t>(i)];
        if (v == rules::ITEM_HOLE) {
            return "hole at " + std::to_string(i);
        }
        if (!allowTopItems && rules::isTopItem(v)) {
            return "top item " + std::to_string(v) + " at " + std::to_string(i);
        }
        if (!rules::isStorableCellValue(v)) {
            return "value " + std::to_string(v) + " at " + std::to_string(i);
        }
        empties += v == rules::ITEM_EMPTY ? 1 : 0;
    }
    if (empties != 1) {
        return std::to_string(empties) + " empty cells";
    }
    if (rules::convertToIDX(b.emptyGrid) != b.firstEmptyIndex()) {
        return "emptyGrid does not point at the empty cell";
    }
    return {};
}

// Robots and their bubbles after a turn in which the robots were awake: every robot off the corners
// faces a neighbour on the board that is not the empty cell, corner robots face nothing, and the
// marks are exactly the cells the facings cover (a later robot's mark wins, robots are never covered).
inline std::string robotProblem(const rules::Board& b) {
    std::array<int, rules::CELL_COUNT> expected = rules::Board::filledMarks(-1);
    for (int i = 0; i < rules::CELL_COUNT; ++i) {
        const rules::ItemId s = b.cells[static_cast<size_t>(i)];
        if (!rules::isRobot(s)) {
            continue;
        }
        const bool corner = i == 0 || i == 5 || i == 30 || i == 35;
        if (corner != (s == 16)) {
            return "robot state " + std::to_string(s) + " at " + std::to_string(i);
        }
        if (corner) {
            continue;
        }
        const int k = s - 17;
        const int faced = rules::neighbourIndex(i, k);
        if (faced < 0 || b.cells[static_cast<size_t>(faced)] == rules::ITEM_EMPTY) {
            return "robot at " + std::to_string(i) + " faces off the board or the empty cell";
        }
        if (!rules::isRobot(b.cells[static_cast<size_t>(faced)])) {
            expected[static_cast<size_t>(faced)] = k;
        }
    }
    if (expected != b.bubbleMarks) {
        return "bubbleMarks do not match the robot facings";
    }
    return {};
}

// Counters at the end of a turn that leaves steps.
inline std::string counterProblem(const rules::Board& b) {
    if (b.stepLeft <= 0 || b.stepSpend < 0 || b.score < 0 || b.lastRobot < 0) {
        return "steps, score or robot counter out of range";
    }
    if (b.dazhaoPercent < 0 || b.dazhaoPercent > 100) {
        return "meter " + std::to_string(b.dazhaoPercent);
    }
    if (b.dazhaoLeft < 0 || b.dazhaoLeft > 3 || (b.dazhaoying && b.dazhaoLeft == 0)) {
        return "power moves " + std::to_string(b.dazhaoLeft);
    }
    if ((b.moveMode != 1 && b.moveMode != 4) || (b.moveMode == 4 && !b.dazhaoying)) {
        return "move mode " + std::to_string(b.moveMode);
    }
    if (b.pendingScore != 0 || b.pendingSteps != 0 || b.comboCount != 0) {
        return "pending rewards left after the turn";
    }
    return {};
}

// The end of a turn saves the game before it caps the meter at 100 (drop passes may push it past), so
// a full meter may be stored as a little more; the next screen build caps it again.
inline bool storedMeterMatches(int stored, int onBoard) {
    return stored == onBoard || (onBoard == 100 && stored > 100);
}

// The stored game is this board, and its text reads back as the same cells.
inline std::string savedProblem(const rules::Board& b, rules::Settings& s, const std::string& prefix) {
    const std::string text = rules::boardText(b.cells);
    const auto back = rules::parseBoardText(text);
    if (!back || *back != b.cells) {
        return "board text does not read back";
    }
    if (s.getStringForKey(prefix + "board", "") != text) {
        return "stored board differs from the board";
    }
    if (s.getIntegerForKey(prefix + "score", -1) != b.score ||
        s.getIntegerForKey(prefix + "stepLeft", -1) != b.stepLeft ||
        s.getIntegerForKey(prefix + "stepSpend", -1) != b.stepSpend ||
        s.getIntegerForKey(prefix + "lastRobot", -1) != b.lastRobot ||
        s.getIntegerForKey(prefix + "dazhaoLeft", -1) != b.dazhaoLeft ||
        !storedMeterMatches(s.getIntegerForKey(prefix + "dazhaoPercent", -1), b.dazhaoPercent) ||
        s.getBoolForKey(prefix + "dazhaoying", !b.dazhaoying) != b.dazhaoying) {
        return "stored counters differ from the board (meter " +
               std::to_string(s.getIntegerForKey(prefix + "dazhaoPercent", -1)) + " stored, " +
               std::to_string(b.dazhaoPercent) + " on the board)";
    }
    for (const char* tool : {"shuffleLeft", "twoLeft", "bombLeft", "gold"}) {
        if (s.getIntegerForKey(tool, 0) < 0) {
            return std::string(tool) + " below 0";
        }
    }
    return {};
}

} // namespace hardening

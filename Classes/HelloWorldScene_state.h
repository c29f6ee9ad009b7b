#pragma once

// A read-only look at a board screen for the runner's board commands and the tests: its parts as they are
// (the rules, the view, the input, the tool arming, the turn scheduler), and what only the whole screen
// answers: where cells and buttons stand in the window, and whether it is idle.

#include <optional>
#include <string>

#include "HelloWorldScene_input.h"
#include "HelloWorldScene_turns.h"
#include "HelloWorldScene_view.h"
#include "engine/Node.h"
#include "rules/GameRules.h"
#include "rules/ToolArm.h"

class BoardInspector {
public:
    // Valid while the board whose parts these are lives.
    BoardInspector(const rules::GameRules& rules, BoardView& view, const BoardInput& input,
                   const rules::ToolArm& arming, const BoardTurns& turns)
        : rules_(rules), view_(view), input_(input), arming_(arming), turns_(turns) {}

    const rules::GameRules& rules() const { return rules_; }
    const rules::Board& board() const { return rules_.board(); }
    const BoardView& view() const { return view_; }
    // The board's view effects, to play one directly.
    rules::ViewEffects& effects() const { return view_; }
    const BoardInput& input() const { return input_; }
    const rules::ToolArm& arming() const { return arming_; }
    // Delayed turn steps (merge and drop passes, the detail pop-up, the game over) still to run.
    const BoardTurns& turns() const { return turns_; }

    // No input is expected to change anything right now: touch is on, or the results have finished.
    bool isIdle() const;
    // Centre of cell (column, row) in window points.
    engine::Vec2 cellCentreInWindow(int column, int row) const;
    // Centre of a HUD button in window points: "shuffle", "two", "bomb", "power", "pause".
    std::optional<engine::Vec2> buttonCentreInWindow(const std::string& name) const;

private:
    const rules::GameRules& rules_;
    BoardView& view_;
    const BoardInput& input_;
    const rules::ToolArm& arming_;
    const BoardTurns& turns_;
};

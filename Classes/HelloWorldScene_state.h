#pragma once

// A read-only look at a board screen for the runner's board commands and the tests: the game's state,
// where cells and buttons stand in the window, and the views the screen keeps.

#include <cstddef>
#include <optional>
#include <string>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "rules/GameRules.h"
#include "rules/ToolArm.h"

class HelloWorld;

class BoardInspector {
public:
    // Valid while `board` lives.
    explicit BoardInspector(const HelloWorld& board) : board_(board) {}

    const rules::GameRules& rules() const;
    // The board's view effects, to play one directly.
    rules::ViewEffects& effects() const;
    const rules::Board& board() const;
    bool gameEnded() const;
    bool isTouchOn() const;
    // A line or strip is held by a finger.
    bool isHolding() const;
    bool bombTargeting() const;
    bool twoTargeting() const;
    // Which tool is armed, as the rules keep it.
    const rules::ToolArm& arming() const;
    // Delayed turn steps (merge and drop passes, the detail pop-up, the game over) still to run.
    std::size_t pendingTurnSteps() const;
    // No input is expected to change anything right now: touch is on, or the results have finished.
    bool isIdle() const;

    // Centre of cell (column, row) in window points.
    engine::Vec2 cellCentreInWindow(int column, int row) const;
    // Centre of a HUD button in window points: "shuffle", "two", "bomb", "power", "pause".
    std::optional<engine::Vec2> buttonCentreInWindow(const std::string& name) const;
    // Window point -> grid point; (-1, -1) for any point that is not on a cell, the board's right and
    // top edges included.
    rules::GridPoint convertToGrid(engine::Vec2 windowPoint) const;

    // The results layer once the game has ended.
    engine::Node* resultsPanel() const;
    engine::Node* boardImage() const;
    engine::Node* itemLayer() const;
    engine::Node* bubbleLayer() const;
    engine::Node* markerLayer() const;
    engine::LabelAtlas* movesLabel() const;
    engine::Node* movesPill() const;
    engine::LabelAtlas* dazhaoLabel() const;
    engine::Node* bottleView() const;
    engine::MenuItemToggle* bombButton() const;
    engine::MenuItemToggle* twoButton() const;
    // The node showing an item view, or null.
    engine::Node* viewNode(rules::ViewId view) const;

private:
    const HelloWorld& board_;
};

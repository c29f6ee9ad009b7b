#pragma once

// The board screen's input: touches in both move modes (holding a line for a slide, a strip for a
// rotation while the special power runs), the tool buttons with their arming, target picks and
// confirmation. The rules decide; this turns gestures into their calls.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HelloWorldScene_turns.h"
#include "HelloWorldScene_view.h"
#include "engine/Layer.h"
#include "rules/GameRules.h"
#include "rules/ToolArm.h"

class BoardInput {
public:
    // Tags of the tool confirmation's buttons, telling onAlertOK / onAlertCancel the tool.
    static constexpr int kConfirmTwo = 1;
    static constexpr int kConfirmBomb = 2;
    static constexpr int kConfirmShuffle = 3;

    // Takes the touches of `layer` (the board layer, which outlives it, and holds the tool confirmation),
    // drives `rules` and moves the views of `view`, arms the tools in `arm`, schedules the turn on `turns`.
    BoardInput(engine::Layer& layer, rules::GameRules& rules, BoardView& view, rules::ToolArm& arm,
               BoardTurns& turns);
    BoardInput(const BoardInput&) = delete;
    BoardInput& operator=(const BoardInput&) = delete;

    // Nothing held and no tool armed: the screen is being rebuilt.
    void reset();

    void touchesBegan(const engine::TouchSet& touches);
    void touchesMoved(const engine::TouchSet& touches);
    void touchesEnded(const engine::TouchSet& touches);
    void touchesCancelled(const engine::TouchSet& touches);

    // The tool buttons.
    void shuffle();
    void bomb();
    void two();
    // An armed bomb or two lets go (the back key closing a pop-up).
    void disarmArmed();

    bool isHolding() const { return isMoving_; }

    // Window point -> grid point; (-1, -1) for any point that is not on a cell, the board's right and
    // top edges included.
    rules::GridPoint convertToGrid(engine::Vec2 windowPoint) const;

private:
    void slideBegan(engine::Vec2 location);
    void slideMoved(engine::Vec2 location);
    void rotationBegan(engine::Vec2 location);
    void rotationMoved(engine::Vec2 location);
    void released(engine::Vec2 location);

    void targetPick(engine::Vec2 location);
    void askConfirmation(std::optional<rules::Tool> tool);
    void keepTargetInSight(engine::Node& panel);
    void openToolConfirmation(const std::string& textImage, int tag);
    void onAlertOK(engine::Node* sender);
    void onAlertCancel(engine::Node* sender);
    void disableTouch() { view_.setTouchEnabled(false); }

    engine::Layer& layer_;
    rules::GameRules& rules_;
    BoardView& view_;
    rules::ToolArm& arm_;
    BoardTurns& turns_;
    std::vector<engine::Node*> movingThings_;
    bool isMoving_ = false;
    int slideDirection_ = rules::SLIDE_NONE; // a SlideDirection, or a RotationAxis while rotating
    rules::GridPoint touchedGrid_{-1, -1};
    rules::DragRange dragRange_;
    engine::Vec2 lastTouch_;
    std::weak_ptr<engine::Node> toolConfirmation_;
};

#pragma once

// The board screen's input: touches in both move modes (holding a line for a slide, a strip for a
// rotation while the special power runs), the tool buttons with their arming, target picks and
// confirmation, and whether touch is on. The rules decide; this turns gestures into their calls.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Layer.h"
#include "rules/GameRules.h"
#include "rules/ToolArm.h"

class HelloWorld;

class BoardInput : private rules::ToolArmView {
public:
    // Tags of the tool confirmation's buttons, telling onAlertOK / onAlertCancel the tool.
    static constexpr int kConfirmTwo = 1;
    static constexpr int kConfirmBomb = 2;
    static constexpr int kConfirmShuffle = 3;

    explicit BoardInput(HelloWorld& layer);
    BoardInput(const BoardInput&) = delete;
    BoardInput& operator=(const BoardInput&) = delete;

    // Touch on for a new board, without a log line.
    void start();
    // Nothing held and no tool armed: the screen is being rebuilt.
    void reset();

    void touchesBegan(const engine::TouchSet& touches);
    void touchesMoved(const engine::TouchSet& touches);
    void touchesEnded(const engine::TouchSet& touches);
    void touchesCancelled(const engine::TouchSet& touches);
    void disableTouch();
    void enableTouch();

    // The tool buttons.
    void shuffle();
    void bomb();
    void two();
    // An armed bomb or two lets go (the back key closing a pop-up).
    void disarmArmed();
    // The rules disarm a tool (it acted, or the power fired).
    void disarmTool(rules::Tool tool);

    bool isTouchOn() const { return touchOn_; }
    bool isHolding() const { return isMoving_; }
    bool bombTargeting() const { return arm_.isArmed(rules::Tool::Bomb); }
    bool twoTargeting() const { return arm_.isArmed(rules::Tool::Two); }
    const rules::ToolArm& arming() const { return arm_; }

    // Window point -> grid point; (-1, -1) for any point that is not on a cell, the board's right and
    // top edges included.
    rules::GridPoint convertToGrid(engine::Vec2 windowPoint) const;

private:
    rules::GameRules& rules() const;
    void slideBegan(engine::Vec2 location);
    void slideMoved(engine::Vec2 location);
    void rotationBegan(engine::Vec2 location);
    void rotationMoved(engine::Vec2 location);
    void released(engine::Vec2 location);

    void targetPick(engine::Vec2 location);
    void keepTargetInSight(engine::Node& panel);
    void openToolConfirmation(const std::string& textImage, int tag);
    void onAlertOK(engine::Node* sender);
    void onAlertCancel(engine::Node* sender);

    // rules::ToolArmView
    void clearMarks() override;
    void showToolArmed(rules::Tool tool, bool armed) override;
    void showMarks(rules::Tool tool, const std::vector<int>& cells) override;
    void playSound(int effect) override;
    void showAlert(rules::Alert kind) override;
    void log(std::string_view line) override;
    void askConfirmation(rules::Tool tool) override;

    HelloWorld& layer_;
    std::vector<engine::Node*> movingThings_;
    bool isMoving_ = false;
    bool touchOn_ = false;
    int slideDirection_ = rules::SLIDE_NONE; // a SlideDirection, or a RotationAxis while rotating
    rules::GridPoint touchedGrid_{-1, -1};
    rules::DragRange dragRange_;
    engine::Vec2 lastTouch_;
    rules::ToolArm arm_;
    std::weak_ptr<engine::Node> toolConfirmation_;
};

#include "HelloWorldScene_state.h"

#include "HelloWorldScene.h"
#include "HelloWorldScene_input.h"
#include "HelloWorldScene_view.h"

using namespace engine;

const rules::GameRules& BoardInspector::rules() const {
    return *board_.rules_;
}

const rules::Board& BoardInspector::board() const {
    return board_.rules_->board();
}

bool BoardInspector::gameEnded() const {
    return board_.rules_->gameEnded();
}

bool BoardInspector::isTouchOn() const {
    return board_.input_->isTouchOn();
}

bool BoardInspector::isHolding() const {
    return board_.input_->isHolding();
}

bool BoardInspector::bombTargeting() const {
    return board_.input_->bombTargeting();
}

bool BoardInspector::twoTargeting() const {
    return board_.input_->twoTargeting();
}

const rules::ToolArm& BoardInspector::arming() const {
    return board_.input_->arming();
}

std::size_t BoardInspector::pendingTurnSteps() const {
    return board_.pendingSteps_.size();
}

bool BoardInspector::isIdle() const {
    return isTouchOn() || board_.view_->resultsFinished();
}

Vec2 BoardInspector::cellCentreInWindow(int column, int row) const {
    const rules::Point p = rules::convertToPoint({static_cast<float>(column), static_cast<float>(row)});
    return board_.view_->boardPosition() - Vec2{rules::BOARD_SIZE / 2, rules::BOARD_SIZE / 2} +
           Vec2{p.x, p.y};
}

std::optional<Vec2> BoardInspector::buttonCentreInWindow(const std::string& name) const {
    MenuItem* item = board_.view_->button(name);
    if (!item || !item->getParent())
        return std::nullopt;
    const Rect r = item->rect();
    return item->getParent()->convertToWorldSpace(
        {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
}

rules::GridPoint BoardInspector::convertToGrid(Vec2 windowPoint) const {
    return board_.input_->convertToGrid(windowPoint);
}

Node* BoardInspector::resultsPanel() const {
    return board_.view_->resultsPanel();
}

Node* BoardInspector::boardImage() const {
    return board_.view_->boardImage();
}

rules::ViewEffects& BoardInspector::effects() const {
    return *board_.view_;
}

Node* BoardInspector::itemLayer() const {
    return board_.view_->itemLayer();
}

Node* BoardInspector::bubbleLayer() const {
    return board_.view_->bubbleLayer();
}

Node* BoardInspector::markerLayer() const {
    return board_.view_->markerLayer();
}

LabelAtlas* BoardInspector::movesLabel() const {
    return board_.view_->movesLabel();
}

Node* BoardInspector::movesPill() const {
    return board_.view_->movesPill();
}

LabelAtlas* BoardInspector::dazhaoLabel() const {
    return board_.view_->dazhaoLabel();
}

Node* BoardInspector::bottleView() const {
    return board_.view_->bottleView();
}

MenuItemToggle* BoardInspector::bombButton() const {
    return board_.view_->bombButton();
}

MenuItemToggle* BoardInspector::twoButton() const {
    return board_.view_->twoButton();
}

Node* BoardInspector::viewNode(rules::ViewId view) const {
    return board_.view_->viewNode(view);
}

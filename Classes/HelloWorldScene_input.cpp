// Touch handling of the board in both move modes: holding a line (slides) or a strip (rotations while the
// special power runs), dragging it, settling it on the grid and handing it to the rules. The tool buttons'
// part of the input is in HelloWorldScene_tools.cpp.
#include <cmath>

#include "GameManager.h"
#include "HelloWorldScene_input.h"
#include "engine/Director.h"
#include "engine/Log.h"

using namespace engine;

namespace {

rules::Point toPoint(Vec2 v) {
    return {v.x, v.y};
}

} // namespace

BoardInput::BoardInput(Layer& layer, rules::GameRules& rules, BoardView& view, rules::ToolArm& arm,
                       BoardTurns& turns)
    : layer_(layer), rules_(rules), view_(view), arm_(arm), turns_(turns) {}

// The held views are plain pointers into the tree that reloadUI has just removed; a list kept past
// this point could be moved by the next drag after its nodes were destroyed.
void BoardInput::reset() {
    movingThings_.clear();
    isMoving_ = false;
    arm_.reset();
}

// Both parts become -1 for a miss, so the callers can test the column alone: without that, a point
// on the top edge would give row -1 with a column that looks valid.
rules::GridPoint BoardInput::convertToGrid(Vec2 windowPoint) const {
    const rules::GridPoint g = rules::convertToGrid(toPoint(windowPoint), toPoint(view_.boardPosition()));
    // The right and top edges give column 6 or row -1: no cell there either.
    if (rules::convertToIDX(g) == rules::INDEX_OFF_BOARD)
        return {-1, -1};
    return g;
}

void BoardInput::touchesBegan(const TouchSet& touches) {
    engine::log("touch Began");
    // An armed tool waits for the release, which picks its target; a second finger must not
    // replace the line already held.
    if (touches.empty() || arm_.armed() || isMoving_)
        return;
    const Vec2 location = touches.front()->getLocation();
    if (rules_.board().moveMode == rules::MOVE_ROTATION)
        rotationBegan(location);
    else
        slideBegan(location);
}

void BoardInput::touchesMoved(const TouchSet& touches) {
    if (touches.empty() || arm_.armed())
        return;
    const Vec2 location = touches.front()->getLocation();
    if (rules_.board().moveMode == rules::MOVE_ROTATION)
        rotationMoved(location);
    else
        slideMoved(location);
}

void BoardInput::touchesEnded(const TouchSet& touches) {
    engine::log("touch End");
    if (touches.empty())
        return;
    released(touches.front()->getLocation());
}

void BoardInput::touchesCancelled(const TouchSet& /*touches*/) {
    if (!isMoving_)
        return;
    isMoving_ = false;
    if (rules_.board().moveMode != rules::MOVE_ROTATION) {
        // Back onto the line's own cells; nothing was committed, so touch stays on.
        if (!movingThings_.empty()) {
            const rules::Point home = rules::convertToPoint(touchedGrid_);
            // The front view stands for the touched cell. If it was dragged 30 to the right, d is
            // -30 in x and each view of the line moves back by the same amount.
            const Vec2 d = Vec2{home.x, home.y} - movingThings_.front()->getPosition();
            for (Node* view : movingThings_)
                view->setPosition(view->getPosition() + d);
        }
        movingThings_.clear();
        return;
    }
    // The strip's real views are gone already: commit it unshifted, which ends the turn without a step.
    const rules::RotationStrip& strip = rules_.rotationStrip();
    for (const rules::StripView& copy : strip.views)
        if (Node* view = view_.viewNode(copy.view))
            view->setPosition(copy.home.x, copy.home.y);
    movingThings_.clear();
    disableTouch();
    turns_.schedule([this] { turns_.run(rules_, rules_.removeUseless(0)); }, 0);
}

// --- slides ------------------------------------------------------------------------------------------------

void BoardInput::slideBegan(Vec2 location) {
    lastTouch_ = location;
    const rules::GridPoint g = convertToGrid(location);
    engine::log("%f,%f", g.column, g.row);
    if (g.column == -1)
        return;
    const rules::GridPoint empty = rules_.board().emptyGrid;
    engine::log("empty point : %f,%f", empty.column, empty.row);
    engine::log("click point : %f,%f", g.column, g.row);

    const rules::SlideHold hold = rules_.beginSlide(g);
    // The rules decide whether the line can move. Each refusal returns before the fields of the
    // hold are set, so isMoving_ stays false and the moves that follow are ignored.
    switch (hold.result) {
    case rules::HoldResult::OffBoard:
        return;
    case rules::HoldResult::NotInLine:
    case rules::HoldResult::EmptyCell:
        view_.playSound(SoundRefused);
        return;
    case rules::HoldResult::Blocked:
        engine::log(hold.direction <= rules::SLIDE_DOWN ? "ver" : "hor");
        view_.wobbleBubblesOn(hold.blockedIndex);
        view_.playSound(SoundRefused);
        return;
    case rules::HoldResult::Held:
        break;
    }
    engine::log(hold.direction <= rules::SLIDE_DOWN ? "ver" : "hor");
    touchedGrid_ = g;
    slideDirection_ = hold.direction;
    // How far the front view may go, worked out once from the direction, the touched cell and the
    // neighbour the rules report; slideMoved clamps each step to it.
    dragRange_ = rules::dragRange(hold.direction, g, hold.neighbourGrid);
    movingThings_.clear();
    for (int index : hold.line)
        if (Node* view = view_.viewNode(rules_.itemView(index)))
            movingThings_.push_back(view);
    // Items without a view are left out; if none has one, nothing is held and the release ends
    // without a turn.
    isMoving_ = !movingThings_.empty();
}

// Clamps the front view and gives the whole line the step that is left, so the spacing stays. With
// the front at x 100, a limit of 120 and a finger step of 30, the line moves 20. The step counts
// from the last touch, not from the start of the drag, so a line stopped at its limit follows as
// soon as the finger turns back.
void BoardInput::slideMoved(Vec2 location) {
    if (!isMoving_) {
        engine::log("not moving");
        return;
    }
    const Vec2 p = movingThings_.front()->getPosition();
    Vec2 next = p;
    if (dragRange_.vertical)
        next.y = dragRange_.clamp(p.y + (location.y - lastTouch_.y));
    else
        next.x = dragRange_.clamp(p.x + (location.x - lastTouch_.x));
    const Vec2 d = next - p;
    for (Node* view : movingThings_)
        view->setPosition(view->getPosition() + d);
    lastTouch_ = location;
}

// --- rotations ---------------------------------------------------------------------------------------------

void BoardInput::rotationBegan(Vec2 location) {
    lastTouch_ = location;
    touchedGrid_ = convertToGrid(location);
    movingThings_.clear();
    slideDirection_ = rules::ROTATION_UNDECIDED;
    if (touchedGrid_.column != -1)
        rules_.beginRotation(touchedGrid_);
    engine::log("began %f,%f", touchedGrid_.column, touchedGrid_.row);
}

void BoardInput::rotationMoved(Vec2 location) {
    if (touchedGrid_.column == -1)
        return;
    if (slideDirection_ == rules::ROTATION_UNDECIDED) {
        // lastTouch_ is still the starting point here, so the first move alone picks the axis, and
        // it holds until the next touch begins.
        const bool vertical = rules::rotationIsVertical(toPoint(lastTouch_), toPoint(location));
        slideDirection_ = vertical ? rules::ROTATION_COLUMN : rules::ROTATION_ROW;
        const rules::RotationStrip& strip = rules_.buildRotationStrip(vertical);
        movingThings_.clear();
        for (const rules::StripView& copy : strip.views)
            if (Node* view = view_.viewNode(copy.view))
                movingThings_.push_back(view);
    }
    isMoving_ = true;
    const bool vertical = slideDirection_ == rules::ROTATION_COLUMN;
    const Vec2 d = vertical ? Vec2{0, location.y - lastTouch_.y} : Vec2{location.x - lastTouch_.x, 0};
    for (Node* view : movingThings_) {
        view->setPosition(view->getPosition() + d);
        const float along = vertical ? view->getPositionY() : view->getPositionX();
        BoardView::setItemOpcity(view, rules::rotationOpacity(along));
    }
    lastTouch_ = location;
}

// --- release -----------------------------------------------------------------------------------------------

void BoardInput::released(Vec2 location) {
    // Tested before isMoving_, because with a tool armed no line is held and the next test would
    // drop the pick.
    if (arm_.armed()) {
        targetPick(location);
        return;
    }
    if (!isMoving_)
        return;
    isMoving_ = false;
    const bool rotation = rules_.board().moveMode == rules::MOVE_ROTATION;
    // Returns before touch is switched off, since no turn follows from here.
    if (rotation && movingThings_.empty()) {
        engine::log("movingThings.size()=0");
        return;
    }
    disableTouch();

    if (!rotation) {
        Node* touched = movingThings_.front();
        const Vec2 p = touched->getPosition();
        const rules::Point centre = rules::nearestCellCentre(toPoint(p));
        // Snaps the front view to the nearest centre and moves the rest by the same difference: at
        // x 110 with a centre at 104, each view moves by -6.
        const Vec2 d{centre.x - p.x, centre.y - p.y};
        for (Node* view : movingThings_)
            view->setPosition(view->getPosition() + d);
        const rules::Point settled = toPoint(touched->getPosition());
        movingThings_.clear();
        turns_.schedule([this, settled] { turns_.run(rules_, rules_.checkMoved(settled)); }, 0);
        return;
    }

    // The strip moved as one: its offset from where it was built, snapped by the first opaque copy.
    const rules::RotationStrip& strip = rules_.rotationStrip();
    const bool vertical = strip.vertical;
    float offset = 0;
    if (!strip.views.empty()) {
        if (Node* first = view_.viewNode(strip.views.front().view)) {
            const rules::Point home = strip.views.front().home;
            // For example, a first copy built at x 50 and now at x 140 gives an offset of 90.
            offset = vertical ? first->getPositionY() - home.y : first->getPositionX() - home.x;
        }
    }
    const float settled = rules_.settleRotation(offset);
    for (const rules::StripView& copy : strip.views) {
        // Placed from its own home and not moved on from where it is, so the copies end at exactly
        // the settled distance.
        if (Node* view = view_.viewNode(copy.view))
            view->setPosition(vertical ? Vec2{copy.home.x, copy.home.y + settled}
                                       : Vec2{copy.home.x + settled, copy.home.y});
    }
    movingThings_.clear();
    turns_.schedule([this, settled] { turns_.run(rules_, rules_.removeUseless(settled)); }, 0);
}

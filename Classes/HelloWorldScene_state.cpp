/*
 * Tells whether a board screen is at rest and turns cells and buttons into window points, from the
 * view's state and the board's geometry.
 */
#include "HelloWorldScene_state.h"

using namespace engine;

bool BoardInspector::isIdle() const {
    return view_.isTouchOn() || view_.resultsFinished();
}

Vec2 BoardInspector::cellCentreInWindow(int column, int row) const {
    const rules::Point p = rules::convertToPoint({static_cast<float>(column), static_cast<float>(row)});
    // The board image is centred on its position, so half its size leads back to its corner.
    return view_.boardPosition() - Vec2{rules::BOARD_SIZE / 2, rules::BOARD_SIZE / 2} + Vec2{p.x, p.y};
}

std::optional<Vec2> BoardInspector::buttonCentreInWindow(const std::string& name) const {
    MenuItem* item = view_.button(name);
    if (!item || !item->getParent())
        return std::nullopt;
    const Rect r = item->rect();
    return item->getParent()->convertToWorldSpace(
        {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
}

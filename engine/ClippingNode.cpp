/*
 * Limits a subtree's drawing to one box: visit maps the content rectangle into target space,
 * intersects it with the renderer's current clip, sets the result, lets Node::visit draw, and then
 * puts the former clip back.
 */
#include "engine/ClippingNode.h"
#include "engine/Renderer.h"

#include <algorithm>
#include <optional>

namespace engine {

ClippingNode::Ptr ClippingNode::create(Size size) {
    auto node = makeNode<ClippingNode>();
    if (node)
        node->setContentSize(size);
    return node;
}

void ClippingNode::visit(Renderer& renderer, const Affine& parentToWorld) {
    if (!isVisible())
        return;
    const Affine world = parentToWorld * nodeToParentTransform();
    const Size s = getContentSize();
    const Vec2 corners[4] = {world.apply({0, 0}), world.apply({s.width, 0}), world.apply({0, s.height}),
                             world.apply({s.width, s.height})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    // Every corner is looked at because rotation or a flip can put the minimum at a corner other
    // than the origin; a 100 x 50 node turned by 90 degrees gives a 50 x 100 box.
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    const std::optional<Rect> outer = renderer.clip();
    if (outer) {
        x0 = std::max(x0, outer->minX());
        y0 = std::max(y0, outer->minY());
        x1 = std::min(x1, outer->maxX());
        y1 = std::min(y1, outer->maxY());
    }
    // Nothing of it can show.
    if (x1 <= x0 || y1 <= y0)
        return;
    renderer.setClip(Rect{x0, y0, x1 - x0, y1 - y0});
    Node::visit(renderer, parentToWorld);
    renderer.setClip(outer);
}

} // namespace engine

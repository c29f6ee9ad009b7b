/*
 * Works out which buttons a touch could press at this moment and keeps a highlight on one of them.
 * modalRoot picks the part of the scene that takes input, collect gathers its live menu items, and
 * focusTargets sorts them into reading order. FocusRing remembers its button by a weak pointer and
 * searches the scene again on each step, press and sync, so it keeps no list that could go stale.
 * sync places the outline node, and has to run again after buttons move or screens change. A press
 * goes out through tapAt as touch events, not as a direct call to the button.
 */
#include "FocusRing.h"

#include <algorithm>
#include <cmath>

#include "HelloWorldScene.h"
#include "PopupInfo.h"
#include "engine/Director.h"
#include "engine/Renderer.h"
#include "newbeeLayer.h"

using engine::Node;
using engine::Vec2;

std::shared_ptr<FrameOutline> FrameOutline::create(engine::Color4B colour, float thickness) {
    auto node = engine::makeNode<FrameOutline>();
    node->colour = colour;
    node->thickness = thickness;
    return node;
}

std::shared_ptr<FrameOutline> FrameOutline::createHighlight(engine::Color4B bright) {
    auto node = create({45, 35, 70, 235}, 11);
    node->innerInset = 3;
    node->innerColour = bright;
    node->innerThickness = 5;
    return node;
}

void FrameOutline::frame(engine::Renderer& renderer, const engine::Affine& world, float inset, float t,
                         engine::Color4B c) const {
    const engine::Size s = getContentSize();
    const float w = s.width - 2 * inset, h = s.height - 2 * inset;
    // Opposite bars must not overlap: a box 10 wide and 40 high with t = 11 gets t = 5 and is
    // simply filled. An inset past the middle makes t negative, and nothing is drawn.
    t = std::min({t, w / 2, h / 2});
    if (t <= 0)
        return;
    auto bar = [&](float x, float y, float bw, float bh) {
        engine::Affine at;
        at.tx = inset + x;
        at.ty = inset + y;
        renderer.fillRect(bw, bh, world * at, c);
    };
    bar(0, 0, w, t);
    bar(0, h - t, w, t);
    // The side bars run between the top and bottom ones, so a translucent colour is not laid twice
    // in the corners.
    bar(0, t, t, h - 2 * t);
    bar(w - t, t, t, h - 2 * t);
}

void FrameOutline::draw(engine::Renderer& renderer, const engine::Affine& world) {
    frame(renderer, world, 0, thickness, colour);
    if (innerThickness > 0)
        frame(renderer, world, innerInset, innerThickness, innerColour);
}

namespace {

// The tutorial test comes first and settles the matter: a tutorial layer without an OK button does
// not count as modal, so the buttons around it stay reachable.
bool isModal(Node& node) {
    if (auto* tutorial = dynamic_cast<newbeeLayer*>(&node))
        return tutorial->okButtonInWindow().has_value();
    return dynamic_cast<PopupInfo*>(&node) != nullptr;
}

// Each match overwrites found, so the one drawn last wins. The node is tested between its negative
// and its other children, as it is drawn: a pop-up nested at z 0 beats its owner, one at z -1
// loses to it.
void findModal(Node& node, Node*& found) {
    if (!node.isVisible())
        return;
    // Drawing order: a later node lies over an earlier one.
    for (const auto& child : node.childrenInDrawOrder()) {
        if (child->getZOrder() >= 0)
            break;
        findModal(*child, found);
    }
    if (isModal(node))
        found = &node;
    for (const auto& child : node.childrenInDrawOrder())
        if (child->getZOrder() >= 0)
            findModal(*child, found);
}

// Bounds of the item in window points. Taking all four corners keeps the size positive when an
// ancestor is rotated or mirrored. The item must have a parent; collect has checked that through
// its menu cast.
engine::Rect windowRect(engine::MenuItem& item) {
    const engine::Rect r = item.rect();
    Node* parent = item.getParent();
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (Vec2 corner : {Vec2{r.minX(), r.minY()}, Vec2{r.maxX(), r.minY()}, Vec2{r.minX(), r.maxY()},
                        Vec2{r.maxX(), r.maxY()}}) {
        const Vec2 p = parent->convertToWorldSpace(corner);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

void collect(Node& node, Node& root, std::vector<FocusTarget>& out) {
    if (!node.isVisible() || node.getScaleX() == 0 || node.getScaleY() == 0)
        return;
    // A pop-up inside the root (the after-game collection over the results) is its own root.
    if (&node != &root && isModal(node))
        return;
    if (auto* item = dynamic_cast<engine::MenuItem*>(&node)) {
        auto* menu = dynamic_cast<engine::Menu*>(item->getParent());
        // An item without a call-back (the board's gold display) does nothing when pressed: never ringed.
        if (menu && menu->isEnabled() && menu->isRunning() && item->isEnabled() && item->hasCallback()) {
            const engine::Rect r = windowRect(*item);
            // An item squeezed to a point or less, say in the middle of a scaling animation,
            // offers nothing to tap.
            if (r.size.width > 1 && r.size.height > 1)
                out.push_back({item, r});
        }
        // An item's own children are its artwork, so the walk stops here whether or not the item
        // was taken.
        return;
    }
    for (const auto& child : node.getChildren())
        collect(*child, root, out);
}

} // namespace

Node* modalRoot(Node& scene) {
    Node* found = nullptr;
    findModal(scene, found);
    return found ? found : &scene;
}

std::vector<FocusTarget> focusTargets(Node& scene) {
    Node* root = modalRoot(scene);
    std::vector<FocusTarget> out;
    collect(*root, *root, out);
    // Rows top to bottom (centres within 20 points count as one row), then left to right.
    std::stable_sort(out.begin(), out.end(), [](const FocusTarget& a, const FocusTarget& b) {
        const Vec2 ca = a.centre(), cb = b.centre();
        // Greater y is higher up. Centres at y 300 and 290 share a row and are ordered by x; 300
        // and 270 do not.
        if (std::fabs(ca.y - cb.y) > 20)
            return ca.y > cb.y;
        return ca.x < cb.x;
    });
    return out;
}

void tapAt(Vec2 p) {
    auto& touches = engine::Director::instance().touchDispatcher();
    touches.touchBegan(kKeyboardTouchId, p);
    touches.touchEnded(kKeyboardTouchId, p);
}

void FocusRing::step(int direction) {
    auto scene = engine::Director::instance().getRunningScene();
    if (!scene)
        return;
    const auto targets = focusTargets(*scene);
    if (targets.empty()) {
        hide();
        return;
    }
    // Null once the button was destroyed; index then stays -1, as it does for a button that can no
    // longer be pressed.
    const auto current = item_.lock();
    const int n = static_cast<int>(targets.size());
    int index = -1;
    for (int i = 0; i < n; ++i)
        if (targets[i].item == current.get())
            index = i;
    // With the ring hidden, the first step shows the remembered button again without moving on;
    // with none remembered it starts at the first or, going backwards, the last. Otherwise it
    // wraps: with n = 3, -1 from index 0 gives (-1 % 3 + 3) % 3 = 2, the extra + n being needed
    // because % keeps the sign.
    if (index < 0 || !shown_)
        index = direction >= 0 ? (index < 0 ? 0 : index) : (index < 0 ? n - 1 : index);
    else
        index = ((index + direction) % n + n) % n;
    item_ = targets[index].item->sharedPtr();
    shown_ = true;
    sync();
}

std::optional<FocusTarget> FocusRing::focused() const {
    if (!shown_)
        return std::nullopt;
    auto scene = engine::Director::instance().getRunningScene();
    const auto current = item_.lock();
    if (!scene || !current)
        return std::nullopt;
    // A living item is not enough: it may be disabled or covered by a pop-up, so it has to be
    // among the current targets.
    for (const auto& t : focusTargets(*scene))
        if (t.item == current.get())
            return t;
    return std::nullopt;
}

bool FocusRing::press() {
    const auto target = focused();
    if (!target)
        return false;
    tapAt(target->centre());
    return true;
}

// item_ is kept, so the next step brings the ring back to the same button if it can still be
// pressed.
void FocusRing::hide() {
    shown_ = false;
    if (auto ring = ring_.lock())
        ring->removeFromParent(true);
    ring_.reset();
}

void FocusRing::sync() {
    auto scene = engine::Director::instance().getRunningScene();
    auto target = focused();
    auto ring = ring_.lock();
    if (!target && shown_ && scene) {
        // The button went away (a pop-up opened or closed, the screen changed): the ring moves to the first
        // button of what now takes input. Never by itself onto a switch, where the next Enter meant for
        // something else would change a setting; and not onto the bare board, whose arrows and Enter are
        // the cursor's.
        const bool bareBoard = HelloWorld::running() && modalRoot(*scene) == scene.get();
        for (const auto& t : bareBoard ? std::vector<FocusTarget>{} : focusTargets(*scene))
            if (!dynamic_cast<engine::MenuItemToggle*>(t.item)) {
                item_ = t.item->sharedPtr();
                target = t;
                break;
            }
        // Clearing the flag stops later frames from picking a button unasked; the ring stays away
        // until the next step.
        if (!target)
            shown_ = false;
    }
    if (!target || !scene) {
        if (ring)
            ring->removeFromParent(true);
        ring_.reset();
        return;
    }
    // The ring is a child of the scene, so a new scene needs a new one.
    if (!ring || ring->getParent() != scene.get()) {
        if (ring)
            ring->removeFromParent(true);
        ring = FrameOutline::createHighlight({255, 214, 64, 255});
        scene->addChild(ring, kZOrder);
        ring_ = ring;
    }
    const float pad = 8;
    // A button at 50, 60 sized 100 by 40 gets a ring at 42, 52 sized 116 by 56. Set on each sync,
    // so the ring follows a moving button.
    ring->setPosition(target->rect.origin.x - pad, target->rect.origin.y - pad);
    ring->setContentSize({target->rect.size.width + 2 * pad, target->rect.size.height + 2 * pad});
}

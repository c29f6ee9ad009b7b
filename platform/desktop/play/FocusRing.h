#pragma once

// Keyboard focus over the buttons a finger could press right now: those of the top-most pop-up (or of the
// results panel, or of the tutorial's box), else the screen's own. Pressing the focused button is a tap on
// its centre, so it goes through the same touch routing as a finger.

#include <memory>
#include <optional>
#include <vector>

#include "engine/Menu.h"
#include "engine/Node.h"

// A rectangle outline drawn in its parent's space (the keyboard cursor and the focus ring).
class FrameOutline : public engine::Node {
public:
    static std::shared_ptr<FrameOutline> create(engine::Color4B colour, float thickness);
    void draw(engine::Renderer& renderer, const engine::Affine& nodeToWorld) override;
    const char* typeName() const override { return "FrameOutline"; }

    // A bright frame inside a dark one reads on light and dark items alike.
    static std::shared_ptr<FrameOutline> createHighlight(engine::Color4B bright);

    engine::Color4B colour{255, 255, 255, 255};
    float thickness = 4;
    // Inset of the inner frame of a highlight (0: none).
    float innerInset = 0;
    engine::Color4B innerColour{255, 255, 255, 255};
    float innerThickness = 0;

private:
    void frame(engine::Renderer& renderer, const engine::Affine& world, float inset, float t,
               engine::Color4B c) const;
};

struct FocusTarget {
    engine::MenuItem* item = nullptr;
    engine::Rect rect; // in window points
    engine::Vec2 centre() const {
        return {rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
    }
};

// The node whose buttons take input now: the last drawn open pop-up, results panel or tutorial box, or the
// scene itself when none is open.
engine::Node* modalRoot(engine::Node& scene);
// Its pressable buttons (visible, enabled, in a running, enabled menu), top row first, left to right.
std::vector<FocusTarget> focusTargets(engine::Node& scene);
// A tap (touch-down and touch-up) at a window point, as a finger would make it.
void tapAt(engine::Vec2 p);

// The touch identity keyboard gestures use, apart from the mouse (0) and the fingers (1 and up).
inline constexpr int kKeyboardTouchId = 9001;

class FocusRing {
public:
    static constexpr int kZOrder = 1000000;

    // Tab (+1) and Shift+Tab (-1): the next or previous button, wrapping; shows the ring.
    void step(int direction);
    // Taps the focused button. False when the ring is hidden or its button is gone.
    bool press();
    void hide();
    bool isShown() const { return shown_; }
    // The focused button while the ring is shown and the button can still be pressed.
    std::optional<FocusTarget> focused() const;
    // Once a frame: the ring follows its button, and is dropped when the button went away.
    void sync();

private:
    std::weak_ptr<engine::Node> item_;
    std::weak_ptr<FrameOutline> ring_;
    bool shown_ = false;
};

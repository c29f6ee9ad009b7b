// Routes touches to handlers.
//
// Targeted handlers see one touch at a time: a lower priority number is asked first, among equal numbers
// the one registered last. A handler that returns true from began claims the touch and then receives
// its moves and its end; a swallowing handler that claims it keeps it from every other handler.
// Standard (layer-wide) handlers then get the touches nobody swallowed, as sets.
// Handlers added or removed while an event is dispatched take effect for the next event (a removed
// handler is not called again).
#pragma once

#include "engine/Touch.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace engine {

using TouchHandlerId = std::uint64_t;

struct TargetedTouchHandler {
    std::function<bool(Touch&)> began;
    std::function<void(Touch&)> moved;
    std::function<void(Touch&)> ended;
    std::function<void(Touch&)> cancelled;
};

struct StandardTouchHandler {
    std::function<void(const TouchSet&)> began;
    std::function<void(const TouchSet&)> moved;
    std::function<void(const TouchSet&)> ended;
    std::function<void(const TouchSet&)> cancelled;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct TouchPoint {
    int id;
    Vec2 location; // window points, origin bottom left
};

class TouchDispatcher {
public:
    TouchHandlerId addTargeted(TargetedTouchHandler handler, int priority, bool swallows);
    TouchHandlerId addStandard(StandardTouchHandler handler, int priority = 0);
    void remove(TouchHandlerId id);
    void removeAll();
    bool contains(TouchHandlerId id) const;

    // Turns dispatching off altogether (touches are then dropped).
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    // Backends report events here. A began for an id already down is treated as a move; moves and ends
    // of unknown ids are ignored.
    void handle(TouchPhase phase, const std::vector<TouchPoint>& points);
    void touchBegan(int id, Vec2 p) { handle(TouchPhase::Began, {{id, p}}); }
    void touchMoved(int id, Vec2 p) { handle(TouchPhase::Moved, {{id, p}}); }
    void touchEnded(int id, Vec2 p) { handle(TouchPhase::Ended, {{id, p}}); }
    void touchCancelled(int id, Vec2 p) { handle(TouchPhase::Cancelled, {{id, p}}); }
    // Cancels every touch that is down (e.g. when the app goes to the background).
    void cancelAll();

    std::size_t activeTouches() const { return touches_.size(); }

private:
    struct Entry {
        TouchHandlerId id;
        int priority;
        bool swallows;
        bool targeted;
        std::uint64_t order;
        TargetedTouchHandler targetedHandler;
        StandardTouchHandler standardHandler;
        bool removed = false;
    };
    struct Active {
        std::shared_ptr<Touch> touch;
        std::vector<std::shared_ptr<Entry>> claimedBy;
        bool swallowed = false;
    };
    void insert(std::shared_ptr<Entry> e);

    // Sorted: priority ascending, then the later registration first. Dispatch works on a copy, so
    // changes during an event apply from the next one; removal also marks the entry so it is not called.
    std::vector<std::shared_ptr<Entry>> entries_;
    std::map<int, Active> touches_;
    TouchHandlerId nextId_ = 1;
    std::uint64_t nextOrder_ = 0;
    bool enabled_ = true;
};

} // namespace engine

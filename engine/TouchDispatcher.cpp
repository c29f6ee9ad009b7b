/*
 * Turns reported points into Touch objects and passes them to handlers in two stages. For each
 * point, targeted handlers are asked to claim a new touch, or its claimants are told of the
 * change; touches not swallowed are gathered into one set for the standard handlers. touches_
 * carries the claims from one event to the next, keyed by id. Handlers may remove handlers or
 * clear the dispatcher while being called, so the code works on copies and looks ids up again
 * after the calls.
 */
#include "engine/TouchDispatcher.h"

#include <algorithm>

namespace engine {

void TouchDispatcher::insert(std::shared_ptr<Entry> e) {
    // Finds the first entry that must come after the new one. With priorities -1, 0, 0, 5 in
    // place, a new 0 goes in at index 1, ahead of the older zeros.
    auto pos = std::find_if(entries_.begin(), entries_.end(), [&](const std::shared_ptr<Entry>& o) {
        return o->priority > e->priority || (o->priority == e->priority && o->order < e->order);
    });
    entries_.insert(pos, std::move(e));
}

TouchHandlerId TouchDispatcher::addTargeted(TargetedTouchHandler handler, int priority, bool swallows) {
    auto e = std::make_shared<Entry>();
    e->id = nextId_++;
    e->priority = priority;
    e->swallows = swallows;
    e->targeted = true;
    e->order = nextOrder_++;
    e->targetedHandler = std::move(handler);
    TouchHandlerId id = e->id;
    insert(std::move(e));
    return id;
}

TouchHandlerId TouchDispatcher::addStandard(StandardTouchHandler handler, int priority) {
    auto e = std::make_shared<Entry>();
    e->id = nextId_++;
    e->priority = priority;
    e->swallows = false;
    e->targeted = false;
    e->order = nextOrder_++;
    e->standardHandler = std::move(handler);
    TouchHandlerId id = e->id;
    insert(std::move(e));
    return id;
}

// Entries can outlive this call in a running event's snapshot or in a touch's claims; the mark
// silences them there, so a removed handler gets no end or cancel for a touch it had claimed.
void TouchDispatcher::remove(TouchHandlerId id) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e->id == id; });
    if (it == entries_.end())
        return;
    (*it)->removed = true;
    entries_.erase(it);
}

void TouchDispatcher::removeAll() {
    for (auto& e : entries_)
        e->removed = true;
    entries_.clear();
    // Touches still down become unknown ids, so their later moves and ends are ignored.
    touches_.clear();
}

bool TouchDispatcher::contains(TouchHandlerId id) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e->id == id; });
}

void TouchDispatcher::handle(TouchPhase phase, const std::vector<TouchPoint>& points) {
    if (!enabled_ || points.empty())
        return;
    auto snapshot = entries_;
    TouchSet rest;
    // The set holds raw pointers; these references keep its touches valid if a standard handler
    // clears touches_.
    std::vector<std::shared_ptr<Touch>> keepAlive;
    std::vector<int> finished;

    for (const auto& pt : points) {
        auto it = touches_.find(pt.id);
        if (phase == TouchPhase::Began && it == touches_.end()) {
            Active a;
            a.touch = std::make_shared<Touch>(pt.id, pt.location);
            it = touches_.emplace(pt.id, std::move(a)).first;
            Active& act = it->second;
            for (auto& e : snapshot) {
                // Claiming needs a began callback, so a targeted handler without one never
                // receives moves or ends either.
                if (!e->targeted || e->removed || !e->targetedHandler.began)
                    continue;
                if (e->targetedHandler.began(*act.touch)) {
                    act.claimedBy.push_back(e);
                    // A claim without swallowing lets the search go on, so several handlers can
                    // claim one touch and the standard handlers still see it.
                    if (e->swallows) {
                        act.swallowed = true;
                        break;
                    }
                }
                // A handler may have cleared everything (e.g. a scene reset).
                if (touches_.find(pt.id) == touches_.end())
                    break;
            }
            it = touches_.find(pt.id);
            if (it != touches_.end() && !it->second.swallowed) {
                rest.push_back(it->second.touch.get());
                keepAlive.push_back(it->second.touch);
            }
            continue;
        }
        if (it == touches_.end())
            continue;
        Active& act = it->second;
        act.touch->moveTo(pt.location);
        // For an id already down, claimants get a move in place of a second began.
        TouchPhase p = phase == TouchPhase::Began ? TouchPhase::Moved : phase;
        // Copied because a handler that calls removeAll() destroys the Active holding this list.
        auto claimed = act.claimedBy;
        for (auto& e : claimed) {
            if (e->removed)
                continue;
            auto& h = e->targetedHandler;
            if (p == TouchPhase::Moved && h.moved)
                h.moved(*act.touch);
            else if (p == TouchPhase::Ended && h.ended)
                h.ended(*act.touch);
            else if (p == TouchPhase::Cancelled && h.cancelled)
                h.cancelled(*act.touch);
        }
        it = touches_.find(pt.id);
        if (it == touches_.end())
            continue;
        // A repeated began only moves the touch; layer-wide handlers already saw it begin.
        if (!it->second.swallowed && phase != TouchPhase::Began) {
            rest.push_back(it->second.touch.get());
            keepAlive.push_back(it->second.touch);
        }
        // Only noted here; the touch stays registered until the standard handlers have had their
        // turn.
        if (p == TouchPhase::Ended || p == TouchPhase::Cancelled)
            finished.push_back(pt.id);
    }

    if (!rest.empty()) {
        for (auto& e : snapshot) {
            // Targeted handlers were served point by point above. The snapshot's order still
            // applies, so standard handlers run by ascending priority too.
            if (e->targeted || e->removed)
                continue;
            auto& h = e->standardHandler;
            switch (phase) {
            case TouchPhase::Began:
                if (h.began)
                    h.began(rest);
                break;
            case TouchPhase::Moved:
                if (h.moved)
                    h.moved(rest);
                break;
            case TouchPhase::Ended:
                if (h.ended)
                    h.ended(rest);
                break;
            case TouchPhase::Cancelled:
                if (h.cancelled)
                    h.cancelled(rest);
                break;
            }
        }
    }
    for (int id : finished)
        touches_.erase(id);
}

void TouchDispatcher::cancelAll() {
    // Points are collected first because handle() erases from touches_, which would break this
    // loop.
    std::vector<TouchPoint> pts;
    for (auto& [id, a] : touches_)
        pts.push_back({id, a.touch->getLocation()});
    if (!pts.empty())
        handle(TouchPhase::Cancelled, pts);
    // While dispatching is disabled handle() returns at once, so this still drops the touches,
    // though no cancelled callback runs.
    touches_.clear();
}

} // namespace engine

/*
 * Keeps one list of running actions and steps them in start order. Removal is done in two stages:
 * methods flag an entry as removed, and compact() erases flagged entries later. While update() is
 * on the stack, compact() only sets dirty_, so a callback can remove actions without shifting the
 * indexes the loop uses. Lookups and counts skip flagged entries, which may linger until the
 * outermost update() ends.
 */
#include "engine/ActionManager.h"

#include "engine/Node.h"

#include <algorithm>

namespace engine {

void ActionManager::add(std::shared_ptr<Action> action, Node* target, bool paused) {
    if (!action || !target)
        return;
    action->startWithTarget(target);
    entries_.push_back({std::move(action), target, paused, false});
}

void ActionManager::compact() {
    if (updating_ > 0) {
        dirty_ = true;
        return;
    }
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    dirty_ = false;
}

void ActionManager::remove(Action* action) {
    for (auto& e : entries_) {
        if (!e.removed && e.action.get() == action) {
            // Flagged before stop(), so code called from stop() no longer finds the action here;
            // keep holds it alive if the list changes meanwhile.
            e.removed = true;
            auto keep = e.action;
            keep->stop();
            break;
        }
    }
    compact();
}

void ActionManager::removeAllFromTarget(Node* target) {
    // Collected first because stop() may add or erase entries, which would invalidate the loop's
    // iterators.
    std::vector<std::shared_ptr<Action>> stopped;
    for (auto& e : entries_) {
        if (!e.removed && e.target == target) {
            e.removed = true;
            stopped.push_back(e.action);
        }
    }
    for (auto& a : stopped)
        a->stop();
    compact();
}

void ActionManager::forgetTarget(const Node* target) {
    for (auto& e : entries_)
        if (e.target == target)
            e.removed = true;
    compact();
}

// Removes just the earliest started match; others with the same tag go on running.
void ActionManager::removeByTag(int tag, Node* target) {
    for (auto& e : entries_) {
        if (!e.removed && e.target == target && e.action->getTag() == tag) {
            e.removed = true;
            auto keep = e.action;
            keep->stop();
            break;
        }
    }
    compact();
}

Action* ActionManager::getByTag(int tag, const Node* target) const {
    for (const auto& e : entries_)
        if (!e.removed && e.target == target && e.action->getTag() == tag)
            return e.action.get();
    return nullptr;
}

std::size_t ActionManager::countForTarget(const Node* target) const {
    return std::size_t(std::count_if(entries_.begin(), entries_.end(),
                                     [&](const Entry& e) { return !e.removed && e.target == target; }));
}

void ActionManager::pauseTarget(Node* target) {
    for (auto& e : entries_)
        if (e.target == target)
            e.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    for (auto& e : entries_)
        if (e.target == target)
            e.paused = false;
}

void ActionManager::removeAll() {
    for (auto& e : entries_)
        e.removed = true;
    compact();
}

std::size_t ActionManager::size() const {
    return std::size_t(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; }));
}

void ActionManager::update(float dt) {
    ++updating_;
    // Fixed up front, so actions appended during a step wait for the next call. Entries are
    // reached by index because such an append may reallocate the vector.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (entries_[i].removed || entries_[i].paused)
            continue;
        // The step may stop the action or drop the last reference to its node; both stay alive until done.
        auto action = entries_[i].action;
        auto node = entries_[i].target->weak_from_this().lock();
        action->step(dt);
        // An entry removed during its own step is skipped, so an action stopped by remove() does
        // not get a second stop().
        if (!entries_[i].removed && action->isDone()) {
            entries_[i].removed = true;
            dirty_ = true;
            action->stop();
        }
    }
    --updating_;
    if (updating_ == 0 && dirty_)
        compact();
}

} // namespace engine

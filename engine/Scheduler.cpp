/*
 * Keeps callbacks in two lists, per-frame updates and timers, and runs them from tick() against a
 * clock that advances by the scaled frame time. Removal only marks an entry; compact() erases the
 * marked ones, at once outside a tick and otherwise when the tick ends, so the lists never shrink
 * while tick() walks them.
 */
#include "engine/Scheduler.h"
#include "engine/ActionManager.h"

#include <algorithm>

namespace engine {

namespace {
// Timers due "now" within float noise of the accumulated frame times still run this frame.
constexpr double kEpsilon = 1e-5;
} // namespace

void Scheduler::scheduleUpdate(const void* owner, std::function<void(float)> fn, bool paused) {
    // An owner has at most one live update: a second request is ignored, its fn and paused flag
    // included. An entry marked removed does not count, so an owner can unschedule and schedule
    // again within one tick.
    for (auto& u : updates_)
        if (u.owner == owner && !u.removed)
            return;
    updates_.push_back({owner, std::move(fn), paused, false});
}

void Scheduler::unscheduleUpdate(const void* owner) {
    for (auto& u : updates_)
        if (u.owner == owner)
            u.removed = true;
    compact();
}

TimerId Scheduler::schedule(const void* owner, std::function<void(float)> fn, float interval, unsigned repeat,
                            float delay, bool paused) {
    Timer t;
    t.id = nextId_++;
    t.owner = owner;
    t.fn = std::move(fn);
    t.interval = std::max(0.0f, interval);
    // repeat counts the calls after the first: 2 gives 3 runs.
    t.remainingRuns = repeat == kForever ? kForever : repeat + 1;
    // Without a delay the first call comes one interval from now.
    t.remaining = delay > 0 ? delay : t.interval;
    t.dueAt = now_ + t.remaining;
    t.lastRun = now_;
    t.paused = paused;
    t.removed = false;
    timers_.push_back(std::move(t));
    return timers_.back().id;
}

TimerId Scheduler::scheduleOnce(const void* owner, std::function<void()> fn, float delay, bool paused) {
    return schedule(
        owner, [f = std::move(fn)](float) { f(); }, 0, 0, delay, paused);
}

void Scheduler::unschedule(TimerId id) {
    for (auto& t : timers_)
        if (t.id == id)
            t.removed = true;
    compact();
}

void Scheduler::unscheduleAllFor(const void* owner) {
    for (auto& t : timers_)
        if (t.owner == owner)
            t.removed = true;
    for (auto& u : updates_)
        if (u.owner == owner)
            u.removed = true;
    compact();
}

void Scheduler::unscheduleAll() {
    for (auto& t : timers_)
        t.removed = true;
    for (auto& u : updates_)
        u.removed = true;
    compact();
}

void Scheduler::pauseTarget(const void* owner) {
    for (auto& t : timers_) {
        if (t.owner == owner && !t.paused) {
            t.paused = true;
            // Due at 5 and paused at 3 leaves 2; resumed at 10, the timer is due at 12.
            t.remaining = std::max(0.0, t.dueAt - now_);
        }
    }
    for (auto& u : updates_)
        if (u.owner == owner)
            u.paused = true;
}

void Scheduler::resumeTarget(const void* owner) {
    for (auto& t : timers_) {
        if (t.owner == owner && t.paused) {
            t.paused = false;
            t.dueAt = now_ + t.remaining;
            // Restarting here keeps the paused time out of the elapsed time passed to fn.
            t.lastRun = now_;
        }
    }
    for (auto& u : updates_)
        if (u.owner == owner)
            u.paused = false;
}

std::size_t Scheduler::timerCount() const {
    return std::size_t(
        std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.removed; }));
}

void Scheduler::compact() {
    if (ticking_ > 0) {
        dirty_ = true;
        return;
    }
    std::erase_if(timers_, [](const Timer& t) { return t.removed; });
    std::erase_if(updates_, [](const Update& u) { return u.removed; });
    dirty_ = false;
}

void Scheduler::tick(float rawDt) {
    float dt = rawDt * timeScale_;
    now_ += dt;
    ++ticking_;

    actions_.update(dt);

    // The count is taken first, so updates added by a callback start next frame.
    const std::size_t nu = updates_.size();
    for (std::size_t i = 0; i < nu; ++i) {
        if (updates_[i].removed || updates_[i].paused)
            continue;
        // A copy, because fn may schedule another update, and a growing vector would move the
        // function while it runs.
        auto fn = updates_[i].fn;
        fn(dt);
    }

    struct Due {
        double at;
        TimerId id;
    };
    std::vector<Due> due;
    for (const auto& t : timers_)
        if (!t.removed && !t.paused && t.dueAt <= now_ + kEpsilon)
            due.push_back({t.dueAt, t.id});
    std::sort(due.begin(), due.end(),
              [](const Due& l, const Due& r) { return l.at < r.at || (l.at == r.at && l.id < r.id); });
    for (const auto& d : due) {
        // Looked up again by id, as an earlier callback may have grown timers_ or removed or
        // paused this timer.
        auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.id == d.id; });
        if (it == timers_.end() || it->removed || it->paused)
            continue;
        float elapsed = float(now_ - it->lastRun);
        it->lastRun = now_;
        // The next due time keeps its rhythm unless the frame overran it: due at 1.0 with interval
        // 0.5, a run at 1.2 gives 1.5, but a run at 3.0 gives 3.0, so missed runs are not made up
        // one by one.
        if (it->remainingRuns != kForever && --it->remainingRuns == 0)
            it->removed = true;
        else
            it->dueAt =
                std::max(it->dueAt + it->interval, it->interval > 0 ? now_ : it->dueAt + it->interval);
        auto fn = it->fn;
        fn(elapsed);
    }

    --ticking_;
    if (ticking_ == 0 && dirty_)
        compact();
    else if (ticking_ == 0)
        compact();
}

} // namespace engine

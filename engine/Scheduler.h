// Per-frame updates and timers.
//
// One frame (tick) runs, in this order: the action manager, the per-frame updates (in the order they
// were scheduled), then the timers due in this frame, by due time, ties in the order they were
// scheduled. Timers belong to an owner (a node) and are paused with it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class ActionManager;
using TimerId = std::uint64_t;

class Scheduler {
public:
    explicit Scheduler(ActionManager& actions) : actions_(actions) {}

    void scheduleUpdate(const void* owner, std::function<void(float)> fn, bool paused);
    void unscheduleUpdate(const void* owner);

    // fn(elapsed since the last call) after delay (or, with no delay, after one interval), then every
    // interval (0 = every frame), repeat+1 times in total; repeat == kForever never stops.
    static constexpr unsigned kForever = ~0u;
    TimerId schedule(const void* owner, std::function<void(float)> fn, float interval, unsigned repeat,
                     float delay, bool paused);
    TimerId scheduleOnce(const void* owner, std::function<void()> fn, float delay, bool paused);
    void unschedule(TimerId id);
    void unscheduleAllFor(const void* owner);
    void unscheduleAll();

    void pauseTarget(const void* owner);
    void resumeTarget(const void* owner);

    // Scales dt for everything (1 = real time).
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

    void tick(float dt);
    // Seconds of scheduler time so far.
    double now() const { return now_; }
    std::size_t timerCount() const;

private:
    struct Update {
        const void* owner;
        std::function<void(float)> fn;
        bool paused;
        bool removed;
    };
    struct Timer {
        TimerId id;
        const void* owner;
        std::function<void(float)> fn;
        float interval;
        unsigned remainingRuns; // kForever = for ever
        double dueAt;           // scheduler time of the next call (while running)
        double remaining;       // time left while paused
        double lastRun;         // for the elapsed time passed to fn
        bool paused;
        bool removed;
    };
    void compact();

    ActionManager& actions_;
    std::vector<Update> updates_;
    std::vector<Timer> timers_;
    TimerId nextId_ = 1;
    float timeScale_ = 1;
    double now_ = 0;
    int ticking_ = 0;
    bool dirty_ = false;
};

} // namespace engine

#pragma once

// The board's turn scheduler: every wait of a turn is a one-shot call-back on the board layer, counted as
// pending until it has run, so the runner and the tests can tell a turn in flight from a board at rest.

#include <cstddef>
#include <functional>
#include <set>

#include "engine/Node.h"
#include "rules/GameRules.h"

class BoardTurns {
public:
    // Schedules on `host` (the board layer), which outlives this.
    explicit BoardTurns(engine::Node& host) : host_(host) {}
    BoardTurns(const BoardTurns&) = delete;
    BoardTurns& operator=(const BoardTurns&) = delete;

    // A one-shot call-back after `delay` seconds, pending until it has run.
    void schedule(std::function<void()> fn, float delay);
    // Schedules the next step of a turn, and each step after it, until the chain ends.
    void run(rules::GameRules& rules, rules::Continuation next);
    std::size_t pending() const { return pending_.size(); }

private:
    engine::Node& host_;
    std::set<engine::TimerId> pending_;
};

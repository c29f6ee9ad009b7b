/*
 * Runs a turn as a chain of one-shot delays, each step's result deciding whether another follows.
 */
#include "HelloWorldScene_turns.h"

#include <memory>
#include <utility>

void BoardTurns::schedule(std::function<void()> fn, float delay) {
    // Shared, since the timer's id is known only after the call-back capturing it is built.
    auto id = std::make_shared<engine::TimerId>(0);
    *id = host_.scheduleOnce(
        [this, id, fn = std::move(fn)] {
            pending_.erase(*id);
            fn();
        },
        delay);
    pending_.insert(*id);
}

void BoardTurns::run(rules::GameRules& rules, rules::Continuation next) {
    if (next.next == rules::NextStep::None)
        return;
    const rules::NextStep step = next.next;
    schedule([this, &rules, step] { run(rules, rules.resume(step)); }, next.delay);
}

#pragma once

#include "rules/GameRules.h"
#include "rules/GameState.h"

namespace rules {

// Runs the rules without waiting: what the screen does with delayed call-backs, done in a loop.
// For tests, the headless tools and the benchmark.
namespace driver {

// Resumes `c` until the chain is over (gameOver included).
void runToEnd(GameRules& rules, Continuation c);

// The board screen's build in its draw order: background colour, item views, bubbles, empty-cell
// marker, robots, meter and labels. Call after loadProfile.
void buildScreen(GameRules& rules);

// A whole slide move on `g` (touch-down, drag past half a cell, release, the turn). False, and
// nothing changed, when the line cannot be held.
bool slide(GameRules& rules, GridPoint g);
// A whole rotation move during the special power; false outside it.
bool rotate(GameRules& rules, bool vertical, int line, int shift);
// The tools after their confirmation; false when refused before acting (count, power, target).
bool shuffle(GameRules& rules);
bool bomb(GameRules& rules, GridPoint target);
bool two(GameRules& rules, GridPoint target);
// Any move, as a player makes it on the screen; false when the rules refuse it (apply() refuses
// the same moves).
bool play(GameRules& rules, const Move& move);

} // namespace driver

} // namespace rules

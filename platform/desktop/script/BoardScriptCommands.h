#pragma once

#include <functional>

// The headless runner's board commands (slide, rotate, cell, button, close-popup, cancel-popup, the
// fixtures and start) and the state object they print. Each command is made of real touch events, then
// the game is run until the board has settled.

#include "engine/Json.h"
#include "engine/ScriptHooks.h"

class BoardScriptCommands {
public:
    // Registers the commands, the state provider and the sound and alert recorder; creates nothing of the
    // game (each command looks up what it needs when it runs).
    static void install(engine::ScriptHooks& hooks);

    // The state object: screen, the board's fields (null without a board), sounds and alerts since the
    // previous state object, the pop-up stack, the tutorial step and the settings in document order.
    static engine::Json stateObject();
    // Fills the state fields into `state` (the runner's dump-state hook).
    static void fillState(engine::Json& state);
    // Told each time a state object takes the sounds and alerts since the previous one (a replay records
    // the moment, so that its own state objects list the same); empty: nobody is told.
    static void setStateReadObserver(std::function<void()> observer);

    // Runs frames until the board is idle and none of its delayed turn steps is pending, at most 120 s of
    // game time; at least one frame, so that scene swaps and removals take effect. False on the time limit.
    static bool settle(engine::ScriptContext& ctx);

    // Runs one command line's words (name first) as the runner would; for tests.
    static engine::ScriptReply run(const engine::ScriptArgs& words, engine::ScriptContext& ctx);
};

#pragma once

// Keyboard play for the desktop: the board cursor (arrows, Space/Enter, Shift+arrow during the power) and the
// focus ring (Tab, Shift+Tab, Space/Enter on the focused button). The window feeds it keys and mouse use;
// the headless runner gets the commands "press KEY..." and "tap-item TYPE TAG" and a "keyboard" field in the
// state object, so scripts drive it the way the window does.

#include "BoardHint.h"
#include "BoardKeyboard.h"
#include "FocusRing.h"
#include "ScreenGate.h"
#include "engine/Json.h"
#include "engine/ScriptHooks.h"

#include <functional>
#include <optional>
#include <string>

// Enter is Space (Confirm) except on the redeem screen, where it submits the code as the window's Enter does.
// Hint is H, Stats S, Replays R, Keys is F1 or ? (the keys list), the volume keys - + (music) and [ ]
// (effects).
enum class PlayKey {
    Left,
    Right,
    Up,
    Down,
    Confirm,
    Enter,
    Tab,
    Hint,
    Stats,
    Replays,
    Keys,
    MusicDown,
    MusicUp,
    EffectsDown,
    EffectsUp
};

class KeyboardPlay {
public:
    KeyboardPlay() = default;
    ~KeyboardPlay();
    KeyboardPlay(const KeyboardPlay&) = delete;
    KeyboardPlay& operator=(const KeyboardPlay&) = delete;

    // Starts the once-a-frame upkeep of the cursor and the ring, and registers the script commands.
    void install(engine::ScriptHooks& hooks);

    // One key press. False when it did nothing.
    bool key(PlayKey key, bool shift);
    // The mouse was moved or clicked: the cursor and the ring step aside.
    void mouseUsed();
    void sync();

    // The volume keys: music (or effects) one step up (+1) or down (-1). Unset: they do nothing.
    std::function<void(bool music, int direction)> onVolume;
    // S and R: the statistics and the replay list shown or closed. Unset: the keys do nothing.
    std::function<void()> onStats;
    std::function<void()> onReplays;

    const BoardKeyboard& cursor() const { return cursor_; }
    const BoardHint& hint() const { return hint_; }
    const FocusRing& focus() const { return focus_; }
    engine::Json state() const;

    // "left", "shift+up", "enter", "space", "tab", "shift+tab", "h", "s", "r", "f1", "?", "-", "+", "[", "]"
    static std::optional<std::pair<PlayKey, bool>> parseKey(const std::string& name);

private:
    // The board commands' state object with the "keyboard" field.
    engine::Json stateWithKeyboard() const;

    BoardKeyboard cursor_;
    FocusRing focus_;
    BoardHint hint_;
    // Space and Enter press what is shown: after one pressed something, the next waits for it to be drawn.
    ScreenGate gate_;
    int keyDepth_ = 0;
    bool installed_ = false;
};

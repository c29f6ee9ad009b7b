#pragma once

// Keys act on a screen from the first frame that shows it on. Presses that reach the game in one go (typed
// quickly while a screen was being built, queued in a slow frame) would otherwise run on through screens
// the player never saw: Continue on the results, then the collection's Back, then the title's first button.
// So after Space or Enter pressed something, the next one waits for the frame that shows what it did; keys
// that only move the ring or the cursor go on at once. A screen opened by the game itself (a timer, the end
// of a turn) is drawn before the next keys arrive.
//
// It costs a flag a frame: frames run by the million in a replay.
class ScreenGate {
public:
    // Once a frame, before it is drawn.
    void arm() { open_ = true; }
    // Whether a press may act now.
    bool open() const { return open_; }
    // A press acted: the next one waits for the next frame.
    void close() { open_ = false; }

private:
    bool open_ = true;
};

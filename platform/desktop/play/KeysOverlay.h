#pragma once

// The keys the desktop game answers to, listed over the running screen (F1 or ?). A pop-up like the game's:
// it dims the screen, swallows touches, sits on the pop-up stack (so Escape closes it, as does its button or
// the key that opened it).

#include "InfoOverlay.h"

class KeysOverlay : public InfoOverlay {
public:
    static constexpr int kTag = 1011;

    // Shows the list over the running scene (nothing when it is shown already); null without a scene.
    static KeysOverlay* show();
    // The list shown in the running scene, or null.
    static KeysOverlay* shown();
    // F1 and ?: shows the list, or closes it when it is shown.
    static void toggle();

    const char* typeName() const override { return "KeysOverlay"; }
};

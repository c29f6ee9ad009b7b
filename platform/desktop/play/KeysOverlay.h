#pragma once

// The keys the desktop game answers to, listed over the running screen (F1 or ?). A pop-up like the game's:
// it dims the screen, swallows touches, sits on the pop-up stack (so Escape closes it, as does its button or
// the key that opened it).

#include <optional>
#include <string>

#include "PopupInfo.h"
#include "engine/Layer.h"
#include "engine/Menu.h"

class KeysOverlay : public engine::Layer, public PopupInfo {
public:
    static constexpr int kZOrder = 20001; // over the host's dialogs
    static constexpr int kTag = 1011;
    static constexpr int kTagClose = 1;

    // Shows the list over the running scene (nothing when it is shown already); null without a scene.
    static KeysOverlay* show();
    // The list shown in the running scene, or null.
    static KeysOverlay* shown();
    // F1 and ?: shows the list, or closes it when it is shown.
    static void toggle();
    void close();

    bool onTouchBegan(engine::Touch& touch) override;
    void keyBackClicked() override;
    std::string popupName() const override { return "keys"; }
    std::optional<WindowPoint> primaryButtonInWindow() const override;
    std::optional<WindowPoint> cancelButtonInWindow() const override;
    const char* typeName() const override { return "KeysOverlay"; }

private:
    engine::MenuItem* closeItem_ = nullptr;
};

#pragma once

#include "AlertTypes.h"
#include "PopupInfo.h"
#include "Tags.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

#include <memory>
#include <optional>
#include <string>

// The game's one modal message box: a dimmed screen, a panel with a message image and OK (and for some
// kinds cancel). It pushes itself on the game manager's pop-up stack while it is created; present() then sets
// `kind` and the caller's answers, calls setup() and adds it to the running scene (z-order 10000, tag 1008).
// The app installs present() as the game manager's alert presenter.
class AlertLayer : public engine::Layer, public PopupInfo {
public:
    using Ptr = std::shared_ptr<AlertLayer>;

    static constexpr int kTag = tags::kAlert;
    static constexpr int kZOrder = 10000;

    // What GameManager::alert does: create, set the kind and the answers, set up, add to the running scene.
    // Values without a message open nothing.
    static void present(int kind, AlertAnswers answers);

    // Null when the layer cannot be initialised.
    static Ptr create();
    bool init() override;

    // Builds the message and the buttons for `kind`; call once.
    void setup();

    void on_click_ok(engine::Node* sender);
    void on_click_cancel(engine::Node* sender);

    // Message image without its language prefix ("alerttext_nogold.png"), or null for a value without a
    // message.
    static const char* messageImage(int kind);
    static bool hasMessage(int kind) { return messageImage(kind) != nullptr; }
    static bool hasCancel(int kind);

    // Claims every touch its buttons do not take.
    bool onTouchBegan(engine::Touch& touch) override;

    std::string popupName() const override;
    std::optional<WindowPoint> primaryButtonInWindow() const override;
    std::optional<WindowPoint> cancelButtonInWindow() const override;

    const char* typeName() const override { return "AlertLayer"; }

    // Views are children of this layer's tree; the pointers do not own them.
    engine::Sprite* background = nullptr;
    engine::Menu* menu = nullptr;
    engine::MenuItemSprite* okItem = nullptr;
    engine::MenuItemSprite* cancelItem = nullptr; // null for OK-only kinds
    engine::Sprite* message = nullptr;            // null for a value without a message
    int kind = AlertNoGold;
    AlertAnswers answers;

private:
    // Play the click, pop the top pop-up when `pop` and take this alert off the screen.
    void close(bool pop);
};

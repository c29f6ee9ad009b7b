#pragma once

#include "PopupInfo.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The pause menu (opened on the board) and the settings menu (opened on the title), one modal layer that
// picks its variant when built by looking for the board in the running scene. Every 15th touch that no
// button takes opens the host's redeem screen.
class MenuLayer : public engine::Layer, public PopupInfo {
public:
    using Ptr = std::shared_ptr<MenuLayer>;

    enum ButtonTag {
        kTagBack = 1,
        kTagGiveUp = 3,
        kTagGallery = 4,
        kTagHelp = 5,
        kTagSound = 7,
        kTagMusic = 8
    };
    static constexpr int kRedeemTaps = 15;

    // The caller adds the layer and pushes it on the pop-up stack. Null when it cannot be initialised.
    static Ptr create();
    static engine::Scene::Ptr scene();
    bool init() override;

    void menuBackCallback(engine::Node* sender);
    void reset(engine::Node* sender);

    // Counts and swallows every touch no button took.
    bool onTouchBegan(engine::Touch& touch) override;

    bool isPauseVariant() const { return pauseVariant_; }
    int tapCount() const { return tapCount_; }
    // The button with the tag in this variant, or null.
    engine::MenuItem* button(int tag) const;
    engine::MenuItem* resetButton() const { return resetItem_; }
    // The credits line "channel - version (code)"; null in the pause variant.
    engine::Node* versionLabel() const { return versionLabel_; }

    std::string popupName() const override { return "menu"; }
    std::optional<WindowPoint> primaryButtonInWindow() const override;

    const char* typeName() const override { return "MenuLayer"; }

    // Runs once the menu has left the screen, however it was closed.
    void setOnExit(std::function<void()> fn) { onExit_ = std::move(fn); }
    void onExit() override;

private:
    std::function<void()> onExit_;
    engine::Sprite* panel_ = nullptr;
    engine::Menu* menu_ = nullptr;
    engine::MenuItem* resetItem_ = nullptr;
    engine::Node* versionLabel_ = nullptr;
    bool pauseVariant_ = false;
    int tapCount_ = 0;
};

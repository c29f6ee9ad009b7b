#pragma once

#include "PopupInfo.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

#include <memory>
#include <optional>
#include <string>

// Three pages of instructions with arrows to turn them and a back button; a modal pop-up.
class HelpLayer : public engine::Layer, public PopupInfo {
public:
    using Ptr = std::shared_ptr<HelpLayer>;

    enum ButtonTag { kTagBack = 0, kTagLeft = 1, kTagRight = 2 };
    static constexpr int kPageCount = 3;

    // The caller adds the layer and pushes it on the pop-up stack. Null when it cannot be initialised.
    static Ptr create();
    static engine::Scene::Ptr scene();
    bool init() override;

    void on_click(engine::Node* sender);

    // Swallows every touch no button took.
    bool onTouchBegan(engine::Touch& touch) override;

    int page() const { return page_; }
    engine::Sprite* pageSprite() const { return pageSprite_; }
    engine::MenuItemSprite* leftArrow() const { return leftArrow_; }
    engine::MenuItemSprite* rightArrow() const { return rightArrow_; }
    engine::MenuItemSprite* backButton() const { return backItem_; }

    std::string popupName() const override { return "help"; }
    std::optional<WindowPoint> primaryButtonInWindow() const override;

    const char* typeName() const override { return "HelpLayer"; }

private:
    void showPage();

    engine::Sprite* panel_ = nullptr;
    engine::Sprite* pageSprite_ = nullptr;
    engine::MenuItemSprite* backItem_ = nullptr;
    engine::MenuItemSprite* leftArrow_ = nullptr;
    engine::MenuItemSprite* rightArrow_ = nullptr;
    int page_ = 1;
};

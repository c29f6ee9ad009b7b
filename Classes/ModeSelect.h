#pragma once

#include "engine/Layer.h"
#include "engine/Sprite.h"

#include <array>
#include <memory>
#include <vector>

// The title screen: seven endlessly scrolling landscape strips, the logo with play, collection, settings
// and help, and the notice line. Owns the back key while no board runs.
class ModeSelect : public engine::Layer {
public:
    using Ptr = std::shared_ptr<ModeSelect>;

    // Button tags, as menuBackCallback tells the buttons apart.
    enum ButtonTag { kTagGallery = 0, kTagPlay = 1, kTagSettings = 2, kTagHelp = 3 };
    // Pop-ups opened from here sit above everything of the title.
    static constexpr int kPopupZOrder = 10000;

    // A scene holding one new title layer; null when the layer cannot be built.
    static engine::Scene::Ptr scene();
    // Null when the layer cannot be initialised.
    static Ptr create();
    bool init() override;

    void menuBackCallback(engine::Node* sender);
    void keyBackClicked() override;
    void keyMenuClicked() override;
    // Scrolls the strips by dt seconds.
    void update(float dt) override;

    // Strips A to G (0 to 6) and the buttons, for the runner and the tests; views are owned by the tree.
    static constexpr int kStripCount = 7;
    const std::vector<engine::Sprite*>& stripSprites(int strip) const { return strips_[strip].sprites; }
    engine::Sprite* logo() const { return logo_; }
    engine::Node* button(ButtonTag tag) const;

    const char* typeName() const override { return "ModeSelect"; }

private:
    struct Strip {
        std::vector<engine::Sprite*> sprites;
    };
    std::array<Strip, kStripCount> strips_;
    engine::Sprite* logo_ = nullptr;
    engine::Node* buttonMenu_ = nullptr;
    float w_ = 0;
    float h_ = 0;
    bool leaving_ = false; // play was pressed: the board replaces this screen
};

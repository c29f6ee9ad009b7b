#pragma once

#include "PopupInfo.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

#include <memory>
#include <optional>
#include <string>

// The collection: the nine collection pictures in three rows, the first "bigOnes" of them shown. A modal
// pop-up that claims every touch its buttons do not take.
//
// Opened from the title (added at z-order 10000 and pushed on GameManager's popups), from the pause menu
// (added to the running scene at z-order 10000, taking the menu's entry on popups) or from the results panel
// (added to it at z-order 0, not pushed, setAfterGame(true)). Back pops and removes it; in the after-game
// form it empties popups and leaves for a new title scene.
class GalleryLayer : public engine::Layer, public PopupInfo {
public:
    using Ptr = std::shared_ptr<GalleryLayer>;

    static constexpr int kPictures = 9;

    static Ptr create();
    // A scene holding one collection (no screen uses it).
    static engine::Scene::Ptr scene();

    bool init() override;

    // Handler of the back button (tag not above 0) and of every picture (tag = sid, 1..9).
    void menuBackCallback(engine::Node* sender);

    void setAfterGame(bool afterGame) { afterGame_ = afterGame; }
    bool isAfterGame() const { return afterGame_; }

    bool onTouchBegan(engine::Touch& touch) override;

    // Pictures shown (min("bigOnes", 9), read once when built).
    int pictureCount() const { return pictureCount_; }
    // The picture button of sid 1..9, or null when not shown.
    engine::MenuItem* pictureButton(int sid) const;
    engine::MenuItem* backButton() const { return backButton_; }
    engine::Sprite* getBackground() const { return background_.get(); }

    const char* typeName() const override { return "GalleryLayer"; }
    std::string popupName() const override { return "gallery"; }
    // The back button.
    std::optional<WindowPoint> primaryButtonInWindow() const override;

private:
    engine::Sprite::Ptr background_;
    engine::MenuItem* pictures_[kPictures] = {}; // owned by the menu on the background
    engine::MenuItem* backButton_ = nullptr;
    int pictureCount_ = 0;
    bool afterGame_ = false;
};

// The detail pop-up of one collection item: its large picture and description over a veil. Built with
// create() then setup(sid); the caller adds it (the collection to itself at z-order 0, the board to itself at
// z-order 10000) and pushes it on popups. The close button pops popups and removes the pop-up.
class DetailLayer : public engine::Layer, public PopupInfo {
public:
    using Ptr = std::shared_ptr<DetailLayer>;

    static Ptr create();
    static engine::Scene::Ptr scene();

    bool init() override;
    // Builds the pop-up of collection entry sid (1..9).
    void setup(int sid);
    // The close button.
    void on_click(engine::Node* sender);

    bool onTouchBegan(engine::Touch& touch) override;

    // 0 before setup.
    int getSid() const { return sid_; }
    engine::MenuItem* closeButton() const { return closeButton_; }

    const char* typeName() const override { return "DetailLayer"; }
    // "detail:SID".
    std::string popupName() const override;
    std::optional<WindowPoint> primaryButtonInWindow() const override;

private:
    engine::MenuItem* closeButton_ = nullptr; // owned by its menu
    int sid_ = 0;
};

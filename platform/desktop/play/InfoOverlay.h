#pragma once

// A desktop panel over the running screen in the settings menu's style: the panel, a heading, the back
// button; on the pop-up stack (Escape closes it), swallowing every touch its buttons do not take. The keys
// list, the statistics and the replay list are drawn on it.

#include <memory>
#include <string>

#include "PopupInfo.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

class InfoOverlay : public engine::Layer, public PopupInfo {
public:
    static constexpr int kZOrder = 20001; // over the host's dialogs
    static constexpr int kTagClose = 1;

    // Over the running scene, with the tag (one overlay of a tag at a time); null without a scene.
    static std::shared_ptr<InfoOverlay> open(int tag, std::string name, const std::string& heading);
    // The same for an overlay made by a kind of its own; false (nothing shown) without a scene.
    bool setUp(int tag, std::string name, const std::string& heading);
    // The overlay of that tag shown in the running scene, or null.
    static InfoOverlay* shown(int tag);
    // A key that shows an overlay also hides it: closes the one of that tag that is shown (null), else opens.
    static std::shared_ptr<InfoOverlay> toggle(int tag, std::string name, const std::string& heading);
    void close();

    engine::Sprite& panel() { return *panel_; }
    // The menu the panel's buttons go in (the back button's).
    engine::Menu& buttons() { return *buttons_; }

    bool onTouchBegan(engine::Touch& touch) override;
    void keyBackClicked() override;
    std::string popupName() const override { return name_; }
    std::optional<WindowPoint> primaryButtonInWindow() const override;
    std::optional<WindowPoint> cancelButtonInWindow() const override;
    const char* typeName() const override { return "InfoOverlay"; }

private:
    std::string name_;
    engine::Sprite* panel_ = nullptr;
    engine::Menu* buttons_ = nullptr;
    engine::MenuItem* closeItem_ = nullptr;
};

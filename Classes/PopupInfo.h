#pragma once

#include <optional>
#include <string>

// What a pop-up layer tells the headless runner and the keyboard focus ring about itself. Every pop-up
// layer (alert, menu, gallery, detail, help, tool confirmation) implements it beside its engine layer base.
class PopupInfo {
public:
    struct WindowPoint {
        float x = 0;
        float y = 0;
    };

    virtual ~PopupInfo() = default;

    // "alert:K", "menu", "gallery", "detail:SID", "help", "tool-confirm:T".
    virtual std::string popupName() const = 0;
    // Centre of the button that closes or confirms the pop-up, in window points.
    virtual std::optional<WindowPoint> primaryButtonInWindow() const = 0;
    // Centre of the cancel button, when the pop-up has one.
    virtual std::optional<WindowPoint> cancelButtonInWindow() const { return std::nullopt; }
};

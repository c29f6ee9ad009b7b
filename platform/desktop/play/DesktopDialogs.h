#pragma once

// The desktop host's own screens, drawn in the game window like the game's pop-ups: the rating prompt and
// the redeem screen. They lie over the running scene, swallow touches, sit on the pop-up stack (so the back
// key closes them) and call the host's answers when the player confirms.

#include <functional>
#include <optional>
#include <string>

#include "PopupInfo.h"
#include "Tags.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"

class DesktopDialog : public engine::Layer, public PopupInfo {
public:
    using Ptr = std::shared_ptr<DesktopDialog>;
    static constexpr int kZOrder = 20000;
    static constexpr int kTag = tags::kDialog;
    static constexpr std::size_t kMaxCodeLength = 24;
    enum ButtonTag { kTagConfirm = 1, kTagDismiss = 2 };

    // What the redeem screen does with a code: the gold it grants, or nullopt for a code it does not know.
    using Redeemer = std::function<std::optional<int>(const std::string& code)>;

    // Shows the prompt with "Rate" and "Not now"; Rate calls onRate.
    static Ptr showRating(const std::string& prompt, std::function<void()> onRate);
    // Shows the code field with "Redeem" and "Cancel"; a known code closes the screen and calls onGranted.
    static Ptr showRedeem(Redeemer redeem, std::function<void(int amount)> onGranted);
    // The dialog shown in the running scene, or null.
    static DesktopDialog* shown();
    // Pops dialogs whose scene was replaced under them off the pop-up stack (run once a frame).
    static void forgetDetached();

    // Typing into the redeem screen's field (letters, digits and '-'; anything else is ignored).
    void typeText(const std::string& text);
    void backspace();
    const std::string& code() const { return code_; }
    const std::string& message() const;
    bool isRedeem() const { return static_cast<bool>(redeem_); }

    void confirm();
    void dismiss();

    bool onTouchBegan(engine::Touch& touch) override;
    std::string popupName() const override { return redeem_ ? "host:redeem" : "host:rating"; }
    std::optional<WindowPoint> primaryButtonInWindow() const override;
    std::optional<WindowPoint> cancelButtonInWindow() const override;
    const char* typeName() const override { return "DesktopDialog"; }

private:
    static Ptr build(const std::string& text, const std::string& confirmCaption,
                     const std::string& dismissCaption);
    void close();
    void showCode();

    engine::LabelTTF* text_ = nullptr;
    engine::LabelTTF* field_ = nullptr;
    engine::MenuItem* confirmItem_ = nullptr;
    engine::MenuItem* dismissItem_ = nullptr;
    std::function<void()> onRate_;
    Redeemer redeem_;
    std::function<void(int)> onGranted_;
    std::string code_;
    std::string message_;
};

// A short line over the running screen that fades out by itself.
void showToast(const std::string& text);
// The volume keys' note: the new level, and under it why it is not heard (detail, may be empty). It sits
// where it covers no text: under the sound switches when a menu shows them, else in the screen's top right.
void showVolumeNote(const std::string& level, const std::string& detail);

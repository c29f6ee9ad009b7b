/*
 * Builds dialogs over the running scene from a dimming layer, a panel, a text and two buttons.
 * build makes the common part and registers the dialog twice, as a child of the scene and on the
 * popups stack of GameManager; showRating and showRedeem then fill in the callbacks. A filled
 * redeem_ is what turns a dialog into a code screen, and typing and confirming depend on it. close
 * undoes both registrations, and confirm calls it before handing over to the host's callback.
 * Toasts are separate: they join no stack and remove themselves.
 */
#include "DesktopDialogs.h"

#include <cctype>

#include "GameManager.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Sprite.h"

using engine::Director;
using engine::Vec2;

namespace {

constexpr engine::Color3B kInk{60, 50, 90};
constexpr float kFontSize = 30;
constexpr float kCaptionSize = 32;

// The bounding box is in the parent's coordinates, so the parent has to convert it, not the item.
// A missing or detached item gives no point.
std::optional<PopupInfo::WindowPoint> centreInWindow(engine::Node* item) {
    if (!item || !item->getParent())
        return std::nullopt;
    const engine::Rect r = item->boundingBox();
    const Vec2 p = item->getParent()->convertToWorldSpace(
        {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
    return PopupInfo::WindowPoint{p.x, p.y};
}

engine::MenuItem::Ptr button(const char* normal, const char* pressed, const std::string& caption,
                             engine::MenuItem::Callback callback) {
    auto item = engine::MenuItemImage::create(normal, pressed, std::move(callback));
    if (!item)
        return nullptr;
    // Bold white on a dark rim, as the game's own button captions are drawn.
    const engine::Size s = item->getContentSize();
    const Vec2 centre{s.width / 2, s.height / 2 + 3};
    constexpr float kRim = 2;
    // Eight copies of the caption, each shifted by 2 points, form the rim at order 1. The
    // unshifted caption goes on top at order 2, since otherwise the dark copies would cover it.
    for (const Vec2 offset : {Vec2{-kRim, 0}, Vec2{kRim, 0}, Vec2{0, -kRim}, Vec2{0, kRim},
                              Vec2{-kRim, -kRim}, Vec2{kRim, kRim}, Vec2{-kRim, kRim}, Vec2{kRim, -kRim}}) {
        if (auto rim = engine::LabelTTF::create(caption, "Helvetica-Bold", kCaptionSize)) {
            rim->setColor(kInk);
            rim->setPosition(centre.x + offset.x, centre.y + offset.y);
            item->addChild(rim, 1);
        }
    }
    if (auto label = engine::LabelTTF::create(caption, "Helvetica-Bold", kCaptionSize)) {
        label->setPosition(centre.x, centre.y);
        item->addChild(label, 2);
    }
    return item;
}

// The dialog's own words in the game's language.
const char* words(const char* english, const char* chinese) {
    return GameManager::sharedGameManager()->isEnglish ? english : chinese;
}

} // namespace

// The scene owns the dialog, so the returned pointer is good only while it stays attached. The
// cast gives null if some other kind of node carries the tag.
DesktopDialog* DesktopDialog::shown() {
    auto scene = Director::instance().getRunningScene();
    return scene ? dynamic_cast<DesktopDialog*>(scene->getChildByTag(kTag).get()) : nullptr;
}

// Works from the top of the stack only and stops at the first entry that is still running or is
// not a DesktopDialog. A detached dialog under another pop-up therefore waits until that one is
// gone.
void DesktopDialog::forgetDetached() {
    auto& popups = GameManager::sharedGameManager()->popups;
    while (auto* top = dynamic_cast<DesktopDialog*>(popups.back())) {
        if (top->isRunning())
            break;
        popups.pop_back();
    }
}

DesktopDialog::Ptr DesktopDialog::build(const std::string& text, const std::string& confirmCaption,
                                        const std::string& dismissCaption) {
    auto scene = Director::instance().getRunningScene();
    if (!scene)
        return nullptr;
    // One host screen at a time: a second request replaces the first.
    if (auto* old = shown())
        old->close();
    // From here to the panel check a failure returns before the dialog joins the scene or the
    // stack, so nothing half built is left behind. An earlier dialog has already been closed by
    // then.
    auto dialog = engine::makeNode<DesktopDialog>();
    if (!dialog)
        return nullptr;
    const engine::Size win = Director::instance().getWinSize();
    dialog->addChild(engine::LayerColor::create({0, 0, 0, 128}));

    auto panel = engine::Sprite::create("alert_bg.png");
    if (!panel)
        return nullptr;
    panel->setPosition(win.width / 2, win.height / 2);
    dialog->addChild(panel);
    const engine::Size ps = panel->getContentSize();

    auto label = engine::LabelTTF::create(text, "Helvetica", kFontSize, {ps.width - 80, 0},
                                          engine::TextAlignment::Center);
    if (label) {
        label->setColor(kInk);
        label->setPosition(ps.width / 2, ps.height * 0.66f);
        panel->addChild(label);
        dialog->text_ = label.get();
    }

    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    panel->addChild(menu);
    // The buttons are descendants of the dialog, so a shared pointer captured in their callbacks
    // would form a cycle and keep the dialog alive after its removal.
    DesktopDialog* self = dialog.get();
    auto ok = button("alert_ok_1.png", "alert_ok_2.png", confirmCaption,
                     [self](engine::Node*) { self->confirm(); });
    auto cancel = button("alert_cancel_1.png", "alert_cancel_2.png", dismissCaption,
                         [self](engine::Node*) { self->dismiss(); });
    // A button whose images did not load is left out. Its member stays null, and the matching
    // window point is then empty.
    if (ok) {
        ok->setTag(kTagConfirm);
        ok->setPosition(ps.width * 0.3f, 76);
        menu->addChild(ok);
        dialog->confirmItem_ = ok.get();
    }
    if (cancel) {
        cancel->setTag(kTagDismiss);
        cancel->setPosition(ps.width * 0.7f, 76);
        menu->addChild(cancel);
        dialog->dismissItem_ = cancel.get();
    }

    dialog->setTouchMode(engine::TouchMode::OneByOne);
    dialog->setTouchPriority(engine::kMenuTouchPriority);
    dialog->setSwallowsTouches(true);
    dialog->setTouchEnabled(true);
    scene->addChild(dialog, kZOrder, kTag);
    GameManager::sharedGameManager()->popups.push_back(dialog);
    return dialog;
}

DesktopDialog::Ptr DesktopDialog::showRating(const std::string& prompt, std::function<void()> onRate) {
    auto dialog = build(prompt, words("Rate", "去评分"), words("Not now", "以后再说"));
    if (dialog)
        dialog->onRate_ = std::move(onRate);
    return dialog;
}

DesktopDialog::Ptr DesktopDialog::showRedeem(Redeemer redeem, std::function<void(int)> onGranted) {
    auto dialog = build(words("Type your gift code:", "请输入兑换码："), words("Redeem", "兑换"),
                        words("Cancel", "取消"));
    if (!dialog)
        return nullptr;
    // The redeemer arrives only after build, so everything that asks for redeem_ sees a rating
    // dialog until this line. An empty function would leave it one for good.
    dialog->redeem_ = std::move(redeem);
    dialog->onGranted_ = std::move(onGranted);
    if (dialog->text_) {
        dialog->text_->setPosition(dialog->text_->getPositionX(), 290);
        // The field is placed in the panel beside the text, so its coordinates are the panel's. A
        // fixed-width font is tried first, with Helvetica as the fallback.
        auto field = engine::LabelTTF::create("_", "DejaVuSansMono.ttf", 36);
        if (!field)
            field = engine::LabelTTF::create("_", "Helvetica", 36);
        if (field) {
            field->setColor({30, 30, 30});
            field->setPosition(dialog->text_->getPositionX(), 200);
            dialog->text_->getParent()->addChild(field);
            dialog->field_ = field.get();
        }
    }
    return dialog;
}

const std::string& DesktopDialog::message() const {
    return message_;
}

void DesktopDialog::showCode() {
    if (field_)
        field_->setString(code_ + "_");
}

// Filters byte by byte and stops at kMaxCodeLength, so a long paste is cut rather than refused.
// For example, "ab-1 c" adds "AB-1C".
void DesktopDialog::typeText(const std::string& text) {
    if (!redeem_)
        return;
    for (char c : text) {
        // The character functions are undefined for negative values, which a plain char can hold
        // for bytes above 127.
        const auto u = static_cast<unsigned char>(c);
        if (code_.size() >= kMaxCodeLength)
            break;
        if (std::isalnum(u) || c == '-')
            code_ += static_cast<char>(std::toupper(u));
    }
    showCode();
}

void DesktopDialog::backspace() {
    if (!redeem_ || code_.empty())
        return;
    code_.pop_back();
    showCode();
}

void DesktopDialog::confirm() {
    GameManager::sharedGameManager()->play(SoundClick);
    if (redeem_) {
        // With nothing typed the screen stays open and the redeemer is not asked.
        if (code_.empty())
            return;
        const auto amount = redeem_(code_);
        // This tests whether there is an answer, not its size: a grant of 0 still counts as
        // success. A refusal keeps the dialog open with the field emptied for another try.
        if (!amount) {
            message_ = words("That code is not known, or was used already.", "兑换码无效或已被使用。");
            if (text_)
                text_->setString(message_);
            code_.clear();
            showCode();
            return;
        }
        // close may destroy this dialog together with its members, so the callback is copied out
        // first. Running it after close also lets it open a new dialog with this one already off
        // the stack.
        auto granted = onGranted_;
        close();
        if (granted)
            granted(*amount);
        return;
    }
    auto rate = onRate_;
    close();
    if (rate)
        rate();
}

void DesktopDialog::dismiss() {
    GameManager::sharedGameManager()->play(SoundClick);
    close();
}

void DesktopDialog::close() {
    // Removing the layer may drop its last reference; keep it until this returns.
    const auto self = sharedPtr();
    auto& popups = GameManager::sharedGameManager()->popups;
    // Only the top entry may be popped, or another pop-up would lose its place. If this dialog
    // lies deeper, forgetDetached drops it once it comes to the top.
    if (popups.back() == this)
        popups.pop_back();
    removeFromParent(true);
}

// Claiming each touch, together with the swallowing set in build, keeps taps beside the buttons
// from passing on to listeners further down.
bool DesktopDialog::onTouchBegan(engine::Touch& /*touch*/) {
    return true;
}

std::optional<PopupInfo::WindowPoint> DesktopDialog::primaryButtonInWindow() const {
    return centreInWindow(confirmItem_);
}

std::optional<PopupInfo::WindowPoint> DesktopDialog::cancelButtonInWindow() const {
    return centreInWindow(dismissItem_);
}

void showToast(const std::string& text) {
    auto scene = Director::instance().getRunningScene();
    if (!scene)
        return;
    constexpr int kToastTag = 1012;
    // At most one toast is kept in a scene: a new one replaces the old at once instead of piling
    // up.
    if (auto old = scene->getChildByTag(kToastTag))
        old->removeFromParent(true);
    auto label = engine::LabelTTF::create(text, "Helvetica-Bold", 30);
    if (!label)
        return;
    const engine::Size win = Director::instance().getWinSize();
    const engine::Size ls = label->getContentSize();
    // The padding is 24 points at each side and 12 above and below. A label 200 wide gets a box
    // 248 wide, with the label centred at 124.
    auto box = engine::LayerColor::create({40, 32, 64, 200}, ls.width + 48, ls.height + 24);
    box->setPosition(win.width / 2 - (ls.width + 48) / 2, win.height * 0.78f);
    label->setColor({255, 244, 214});
    label->setPosition((ls.width + 48) / 2, (ls.height + 24) / 2);
    box->addChild(label);
    scene->addChild(box, DesktopDialog::kZOrder + 2, kToastTag);
    // After 1.2 seconds the box removes itself. The callback holds it weakly, because the box runs
    // the action and a strong reference would tie the two together.
    box->runAction(engine::Sequence::create(
        {engine::DelayTime::create(1.2f), engine::CallFunc::create([weak = std::weak_ptr<engine::Node>(box)] {
             if (auto b = weak.lock())
                 b->removeFromParent(true);
         })}));
}

/*
 * Shows a two-button dialog over the running scene, either a rating question or a gift code entry,
 * and two kinds of short notes that go away by themselves. Both dialogs come from one builder,
 * which puts the finished dialog on the scene and on the game's popup list; closing takes it off
 * again. The callbacks stored afterwards decide what the confirm button does and whether typed
 * text is taken. Notes stay off the popup list and are told apart by tag, so a new one replaces
 * only its own kind.
 */
#include "DesktopDialogs.h"

#include <algorithm>
#include <cctype>
#include <string_view>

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

// The bounding box is in the parent's coordinates, so the parent does the conversion: a box at
// (100, 40) of size 200 by 72 has its centre at (200, 76) there, before it becomes a window point.
// Without an item or a parent there is no point to give.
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
    // Eight ink copies, each shifted by up to 2 points, lie at z 1 and the caption at z 2, so the
    // ink shows only around the letters.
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
    // The language is read at the call, so a dialog already on screen keeps the words it was built
    // with.
    return GameManager::sharedGameManager()->isEnglish ? english : chinese;
}

} // namespace

DesktopDialog* DesktopDialog::shown() {
    // The pointer does not own the dialog; it holds only as long as something else, such as the
    // scene, keeps the dialog alive.
    auto scene = Director::instance().getRunningScene();
    return scene ? dynamic_cast<DesktopDialog*>(scene->getChildByTag(kTag).get()) : nullptr;
}

void DesktopDialog::forgetDetached() {
    auto& popups = GameManager::sharedGameManager()->popups;
    // A dialog that left together with its scene did not pass through close, so its entry can
    // still be on top of the list. The loop drops such entries and stops at the first one that is
    // running or is another kind of popup.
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
    auto dialog = engine::makeNode<DesktopDialog>();
    if (!dialog)
        return nullptr;
    const engine::Size win = Director::instance().getWinSize();
    dialog->addChild(engine::LayerColor::create({0, 0, 0, 128}));

    // If the panel cannot be made, the earlier dialog is already closed but the new one is on
    // neither the scene nor the popup list, as it joins both only at the end.
    auto panel = engine::Sprite::create("alert_bg.png");
    if (!panel)
        return nullptr;
    panel->setPosition(win.width / 2, win.height / 2);
    dialog->addChild(panel);
    const engine::Size ps = panel->getContentSize();

    // Text 80 points narrower than the panel and centred in it keeps 40 points free on either
    // side.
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
    // The callbacks take a plain pointer because the dialog owns the buttons through its panel and
    // menu; a shared pointer here would be a cycle that keeps the dialog alive for good.
    DesktopDialog* self = dialog.get();
    auto ok = button("alert_ok_1.png", "alert_ok_2.png", confirmCaption,
                     [self](engine::Node*) { self->confirm(); });
    auto cancel = button("alert_cancel_1.png", "alert_cancel_2.png", dismissCaption,
                         [self](engine::Node*) { self->dismiss(); });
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

    // Swallowing works together with onTouchBegan, which claims every touch it is offered, to keep
    // touches from the scene underneath.
    dialog->setTouchMode(engine::TouchMode::OneByOne);
    dialog->setTouchPriority(engine::kMenuTouchPriority);
    dialog->setSwallowsTouches(true);
    dialog->setTouchEnabled(true);
    // From here the dialog is both in the scene and on the popup list, and close has to undo both.
    scene->addChild(dialog, kZOrder, kTag);
    GameManager::sharedGameManager()->popups.push_back(dialog);
    return dialog;
}

DesktopDialog::Ptr DesktopDialog::showRating(const std::string& prompt, std::function<void()> onRate) {
    auto dialog = build(prompt, words("Rate", "去评分"), words("Not now", "以后再说"));
    // redeem_ stays empty for a rating, which is how confirm, typeText and backspace tell the two
    // dialogs apart.
    if (dialog)
        dialog->onRate_ = std::move(onRate);
    return dialog;
}

DesktopDialog::Ptr DesktopDialog::showRedeem(Redeemer redeem, std::function<void(int)> onGranted) {
    auto dialog = build(words("Type your gift code:", "请输入兑换码："), words("Redeem", "兑换"),
                        words("Cancel", "取消"));
    if (!dialog)
        return nullptr;
    dialog->redeem_ = std::move(redeem);
    dialog->onGranted_ = std::move(onGranted);
    if (dialog->text_) {
        dialog->text_->setPosition(dialog->text_->getPositionX(), 290);
        auto field = engine::LabelTTF::create("_", "DejaVuSansMono.ttf", 36);
        if (!field)
            field = engine::LabelTTF::create("_", "Helvetica", 36);
        // Without a field the dialog still works: typed characters collect in code_ and can be
        // redeemed, they are just not drawn.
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
    // The underscore marks the typing position and is not part of the code: AB-1 is drawn as
    // AB-1_.
    if (field_)
        field_->setString(code_ + "_");
}

void DesktopDialog::typeText(const std::string& text) {
    if (!redeem_)
        return;
    // Other characters are skipped and letters become capitals, so "ab 1-c" adds AB1-C. The length
    // is checked before each character, so a long paste is cut at the limit.
    for (char c : text) {
        // std::isalnum and std::toupper are undefined for negative values, which a plain char can
        // hold for bytes above 127.
        const auto u = static_cast<unsigned char>(c);
        if (code_.size() >= kMaxCodeLength)
            break;
        if (std::isalnum(u) || c == '-')
            code_ += static_cast<char>(std::toupper(u));
    }
    showCode();
}

void DesktopDialog::backspace() {
    // pop_back on an empty string is undefined, so the empty case has to stop here.
    if (!redeem_ || code_.empty())
        return;
    code_.pop_back();
    showCode();
}

void DesktopDialog::confirm() {
    GameManager::sharedGameManager()->play(SoundClick);
    if (redeem_) {
        // Confirming with nothing typed leaves the dialog open and does not call the redeemer.
        if (code_.empty())
            return;
        const auto amount = redeem_(code_);
        // A refused code keeps the dialog open: the reason replaces the prompt and the entry is
        // emptied for another try.
        if (!amount) {
            message_ = words("That code is not known, or was used already.", "兑换码无效或已被使用。");
            if (text_)
                text_->setString(message_);
            code_.clear();
            showCode();
            return;
        }
        // The callback is copied out first because closing may end the dialog's life and its
        // members with it. It runs after the close, so it can open another dialog without this one
        // in the way.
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
    // Only the top entry is popped, and only if it is this dialog, so closing never takes another
    // popup's entry off the list.
    if (popups.back() == this)
        popups.pop_back();
    removeFromParent(true);
}

bool DesktopDialog::onTouchBegan(engine::Touch& /*touch*/) {
    return true;
}

std::optional<PopupInfo::WindowPoint> DesktopDialog::primaryButtonInWindow() const {
    return centreInWindow(confirmItem_);
}

std::optional<PopupInfo::WindowPoint> DesktopDialog::cancelButtonInWindow() const {
    return centreInWindow(dismissItem_);
}

namespace {

// Over everything of the scene, in place of the one of the same tag, gone by itself after some seconds.
void showForAWhile(engine::Node& scene, const std::shared_ptr<engine::Node>& node, int tag, float seconds) {
    if (auto old = scene.getChildByTag(tag))
        old->removeFromParent(true);
    scene.addChild(node, DesktopDialog::kZOrder + 2, tag);
    // The node holds the action and the action holds the callback, so a strong pointer in it would
    // form a cycle. The weak one also copes with a node that was replaced before its time ran out.
    node->runAction(
        engine::Sequence::create({engine::DelayTime::create(seconds),
                                  engine::CallFunc::create([weak = std::weak_ptr<engine::Node>(node)] {
                                      if (auto n = weak.lock())
                                          n->removeFromParent(true);
                                  })}));
}

} // namespace

void showToast(const std::string& text) {
    auto scene = Director::instance().getRunningScene();
    if (!scene)
        return;
    constexpr int kToastTag = 1012;
    auto label = engine::LabelTTF::create(text, "Helvetica-Bold", 30);
    if (!label)
        return;
    const engine::Size win = Director::instance().getWinSize();
    const engine::Size ls = label->getContentSize();
    // The box adds 24 points at each side and 12 above and below: a label of 200 by 36 gets a box
    // of 248 by 60 with its centre at (124, 30).
    auto box = engine::LayerColor::create({40, 32, 64, 200}, ls.width + 48, ls.height + 24);
    box->setPosition(win.width / 2 - (ls.width + 48) / 2, win.height * 0.78f);
    label->setColor({255, 244, 214});
    label->setPosition((ls.width + 48) / 2, (ls.height + 24) / 2);
    box->addChild(label);
    showForAWhile(*scene, box, kToastTag, 1.2f);
}

namespace {

// The sound switch (tag 7) of a shown menu (settings or pause), or null; pause: the menu has its give-up
// button (tag 3) under the switches, so no room there.
engine::Node* soundSwitchShown(engine::Node& node, bool& pause, bool inMenu = false) {
    // A hidden node ends the search for its whole subtree, so a menu that exists but is not
    // showing does not count.
    if (!node.isVisible())
        return nullptr;
    // Once a MenuLayer is met, all its descendants count as inside it; tags 3 and 7 on items
    // elsewhere are ignored.
    inMenu = inMenu || std::string_view(node.typeName()) == "MenuLayer";
    if (inMenu && dynamic_cast<engine::MenuItem*>(&node)) {
        if (node.getTag() == 3)
            pause = true;
        if (node.getTag() == 7 && dynamic_cast<engine::MenuItemToggle*>(&node))
            return &node;
    }
    engine::Node* found = nullptr;
    // The loop goes on after a match because the give-up button may come after the switch, and
    // stopping early would leave pause unset. With several matches the last one wins.
    for (const auto& child : node.getChildren())
        if (auto* f = soundSwitchShown(*child, pause, inMenu))
            found = f;
    return found;
}

} // namespace

void showVolumeNote(const std::string& level, const std::string& detail) {
    auto scene = Director::instance().getRunningScene();
    if (!scene)
        return;
    // This tag differs from the toast's, so a note and a toast can be up together, while a newer
    // note replaces the older one and starts its time anew.
    constexpr int kNoteTag = 1013;
    // Ink on cream in a dark rim, as the menu's own plates are drawn.
    constexpr engine::Color4B kRim{50, 44, 72, 255};
    constexpr engine::Color4B kCream{255, 250, 238, 250};
    constexpr float kBorder = 3, kPadX = 18, kPadY = 3, kGap = 0;
    auto first = engine::LabelTTF::create(level, "Helvetica-Bold", 24);
    if (!first)
        return;
    auto second = detail.empty() ? nullptr : engine::LabelTTF::create(detail, "Helvetica", 19);
    const engine::Size a = first->getContentSize();
    const engine::Size b = second ? second->getContentSize() : engine::Size{0, 0};
    // For a level of 120 by 28 and a detail of 160 by 22, the width is 160 + 36 + 6 = 202 and the
    // height 28 + 22 + 6 + 6 = 62. The level is then centred at y 42 and the detail at y 17, so
    // they meet at 28 without overlapping.
    const float w = std::max(a.width, b.width) + 2 * kPadX + 2 * kBorder;
    const float h = a.height + (second ? b.height + kGap : 0) + 2 * kPadY + 2 * kBorder;
    auto box = engine::LayerColor::create(kRim, w, h);
    auto inside = engine::LayerColor::create(kCream, w - 2 * kBorder, h - 2 * kBorder);
    inside->setPosition(kBorder, kBorder);
    box->addChild(inside);
    first->setColor({50, 44, 72});
    first->setPosition(w / 2, h - kBorder - kPadY - a.height / 2);
    box->addChild(first, 1);
    if (second) {
        second->setColor({150, 60, 50});
        second->setPosition(w / 2, kBorder + kPadY + b.height / 2);
        box->addChild(second, 1);
    }
    const engine::Size win = Director::instance().getWinSize();
    // The screens' top right holds no text (the board's is beside its bottle).
    Vec2 at{win.width - 24 - w, win.height - 100 - h};
    bool pause = false;
    if (engine::Node* toggle = soundSwitchShown(*scene, pause)) {
        // In the settings the note's centre lies 172 points below the switch's: with the switch at
        // y 600 and a height of 62, the lower edge is at 600 - 172 - 31 = 397.
        const engine::Rect r = toggle->boundingBox();
        const Vec2 c = toggle->getParent()->convertToWorldSpace(
            {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
        // Settings: between the switch plate and the credits, centred on the menu. Pause: its buttons fill
        // the panel, so beside the board's tools, under the panel.
        at = pause ? Vec2{win.width - 24 - w, 10} : Vec2{win.width / 2 - w / 2, c.y - 172 - h / 2};
    }
    box->setPosition(at.x, at.y);
    showForAWhile(*scene, box, kNoteTag, 1.6f);
}

#include "KeysOverlay.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "GameManager.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

using engine::Director;
using engine::Vec2;

namespace {

constexpr engine::Color3B kInk{60, 50, 90};
constexpr engine::Color3B kSoftInk{110, 96, 130};

struct Row {
    const char* keys;
    const char* english;
    const char* chineseKeys;
    const char* chinese;
};

// Every key the window answers to, and nothing else.
constexpr Row kRows[] = {
    {"← ↑ → ↓", "Move the cursor", "← ↑ → ↓", "移动光标"},
    {"Space, Enter", "Slide, or press the ringed button", "空格键、回车键", "推动一行，或按下选中的按钮"},
    {"Shift+arrow", "Rotate a line (power)", "Shift+方向键", "大招时旋转一行或一列"},
    {"Tab, Shift+Tab", "Ring the next button", "Tab 键、Shift+Tab", "切换选中的按钮"},
    {"H", "Show a hint", "H 键", "提示一步"},
    {"Esc", "Back: close, pause, quit", "Esc 键", "返回：关闭、暂停、退出"},
    {"F11, Alt+Enter", "Fullscreen on or off", "F11、Alt+回车键", "切换全屏"},
    {"−   +", "Music quieter, louder", "−   +", "音乐音量减小、增大"},
    {"[   ]", "Effects quieter, louder", "[   ]", "音效音量减小、增大"},
    {"F1, ?", "This list", "F1、?", "显示或关闭本列表"},
};

bool english() {
    return GameManager::sharedGameManager()->isEnglish;
}

std::optional<PopupInfo::WindowPoint> centreInWindow(engine::Node* item) {
    if (!item || !item->getParent())
        return std::nullopt;
    const engine::Rect r = item->boundingBox();
    const Vec2 p = item->getParent()->convertToWorldSpace(
        {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
    return PopupInfo::WindowPoint{p.x, p.y};
}

} // namespace

KeysOverlay* KeysOverlay::shown() {
    auto scene = Director::instance().getRunningScene();
    return scene ? dynamic_cast<KeysOverlay*>(scene->getChildByTag(kTag).get()) : nullptr;
}

void KeysOverlay::toggle() {
    if (KeysOverlay* open = shown())
        open->close();
    else
        show();
}

KeysOverlay* KeysOverlay::show() {
    if (KeysOverlay* open = shown())
        return open;
    auto scene = Director::instance().getRunningScene();
    if (!scene)
        return nullptr;
    auto overlay = engine::makeNode<KeysOverlay>();
    if (!overlay)
        return nullptr;
    const engine::Size win = Director::instance().getWinSize();
    overlay->addChild(engine::LayerColor::create({0, 0, 0, 128}));
    auto panel = engine::Sprite::create("setting_bg.png");
    if (!panel)
        return nullptr;
    panel->setPosition(win.width / 2, win.height / 2);
    overlay->addChild(panel);
    const engine::Size ps = panel->getContentSize();
    const bool en = english();

    // On the panel's heading pill, white as the game's headings.
    if (auto heading = engine::LabelTTF::create(en ? "Keys" : "按键", "Helvetica-Bold", 44)) {
        heading->setPosition(ps.width / 2, ps.height - 62);
        panel->addChild(heading);
    }
    // Two columns: the keys right-aligned against the middle line, what they do left-aligned after it.
    const float keysRight = 222, textLeft = 240, textWidth = ps.width - textLeft - 36;
    const float top = ps.height - 140;
    // The rows share the room down to the back button.
    constexpr int kRowCount = static_cast<int>(std::size(kRows));
    const float pitch = std::min(50.0f, (top - 160) / float(kRowCount - 1));
    float y = top;
    for (const Row& row : kRows) {
        if (auto keys = engine::LabelTTF::create(en ? row.keys : row.chineseKeys, "Helvetica-Bold", 21)) {
            keys->setColor(kInk);
            keys->setAnchorPoint({1, 0.5f});
            keys->setPosition(keysRight, y);
            panel->addChild(keys);
        }
        auto text = engine::LabelTTF::create(en ? row.english : row.chinese, "Helvetica", 20, {textWidth, 0},
                                             engine::TextAlignment::Left);
        if (text) {
            text->setColor(kSoftInk);
            text->setAnchorPoint({0, 0.5f});
            text->setPosition(textLeft, y);
            panel->addChild(text);
        }
        y -= pitch;
    }

    // The settings menu's own back button.
    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    panel->addChild(menu, 1);
    KeysOverlay* self = overlay.get();
    auto back =
        engine::MenuItemImage::create("setting_back_bg1.png", "setting_back_bg2.png", [self](engine::Node*) {
            GameManager::sharedGameManager()->play(1);
            self->close();
        });
    if (back) {
        back->setTag(kTagClose);
        back->setPosition(ps.width / 2, 78);
        if (auto caption = engine::Sprite::create(en ? "en_gallery_back.png" : "cn_gallery_back.png")) {
            const engine::Size bs = back->getContentSize();
            caption->setPosition(bs.width / 2, bs.height / 2);
            back->addChild(caption, 1);
        }
        menu->addChild(back);
        overlay->closeItem_ = back.get();
    }

    overlay->setTouchMode(engine::TouchMode::OneByOne);
    overlay->setTouchPriority(engine::kMenuTouchPriority);
    overlay->setSwallowsTouches(true);
    overlay->setTouchEnabled(true);
    overlay->setKeypadEnabled(true);
    scene->addChild(overlay, kZOrder, kTag);
    GameManager::sharedGameManager()->popups.push_back(overlay.get());
    return overlay.get();
}

void KeysOverlay::close() {
    // Removing the layer may drop its last reference; keep it until this returns.
    const auto self = sharedPtr();
    auto& popups = GameManager::sharedGameManager()->popups;
    // Taken out wherever it stands, so no stale entry is left for a back key to pop. The others are held
    // while the stack is rebuilt: the stack may be their last owner (an alert already off its scene).
    std::vector<engine::Layer::Ptr> others;
    for (std::size_t i = 0; i < popups.size(); ++i)
        if (popups[i] != this)
            others.push_back(std::static_pointer_cast<engine::Layer>(popups[i]->sharedPtr()));
    if (others.size() != popups.size()) {
        popups.clear();
        for (const engine::Layer::Ptr& layer : others)
            popups.push_back(layer);
    }
    removeFromParent(true);
}

bool KeysOverlay::onTouchBegan(engine::Touch& /*touch*/) {
    return true;
}

void KeysOverlay::keyBackClicked() {
    // The screen's own back handler closes the top pop-up first; where it does not (the results panel),
    // the list closes itself.
    if (isRunning())
        close();
}

std::optional<PopupInfo::WindowPoint> KeysOverlay::primaryButtonInWindow() const {
    return centreInWindow(closeItem_);
}

std::optional<PopupInfo::WindowPoint> KeysOverlay::cancelButtonInWindow() const {
    return centreInWindow(closeItem_);
}

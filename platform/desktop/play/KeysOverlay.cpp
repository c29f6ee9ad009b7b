/*
 * Lists the game's keyboard shortcuts in a pop-up over the running scene, in English or Chinese.
 * Whether the list is open is not stored anywhere: it is looked up by tag among the scene's
 * children, and both toggling and showing begin with that lookup. Opening builds the overlay with
 * setUp, then puts a pair of labels on its panel for each table row.
 */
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
    {"S", "Statistics", "S 键", "统计"},
    {"R", "Replays", "R 键", "回放列表"},
    {"Esc", "Back: close, pause, quit", "Esc 键", "返回：关闭、暂停、退出"},
    {"F11, Alt+Enter", "Fullscreen on or off", "F11、Alt+回车键", "切换全屏"},
    {"−   +", "Music quieter, louder", "−   +", "音乐音量减小、增大"},
    {"[   ]", "Effects quieter, louder", "[   ]", "音效音量减小、增大"},
    {"F1, ?", "This list", "F1、?", "显示或关闭本列表"},
};

bool english() {
    return GameManager::sharedGameManager()->isEnglish;
}

} // namespace

// A child that has the tag but is of another type fails the cast and counts as not shown.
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
    // Read once at opening: a list that is already open keeps its language.
    const bool en = english();
    auto overlay = engine::makeNode<KeysOverlay>();
    if (!overlay || !overlay->setUp(kTag, "keys", en ? "Keys" : "按键"))
        return nullptr;
    engine::Sprite& panel = overlay->panel();
    const engine::Size ps = panel.getContentSize();
    // Two columns: the keys right-aligned against the middle line, what they do left-aligned after it.
    const float keysRight = 222, textLeft = 240, textWidth = ps.width - textLeft - 36;
    const float top = ps.height - 140;
    // The rows share the room down to the back button.
    constexpr int kRowCount = static_cast<int>(std::size(kRows));
    // The gaps share the room, not the rows: 12 rows have 11 gaps. On a panel 800 high, top is 660
    // and the pitch is min(50, 500 / 11) = 45.5, so the last row lands at 160.
    const float pitch = std::min(50.0f, (top - 160) / float(kRowCount - 1));
    float y = top;
    for (const Row& row : kRows) {
        if (auto keys = engine::LabelTTF::create(en ? row.keys : row.chineseKeys, "Helvetica-Bold", 21)) {
            keys->setColor(kInk);
            // Anchor x 1 puts the label's right edge at keysRight, whatever its width.
            keys->setAnchorPoint({1, 0.5f});
            keys->setPosition(keysRight, y);
            panel.addChild(keys);
        }
        auto text = engine::LabelTTF::create(en ? row.english : row.chinese, "Helvetica", 20, {textWidth, 0},
                                             engine::TextAlignment::Left);
        if (text) {
            text->setColor(kSoftInk);
            text->setAnchorPoint({0, 0.5f});
            text->setPosition(textLeft, y);
            panel.addChild(text);
        }
        // Outside both null checks, so a label that could not be made leaves its place blank and
        // the later rows stay put.
        y -= pitch;
    }
    return overlay.get();
}

/*
 * Builds the title screen, moves its landscape strips on each update and turns button and back key
 * presses into pop-ups, the board or a quit question. init lays out the sprites and the menu, and
 * its strip table must keep the order of kMotion, because update pairs sprites with motions by
 * index. An opened pop-up is both a child of this layer and an entry in the game manager's popups,
 * which the back key closes from the top. Once play has set leaving_, button and back key presses
 * still click but open nothing.
 */
#include "ModeSelect.h"

#include "GalleryLayer.h"
#include "GameManager.h"
#include "HelpLayer.h"
#include "Localized.h"
#include "MenuLayer.h"
#include "VantorUserDefault_android.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Menu.h"

using engine::Director;
using engine::Node;
using engine::Sprite;
using engine::Vec2;

namespace {

// A sprite that drifts left of threshold jumps right by wrap, which is the strip's sprite count
// times their spacing, so the row closes without a gap. Large strip C has three sprites 608 apart:
// wrap is 3 * 608 = 1824 and threshold is minus half the spacing, -304. Changing a spacing in init
// means changing both numbers here.
struct StripMotion {
    int speedIndex; // into the four base speeds 60, 20, 40, 30
    float threshold, wrap;
    float y; // -1: the window height
};

// Strips A to G; the large layout first, the small one second.
constexpr StripMotion kMotion[2][ModeSelect::kStripCount] = {
    {{1, -384, 1536, -1},
     {1, -384, 1536, 0},
     {1, -304, 1824, 512},
     {3, -344, 2064, 220},
     {2, -288, 1728, 168},
     {0, -384, 1536, -1},
     {0, -384, 1536, 0}},
    {{1, -192, 768, -1},
     {1, -192, 768, 0},
     {1, -152, 912, 240},
     {3, -172, 1032, 110},
     {2, -144, 864, 84},
     {0, -192, 768, -1},
     {0, -192, 768, 0}},
};

} // namespace

engine::Scene::Ptr ModeSelect::scene() {
    return engine::Scene::createWith(create());
}

ModeSelect::Ptr ModeSelect::create() {
    return engine::makeNode<ModeSelect>();
}

bool ModeSelect::init() {
    if (!Layer::init()) {
        return false;
    }
    auto* gm = GameManager::sharedGameManager();
    gm->detectDevice();
    const bool hd = gm->hdLayout;
    const engine::Size win = Director::instance().getWinSize();
    w_ = win.width;
    h_ = win.height;

    // The layer's child list keeps the sprite alive; the raw pointer handed back is a view for
    // strips_ and logo_.
    auto add = [this](const std::string& file, Vec2 anchor, Vec2 at) {
        auto sprite = Sprite::create(file);
        sprite->setAnchorPoint(anchor);
        sprite->setPosition(at);
        addChild(sprite, 0);
        return sprite.get();
    };

    add("start_bg.png", {0.5f, 0.5f}, {w_ / 2, h_ / 2});

    // Half the wrap of the two-sprite strips (1536 or 768), so the pair stays evenly spaced after
    // either one jumps.
    const float pairStep = hd ? 768 : 384;
    struct Start {
        const char* image;
        Vec2 anchor;
        std::vector<Vec2> at;
    };
    // Entry s here moves by kMotion's entry s. The order of positions inside one entry is free, as
    // each sprite scrolls and wraps on its own.
    const Start starts[kStripCount] = {
        {"start_top1.png", {0.5f, 1}, {{w_ / 2, h_}, {w_ / 2 + pairStep, h_}}},
        {"start_bottom1.png", {0.5f, 0}, {{w_ / 2, 0}, {w_ / 2 + pairStep, 0}}},
        {"start_dot.png",
         {0.5f, 0.5f},
         hd ? std::vector<Vec2>{{384, 512}, {-224, 512}, {992, 512}}
            : std::vector<Vec2>{{160, 240}, {-144, 240}, {464, 240}}},
        {"start_1.png",
         {0.5f, 0.5f},
         hd ? std::vector<Vec2>{{384, 220}, {-304, 220}, {1072, 220}}
            : std::vector<Vec2>{{160, 110}, {-184, 110}, {504, 110}}},
        {"start_2.png",
         {0.5f, 0.5f},
         hd ? std::vector<Vec2>{{384, 168}, {-192, 168}, {960, 168}}
            : std::vector<Vec2>{{160, 84}, {-128, 84}, {448, 84}}},
        {"start_top.png",
         {0.5f, 1},
         hd ? std::vector<Vec2>{{384, 1024}, {1152, 1024}} : std::vector<Vec2>{{160, h_}, {544, h_}}},
        {"start_bottom.png",
         {0.5f, 0},
         hd ? std::vector<Vec2>{{384, 0}, {1152, 0}} : std::vector<Vec2>{{160, 0}, {544, 0}}},
    };
    for (int s = 0; s < kStripCount; ++s) {
        for (const Vec2 at : starts[s].at) {
            strips_[s].sprites.push_back(add(starts[s].image, starts[s].anchor, at));
        }
    }

    logo_ = add(localized("main_logo.png"), {0.5f, 0.5f}, {w_ / 2, h_ / 2});
    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    // The menu hangs on the logo, so the button positions below count from the logo's origin and
    // not from the window's.
    logo_->addChild(menu);
    buttonMenu_ = menu.get();
    struct Button {
        int tag;
        const char* normal;
        const char* pressed;
        Vec2 at;
        const char* caption; // without its language prefix
        Vec2 captionAt;
    };
    const Button buttons[] = {
        {kTagPlay, "start_play1.png", "start_play2.png", gm->cePoint(148, 130), "start_play.png",
         gm->cePoint(72, 24)},
        {kTagGallery, "start_gallery_1.png", "start_gallery_2.png", gm->cePoint(148, 76), "start_gallery.png",
         gm->cePoint(60, 24)},
        {kTagSettings, "setting_1.png", "setting_2.png", gm->cePoint(123, 22), nullptr, {}},
        {kTagHelp, "help_btn1.png", "help_btn2.png", gm->cePoint(173, 22), nullptr, {}},
    };
    for (const Button& b : buttons) {
        // The four buttons share one callback, which tells them apart by the tag set below; a
        // button without a tag of its own would fall through its switch.
        auto item = engine::MenuItemImage::create(b.normal, b.pressed,
                                                  [this](Node* sender) { menuBackCallback(sender); });
        item->setPosition(b.at);
        item->setTag(b.tag);
        if (b.caption != nullptr) {
            auto caption = Sprite::create(localized(b.caption));
            caption->setPosition(b.captionAt);
            item->addChild(caption, 1);
        }
        menu->addChild(item);
    }

    add("start_copyright.png", {0.5f, 0.5f}, {w_ / 2, hd ? 32.0f : 16.0f});

    auto& audio = Director::instance().audio();
    // Music that is already playing is left alone, so coming back to the title does not restart
    // it. A missing musicOn entry reads as false and starts nothing.
    if (!audio.isBackgroundMusicPlaying() &&
        VantorUserDefault_android::sharedUserDefault()->getBoolForKey("musicOn", false)) {
        audio.setBackgroundMusicVolume(0.3f);
        audio.playBackgroundMusic("bgm.mp3", true);
    }

    scheduleUpdate();
    gm->hostBridge->c2d_show_popupad();
    setKeypadEnabled(true);
    // The previous scene's pop-ups went with it.
    gm->popups.clear();
    return true;
}

// Null until init has built the menu.
engine::Node* ModeSelect::button(ButtonTag tag) const {
    return buttonMenu_ != nullptr ? buttonMenu_->getChildByTag(tag).get() : nullptr;
}

// Moves each sprite left by its strip's speed, doubled on the large layout. Large strip C runs at
// 20 * 2 = 40 a second: with dt 0.025 a sprite at -303.5 goes to -304.5, is past -304 and lands at
// 1519.5.
void ModeSelect::update(float dt) {
    const bool hd = GameManager::sharedGameManager()->hdLayout;
    float speeds[4] = {60, 20, 40, 30};
    if (hd) {
        for (float& s : speeds) {
            s *= 2;
        }
    }
    const float height = Director::instance().getWinSize().height;
    for (int s = 0; s < kStripCount; ++s) {
        const StripMotion& m = kMotion[hd ? 0 : 1][s];
        // The window height is read on every update, so the top strips stay at the upper edge. The
        // y given in init holds just until the first update.
        const float y = m.y < 0 ? height : m.y;
        for (Sprite* sprite : strips_[s].sprites) {
            float x = sprite->getPositionX() - dt * speeds[m.speedIndex];
            if (x < m.threshold) {
                x += m.wrap;
            }
            sprite->setPosition(x, y);
        }
    }
}

void ModeSelect::menuBackCallback(Node* sender) {
    auto* gm = GameManager::sharedGameManager();
    gm->play(SoundClick);
    // Once the board is on its way, no other button of this screen may open anything: a pop-up pushed now
    // would stay on the board's stack.
    if (sender == nullptr || leaving_) {
        return;
    }
    switch (sender->getTag()) {
    case kTagGallery:
        // A layer that could not be created is neither shown nor stacked. The other two pop-ups
        // follow the same rule.
        if (auto gallery = GalleryLayer::create()) {
            addChild(gallery, kPopupZOrder);
            gm->popups.push_back(gallery);
        }
        break;
    case kTagPlay:
        // Set before the navigator is asked, and not cleared again in this layer; a later return
        // to the title builds a new one.
        leaving_ = true;
        gm->gameMode = 1;
        gm->navigator().toBoard();
        break;
    case kTagSettings:
        if (auto menu = MenuLayer::create()) {
            gm->popups.push_back(menu);
            addChild(menu, kPopupZOrder);
        }
        break;
    case kTagHelp:
        if (auto help = HelpLayer::create()) {
            gm->popups.push_back(help);
            addChild(help, kPopupZOrder);
        }
        break;
    default:
        break;
    }
}

// Each press does one thing: nothing once the board is on its way, else close the top pop-up, else
// ask whether to quit.
void ModeSelect::keyBackClicked() {
    auto* gm = GameManager::sharedGameManager();
    gm->play(SoundClick);
    engine::log("Android- KeyBackClicked!");
    if (leaving_) {
        return;
    }
    if (gm->closeTopPopup()) {
        return;
    }
    gm->popups.clear();
    // The first callback leaves the game through the host; the second is empty, so that answer
    // runs nothing of this screen.
    gm->alert(AlertQuit, {[] { GameManager::sharedGameManager()->hostBridge->c2d_exit_game(); }, nullptr});
}

void ModeSelect::keyMenuClicked() {
    engine::log("Android- keyMenuClicked!");
}

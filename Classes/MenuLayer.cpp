/*
 * Builds a modal settings panel in one of two forms, chosen by whether the running scene contains
 * a board, and carries out its buttons. Most buttons and both switches share one callback, which
 * tells them apart by tag. The layer's place in the scene and its entry in the game manager's
 * popups list have to change together: closing removes both, and opening the gallery or the help
 * puts the new layer in this one's place.
 */
#include "MenuLayer.h"

#include "GalleryLayer.h"
#include "GameManager.h"
#include "HelpLayer.h"
#include "Localized.h"
#include "Tags.h"
#include "VantorUserDefault_android.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "rules/Profile.h"

#include <utility>

using engine::Director;
using engine::MenuItemImage;
using engine::Node;
using engine::Sprite;
using engine::Vec2;

namespace {

constexpr int kPopupZOrder = 10000;

void addCaption(Node& button, const char* name, Vec2 at) {
    auto caption = Sprite::create(localized(name));
    caption->setPosition(at);
    button.addChild(caption, 1);
}

} // namespace

MenuLayer::Ptr MenuLayer::create() {
    return engine::makeNode<MenuLayer>();
}

engine::Scene::Ptr MenuLayer::scene() {
    return engine::Scene::createWith(create());
}

bool MenuLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    tapCount_ = 0;
    const engine::Size win = Director::instance().getWinSize();

    auto veil = Sprite::create("black.png");
    veil->setOpacity(128);
    veil->setPosition(win.width / 2, win.height / 2);
    veil->setScale(1000);
    addChild(veil);

    auto panel = Sprite::create("setting_bg.png");
    panel->setPosition(win.width / 2, win.height / 2);
    addChild(panel);
    panel_ = panel.get();
    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    panel->addChild(menu, 1);
    menu_ = menu.get();

    auto running = Director::instance().getRunningScene();
    // Decided once, from the scene running at the time of init, so the layer has to be created
    // while the game's scene is already the running one. Everything below that differs between the
    // two forms depends on it.
    pauseVariant_ = running != nullptr && running->getChildByTag(tags::kBoard) != nullptr;

    auto onButton = [this](Node* sender) { menuBackCallback(sender); };
    auto addButton = [&](const char* normal, const char* pressed, Vec2 at, int tag) {
        auto item = MenuItemImage::create(normal, pressed, onButton);
        item->setPosition(at);
        item->setTag(tag);
        menu->addChild(item);
        return item;
    };
    auto addSprite = [&](Node& parent, const std::string& file, Vec2 at) {
        auto sprite = Sprite::create(file);
        sprite->setPosition(at);
        parent.addChild(sprite);
        return sprite;
    };

    auto back = addButton("setting_back_bg1.png", "setting_back_bg2.png",
                          pauseVariant_ ? ce(136, 46) : ce(182, 46), kTagBack);
    addCaption(*back, pauseVariant_ ? "resume.png" : "gallery_back.png", ce(64, 22));

    if (!pauseVariant_) {
        // Has its own callback and gets no tag, so button() can't find it; resetItem_ keeps it
        // reachable instead.
        auto reset = MenuItemImage::create("button_restut1.png", "button_restut2.png",
                                           [this](Node* sender) { this->reset(sender); });
        reset->setPosition(ce(70, 46));
        menu->addChild(reset);
        addCaption(*reset, "restut.png", ce(44, 22));
        resetItem_ = reset.get();

        auto credits = addSprite(*panel, "setting_credits.png", ce(136, 154));
        auto* bridge = GameManager::sharedGameManager()->hostBridge.get();
        // The host's texts may be of any length, so the line is joined rather than printed into a buffer.
        const std::string channel = bridge->c2d_get_umeng_channel();
        const std::string version = bridge->c2d_get_game_version();
        const std::string code = bridge->c2d_get_game_code();
        auto line = engine::LabelTTF::create(channel + " - " + version + " (" + code + ")", "Helvetica", 24);
        line->setColor(engine::colors::black);
        line->setAnchorPoint({0.5f, 0.5f});
        line->setPosition(ce(112, 25));
        credits->addChild(line);
        versionLabel_ = line.get();
    } else {
        addCaption(*addButton("pause_btna1.png", "pause_btna2.png", ce(136, 206), kTagGiveUp),
                   "setting_giveup.png", ce(92, 22));
        addCaption(*addButton("pause_btnc1.png", "pause_btnc2.png", ce(136, 102), kTagHelp),
                   "setting_help.png", ce(92, 22));
        addCaption(*addButton("pause_btnb1.png", "pause_btnb2.png", ce(136, 154), kTagGallery),
                   "setting_gallery.png", ce(92, 22));
    }

    auto plate = addSprite(*panel, "setting_echo.png", ce(136, 280));
    addSprite(*plate, localized("text_sound.png"), ce(78, 44));

    auto* store = VantorUserDefault_android::sharedUserDefault();
    auto addSwitch = [&](Vec2 at, int tag, bool on) {
        auto toggle =
            engine::MenuItemToggle::create(onButton, {MenuItemImage::create("setting_on.png", "", nullptr),
                                                      MenuItemImage::create("setting_off.png", "", nullptr)});
        toggle->setPosition(at);
        toggle->setTag(tag);
        // Index 0 is the "on" picture and index 1 the "off" one. menuBackCallback never reads the
        // index and just asks for a switch, so the picture must start out matching the stored
        // value.
        toggle->setSelectedIndex(on ? 0 : 1);
        menu->addChild(toggle);
    };
    // A setting that was never stored counts as off.
    addSwitch(ce(182, 302), kTagSound, store->getBoolForKey("soundOn", false));
    addSwitch(ce(182, 258), kTagMusic, store->getBoolForKey("musicOn", false));

    addSprite(*panel, localized(pauseVariant_ ? "text_pause.png" : "text_setup.png"), ce(136, 342));

    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(engine::kMenuTouchPriority);
    // Together with the true from onTouchBegan, this keeps touches from reaching whatever lies
    // beneath the panel.
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

// Null before init has made the menu, and also when this form of the panel has no button with that
// tag, such as kTagGiveUp outside a game.
engine::MenuItem* MenuLayer::button(int tag) const {
    return menu_ != nullptr ? dynamic_cast<engine::MenuItem*>(menu_->getChildByTag(tag).get()) : nullptr;
}

void MenuLayer::menuBackCallback(Node* sender) {
    if (sender == nullptr) {
        return;
    }
    // Handing over or closing may drop the last reference to this layer.
    const auto self = sharedPtr();
    auto* gm = GameManager::sharedGameManager();
    switch (sender->getTag()) {
    case kTagBack:
        gm->play(SoundClick);
        // Takes off the last entry without checking whose it is, so this layer must be on top of
        // the list whenever its buttons work.
        gm->popups.pop_back();
        removeFromParent(true);
        break;
    case kTagGiveUp:
        gm->play(SoundClick);
        // Giving up: the game is no longer in progress and the title comes, without results or gold.
        gm->alert(AlertEndGame, {[] {
                                     // Runs only if the alert calls it, so the game goes on until
                                     // then. It captures nothing and fetches the manager anew, and
                                     // thus doesn't depend on this layer still existing.
                                     auto* manager = GameManager::sharedGameManager();
                                     rules::abandonGame(*VantorUserDefault_android::sharedUserDefault(),
                                                        manager->gameMode);
                                     manager->navigator().toTitle();
                                 },
                                 nullptr});
        break;
    case kTagGallery:
    case kTagHelp: {
        gm->play(SoundClick);
        engine::Layer::Ptr next;
        if (sender->getTag() == kTagGallery) {
            next = GalleryLayer::create();
        } else {
            next = HelpLayer::create();
        }
        auto running = Director::instance().getRunningScene();
        // Checked before anything is changed: on failure the panel stays open and the popups list
        // is untouched.
        if (next == nullptr || running == nullptr) {
            break;
        }
        running->addChild(next, kPopupZOrder);
        // The new layer takes over this one's entry, so the list keeps its length. Going back from
        // the gallery or the help therefore doesn't find this panel underneath.
        gm->popups.pop_back();
        gm->popups.push_back(next);
        removeFromParent(true);
        break;
    }
    case kTagSound:
        gm->soundSwitch();
        break;
    case kTagMusic:
        gm->musicSwitch();
        break;
    default:
        break;
    }
}

void MenuLayer::onExit() {
    Layer::onExit();
    // The stored function is cleared before it is called, so it runs at most once, even if it
    // causes another exit itself.
    if (auto fn = std::exchange(onExit_, nullptr))
        fn();
}

// Only asks; the tutorial and hints are reset by the function handed to the alert.
void MenuLayer::reset(Node* /*sender*/) {
    auto* gm = GameManager::sharedGameManager();
    gm->play(SoundClick);
    gm->alert(
        AlertReset,
        {[] { rules::resetTutorialAndHints(*VantorUserDefault_android::sharedUserDefault()); }, nullptr});
}

// Counts the touches that reach the layer itself. There is no time limit between them, and after
// kRedeemTaps of them the count starts again at 0, so the next request takes a full round.
bool MenuLayer::onTouchBegan(engine::Touch& /*touch*/) {
    if (++tapCount_ >= kRedeemTaps) {
        tapCount_ = 0;
        GameManager::sharedGameManager()->hostBridge->c2d_redeem();
    }
    return true;
}

std::optional<PopupInfo::WindowPoint> MenuLayer::primaryButtonInWindow() const {
    engine::MenuItem* back = button(kTagBack);
    if (back == nullptr || back->getParent() == nullptr) {
        return std::nullopt;
    }
    // The box is in the menu's coordinates, so its centre is converted through the button's
    // parent: an origin of (100, 40) and a size of 80 by 20 give (140, 50) before the conversion.
    const engine::Rect box = back->boundingBox();
    const Vec2 p = back->getParent()->convertToWorldSpace(
        {box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2});
    return WindowPoint{p.x, p.y};
}

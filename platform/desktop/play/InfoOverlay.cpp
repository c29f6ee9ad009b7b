#include "InfoOverlay.h"

#include <vector>

#include "GameManager.h"
#include "engine/Director.h"
#include "engine/Label.h"

using engine::Director;

InfoOverlay* InfoOverlay::shown(int tag) {
    auto scene = Director::instance().getRunningScene();
    return scene ? dynamic_cast<InfoOverlay*>(scene->getChildByTag(tag).get()) : nullptr;
}

std::shared_ptr<InfoOverlay> InfoOverlay::open(int tag, std::string name, const std::string& heading) {
    auto overlay = engine::makeNode<InfoOverlay>();
    return overlay && overlay->setUp(tag, std::move(name), heading) ? overlay : nullptr;
}

std::shared_ptr<InfoOverlay> InfoOverlay::toggle(int tag, std::string name, const std::string& heading) {
    if (InfoOverlay* open = shown(tag)) {
        open->close();
        return nullptr;
    }
    return InfoOverlay::open(tag, std::move(name), heading);
}

bool InfoOverlay::setUp(int tag, std::string name, const std::string& heading) {
    auto scene = Director::instance().getRunningScene();
    auto panel = engine::Sprite::create("setting_bg.png");
    if (!scene || !panel)
        return false;
    name_ = std::move(name);
    const engine::Size win = Director::instance().getWinSize();
    addChild(engine::LayerColor::create({0, 0, 0, 128}));
    panel->setPosition(win.width / 2, win.height / 2);
    addChild(panel);
    panel_ = panel.get();
    const engine::Size ps = panel->getContentSize();
    // On the panel's heading pill, white as the game's headings.
    if (auto title = engine::LabelTTF::create(heading, "Helvetica-Bold", 44)) {
        title->setPosition(ps.width / 2, ps.height - 62);
        panel->addChild(title);
    }
    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    panel->addChild(menu, 1);
    buttons_ = menu.get();
    const bool english = GameManager::sharedGameManager()->isEnglish;
    auto back =
        engine::MenuItemImage::create("setting_back_bg1.png", "setting_back_bg2.png", [this](engine::Node*) {
            GameManager::sharedGameManager()->play(1);
            close();
        });
    if (back) {
        back->setTag(kTagClose);
        back->setPosition(ps.width / 2, 78);
        if (auto caption = engine::Sprite::create(english ? "en_gallery_back.png" : "cn_gallery_back.png")) {
            const engine::Size bs = back->getContentSize();
            caption->setPosition(bs.width / 2, bs.height / 2);
            back->addChild(caption, 1);
        }
        menu->addChild(back);
        closeItem_ = back.get();
    }
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(engine::kMenuTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    scene->addChild(sharedPtr(), kZOrder, tag);
    GameManager::sharedGameManager()->popups.push_back(this);
    return true;
}

void InfoOverlay::close() {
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

bool InfoOverlay::onTouchBegan(engine::Touch& /*touch*/) {
    return true;
}

void InfoOverlay::keyBackClicked() {
    // The screen's own back handler closes the top pop-up first; where it does not, the overlay does.
    if (isRunning())
        close();
}

namespace {

std::optional<PopupInfo::WindowPoint> centreOf(engine::Node* item) {
    if (!item || !item->getParent())
        return std::nullopt;
    const engine::Rect r = item->boundingBox();
    const engine::Vec2 p = item->getParent()->convertToWorldSpace(
        {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
    return PopupInfo::WindowPoint{p.x, p.y};
}

} // namespace

std::optional<PopupInfo::WindowPoint> InfoOverlay::primaryButtonInWindow() const {
    return centreOf(closeItem_);
}

std::optional<PopupInfo::WindowPoint> InfoOverlay::cancelButtonInWindow() const {
    return centreOf(closeItem_);
}

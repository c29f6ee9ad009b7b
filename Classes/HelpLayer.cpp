/*
 * Builds a modal panel over a dimming veil and turns its pages. init creates the picture for page
 * 1 and three buttons that share one callback; on_click tells them apart by tag, and the arrows
 * change page_ before showPage redraws from it. The scene graph owns the nodes, and the raw
 * pointers kept here only let later calls reach them, so they must follow when a node is replaced.
 */
#include "HelpLayer.h"

#include "GameManager.h"
#include "Localized.h"
#include "engine/Director.h"

#include <string>

using engine::Director;
using engine::MenuItemImage;
using engine::Node;
using engine::Sprite;
using engine::Vec2;

namespace {

std::string pageImage(int page) {
    return localized("help_" + std::to_string(page) + ".png");
}

// Hidden arrows are disabled too, so the page never leaves 1..3.
void showArrow(engine::MenuItemSprite& arrow, bool shown) {
    arrow.setOpacity(shown ? 255 : 0);
    arrow.setEnabled(shown);
}

} // namespace

HelpLayer::Ptr HelpLayer::create() {
    return engine::makeNode<HelpLayer>();
}

engine::Scene::Ptr HelpLayer::scene() {
    return engine::Scene::createWith(create());
}

bool HelpLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    const engine::Size win = Director::instance().getWinSize();

    auto veil = Sprite::create("black.png");
    veil->setOpacity(128);
    veil->setPosition(win.width / 2, win.height / 2);
    veil->setScale(1000);
    addChild(veil);

    auto panel = Sprite::create("shop_bg.png");
    panel->setPosition(win.width / 2, win.height / 2);
    addChild(panel);
    panel_ = panel.get();

    auto heading = Sprite::create(localized("text_help.png"));
    heading->setPosition(ce(152, 424));
    panel->addChild(heading);

    page_ = 1;
    auto pageSprite = Sprite::create(pageImage(page_));
    pageSprite->setPosition(ce(152, 244));
    panel->addChild(pageSprite);
    pageSprite_ = pageSprite.get();

    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    panel->addChild(menu);
    auto onClick = [this](Node* sender) { on_click(sender); };
    auto addButton = [&](const char* normal, const char* pressed, Vec2 at, int tag) {
        auto item = MenuItemImage::create(normal, pressed, onClick);
        item->setPosition(at);
        item->setTag(tag);
        menu->addChild(item);
        return item.get();
    };
    backItem_ = addButton("setting_back_bg1.png", "setting_back_bg2.png", ce(152, 52), kTagBack);
    auto caption = Sprite::create(localized("gallery_back.png"));
    caption->setPosition(ce(64, 22));
    backItem_->addChild(caption, 1);
    leftArrow_ = addButton("help_arrow1.png", "help_arrow2.png", ce(54, 52), kTagLeft);
    rightArrow_ = addButton("help_arrow12.png", "help_arrow22.png", ce(250, 52), kTagRight);
    // Page 1 has nothing before it; the right arrow keeps the state it was created with.
    showArrow(*leftArrow_, false);

    // Swallowing keeps claimed touches from the layers underneath, and onTouchBegan has to return
    // true to claim them.
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(engine::kMenuTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void HelpLayer::on_click(Node* sender) {
    auto* gm = GameManager::sharedGameManager();
    gm->play(SoundClick);
    if (sender == nullptr) {
        return;
    }
    switch (sender->getTag()) {
    case kTagBack: {
        // Keeps the layer alive to the end of this case, since the pop and removeFromParent may
        // drop the last other references while its own button callback is running.
        const auto self = sharedPtr();
        // Takes off whatever is on top, so this layer must be the last one pushed.
        gm->popups.pop_back();
        removeFromParent(true);
        return;
    }
    case kTagLeft:
        --page_;
        break;
    case kTagRight:
        ++page_;
        break;
    default:
        return;
    }
    showPage();
}

void HelpLayer::showPage() {
    showArrow(*leftArrow_, page_ != 1);
    showArrow(*rightArrow_, page_ != kPageCount);
    // The old picture leaves the panel here, so pageSprite_ must be pointed at its successor
    // before it is read again.
    panel_->removeChild(pageSprite_, true);
    auto next = Sprite::create(pageImage(page_));
    next->setPosition(ce(152, 244));
    panel_->addChild(next);
    pageSprite_ = next.get();
}

bool HelpLayer::onTouchBegan(engine::Touch& /*touch*/) {
    return true;
}

std::optional<PopupInfo::WindowPoint> HelpLayer::primaryButtonInWindow() const {
    if (backItem_ == nullptr || backItem_->getParent() == nullptr) {
        return std::nullopt;
    }
    // The box is in the parent's coordinates, so the parent converts its centre: origin (100, 30)
    // with size 104 by 44 gives (152, 52) before conversion.
    const engine::Rect box = backItem_->boundingBox();
    const Vec2 p = backItem_->getParent()->convertToWorldSpace(
        {box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2});
    return WindowPoint{p.x, p.y};
}

/*
 * Builds two modal screens, a grid of collection pictures and the enlarged view of one of them.
 * The buttons of the grid share one handler that tells them apart by tag: a positive tag opens the
 * view of that number, anything else leaves. A view opened here is held twice, as a child of the
 * grid and as an entry on the shared popup stack, and closing it has to undo both. Each screen
 * also keeps a plain pointer to its main button, from which it reports that button's centre in
 * window coordinates.
 */
#include "GalleryLayer.h"

#include "GameManager.h"
#include "Localized.h"
#include "VantorUserDefault_android.h"

#include "engine/Director.h"
#include "engine/Log.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::uint8_t kVeilOpacity = 128;

GameManager& manager() {
    return *GameManager::sharedGameManager();
}

// Fills one integer into a file name pattern: "gallery%i.png" with 3 gives "gallery3.png". The
// pattern must hold exactly one int conversion, and a result longer than 63 characters is cut to
// fit the buffer.
std::string numbered(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

engine::Vec2 cd(float x, float y) {
    return manager().cdPoint(x, y);
}

// Drops the newest entry without checking whose it is, so a screen may call this only while its
// own entry is on top.
void popTop() {
    auto& popups = manager().popups;
    if (!popups.empty())
        popups.pop_back();
}

// Every collection screen and detail pop-up claims the touches its buttons leave, so nothing below reacts.
void makeModal(engine::Layer& layer) {
    layer.setTouchMode(engine::TouchMode::OneByOne);
    layer.setTouchPriority(engine::kMenuTouchPriority);
    layer.setSwallowsTouches(true);
    layer.setTouchEnabled(true);
}

// Takes the middle of the node in its own coordinates, (100, 40) for a node of 200 by 80, and
// converts that point to the window. A null node, meaning a button not built yet, gives an empty
// result.
std::optional<PopupInfo::WindowPoint> centreInWindow(engine::Node* node) {
    if (!node)
        return std::nullopt;
    const engine::Size s = node->getContentSize();
    const engine::Vec2 p = node->convertToWorldSpace({s.width / 2, s.height / 2});
    return PopupInfo::WindowPoint{p.x, p.y};
}

} // namespace

// --- collection -------------------------------------------------------------------------------------

GalleryLayer::Ptr GalleryLayer::create() {
    return engine::makeNode<GalleryLayer>();
}

engine::Scene::Ptr GalleryLayer::scene() {
    auto scene = engine::Scene::create();
    if (auto layer = create())
        scene->addChild(layer);
    return scene;
}

bool GalleryLayer::init() {
    if (!engine::Layer::init())
        return false;
    makeModal(*this);

    const engine::Size win = engine::Director::instance().getWinSize();
    background_ = engine::Sprite::create("gallery_bgbg.png");
    background_->setPosition(win.width / 2, win.height / 2);
    addChild(background_);

    auto title = engine::Sprite::create(localized("title_gallery.png"));
    title->setPosition(ce(192, 494));
    background_->addChild(title);

    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    background_->addChild(menu);

    // Captures this without owning it. The buttons live under the background that this layer
    // holds, so a shared pointer here would make the layer and its buttons keep each other alive.
    const auto callback = [this](engine::Node* sender) { menuBackCallback(sender); };
    // The clamp keeps the loop below inside pictures_: a stored 12 becomes 9 and a stored -1
    // becomes 0.
    pictureCount_ = std::clamp(VantorUserDefault_android::sharedUserDefault()->getIntegerForKey("bigOnes", 0),
                               0, kPictures);
    for (int i = 0; i < pictureCount_; ++i) {
        auto picture = engine::MenuItemImage::create(numbered("gallery%i.png", i + 1), "", callback);
        // Three to a row, filled from the left. For i = 4, 4 % 3 + 1 gives column 2 and 4 / 3
        // gives row 1, so the fifth picture sits at (192, 296).
        picture->setPosition(ce(96.0f * float(i % 3 + 1), 408.0f - 112.0f * float(i / 3)));
        // Tags start at 1 because the handler takes a tag of 0 for the back button.
        picture->setTag(i + 1);
        menu->addItem(picture);
        pictures_[i] = picture.get();
    }

    // Each strip lies 52 units below the centre of its picture row: 408 - 356, 296 - 244 and 184 -
    // 132.
    const float stripY[3] = {356, 244, 132};
    for (int row = 0; row < 3; ++row) {
        auto strip = engine::Sprite::create(localized(numbered("gallery_name%i.png", row + 1)));
        strip->setPosition(ce(192, stripY[row]));
        background_->addChild(strip);
    }

    // Gets no tag of its own; the handler relies on an untagged button not having a tag above 0.
    auto back = engine::MenuItemImage::create("setting_back_bg1.png", "setting_back_bg2.png", callback);
    back->setPosition(ce(192, 86));
    auto caption = engine::Sprite::create(localized("gallery_back.png"));
    caption->setPosition(ce(64, 22));
    back->addChild(caption, 1);
    menu->addItem(back);
    backButton_ = back.get();
    return true;
}

void GalleryLayer::menuBackCallback(engine::Node* sender) {
    // Leaving may drop the last references to this layer; keep it until the handler is done.
    auto keep = sharedPtr();
    manager().play(SoundClick);
    if (sender && sender->getTag() > 0) {
        auto detail = DetailLayer::create();
        if (!detail)
            return;
        detail->setup(sender->getTag());
        addChild(detail, 0);
        // The stack takes its own shared reference from this plain pointer, which works because
        // the detail layer already has a shared owner.
        manager().popups.push_back(detail.get());
        return;
    }
    // Must come before popTop: in this form the layer has no entry on the stack, so popping would
    // drop one that belongs to another layer.
    if (afterGame_) {
        manager().navigator().toTitle();
        return;
    }
    popTop();
    removeFromParent(true);
}

bool GalleryLayer::onTouchBegan(engine::Touch& /*touch*/) {
    return true;
}

engine::MenuItem* GalleryLayer::pictureButton(int sid) const {
    // A sid within range but above pictureCount_ passes this check and returns the null its slot
    // was initialised with.
    if (sid < 1 || sid > kPictures)
        return nullptr;
    return pictures_[sid - 1];
}

std::optional<PopupInfo::WindowPoint> GalleryLayer::primaryButtonInWindow() const {
    return centreInWindow(backButton_);
}

// --- detail pop-up ----------------------------------------------------------------------------------

DetailLayer::Ptr DetailLayer::create() {
    return engine::makeNode<DetailLayer>();
}

engine::Scene::Ptr DetailLayer::scene() {
    auto scene = engine::Scene::create();
    if (auto layer = create()) {
        layer->setup(1);
        scene->addChild(layer);
    }
    return scene;
}

// Only the touch handling is set up here; the pictures wait for setup, since their file names
// depend on sid.
bool DetailLayer::init() {
    if (!engine::Layer::init())
        return false;
    makeModal(*this);
    return true;
}

// Call it once per layer, as a second call would add another full set of sprites. The sid goes
// unchecked into the file names: 3 loads "galleryb3.png" and the localized "gd3.png".
void DetailLayer::setup(int sid) {
    engine::log("sid : %i", sid);
    sid_ = sid;
    const engine::Size win = engine::Director::instance().getWinSize();

    auto veil = engine::Sprite::create("black.png");
    veil->setOpacity(kVeilOpacity);
    veil->setPosition(win.width / 2, win.height / 2);
    veil->setScale(1000);
    addChild(veil);

    auto frame = engine::Sprite::create("gellerypop_bg.png");
    frame->setPosition(cd(160, 116));
    addChild(frame);

    auto picture = engine::Sprite::create(numbered("galleryb%i.png", sid));
    picture->setPosition(cd(196, 296));
    addChild(picture);

    auto description = engine::Sprite::create(localized(numbered("gd%i.png", sid)));
    description->setPosition(cd(160, 156));
    addChild(description);

    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    addChild(menu);
    auto close = engine::MenuItemImage::create("gallerypop_btn1.png", "gallerypop_btn2.png",
                                               [this](engine::Node* sender) { on_click(sender); });
    close->setPosition(cd(160, 70));
    close->setTag(0);
    auto caption = engine::Sprite::create(localized("gallerypop_text.png"));
    caption->setPosition(ce(60, 22));
    close->addChild(caption, 1);
    menu->addItem(close);
    closeButton_ = close.get();
}

void DetailLayer::on_click(engine::Node* /*sender*/) {
    // The stack and the parent each give up a reference below. Without this one the layer could be
    // destroyed before its handler returns.
    auto keep = sharedPtr();
    manager().play(SoundClick);
    popTop();
    removeFromParent(true);
}

bool DetailLayer::onTouchBegan(engine::Touch& /*touch*/) {
    return true;
}

std::string DetailLayer::popupName() const {
    return "detail:" + std::to_string(sid_);
}

// Empty until setup has built the close button.
std::optional<PopupInfo::WindowPoint> DetailLayer::primaryButtonInWindow() const {
    return centreInWindow(closeButton_);
}

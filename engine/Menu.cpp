/*
 * Turns touches into item selection and call-backs. A menu claims a touch that begins on one of
 * its items, moves the selection as the finger slides, and activates the item under the finger at
 * release. Between events it holds the pressed item only weakly, as items may be removed at any
 * moment. Items keep the enabled and selected flags; sprite items show them by making one of up to
 * three images visible, and toggles pass them to sub-items, of which one at a time is a child.
 */
#include "engine/Menu.h"
#include "engine/Json.h"

#include <algorithm>

namespace engine {

// --- MenuItem ------------------------------------------------------------------------------------

MenuItem::MenuItem() {
    // Centred, because the align methods and the toggle compute positions for an item's middle.
    setAnchorPoint({0.5f, 0.5f});
}

MenuItem::Ptr MenuItem::create(Callback callback) {
    auto item = makeNode<MenuItem>();
    item->setCallback(std::move(callback));
    return item;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_)
        return;
    auto keep = shared_from_this(); // the call-back may remove this item
    // Copied because the call-back may set a new one on this item, which would destroy the
    // function object while it runs.
    auto cb = callback_;
    cb(this);
}

void MenuItem::selected() {
    selected_ = true;
}
void MenuItem::unselected() {
    selected_ = false;
}
void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
}
// Menu::itemAt compares this with a point in the menu's own space, so an override has to answer in
// the parent's coordinates.
Rect MenuItem::rect() {
    return boundingBox();
}

void MenuItem::describe(Json& obj) const {
    Node::describe(obj);
    obj.set("enabled", enabled_);
    if (selected_)
        obj.set("selected", true);
}

// --- MenuItemSprite ------------------------------------------------------------------------------

MenuItemSprite::Ptr MenuItemSprite::create(Sprite::Ptr normal, Sprite::Ptr selected, Sprite::Ptr disabled,
                                           Callback callback) {
    auto item = makeNode<MenuItemSprite>();
    item->initWithSprites(std::move(normal), std::move(selected), std::move(disabled), std::move(callback));
    return item;
}

MenuItemSprite::Ptr MenuItemSprite::create(Sprite::Ptr normal, Sprite::Ptr selected, Callback callback) {
    return create(std::move(normal), std::move(selected), nullptr, std::move(callback));
}

bool MenuItemSprite::initWithSprites(Sprite::Ptr normal, Sprite::Ptr selected, Sprite::Ptr disabled,
                                     Callback callback) {
    setCallback(std::move(callback));
    setNormalImage(std::move(normal));
    setSelectedImage(std::move(selected));
    setDisabledImage(std::move(disabled));
    return true;
}

namespace {
// Swaps the sprite in one slot and keeps the item's children in step with it. A null sprite just
// empties the slot.
void replaceImage(Node& item, Sprite::Ptr& slot, Sprite::Ptr s) {
    if (slot == s)
        return;
    // The slot still owns the old sprite here, so the pointer stays valid during the removal.
    if (slot)
        item.removeChild(slot.get(), true);
    slot = std::move(s);
    if (slot) {
        // All images share the item's origin, so they line up by that corner even when their sizes
        // differ.
        slot->setAnchorPoint({0, 0});
        slot->setPosition(0, 0);
        item.addChild(slot);
    }
}
} // namespace

void MenuItemSprite::setNormalImage(Sprite::Ptr s) {
    replaceImage(*this, normal_, std::move(s));
    // Only the normal image sets the size, so the touch area does not change when another image is
    // shown.
    setContentSize(normal_ ? normal_->getContentSize() : Size{});
    updateImages();
}

void MenuItemSprite::setSelectedImage(Sprite::Ptr s) {
    replaceImage(*this, selected_img_, std::move(s));
    updateImages();
}

void MenuItemSprite::setDisabledImage(Sprite::Ptr s) {
    replaceImage(*this, disabled_, std::move(s));
    updateImages();
}

// Picks one image and hides the others. A disabled item without a disabled image falls back to the
// normal one even while selected, and so does a selected item without a selected image.
void MenuItemSprite::updateImages() {
    Sprite* show = normal_.get();
    if (!enabled_ && disabled_)
        show = disabled_.get();
    else if (enabled_ && selected_ && selected_img_)
        show = selected_img_.get();
    for (Sprite* s : {normal_.get(), selected_img_.get(), disabled_.get()})
        if (s)
            s->setVisible(s == show);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImages();
}

void MenuItemSprite::setOpacity(std::uint8_t o) {
    MenuItem::setOpacity(o);
    // Hidden images get the value too, so a change of state does not bring up one with the old
    // opacity.
    for (Sprite* s : {normal_.get(), selected_img_.get(), disabled_.get()})
        if (s)
            s->setOpacity(o);
}

void MenuItemSprite::setColor(Color3B c) {
    MenuItem::setColor(c);
    for (Sprite* s : {normal_.get(), selected_img_.get(), disabled_.get()})
        if (s)
            s->setColor(c);
}

// --- MenuItemImage -------------------------------------------------------------------------------

MenuItemImage::Ptr MenuItemImage::create(const std::string& normal, const std::string& selected,
                                         Callback callback) {
    return create(normal, selected, std::string(), std::move(callback));
}

MenuItemImage::Ptr MenuItemImage::create(const std::string& normal, const std::string& selected,
                                         const std::string& disabled, Callback callback) {
    auto item = makeNode<MenuItemImage>();
    // An empty name leaves the selected or disabled slot empty, and updateImages then falls back
    // to the normal image.
    item->initWithSprites(Sprite::create(normal), selected.empty() ? nullptr : Sprite::create(selected),
                          disabled.empty() ? nullptr : Sprite::create(disabled), std::move(callback));
    return item;
}

// --- MenuItemToggle ------------------------------------------------------------------------------

MenuItemToggle::Ptr MenuItemToggle::create(Callback callback, std::vector<MenuItem::Ptr> items) {
    auto t = makeNode<MenuItemToggle>();
    t->initWithItems(std::move(callback), std::move(items));
    return t;
}

bool MenuItemToggle::initWithItems(Callback callback, std::vector<MenuItem::Ptr> items) {
    setCallback(std::move(callback));
    items_.clear();
    // Nulls are dropped, so an index counts only the items kept: {a, null, b} gives a index 0 and
    // b index 1.
    for (auto& i : items)
        if (i)
            items_.push_back(std::move(i));
    // Matches no index, so the call below neither returns early as unchanged nor looks for an old
    // item to remove. With an empty list it stays, meaning nothing is selected.
    index_ = ~0u;
    setSelectedIndex(0);
    return true;
}

void MenuItemToggle::addSubItem(MenuItem::Ptr item) {
    if (!item)
        return;
    items_.push_back(std::move(item));
    // Only the first item is shown at once; later ones wait for their index.
    if (items_.size() == 1) {
        index_ = ~0u;
        setSelectedIndex(0);
    }
}

void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (index >= items_.size() || index == index_)
        return;
    // items_ still owns the removed item, which lets it come back when its index is chosen again.
    if (index_ < items_.size())
        removeChild(items_[index_].get(), false);
    index_ = index;
    auto& item = items_[index_];
    // The toggle takes the size of the item shown, so its touch area changes with the index. An
    // item of 100 x 40 is placed at (50, 20).
    setContentSize(item->getContentSize());
    Size s = getContentSize();
    item->setPosition(s.width / 2, s.height / 2);
    addChild(item);
}

MenuItem* MenuItemToggle::selectedItem() const {
    return index_ < items_.size() ? items_[index_].get() : nullptr;
}

void MenuItemToggle::activate() {
    // Tested here as well as in the base class, whose test would come after the index had moved.
    if (!enabled_)
        return;
    if (!items_.empty())
        setSelectedIndex((index_ + 1) % unsigned(items_.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    // Reaches only the item shown now, so unselected() has to come before the index changes;
    // Menu::onTouchEnded keeps that order.
    if (auto* i = selectedItem())
        i->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (auto* i = selectedItem())
        i->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Includes the items not shown, so they have the right state when their turn comes.
    for (auto& i : items_)
        i->setEnabled(enabled);
}

void MenuItemToggle::describe(Json& obj) const {
    MenuItem::describe(obj);
    obj.set("selectedIndex", index_ < items_.size() ? int(index_) : -1);
}

// --- Menu ----------------------------------------------------------------------------------------

Menu::Menu() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    // The overrides below are the single-touch ones, so the menu depends on this mode. These calls
    // only store settings; Layer::onEnter does the registering.
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(kMenuTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
}

Menu::Ptr Menu::create() {
    return makeNode<Menu>();
}

Menu::Ptr Menu::create(std::initializer_list<MenuItem::Ptr> items) {
    return createWithItems(std::vector<MenuItem::Ptr>(items));
}

Menu::Ptr Menu::createWithItems(const std::vector<MenuItem::Ptr>& items) {
    auto m = makeNode<Menu>();
    for (const auto& i : items)
        if (i)
            m->addChild(i);
    return m;
}

void Menu::setEnabled(bool enabled) {
    // Refuses new touches only; one already being tracked runs on to its end.
    enabled_ = enabled;
}

void Menu::alignItemsHorizontally(float padding) {
    // Starting one padding short makes n items count n - 1 gaps. Unscaled widths 100 and 50 with
    // padding 10 give 160, so x starts at -80 and the centres land at -30 and 55.
    float width = -padding;
    for (auto& c : getChildren())
        width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2;
    for (auto& c : getChildren()) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

void Menu::alignItemsVertically(float padding) {
    float height = -padding;
    for (auto& c : getChildren())
        height += c->getContentSize().height * c->getScaleY() + padding;
    // The first child goes on top and y runs downwards. Unscaled heights 40 and 20 with padding 10
    // give 70, so y starts at 35 and the centres are 15 and -25.
    float y = height / 2;
    for (auto& c : getChildren()) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

// Looks at direct children only. Hidden or disabled items and other kinds of node are passed over,
// so an item beneath them can still be hit.
MenuItem* Menu::itemAt(Vec2 worldPoint) {
    Vec2 local = convertToNodeSpace(worldPoint);
    // Topmost first: reverse drawing order.
    auto order = childrenInDrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (item && item->isVisible() && item->isEnabled() && item->rect().contains(local))
            return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch& touch) {
    // One touch at a time: a second finger is refused while the first is tracked.
    if (tracking_ || !enabled_ || !isVisible())
        return false;
    // A hidden ancestor hides the menu without changing its own flag, and the touch registration
    // does not depend on visibility.
    for (Node* p = getParent(); p; p = p->getParent())
        if (!p->isVisible())
            return false;
    MenuItem* item = itemAt(touch.getLocation());
    if (!item)
        return false;
    item->selected();
    pressed_ = item->weak_from_this();
    tracking_ = true;
    return true;
}

void Menu::onTouchMoved(Touch& touch) {
    if (!tracking_)
        return;
    MenuItem* now = itemAt(touch.getLocation());
    auto before = std::dynamic_pointer_cast<MenuItem>(pressed_.lock());
    // Also true when both are null, as when the finger moves over empty space.
    if (now == before.get())
        return;
    if (before)
        before->unselected();
    // Tracking goes on with nothing pressed, so sliding back onto an item selects it again.
    pressed_.reset();
    if (now) {
        now->selected();
        pressed_ = now->weak_from_this();
    }
}

void Menu::onTouchEnded(Touch& touch) {
    if (!tracking_)
        return;
    // The state is cleared before activate, since the call-back may take this menu off the scene
    // and so run onExit.
    tracking_ = false;
    auto item = std::dynamic_pointer_cast<MenuItem>(pressed_.lock());
    pressed_.reset();
    if (!item)
        return;
    item->unselected();
    // Fires only on a release inside the item that is still pressed.
    if (item->getParent() == this && itemAt(touch.getLocation()) == item.get())
        item->activate();
}

// Ends the press without activating the item.
void Menu::onTouchCancelled(Touch&) {
    tracking_ = false;
    if (auto item = std::dynamic_pointer_cast<MenuItem>(pressed_.lock()))
        item->unselected();
    pressed_.reset();
}

void Menu::onExit() {
    // Layer::onExit gives up the registration, so the end of this touch may not arrive here.
    // Without this the item would still look pressed when the menu is next shown.
    if (tracking_)
        if (auto item = std::dynamic_pointer_cast<MenuItem>(pressed_.lock()))
            item->unselected();
    tracking_ = false;
    pressed_.reset();
    Layer::onExit();
}

} // namespace engine

// Buttons. A Menu holds MenuItems and, while running, registers a targeted touch handler at priority
// kMenuTouchPriority that swallows the touches it claims: a touch beginning on one of its enabled,
// visible items. The item shows its selected image while pressed and fires when released inside it.
#pragma once

#include "engine/Layer.h"
#include "engine/Sprite.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace engine {

inline constexpr int kMenuTouchPriority = -128;

class MenuItem : public Node {
public:
    using Ptr = std::shared_ptr<MenuItem>;
    using Callback = std::function<void(Node* sender)>;

    static Ptr create(Callback callback = nullptr);
    MenuItem();

    void setCallback(Callback cb) { callback_ = std::move(cb); }
    bool hasCallback() const { return static_cast<bool>(callback_); }
    // Runs the call-back (when enabled and set).
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Touch area in the parent's coordinates.
    Rect rect();

    const char* typeName() const override { return "MenuItem"; }
    void describe(Json& obj) const override;

protected:
    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

// An item shown by sprites: normal, selected (optional; normal is kept when absent), disabled (optional).
class MenuItemSprite : public MenuItem {
public:
    using Ptr = std::shared_ptr<MenuItemSprite>;
    static Ptr create(Sprite::Ptr normal, Sprite::Ptr selected, Sprite::Ptr disabled, Callback callback);
    static Ptr create(Sprite::Ptr normal, Sprite::Ptr selected, Callback callback);
    bool initWithSprites(Sprite::Ptr normal, Sprite::Ptr selected, Sprite::Ptr disabled, Callback callback);

    void setNormalImage(Sprite::Ptr s);
    void setSelectedImage(Sprite::Ptr s);
    void setDisabledImage(Sprite::Ptr s);
    const Sprite::Ptr& getNormalImage() const { return normal_; }
    const Sprite::Ptr& getSelectedImage() const { return selected_img_; }
    const Sprite::Ptr& getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    // Opacity and colour go to the images.
    void setOpacity(std::uint8_t o) override;
    void setColor(Color3B c) override;

    const char* typeName() const override { return "MenuItemSprite"; }

private:
    void updateImages();
    Sprite::Ptr normal_, selected_img_, disabled_;
};

// The same from image file names; an empty name means no such image.
class MenuItemImage : public MenuItemSprite {
public:
    using Ptr = std::shared_ptr<MenuItemImage>;
    static Ptr create(const std::string& normal, const std::string& selected, Callback callback);
    static Ptr create(const std::string& normal, const std::string& selected, const std::string& disabled,
                      Callback callback);
    const char* typeName() const override { return "MenuItemImage"; }
};

// Several items of which one is shown; activating steps the selected index (wrapping) and then runs
// the call-back, so the call-back sees the new index.
class MenuItemToggle : public MenuItem {
public:
    using Ptr = std::shared_ptr<MenuItemToggle>;
    static Ptr create(Callback callback, std::vector<MenuItem::Ptr> items);
    bool initWithItems(Callback callback, std::vector<MenuItem::Ptr> items);

    void addSubItem(MenuItem::Ptr item);
    const std::vector<MenuItem::Ptr>& getSubItems() const { return items_; }
    // Shows item i; out-of-range indices are ignored.
    void setSelectedIndex(unsigned index);
    unsigned getSelectedIndex() const { return index_; }
    MenuItem* selectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    const char* typeName() const override { return "MenuItemToggle"; }
    void describe(Json& obj) const override;

private:
    std::vector<MenuItem::Ptr> items_;
    unsigned index_ = 0;
};

class Menu : public Layer {
public:
    using Ptr = std::shared_ptr<Menu>;
    static Ptr create();
    static Ptr create(std::initializer_list<MenuItem::Ptr> items);
    static Ptr createWithItems(const std::vector<MenuItem::Ptr>& items);
    Menu();

    void addItem(const MenuItem::Ptr& item) { addChild(item); }
    // A disabled menu claims no touches.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // Lays the items out in a row / column centred on the menu's origin.
    void alignItemsHorizontally(float padding = 5);
    void alignItemsVertically(float padding = 5);

    bool onTouchBegan(Touch& touch) override;
    void onTouchMoved(Touch& touch) override;
    void onTouchEnded(Touch& touch) override;
    void onTouchCancelled(Touch& touch) override;
    void onExit() override;

    const char* typeName() const override { return "Menu"; }

private:
    MenuItem* itemAt(Vec2 worldPoint);
    std::weak_ptr<Node> pressed_;
    bool enabled_ = true;
    bool tracking_ = false;
};

} // namespace engine

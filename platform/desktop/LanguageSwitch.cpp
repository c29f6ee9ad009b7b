/*
 * Puts a language button on the settings panel of the running scene and rebuilds the title when it
 * is pressed. sync() searches the scene tree for a settings menu, then for its panel, and adds the
 * button unless a child tagged kTag is already there. A press runs turn(), which flips the game's
 * isEnglish flag, saves the choice and replaces the scene. The new panel has no button yet, so the
 * next sync() adds one captioned for the new language.
 */
#include "LanguageSwitch.h"

#include "DesktopAudio.h"
#include "GameManager.h"
#include "MenuLayer.h"
#include "ModeSelect.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"

#include <vector>

namespace desktop {

namespace {

// Depth first: an invisible node rules out its whole subtree, while a pause menu is passed over
// but its children are still searched.
MenuLayer* settingsMenu(engine::Node& node) {
    if (!node.isVisible())
        return nullptr;
    if (auto* menu = dynamic_cast<MenuLayer*>(&node); menu && !menu->isPauseVariant())
        return menu;
    for (const auto& child : node.getChildren())
        if (MenuLayer* found = settingsMenu(*child))
            return found;
    return nullptr;
}

// The menu's panel: the parent of its buttons' menu (that of the sound switch, tag 7).
engine::Node* panelOf(engine::Node& node) {
    for (const auto& child : node.getChildren()) {
        // Both tests must hold: a node of another class tagged 7 is only searched for children.
        if (dynamic_cast<engine::MenuItemToggle*>(child.get()) && child->getTag() == 7)
            return node.getParent();
        if (engine::Node* found = panelOf(*child))
            return found;
    }
    return nullptr;
}

} // namespace

void LanguageSwitch::sync() {
    auto scene = engine::Director::instance().getRunningScene();
    MenuLayer* menu = scene ? settingsMenu(*scene) : nullptr;
    engine::Node* panel = menu ? panelOf(*menu) : nullptr;
    if (!panel || panel->getChildByTag(kTag))
        return;
    const bool english = GameManager::sharedGameManager()->isEnglish;
    // The callback holds a bare this, so this object must outlive the button.
    auto item = engine::MenuItemImage::create("setting_back_bg1.png", "setting_back_bg2.png",
                                              [this](engine::Node*) { turn(); });
    if (!item)
        return;
    // The other language, named in its own words, as language switches do.
    const engine::Size s = item->getContentSize();
    // The first pass draws four dark copies shifted by 2 units at z 1, the second a white one at z
    // 2: together an outlined caption.
    for (const bool rim : {true, false})
        for (const engine::Vec2 offset : rim ? std::vector<engine::Vec2>{{-2, 0}, {2, 0}, {0, -2}, {0, 2}}
                                             : std::vector<engine::Vec2>{{0, 0}})
            if (auto caption = engine::LabelTTF::create(english ? "中文" : "English", "Helvetica-Bold", 32)) {
                caption->setColor(rim ? engine::Color3B{60, 50, 90} : engine::Color3B{255, 255, 255});
                caption->setPosition(s.width / 2 + offset.x, s.height / 2 + 3 + offset.y);
                item->addChild(caption, rim ? 1 : 2);
            }
    item->setScale(0.85f);
    item->setTag(kItemTag);
    // Between the credits plate and the back and reset buttons.
    item->setPosition(GameManager::sharedGameManager()->cePoint(136, 90));
    auto buttons = engine::Menu::create({item});
    buttons->setPosition(0, 0);
    panel->addChild(buttons, 1, kTag);
}

void LanguageSwitch::turn() {
    auto* gm = GameManager::sharedGameManager();
    gm->play(1);
    gm->isEnglish = !gm->isEnglish;
    const char* language = gm->isEnglish ? "en" : "zh-cn";
    auto* audio = dynamic_cast<DesktopAudio*>(&engine::Director::instance().audio());
    // Without a DesktopAudio the stored volumes are loaded first, so that saving changes only
    // their language.
    Volumes v = audio ? audio->volumes() : Volumes::load(dataDir_);
    v.language = language;
    if (audio)
        audio->setVolumes(v);
    if (!v.save(dataDir_))
        engine::log("desktop: cannot store the language in %s", dataDir_.c_str());
    engine::log("desktop: language %s", language);
    // The title and the settings menu again, in the new language.
    auto scene = ModeSelect::scene();
    engine::Node::Ptr title;
    for (const auto& child : scene ? scene->getChildren() : std::vector<engine::Node::Ptr>{})
        if (dynamic_cast<ModeSelect*>(child.get()))
            title = child;
    // Leaving here keeps the old scene and its pop-ups, though the language is already flipped and
    // saved.
    if (!title)
        return;
    // As the game's own way to a new title: the old scene's pop-ups go with it.
    gm->popups.clear();
    engine::Director::instance().replaceScene(scene);
    if (auto menu = MenuLayer::create()) {
        // This must follow the clear() above, which would otherwise drop the new menu's entry.
        gm->popups.push_back(menu.get());
        title->addChild(menu, ModeSelect::kPopupZOrder);
    }
}

} // namespace desktop

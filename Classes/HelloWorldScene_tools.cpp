// The three tools: buttons with their count badges, arming and disarming with target marks, the target
// picks, the confirmation pop-up and its two buttons. The effects themselves are the rules'.
#include <algorithm>
#include <cstdio>

#include "AlertLayer.h"
#include "GameManager.h"
#include "HelloWorldScene.h"
#include "engine/Director.h"
#include "engine/Log.h"

using namespace engine;

namespace {

// The confirmation is a bare alert (veil, panel, swallowing, on the pop-up stack) with the board's own
// text and buttons; it names itself after the tool.
class ToolConfirmation : public AlertLayer {
public:
    int tool = 0;
    std::string popupName() const override { return "tool-confirm:" + std::to_string(tool); }
    const char* typeName() const override { return "ToolConfirmation"; }
};

constexpr int kSoldOut = 5;
constexpr int kNoTwo = 16;

} // namespace

// --- buttons -----------------------------------------------------------------------------------------------

void HelloWorld::addToolBadge(Node* button, const char* iconOn, const char* iconOff, int iconZ) {
    auto on = Sprite::create(iconOn);
    on->setPosition(60, 44);
    button->addChild(on, iconZ, 201);
    auto off = Sprite::create(iconOff);
    off->setPosition(60, 44);
    button->addChild(off, iconZ, 202);
    auto badge = Sprite::create("icbg.png");
    badge->setPosition(100, 68);
    button->addChild(badge, 1, 203);
}

void HelloWorld::buildToolButtons() {
    const bool hd = GameManager::sharedGameManager()->hdLayout;
    const Vec2 P = boardPosition_;
    auto countLabel = [hd](Node* button) {
        auto label = LabelAtlas::create("0", "number_ic.png", hd ? 14 : 7, hd ? 18 : 9, '0');
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(22, 26);
        button->getChildByTag(203)->addChild(label);
        return label.get();
    };

    auto shuffle =
        MenuItemImage::create("item_shuffle_1.png", "item_shuffle_2.png", [this](Node*) { this->shuffle(); });
    shuffle->setPosition(P + Vec2{-244, -372});
    addToolBadge(shuffle.get(), "item_shuffle_icon1.png", "item_shuffle_icon2.png", 0);
    shuffleCountLabel_ = countLabel(shuffle.get());
    toolMenu_->addItem(shuffle);
    shuffleButton_ = shuffle.get();
    updateShuffleBtn();

    auto two = MenuItemToggle::create([this](Node*) { this->two(); },
                                      {MenuItemImage::create("item_two_1.png", "", nullptr),
                                       MenuItemImage::create("item_two_2.png", "", nullptr)});
    two->setPosition(P + Vec2{-124, -372});
    addToolBadge(two.get(), "item_two_icon1.png", "item_two_icon2.png", 1);
    twoCountLabel_ = countLabel(two.get());
    toolMenu_->addItem(two);
    twoButton_ = two.get();
    updateTwoBtn();

    auto bomb = MenuItemToggle::create([this](Node*) { this->bomb(); },
                                       {MenuItemImage::create("item_bomb_1.png", "", nullptr),
                                        MenuItemImage::create("item_bomb_2.png", "", nullptr)});
    bomb->setPosition(P + Vec2{-4, -372});
    addToolBadge(bomb.get(), "item_bomb_icon1.png", "item_bomb_icon2.png", 1);
    bombCountLabel_ = countLabel(bomb.get());
    toolMenu_->addItem(bomb);
    bombButton_ = bomb.get();
    updateBombBtn();

    bombTargeting_ = false;
    twoTargeting_ = false;
}

void HelloWorld::setToolBadge(Node* button, LabelAtlas* label, int count) {
    if (!button || !label)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%i", count);
    label->setString(text);
    const bool none = count == 0;
    if (auto on = button->getChildByTag(201))
        on->setOpacity(none ? 0 : 255);
    if (auto off = button->getChildByTag(202))
        off->setOpacity(none ? 255 : 0);
    if (auto badge = button->getChildByTag(203))
        badge->setOpacity(none ? 0 : 255);
    label->setOpacity(none ? 0 : 255);
}

void HelloWorld::showToolCount(rules::Tool tool, int count) {
    switch (tool) {
    case rules::Tool::Shuffle:
        setToolBadge(shuffleButton_, shuffleCountLabel_, count);
        break;
    case rules::Tool::Bomb:
        setToolBadge(bombButton_, bombCountLabel_, count);
        break;
    case rules::Tool::Two:
        setToolBadge(twoButton_, twoCountLabel_, count);
        break;
    }
}

void HelloWorld::updateShuffleBtn() {
    showToolCount(rules::Tool::Shuffle, rules_->settings().getIntegerForKey("shuffleLeft", 0));
}

void HelloWorld::updateBombBtn() {
    showToolCount(rules::Tool::Bomb, rules_->settings().getIntegerForKey("bombLeft", 0));
}

void HelloWorld::updateTwoBtn() {
    showToolCount(rules::Tool::Two, rules_->settings().getIntegerForKey("twoLeft", 0));
}

// --- arming ------------------------------------------------------------------------------------------------

void HelloWorld::disarmBomb() {
    bombTargeting_ = false;
    if (bombButton_)
        bombButton_->setSelectedIndex(0);
}

void HelloWorld::disarmTwo() {
    twoTargeting_ = false;
    if (twoButton_)
        twoButton_->setSelectedIndex(0);
}

void HelloWorld::disarmTool(rules::Tool tool) {
    if (markerLayer_)
        markerLayer_->removeAllChildren(true);
    if (tool == rules::Tool::Bomb)
        disarmBomb();
    else if (tool == rules::Tool::Two)
        disarmTwo();
}

void HelloWorld::bomb() {
    markerLayer_->removeAllChildren(true);
    if (twoTargeting_)
        disarmTwo();
    if (bombTargeting_) {
        disarmBomb();
        return;
    }
    const rules::Board& b = rules_->board();
    if (b.dazhaoying) {
        playSound(14);
        disarmBomb();
        return;
    }
    const int left = rules_->settings().getIntegerForKey("bombLeft", 0);
    engine::log("bomb left %i", left);
    if (left < 1) {
        bombButton_->setSelectedIndex(0);
        playSound(14);
        GameManager::sharedGameManager()->alert(kSoldOut);
        return;
    }
    playSound(1);
    bombTargeting_ = true;
    bombButton_->setSelectedIndex(1);
    for (int i = 0; i < rules::CELL_COUNT; ++i) {
        const rules::ItemId v = b.cells[static_cast<size_t>(i)];
        if (v == rules::ITEM_EMPTY || v >= rules::COLLECTION_FIRST)
            continue;
        auto mark = Sprite::create("bomb.png");
        const rules::Point c = rules::getPositionFromIDX(i);
        mark->setPosition(c.x, c.y);
        markerLayer_->addChild(mark);
    }
}

void HelloWorld::two() {
    markerLayer_->removeAllChildren(true);
    if (bombTargeting_)
        disarmBomb();
    if (twoTargeting_) {
        disarmTwo();
        return;
    }
    if (rules_->board().dazhaoying) {
        playSound(14);
        disarmTwo();
        return;
    }
    if (rules_->settings().getIntegerForKey("twoLeft", 0) < 1) {
        twoButton_->setSelectedIndex(0);
        playSound(14);
        GameManager::sharedGameManager()->alert(kSoldOut);
        return;
    }
    playSound(1);
    twoTargeting_ = true;
    twoButton_->setSelectedIndex(1);
    twoTargets_ = rules_->twoTargets();
    if (twoTargets_.empty()) {
        twoTargeting_ = false;
        playSound(13);
        twoButton_->setSelectedIndex(0);
        GameManager::sharedGameManager()->alert(kNoTwo);
        return;
    }
    for (int i : twoTargets_) {
        auto mark = Sprite::create("gross.png");
        const rules::Point c = rules::getPositionFromIDX(i);
        mark->setPosition(c.x, c.y);
        markerLayer_->addChild(mark);
    }
}

void HelloWorld::shuffle() {
    markerLayer_->removeAllChildren(true);
    disarmBomb();
    disarmTwo();
    if (rules_->board().dazhaoying) {
        playSound(14);
        return;
    }
    if (rules_->settings().getIntegerForKey("shuffleLeft", 0) <= 0) {
        playSound(14);
        GameManager::sharedGameManager()->alert(kSoldOut);
        return;
    }
    playSound(1);
    openToolConfirmation(languageImage("alerttext_shuffle.png"), kConfirmShuffle);
}

// --- target picks ------------------------------------------------------------------------------------------

void HelloWorld::bombTargetPick(Vec2 location) {
    const rules::GridPoint g = convertToGrid(location);
    if (g.column == -1 || g == rules_->board().emptyGrid) {
        playSound(13);
        bomb();
        return;
    }
    const int index = rules::convertToIDX(g);
    engine::log("try to bomb at @i");
    if (rules_->board().cells[static_cast<size_t>(index)] >= rules::COLLECTION_FIRST) {
        playSound(13);
        bomb();
        return;
    }
    toolTarget_ = g;
    playSound(1);
    openToolConfirmation(languageImage("alerttext_bomb.png"), kConfirmBomb);
}

void HelloWorld::twoTargetPick(Vec2 location) {
    const rules::GridPoint g = convertToGrid(location);
    if (g.column != -1) {
        const int index = rules::convertToIDX(g);
        if (std::find(twoTargets_.begin(), twoTargets_.end(), index) != twoTargets_.end()) {
            toolTarget_ = g;
            playSound(1);
            openToolConfirmation(languageImage("alerttext_two.png"), kConfirmTwo);
            return;
        }
    }
    playSound(13);
    two();
}

// --- confirmation ------------------------------------------------------------------------------------------

void HelloWorld::openToolConfirmation(const std::string& textImage, int tag) {
    auto confirmation = makeNode<ToolConfirmation>();
    if (!confirmation)
        return;
    confirmation->tool = tag;
    addChild(confirmation, 700);
    toolConfirmation_ = confirmation;

    Node* panel = confirmation->background;
    if (!panel)
        panel = confirmation.get();
    auto text = Sprite::create(textImage);
    text->setPosition(272, 212);
    panel->addChild(text);

    auto menu = Menu::create();
    menu->setPosition(0, 0);
    panel->addChild(menu);
    confirmation->menu = menu.get();

    auto ok = MenuItemImage::create("alert_ok_1.png", "alert_ok_2.png", [this](Node* s) { onAlertOK(s); });
    ok->setPosition(184, 76);
    ok->setTag(tag);
    auto okCaption = Sprite::create(languageImage("alert_ok.png"));
    okCaption->setPosition(88, 44);
    ok->addChild(okCaption, 1);
    menu->addItem(ok);
    confirmation->okItem = ok.get();

    auto cancel = MenuItemImage::create("alert_cancel_1.png", "alert_cancel_2.png",
                                        [this](Node* s) { onAlertCancel(s); });
    cancel->setPosition(360, 76);
    cancel->setTag(tag);
    auto cancelCaption = Sprite::create(languageImage("alert_cancel.png"));
    cancelCaption->setPosition(88, 44);
    cancel->addChild(cancelCaption, 1);
    menu->addItem(cancel);
    confirmation->cancelItem = cancel.get();
}

namespace {

// Pops the top pop-up and takes the confirmation off the screen.
void closeConfirmation(const std::weak_ptr<Node>& confirmation) {
    auto layer = confirmation.lock();
    if (!layer)
        return;
    auto& popups = GameManager::sharedGameManager()->popups;
    if (!popups.empty())
        popups.pop_back();
    layer->removeFromParent(true);
}

} // namespace

void HelloWorld::onAlertOK(Node* sender) {
    const int tool = sender ? sender->getTag() : 0;
    closeConfirmation(toolConfirmation_);
    switch (tool) {
    case kConfirmTwo:
        runTurn(rules_->doTwo(toolTarget_));
        break;
    case kConfirmBomb:
        runTurn(rules_->doBomb(toolTarget_));
        break;
    case kConfirmShuffle:
        runTurn(rules_->doShuffle());
        break;
    default:
        break;
    }
}

void HelloWorld::onAlertCancel(Node* sender) {
    const int tool = sender ? sender->getTag() : 0;
    if (tool == kConfirmTwo) {
        playSound(1);
        two();
    } else if (tool == kConfirmBomb) {
        playSound(1);
        bomb();
    } else if (tool == kConfirmShuffle) {
        playSound(1);
    }
    closeConfirmation(toolConfirmation_);
}

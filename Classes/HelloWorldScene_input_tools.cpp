// The tool buttons' side of the board's input: taps and picks handed to the rules' ToolArm (which shows
// what it decides through the view), the confirmation pop-up it asks for and its two buttons.

#include "AlertLayer.h"
#include "GameManager.h"
#include "HelloWorldScene_input.h"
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

std::string languageImage(const std::string& name) {
    return GameManager::sharedGameManager()->localizedImage(name);
}

} // namespace

// --- arming ------------------------------------------------------------------------------------------------

void BoardInput::askConfirmation(std::optional<rules::Tool> tool) {
    if (!tool)
        return;
    switch (*tool) {
    case rules::Tool::Shuffle:
        openToolConfirmation(languageImage("alerttext_shuffle.png"), kConfirmShuffle);
        break;
    case rules::Tool::Bomb:
        openToolConfirmation(languageImage("alerttext_bomb.png"), kConfirmBomb);
        break;
    case rules::Tool::Two:
        openToolConfirmation(languageImage("alerttext_two.png"), kConfirmTwo);
        break;
    }
}

void BoardInput::disarmArmed() {
    arm_.disarmArmed(rules_, view_);
}

void BoardInput::bomb() {
    askConfirmation(arm_.tap(rules::Tool::Bomb, rules_, view_));
}

void BoardInput::two() {
    askConfirmation(arm_.tap(rules::Tool::Two, rules_, view_));
}

void BoardInput::shuffle() {
    askConfirmation(arm_.tap(rules::Tool::Shuffle, rules_, view_));
}

// A point off the board reaches pick as (-1, -1), so ToolArm decides what a miss does.
void BoardInput::targetPick(Vec2 location) {
    askConfirmation(arm_.pick(convertToGrid(location), rules_, view_));
}

// --- confirmation ------------------------------------------------------------------------------------------

void BoardInput::openToolConfirmation(const std::string& textImage, int tag) {
    auto confirmation = makeNode<ToolConfirmation>();
    if (!confirmation)
        return;
    confirmation->tool = tag;
    layer_.addChild(confirmation, 700);
    // Weak, so the handlers can tell a pop-up that is already gone.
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

    // A shuffle has no target cell, and without a panel the whole alert would be moved.
    if (tag != kConfirmShuffle && panel != confirmation.get())
        keepTargetInSight(*panel);
}

void BoardInput::keepTargetInSight(Node& panel) {
    // The player should see what they are about to bomb or merge: a panel over the picked cell moves above
    // or below it.
    const rules::Point centre = rules::getPositionFromIDX(rules::convertToIDX(arm_.target()));
    // boardPosition is the board's middle, so half the board size comes off to reach the corner
    // from which the cell centres are measured.
    const Vec2 cell =
        view_.boardPosition() - Vec2{rules::BOARD_SIZE / 2, rules::BOARD_SIZE / 2} + Vec2{centre.x, centre.y};
    const float half = 52;
    const float window = Director::instance().getWinSize().height;
    const Size size = panel.getContentSize();
    const Vec2 at = panel.getPosition();
    const float gap = 12;
    // The panel stays if it already clears the cell: with cell.y at 600 the cell spans 548 to 652,
    // and a panel whose top is at 548 or lower, or whose bottom is at 652 or higher, is left
    // alone.
    if (at.y - size.height / 2 >= cell.y + half || at.y + size.height / 2 <= cell.y - half)
        return;
    const float below = cell.y - half - gap - size.height / 2;
    const float above = cell.y + half + gap + size.height / 2;
    // A cell in the upper half sends the panel below it. In a window 960 high, a panel 300 high
    // and a cell at 600 give y = 600 - 52 - 12 - 150 = 386, so the panel's top at 536 ends 12
    // under the cell.
    float y = cell.y >= window / 2 ? below : above;
    if (y - size.height / 2 < 0 || y + size.height / 2 > window)
        y = y == below ? above : below;
    panel.setPosition(at.x, y);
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

void BoardInput::onAlertOK(Node* sender) {
    // Read before closing, which can destroy the button that sent the call.
    const int tool = sender ? sender->getTag() : 0;
    // Closed before the tool runs; the target is kept in arm_, not in the pop-up, so it is still
    // there for the rules.
    closeConfirmation(toolConfirmation_);
    switch (tool) {
    case kConfirmTwo:
        turns_.run(rules_, rules_.doTwo(arm_.target()));
        break;
    case kConfirmBomb:
        turns_.run(rules_, rules_.doBomb(arm_.target()));
        break;
    case kConfirmShuffle:
        turns_.run(rules_, rules_.doShuffle());
        break;
    default:
        break;
    }
}

void BoardInput::onAlertCancel(Node* sender) {
    const int tag = sender ? sender->getTag() : 0;
    // The tag names the tool to let go; another tag closes the pop-up and changes no arming.
    if (tag == kConfirmTwo)
        arm_.cancel(rules::Tool::Two, rules_, view_);
    else if (tag == kConfirmBomb)
        arm_.cancel(rules::Tool::Bomb, rules_, view_);
    else if (tag == kConfirmShuffle)
        arm_.cancel(rules::Tool::Shuffle, rules_, view_);
    closeConfirmation(toolConfirmation_);
}

// The tool buttons' side of the board's input: arming and disarming with target marks, the target picks,
// the confirmation pop-up and its two buttons. Whether a tool may arm, and what it does, is the rules'.
#include <algorithm>
#include <cstdio>

#include "AlertLayer.h"
#include "GameManager.h"
#include "HelloWorldScene.h"
#include "HelloWorldScene_input.h"
#include "HelloWorldScene_view.h"
#include "engine/Director.h"
#include "engine/Log.h"

using namespace engine;

namespace {

// The confirmation is a bare alert (veil, panel, swallowing, on the pop-up stack) with the board's own
// text and buttons; it names itself after the tool.
class ToolConfirmation : public AlertLayer {
public:
    // One of BoardInput's kConfirm tags; with kConfirmBomb the pop-up is named "tool-confirm:2".
    int tool = 0;
    std::string popupName() const override { return "tool-confirm:" + std::to_string(tool); }
    const char* typeName() const override { return "ToolConfirmation"; }
};

std::string languageImage(const std::string& name) {
    return GameManager::sharedGameManager()->localizedImage(name);
}

} // namespace

// --- arming ------------------------------------------------------------------------------------------------

void BoardInput::disarmBomb() {
    // Flag and button picture change together. Marks are left alone, so callers clear them first.
    bombTargeting_ = false;
    layer_.view_->showToolArmed(rules::Tool::Bomb, false);
}

void BoardInput::disarmTwo() {
    // twoTargets_ keeps its old list; two() replaces it at the next arming.
    twoTargeting_ = false;
    layer_.view_->showToolArmed(rules::Tool::Two, false);
}

// Unlike bomb() and two(), this sets the state off and does not toggle it, so it may be called for
// a tool that is not armed. For a shuffle it only clears the marks.
void BoardInput::disarmTool(rules::Tool tool) {
    layer_.view_->clearMarks();
    if (tool == rules::Tool::Bomb)
        disarmBomb();
    else if (tool == rules::Tool::Two)
        disarmTwo();
}

void BoardInput::disarmArmed() {
    // The flags are tested first because bomb() and two() are toggles and would arm an idle tool.
    // Each of them lets the other tool go, so at most one is armed here.
    if (bombTargeting_)
        bomb();
    if (twoTargeting_)
        two();
}

// A toggle: the first call asks the rules to arm the bomb, a call while it is armed lets it go
// without a sound. The marks are cleared and the two is disarmed before either, so the two tools
// never share the board.
void BoardInput::bomb() {
    BoardView& view = *layer_.view_;
    view.clearMarks();
    if (twoTargeting_)
        disarmTwo();
    if (bombTargeting_) {
        disarmBomb();
        return;
    }
    const rules::ToolArming arming = rules().armTool(rules::Tool::Bomb);
    if (arming.refusal == rules::ToolRefusal::PowerRunning) {
        view.playSound(SoundNotNow);
        // The flag is already false at this point; the call is for the button, which must go back
        // to its unarmed picture.
        disarmBomb();
        return;
    }
    engine::log("bomb left %i", arming.count);
    if (arming.refusal == rules::ToolRefusal::SoldOut) {
        view.showToolArmed(rules::Tool::Bomb, false);
        view.playSound(SoundNotNow);
        view.showAlert(rules::Alert::SoldOut);
        return;
    }
    view.playSound(SoundClick);
    bombTargeting_ = true;
    view.showToolArmed(rules::Tool::Bomb, true);
    view.showMarks(arming.targets, "bomb.png");
}

// The same toggle as bomb(), with one more refusal: a two can be in stock and still have no cell
// to act on.
void BoardInput::two() {
    BoardView& view = *layer_.view_;
    view.clearMarks();
    if (bombTargeting_)
        disarmBomb();
    if (twoTargeting_) {
        disarmTwo();
        return;
    }
    const rules::ToolArming arming = rules().armTool(rules::Tool::Two);
    if (arming.refusal == rules::ToolRefusal::PowerRunning) {
        view.playSound(SoundNotNow);
        disarmTwo();
        return;
    }
    if (arming.refusal == rules::ToolRefusal::SoldOut) {
        view.showToolArmed(rules::Tool::Two, false);
        view.playSound(SoundNotNow);
        view.showAlert(rules::Alert::SoldOut);
        return;
    }
    // The button answers the tap before the search for targets can turn it down.
    view.playSound(SoundClick);
    twoTargeting_ = true;
    view.showToolArmed(rules::Tool::Two, true);
    // Kept because twoTargetPick checks the picked cell against this list, whereas bombTargetPick
    // asks the rules at the moment of the pick.
    twoTargets_ = arming.targets;
    if (arming.refusal == rules::ToolRefusal::NoTarget) {
        // Undoes the arming just shown, before the alert opens; no marks have been drawn yet.
        twoTargeting_ = false;
        view.playSound(SoundRefused);
        view.showToolArmed(rules::Tool::Two, false);
        view.showAlert(rules::Alert::NoTwo);
        return;
    }
    view.showMarks(twoTargets_, "gross.png");
}

void BoardInput::shuffle() {
    BoardView& view = *layer_.view_;
    view.clearMarks();
    // Both are switched off directly, as the toggles would arm a tool that is idle.
    disarmBomb();
    disarmTwo();
    const rules::ToolArming arming = rules().armTool(rules::Tool::Shuffle);
    if (arming.refusal == rules::ToolRefusal::PowerRunning) {
        view.playSound(SoundNotNow);
        return;
    }
    if (arming.refusal == rules::ToolRefusal::SoldOut) {
        view.playSound(SoundNotNow);
        view.showAlert(rules::Alert::SoldOut);
        return;
    }
    view.playSound(SoundClick);
    // A shuffle has no target to pick, so the question comes at once; doShuffle() runs only from
    // onAlertOK.
    openToolConfirmation(languageImage("alerttext_shuffle.png"), kConfirmShuffle);
}

// --- target picks ------------------------------------------------------------------------------------------

void BoardInput::bombTargetPick(Vec2 location) {
    // Expects the bomb to be armed: each refusal calls bomb() to let it go, and on an idle bomb
    // that call would arm it.
    const rules::GridPoint g = convertToGrid(location);
    if (g.column == -1 || g == rules().board().emptyGrid) {
        layer_.view_->playSound(SoundRefused);
        bomb();
        return;
    }
    engine::log("try to bomb at @i");
    if (!rules().isBombTarget(g)) {
        layer_.view_->playSound(SoundRefused);
        bomb();
        return;
    }
    // Remembered until the player answers. bombTargeting_ stays true meanwhile, so a cancel knows
    // there is something to disarm.
    toolTarget_ = g;
    layer_.view_->playSound(SoundClick);
    openToolConfirmation(languageImage("alerttext_bomb.png"), kConfirmBomb);
}

void BoardInput::twoTargetPick(Vec2 location) {
    const rules::GridPoint g = convertToGrid(location);
    if (g.column != -1) {
        const int index = rules::convertToIDX(g);
        if (std::find(twoTargets_.begin(), twoTargets_.end(), index) != twoTargets_.end()) {
            toolTarget_ = g;
            layer_.view_->playSound(SoundClick);
            openToolConfirmation(languageImage("alerttext_two.png"), kConfirmTwo);
            return;
        }
    }
    // Reached by a point off the board and by a cell outside the list alike; two() then lets the
    // armed tool go.
    layer_.view_->playSound(SoundRefused);
    two();
}

// --- confirmation ------------------------------------------------------------------------------------------

void BoardInput::openToolConfirmation(const std::string& textImage, int tag) {
    auto confirmation = makeNode<ToolConfirmation>();
    if (!confirmation)
        return;
    confirmation->tool = tag;
    layer_.addChild(confirmation, 700);
    // The tree owns the pop-up; the weak pointer lets closeConfirmation notice that it has already
    // gone.
    toolConfirmation_ = confirmation;

    // Without a background picture the alert layer itself carries the text and buttons.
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
    // Both buttons carry the tool's tag, which is how one pair of handlers serves three tools.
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

    // A shuffle has no picked cell, and the fallback panel is the whole layer, which must not be
    // shifted.
    if (tag != kConfirmShuffle && panel != confirmation.get())
        keepTargetInSight(*panel);
}

// In a window 1136 high, take a cell centred at y 300 and a panel 400 high centred at 500. The
// panel spans 300 to 700 and the cell 248 to 352, so they overlap. The cell is in the lower half,
// so the panel goes above: 300 + 52 + 12 + 200 = 564, leaving its lower edge at 364, 12 over the
// cell.
void BoardInput::keepTargetInSight(Node& panel) {
    // The player should see what they are about to bomb or merge: a panel over the picked cell moves above
    // or below it.
    const rules::Point centre = rules::getPositionFromIDX(rules::convertToIDX(toolTarget_));
    const Vec2 cell = layer_.view_->boardPosition() - Vec2{rules::BOARD_SIZE / 2, rules::BOARD_SIZE / 2} +
                      Vec2{centre.x, centre.y};
    const float half = 52;
    const float window = Director::instance().getWinSize().height;
    const Size size = panel.getContentSize();
    const Vec2 at = panel.getPosition();
    const float gap = 12;
    // Edges that just touch do not count as an overlap, and only the vertical extent is compared.
    if (at.y - size.height / 2 >= cell.y + half || at.y + size.height / 2 <= cell.y - half)
        return;
    const float below = cell.y - half - gap - size.height / 2;
    const float above = cell.y + half + gap + size.height / 2;
    float y = cell.y >= window / 2 ? below : above;
    // When the preferred side would push the panel out of the window, the other side is used.
    if (y - size.height / 2 < 0 || y + size.height / 2 > window)
        y = y == below ? above : below;
    panel.setPosition(at.x, y);
}

namespace {

// Pops the top pop-up and takes the confirmation off the screen.
void closeConfirmation(const std::weak_ptr<Node>& confirmation) {
    auto layer = confirmation.lock();
    // If the pop-up has already gone, the stack is left alone, so no other pop-up loses its entry.
    if (!layer)
        return;
    auto& popups = GameManager::sharedGameManager()->popups;
    if (!popups.empty())
        popups.pop_back();
    layer->removeFromParent(true);
}

} // namespace

void BoardInput::onAlertOK(Node* sender) {
    // Read before closing, since closing takes the sender's tree off the screen.
    const int tool = sender ? sender->getTag() : 0;
    // Closed before the turn starts: a pop-up opened by the turn would otherwise be on top of the
    // stack and be popped in its place.
    closeConfirmation(toolConfirmation_);
    switch (tool) {
    case kConfirmTwo:
        layer_.runTurn(rules().doTwo(toolTarget_));
        break;
    case kConfirmBomb:
        layer_.runTurn(rules().doBomb(toolTarget_));
        break;
    case kConfirmShuffle:
        layer_.runTurn(rules().doShuffle());
        break;
    default:
        break;
    }
}

void BoardInput::onAlertCancel(Node* sender) {
    const int tool = sender ? sender->getTag() : 0;
    // Disarms only a tool still armed: a newer pop-up's close may have disarmed it, and the toggle would
    // arm it again.
    if (tool == kConfirmTwo) {
        // Closing can wait until the end here, because letting an armed tool go opens no pop-up.
        layer_.view_->playSound(SoundClick);
        if (twoTargeting_)
            two();
    } else if (tool == kConfirmBomb) {
        layer_.view_->playSound(SoundClick);
        if (bombTargeting_)
            bomb();
    } else if (tool == kConfirmShuffle) {
        layer_.view_->playSound(SoundClick);
    }
    closeConfirmation(toolConfirmation_);
}

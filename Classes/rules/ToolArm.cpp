/*
 * Turns taps on the tool buttons and releases on the board into an armed tool, a refusal or a tool
 * to confirm. The rules decide through armTool whether a tool may be armed; the outcome is kept in
 * armed_ and told to the view in the same step, so button, marks and state change together. A
 * first tap arms, a release on a target stores target_ and hands the tool back to the caller, and
 * the tool stays armed until a cancel, a disarm, another tap or a reset. No gold, count or step is
 * spent here.
 */
#include "rules/ToolArm.h"

#include <algorithm>
#include <string>

#include "rules/Grid.h"

namespace rules {

RefusalAnswer refusalAnswer(ToolRefusal refusal) {
    switch (refusal) {
    case ToolRefusal::None:
        return {SoundClick, std::nullopt};
    case ToolRefusal::PowerRunning:
        return {SoundNotNow, std::nullopt};
    case ToolRefusal::SoldOut:
        return {SoundNotNow, Alert::SoldOut};
    case ToolRefusal::NoTarget:
        return {SoundRefused, Alert::NoTwo};
    case ToolRefusal::NotATarget:
        return {SoundRefused, std::nullopt};
    case ToolRefusal::NoGold:
        return {SoundRefused, Alert::NoGold};
    }
    // Reached by a value outside the cases above, which still gets a refusal sound.
    return {SoundRefused, std::nullopt};
}

namespace {

void answer(ToolRefusal refusal, ToolArmView& view) {
    const RefusalAnswer a = refusalAnswer(refusal);
    view.playSound(a.sound);
    if (a.alert)
        view.showAlert(*a.alert);
}

} // namespace

// The view is told the button is idle even when the tool was not armed, so a refused first tap
// also resets the button.
void ToolArm::drop(Tool tool, ToolArmView& view) {
    if (armed_ == tool)
        armed_.reset();
    view.showToolArmed(tool, false);
}

std::optional<Tool> ToolArm::tap(Tool tool, const GameRules& rules, ToolArmView& view) {
    switch (tool) {
    case Tool::Bomb:
        tapBomb(rules, view);
        break;
    case Tool::Two:
        tapTwo(rules, view);
        break;
    case Tool::Shuffle:
        return tapShuffle(rules, view);
    }
    return std::nullopt;
}

// Marks go first, whichever tool they belong to. With the two armed, a bomb tap drops the two and
// returns false, so tapBomb goes on to arm the bomb; with the bomb armed it returns true and the
// tap ends there.
bool ToolArm::letGo(Tool tool, ToolArmView& view) {
    const Tool other = tool == Tool::Bomb ? Tool::Two : Tool::Bomb;
    view.clearMarks();
    if (isArmed(other))
        drop(other, view);
    if (!isArmed(tool))
        return false;
    drop(tool, view);
    return true;
}

void ToolArm::tapBomb(const GameRules& rules, ToolArmView& view) {
    if (letGo(Tool::Bomb, view))
        return;
    const ToolArming arming = rules.armTool(Tool::Bomb);
    // Handled before the log line because armTool returns for a running power without filling in
    // the count.
    if (arming.refusal == ToolRefusal::PowerRunning) {
        drop(Tool::Bomb, view);
        answer(arming.refusal, view);
        return;
    }
    view.log("bomb left " + std::to_string(arming.count));
    if (!arming.armed()) {
        drop(Tool::Bomb, view);
        answer(arming.refusal, view);
        return;
    }
    view.playSound(SoundClick);
    armed_ = Tool::Bomb;
    view.showToolArmed(Tool::Bomb, true);
    view.showMarks(Tool::Bomb, arming.targets);
}

void ToolArm::tapTwo(const GameRules& rules, ToolArmView& view) {
    if (letGo(Tool::Two, view))
        return;
    const ToolArming arming = rules.armTool(Tool::Two);
    if (arming.refusal == ToolRefusal::PowerRunning || arming.refusal == ToolRefusal::SoldOut) {
        drop(Tool::Two, view);
        answer(arming.refusal, view);
        return;
    }
    // The button answers the tap before the search for targets can turn it down.
    view.playSound(SoundClick);
    armed_ = Tool::Two;
    view.showToolArmed(Tool::Two, true);
    // Kept as a copy because pick tests the release against this list, while a bomb target is
    // asked of the rules afresh.
    twoTargets_ = arming.targets;
    if (!arming.armed()) {
        drop(Tool::Two, view);
        answer(arming.refusal, view);
        return;
    }
    view.showMarks(Tool::Two, twoTargets_);
}

std::optional<Tool> ToolArm::tapShuffle(const GameRules& rules, ToolArmView& view) {
    view.clearMarks();
    drop(Tool::Bomb, view);
    drop(Tool::Two, view);
    const ToolArming arming = rules.armTool(Tool::Shuffle);
    if (!arming.armed()) {
        answer(arming.refusal, view);
        return std::nullopt;
    }
    view.playSound(SoundClick);
    return Tool::Shuffle;
}

std::optional<Tool> ToolArm::pick(GridPoint g, const GameRules& rules, ToolArmView& view) {
    if (isArmed(Tool::Two)) {
        // The column test comes first, so an off-board point is never looked up in the list.
        if (g.column != -1 &&
            std::find(twoTargets_.begin(), twoTargets_.end(), convertToIDX(g)) != twoTargets_.end()) {
            target_ = g;
            view.playSound(SoundClick);
            return Tool::Two;
        }
        view.playSound(refusalAnswer(ToolRefusal::NotATarget).sound);
        // The two is still armed here, so this tap ends in letGo: it clears the marks and drops
        // the tool without arming it again. tapBomb below works the same way.
        tapTwo(rules, view);
        return std::nullopt;
    }
    if (!isArmed(Tool::Bomb))
        return std::nullopt;
    if (g.column == -1 || g == rules.board().emptyGrid) {
        view.playSound(refusalAnswer(ToolRefusal::NotATarget).sound);
        tapBomb(rules, view);
        return std::nullopt;
    }
    view.log("try to bomb at @i");
    if (!rules.isBombTarget(g)) {
        view.playSound(refusalAnswer(ToolRefusal::NotATarget).sound);
        tapBomb(rules, view);
        return std::nullopt;
    }
    target_ = g;
    view.playSound(SoundClick);
    return Tool::Bomb;
}

void ToolArm::cancel(Tool tool, const GameRules& rules, ToolArmView& view) {
    view.playSound(SoundClick);
    // Only a tool still armed: a newer pop-up's close may have let it go, and a tap would arm it again.
    if (isArmed(tool))
        (void)tap(tool, rules, view); // lets it go: nothing to confirm
}

void ToolArm::disarm(Tool tool, ToolArmView& view) {
    view.clearMarks();
    // The shuffle is never held in armed_, so it has no armed button to reset.
    if (tool != Tool::Shuffle)
        drop(tool, view);
}

void ToolArm::disarmArmed(const GameRules& rules, ToolArmView& view) {
    if (armed_)
        (void)tap(*armed_, rules, view); // lets it go: nothing to confirm
}

// Tells the view nothing, so the caller has to rebuild or clear what it shows.
void ToolArm::reset() {
    armed_.reset();
    twoTargets_.clear();
    target_ = {-1, -1};
}

} // namespace rules

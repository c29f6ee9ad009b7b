#pragma once

// Arming the tools. One of bomb and two is armed at a time: a tap on its button arms it and shows its
// target marks, a second tap lets it go, arming one lets the other go; the shuffle has no target, so its
// tap lets both go and asks for the confirmation at once. A tap the rules turn down is answered by one
// table (refusalAnswer). The board screen, the keyboard and the bots ask this, never their own flags.

#include <optional>
#include <string_view>
#include <vector>

#include "rules/Alerts.h"
#include "rules/GameRules.h"
#include "rules/Sounds.h"
#include "rules/Types.h"

namespace rules {

// What the player hears and sees when a tool is turned down.
struct RefusalAnswer {
    int sound = SoundClick;     // a SoundEffectTypes value
    std::optional<Alert> alert; // the message that follows the sound, if any
};
RefusalAnswer refusalAnswer(ToolRefusal refusal);

// What the arming shows, in the order it happens.
class ToolArmView {
public:
    virtual ~ToolArmView() = default;
    virtual void clearMarks() = 0;
    virtual void showToolArmed(Tool tool, bool armed) = 0;
    // The target marks of an armed bomb or two.
    virtual void showMarks(Tool tool, const std::vector<int>& cells) = 0;
    virtual void playSound(int effect) = 0;
    virtual void showAlert(Alert kind) = 0;
    virtual void log(std::string_view line) = 0;
};

class ToolArm {
public:
    // The armed bomb or two, if any.
    std::optional<Tool> armed() const { return armed_; }
    bool isArmed(Tool tool) const { return armed_ == tool; }
    // The cell picked for the armed tool, awaiting its confirmation.
    GridPoint target() const { return target_; }

    // A tap on the tool's button. Answers the tool whose OK/cancel confirmation the screen is to ask for
    // now (the shuffle, which has no target), if any.
    [[nodiscard]] std::optional<Tool> tap(Tool tool, const GameRules& rules, ToolArmView& view);
    // A release on the board while a tool is armed, at grid point `g` ((-1, -1) off the board): a target
    // answers the tool to confirm on target(); anything else is refused and lets the tool go.
    [[nodiscard]] std::optional<Tool> pick(GridPoint g, const GameRules& rules, ToolArmView& view);
    // The confirmation's cancel: lets the tool go unless something else already did.
    void cancel(Tool tool, const GameRules& rules, ToolArmView& view);
    // The rules let the tool go (it acted, or the power fired): marks cleared, button idle.
    void disarm(Tool tool, ToolArmView& view);
    // An armed tool lets go as its second tap would (the back key closing a pop-up).
    void disarmArmed(const GameRules& rules, ToolArmView& view);
    // Nothing armed, nothing shown: the screen is rebuilt.
    void reset();

private:
    void drop(Tool tool, ToolArmView& view);
    // The start of a bomb or two tap: the other lets go, and a second tap lets this one go (true: the tap
    // is answered).
    bool letGo(Tool tool, ToolArmView& view);
    void tapBomb(const GameRules& rules, ToolArmView& view);
    void tapTwo(const GameRules& rules, ToolArmView& view);
    std::optional<Tool> tapShuffle(const GameRules& rules, ToolArmView& view);

    std::optional<Tool> armed_;
    std::vector<int> twoTargets_; // the two's targets as they were when it armed
    GridPoint target_{-1, -1};
};

} // namespace rules

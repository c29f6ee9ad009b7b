#include "rules/TurnDriver.h"

#include <algorithm>

namespace rules::driver {

void runToEnd(GameRules& rules, Continuation c) {
    while (c.next != NextStep::None)
        c = rules.resume(c.next);
}

void buildScreen(GameRules& rules) {
    ViewEffects& view = rules.effects();
    Settings& settings = rules.settings();
    view.setBackgroundColour(rules.randomBackColor());
    view.showScore(rules.board().score);
    rules.updateStepLabel();
    view.showGold(settings.getIntegerForKey("gold", 0));
    view.showToolCount(Tool::Shuffle, settings.getIntegerForKey("shuffleLeft", 0));
    view.showToolCount(Tool::Two, settings.getIntegerForKey("twoLeft", 0));
    view.showToolCount(Tool::Bomb, settings.getIntegerForKey("bombLeft", 0));
    rules.updateBigOpcity();
    rules.buildItemViews();
    rules.reloadBubbles();
    rules.updateEmptyGrid();
    rules.turnRobots();
}

bool slide(GameRules& rules, GridPoint g) {
    if (rules.board().moveMode == 4 || rules.gameEnded())
        return false;
    const SlideHold hold = rules.beginSlide(g);
    if (hold.result != HoldResult::Held)
        return false;
    // The finger drags the line one cell on; its views settle on the next centres.
    ViewEffects& view = rules.effects();
    for (size_t k = 0; k < hold.line.size(); ++k) {
        const int to = k + 1 < hold.line.size() ? hold.line[k + 1] : convertToIDX(rules.board().emptyGrid);
        view.moveItemView(rules.itemView(hold.line[k]), getPositionFromIDX(to), 0, Motion::Linear);
    }
    runToEnd(rules, rules.checkMoved(true));
    return true;
}

bool rotate(GameRules& rules, bool vertical, int line, int shift) {
    if (rules.board().moveMode != 4 || rules.gameEnded() || line < 0 || line >= BOARD_SIDE)
        return false;
    const GridPoint g =
        vertical ? GridPoint{static_cast<float>(line), 0} : GridPoint{0, static_cast<float>(line)};
    rules.beginRotation(g);
    const RotationStrip& strip = rules.buildRotationStrip(vertical);
    const float offset = static_cast<float>(shift) * CELL_PITCH * (vertical ? -1.0f : 1.0f);
    const float settled = rules.settleRotation(offset);
    for (const StripView& s : strip.views) {
        Point at = s.home;
        (vertical ? at.y : at.x) += settled;
        rules.effects().moveItemView(s.view, at, 0, Motion::Linear);
    }
    runToEnd(rules, rules.removeUseless(settled));
    return true;
}

bool shuffle(GameRules& rules) {
    Settings& settings = rules.settings();
    if (rules.board().dazhaoying || rules.gameEnded() || settings.getIntegerForKey("shuffleLeft", 0) <= 0)
        return false;
    const bool pays = settings.getIntegerForKey("gold", 0) >= 20;
    runToEnd(rules, rules.doShuffle());
    return pays;
}

bool bomb(GameRules& rules, GridPoint target) {
    Settings& settings = rules.settings();
    if (rules.board().dazhaoying || rules.gameEnded() || settings.getIntegerForKey("bombLeft", 0) < 1 ||
        !rules.isBombTarget(target))
        return false;
    const bool pays = settings.getIntegerForKey("gold", 0) >= 10;
    runToEnd(rules, rules.doBomb(target));
    return pays;
}

bool two(GameRules& rules, GridPoint target) {
    Settings& settings = rules.settings();
    if (rules.board().dazhaoying || rules.gameEnded() || settings.getIntegerForKey("twoLeft", 0) < 1)
        return false;
    const auto targets = rules.twoTargets();
    if (std::find(targets.begin(), targets.end(), convertToIDX(target)) == targets.end())
        return false;
    const bool pays = settings.getIntegerForKey("gold", 0) >= 30;
    runToEnd(rules, rules.doTwo(target));
    return pays;
}

} // namespace rules::driver

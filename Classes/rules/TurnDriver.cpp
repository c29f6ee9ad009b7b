/*
 * Plays whole moves on the rules in one call, with no animation time in between. Each move is
 * first checked against the board's mode, the end of the game and its own arguments, then goes
 * through the same begin, move views and finish steps that a touch would use. The finish step
 * returns a Continuation, and runToEnd resumes it until the chain of checks and drops is over. The
 * board lives in GameRules; nothing is kept here between calls.
 */
#include "rules/TurnDriver.h"

namespace rules::driver {

// The wait stored in the continuation is ignored. The loop ends because resuming GameOver yields
// an empty continuation.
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
    for (Tool tool : {Tool::Shuffle, Tool::Two, Tool::Bomb})
        view.showToolCount(tool, rules.toolCount(tool));
    rules.updateBigOpcity();
    // This finds the blank cell and creates the views, so it has to precede updateEmptyGrid, which
    // places the marker there, and turnRobots, which draws faces on those views. The bubbles come
    // last because they follow the facings turnRobots picks.
    rules.buildItemViews();
    rules.updateEmptyGrid();
    rules.turnRobots();
    rules.reloadBubbles();
}

bool slide(GameRules& rules, GridPoint g) {
    if (rules.board().moveMode == MOVE_ROTATION || rules.gameEnded())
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
    if (rules.board().moveMode != MOVE_ROTATION || rules.gameEnded() || line < 0 || line >= BOARD_SIDE)
        return false;
    const GridPoint g =
        vertical ? GridPoint{static_cast<float>(line), 0} : GridPoint{0, static_cast<float>(line)};
    rules.beginRotation(g);
    const RotationStrip& strip = rules.buildRotationStrip(vertical);
    // Positive shifts move a row right and a column down. Points grow upwards while rows grow
    // downwards, hence the minus: a column shift of 2 is an offset of -2 pitches.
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

namespace {

// Refused before acting (power, count, target) or after the end: nothing runs. Short of gold the tool
// runs its refusal (sound and message) as after the confirmation's OK, and counts as not used.
template <typename Act> bool use(GameRules& rules, Tool tool, GridPoint target, Act act) {
    // Asked before act runs, since act changes the gold, the count and the board this answer
    // depends on.
    const ToolRefusal refusal = rules.toolUse(tool, target);
    if (rules.gameEnded() || (refusal != ToolRefusal::None && refusal != ToolRefusal::NoGold))
        return false;
    runToEnd(rules, act());
    return refusal == ToolRefusal::None;
}

} // namespace

bool shuffle(GameRules& rules) {
    return use(rules, Tool::Shuffle, {-1, -1}, [&] { return rules.doShuffle(); });
}

bool bomb(GameRules& rules, GridPoint target) {
    return use(rules, Tool::Bomb, target, [&] { return rules.doBomb(target); });
}

bool two(GameRules& rules, GridPoint target) {
    return use(rules, Tool::Two, target, [&] { return rules.doTwo(target); });
}

bool play(GameRules& rules, const Move& move) {
    Board& b = rules.board();
    switch (move.kind) {
    case MoveKind::Slide:
        return move.cell >= 0 && move.cell < CELL_COUNT && slide(rules, move.cellGrid());
    case MoveKind::Rotate:
        return rotate(rules, move.vertical, move.line, move.shift);
    case MoveKind::FirePower:
        if (rules.gameEnded() || b.dazhaoying || b.dazhaoPercent < 100)
            return false;
        rules.dazhao();
        return true;
    case MoveKind::BuyPower:
        // A running power is ruled out here because buyDazhao takes the gold before dazhao looks
        // at that flag.
        if (rules.gameEnded() || b.dazhaoying || rules.host().gold() < POWER_PRICE)
            return false;
        rules.buyDazhao();
        return true;
    case MoveKind::Shuffle:
        return shuffle(rules);
    case MoveKind::Bomb:
        return bomb(rules, move.cellGrid());
    case MoveKind::Two:
        return two(rules, move.cellGrid());
    }
    return false;
}

} // namespace rules::driver

// Rotation moves, the tools and the special power.
#include "rules/GameRules.h"

#include <algorithm>
#include <cmath>

namespace rules {

namespace {

// Position 3 of row 2 is cell 15, while position 3 of column 2 is cell 20.
int lineCell(bool vertical, int line, int position) {
    return vertical ? position * BOARD_SIDE + line : line * BOARD_SIDE + position;
}

// The coordinate along which the strip travels; the other one stays fixed during a rotation.
float axisOf(bool vertical, Point p) {
    return vertical ? p.y : p.x;
}

} // namespace

// ---------------------------------------------------------------- rotation

void GameRules::beginRotation(GridPoint g) {
    // The direction stays undecided until the first drag picks row or column. Clearing the strip
    // means that a release without a drag finds no views, and removeUseless then does nothing.
    model.touchedGrid = g;
    model.slideDirection = ROTATION_UNDECIDED;
    strip = {};
}

const RotationStrip& GameRules::buildRotationStrip(bool vertical) {
    strip = {};
    if (convertToIDX(model.touchedGrid) == INDEX_OFF_BOARD)
        return strip;
    model.slideDirection = vertical ? ROTATION_COLUMN : ROTATION_ROW;
    strip.vertical = vertical;
    strip.line = static_cast<int>(vertical ? model.touchedGrid.column : model.touchedGrid.row);
    // The line is repeated at whole-board distances so that items enter from one side as others
    // leave on the other. A column gets 7 copies of 6 views with copy 3 at home, a row 3 copies
    // with copy 1 at home. Only the home copy starts visible.
    const int copies = vertical ? 7 : 3;
    const int onBoard = vertical ? 3 : 1;
    strip.views.reserve(static_cast<size_t>(copies * BOARD_SIDE));
    for (int k = 0; k < copies; ++k) {
        for (int j = 0; j < BOARD_SIDE; ++j) {
            const size_t idx = static_cast<size_t>(lineCell(vertical, strip.line, j));
            Point home = getPositionFromIDX(static_cast<int>(idx));
            if (vertical)
                home.y += static_cast<float>(3 - k) * BOARD_SIZE;
            else
                home.x += static_cast<float>(k - 1) * BOARD_SIZE;
            // Each copy draws its own look, so a column takes its looks from the source for 42
            // views and a row for 18.
            const ItemViewRecipe recipe = makeItemViewRecipe(model.cells[idx], false, *looksRng);
            // The line's real views go once, during the home copy's pass, and their table entries
            // stay empty until removeUseless fills them again.
            if (k == onBoard) {
                if (views[idx] != NO_VIEW)
                    view.removeItemView(views[idx], 0);
                views[idx] = NO_VIEW;
            }
            const ViewId v = ++lastViewId;
            // Tags run on through the copies, so the home copy starts at 10018 for a column and
            // 10006 for a row. removeUseless works out the shift from these bases.
            const int tag = 10000 + 6 * k + j;
            view.buildItemView(v, recipe, home, k == onBoard ? 255 : 0, tag);
            strip.views.push_back({v, tag, home});
        }
    }
    return strip;
}

float GameRules::settleRotation(float offset) const {
    if (strip.views.empty())
        return offset;
    // The reference is the first copy in tag order that is fully opaque at this offset; the very
    // first view stands in when none is.
    const StripView* reference = &strip.views.front();
    for (const StripView& s : strip.views) {
        if (rotationOpacity(axisOf(strip.vertical, s.home) + offset) >= 255.0f) {
            reference = &s;
            break;
        }
    }
    Point at = reference->home;
    if (strip.vertical)
        at.y += offset;
    else
        at.x += offset;
    const Point centre = nearestCellCentre(at);
    // Measured from the reference's home, so the result is a whole number of points.
    return axisOf(strip.vertical, centre) - axisOf(strip.vertical, reference->home);
}

Continuation GameRules::removeUseless(float settledOffset) {
    if (strip.views.empty())
        return {};
    // Settled strips stand a whole number of pitches away; rounding keeps float drift from
    // dropping a view at the board's edge.
    const float offset = std::round(settledOffset / CELL_PITCH) * CELL_PITCH;
    // Copied out because the strip is cleared before the cells are turned.
    const bool vertical = strip.vertical;
    const int line = strip.line;
    int next = 0;
    int smallestTag = -1;
    // Views that now lie inside the board become the line's real views, in tag order from position
    // 0, and the rest are removed. `next` caps them at six, so no entry beyond the line is
    // written.
    for (const StripView& s : strip.views) {
        if (next < BOARD_SIDE && rotationInside(axisOf(vertical, s.home) + offset)) {
            view.setItemOpacity(s.view, 255);
            views[static_cast<size_t>(lineCell(vertical, line, next++))] = s.view;
            if (smallestTag < 0 || s.tag < smallestTag)
                smallestTag = s.tag;
        } else {
            view.setItemOpacity(s.view, 0);
            view.removeItemView(s.view, 0);
        }
    }
    strip = {};
    // The tag at position 0 tells how far the line went. A column moved down by 2 has 10016 there,
    // and 18 - 16 gives 2; moved up by 1 it has 10019, which gives -1, as % keeps the sign.
    const int k = vertical ? 18 : 6;
    const int shift = (k - (smallestTag - 10000)) % 6;
    // A drag of nothing or of a full turn leaves the cells as they were, so no step is spent and
    // no merge pass runs. The views have still been replaced by strip copies.
    if (shift == 0)
        return prepareForNextMove();
    std::array<ItemId, BOARD_SIDE> old{};
    for (int m = 0; m < BOARD_SIDE; ++m)
        old[static_cast<size_t>(m)] = model.cells[static_cast<size_t>(lineCell(vertical, line, m))];
    // Each cell takes the item `shift` positions before it, wrapping at both ends. With shift 2,
    // position 0 takes old position 4; with shift -1, position 5 takes old position 0. Reading
    // from `old` keeps items from being overwritten before they are copied.
    for (int m = 0; m < BOARD_SIDE; ++m) {
        int from = m - shift;
        if (from < 0)
            from += 6;
        else if (from > 5)
            from -= 6;
        model.cells[static_cast<size_t>(lineCell(vertical, line, m))] = old[static_cast<size_t>(from)];
    }
    // The empty cell turns with its line, so its position has to be found again before the next
    // move relies on it.
    const int e = model.firstEmptyIndex();
    if (e >= 0)
        model.emptyGrid = convertToGridByIDX(e);
    logf("empty Grid = %f,%f", static_cast<double>(model.emptyGrid.column),
         static_cast<double>(model.emptyGrid.row));
    spendStep();
    view.playSound(SoundMoveSpent);
    logf("board=%i", CELL_COUNT);
    return check();
}

Continuation GameRules::rotateLine(bool vertical, int line, int shift) {
    const GridPoint g =
        vertical ? GridPoint{static_cast<float>(line), 0} : GridPoint{0, static_cast<float>(line)};
    beginRotation(g);
    // Goes through the same strip and commit as a drag on the screen, so both forms spend steps
    // and merge alike.
    buildRotationStrip(vertical);
    // A column moves down with y falling; a row moves right with x growing.
    const float offset = static_cast<float>(shift) * CELL_PITCH * (vertical ? -1.0f : 1.0f);
    return removeUseless(settleRotation(offset));
}

// ---------------------------------------------------------------- tools

const ToolPrice& toolPrice(Tool tool) {
    // Static, because the function returns a reference that callers keep using after it has
    // returned.
    static const ToolPrice shuffle{20, 0, "shuffleLeft"};
    static const ToolPrice bomb{10, 1, "bombLeft"};
    static const ToolPrice two{30, 1, "twoLeft"};
    switch (tool) {
    case Tool::Bomb:
        return bomb;
    case Tool::Two:
        return two;
    case Tool::Shuffle:
        break;
    }
    return shuffle;
}

int GameRules::toolCount(Tool tool) const {
    return store.getIntegerForKey(toolPrice(tool).countKey, 0);
}

ToolArming GameRules::armTool(Tool tool) const {
    ToolArming arming;
    // The refusals are tested in this order, so a running power is reported even when the tool is
    // also sold out. In that case `count` is left at its default.
    if (model.dazhaoying) {
        arming.refusal = ToolRefusal::PowerRunning;
        return arming;
    }
    arming.count = toolCount(tool);
    if (arming.count < 1) {
        arming.refusal = ToolRefusal::SoldOut;
        return arming;
    }
    if (tool == Tool::Two) {
        arming.targets = twoTargets();
        if (arming.targets.empty())
            arming.refusal = ToolRefusal::NoTarget;
    } else if (tool == Tool::Bomb) {
        for (int i = 0; i < CELL_COUNT; ++i)
            if (isBombTarget(convertToGridByIDX(i)))
                arming.targets.push_back(i);
    }
    return arming;
}

ToolRefusal GameRules::toolUse(Tool tool, GridPoint target) const {
    // Arms the tool again rather than relying on the earlier tap, so the count and targets are
    // those of the present board. Gold is tested last, so a bad target is reported before a lack
    // of money.
    const ToolArming arming = armTool(tool);
    if (!arming.armed())
        return arming.refusal;
    if (tool != Tool::Shuffle) {
        const int i = convertToIDX(target);
        if (std::find(arming.targets.begin(), arming.targets.end(), i) == arming.targets.end())
            return ToolRefusal::NotATarget;
    }
    if (store.getIntegerForKey("gold", 0) < toolPrice(tool).gold)
        return ToolRefusal::NoGold;
    return ToolRefusal::None;
}

std::vector<int> GameRules::twoTargets() const {
    std::vector<int> targets;
    for (int i = 0; i < CELL_COUNT; ++i) {
        const ItemId v = foldRobot(model.cells[static_cast<size_t>(i)]);
        // Collection items are left out. The empty cell needs no test of its own while there is
        // just one, since no neighbour can then match it. Robots match whatever way they face,
        // because both sides are folded.
        if (v > 29)
            continue;
        for (int d = 0; d < 4; ++d) {
            const int n = neighbourIndex(i, d);
            if (n >= 0 && foldRobot(model.cells[static_cast<size_t>(n)]) == v) {
                targets.push_back(i);
                break;
            }
        }
    }
    return targets;
}

bool GameRules::isBombTarget(GridPoint g) const {
    const int i = convertToIDX(g);
    if (i == INDEX_OFF_BOARD || g == model.emptyGrid)
        return false;
    const ItemId v = model.cells[static_cast<size_t>(i)];
    return v != ITEM_EMPTY && v < COLLECTION_FIRST;
}

std::array<int, CELL_COUNT> GameRules::shufflePermutation(RandomSource& random) {
    std::array<int, CELL_COUNT> p{};
    for (int i = 0; i < CELL_COUNT; ++i)
        p[static_cast<size_t>(i)] = i;
    // A Fisher-Yates shuffle: `j` may equal `i`, which lets an item stay where it is and keeps all
    // orders equally likely for an even source. It takes 35 draws. Entry k of the result names the
    // cell whose item moves to k.
    for (int i = 1; i < CELL_COUNT; ++i) {
        const int j = random.among(i + 1);
        std::swap(p[static_cast<size_t>(i)], p[static_cast<size_t>(j)]);
    }
    return p;
}

Continuation GameRules::doShuffle() {
    view.clearBubbles();
    const ToolPrice& price = toolPrice(Tool::Shuffle);
    const int gold = store.getIntegerForKey("gold", 0);
    // Only the gold is tested here; whether any shuffles are left is for toolUse to say
    // beforehand.
    if (gold < price.gold) {
        view.playSound(SoundRefused);
        view.showAlert(Alert::NoGold);
        return {};
    }
    store.setIntegerForKey("gold", gold - price.gold);
    view.showGold(gold - price.gold);
    view.playSound(SoundToolShuffle);
    const int left = toolCount(Tool::Shuffle) - 1;
    store.setIntegerForKey(price.countKey, left);
    store.flush();
    view.showToolCount(Tool::Shuffle, left);
    view.setTouchEnabled(false);
    // One permutation is applied to both cells and views, so each view stays with its item. The
    // copies are needed because writing in place would lose entries still to be read.
    const auto p = shufflePermutation(rng);
    const auto oldCells = model.cells;
    const auto oldViews = views;
    for (size_t k = 0; k < CELL_COUNT; ++k) {
        model.cells[k] = oldCells[static_cast<size_t>(p[k])];
        views[k] = oldViews[static_cast<size_t>(p[k])];
    }
    const int e = model.firstEmptyIndex();
    if (e >= 0)
        model.emptyGrid = convertToGridByIDX(e);
    for (int k = 0; k < CELL_COUNT; ++k)
        if (views[static_cast<size_t>(k)] != NO_VIEW)
            view.moveItemView(views[static_cast<size_t>(k)], getPositionFromIDX(k), 0.3f, Motion::Linear);
    // The wait is longer than the 0.3 s movement, so the merge pass starts after the views have
    // arrived.
    return {NextStep::Check, 0.4f};
}

Continuation GameRules::doBomb(GridPoint target) {
    // The button is released before any test, so a refused bomb has to be armed again.
    view.disarmTool(Tool::Bomb);
    if (!isBombTarget(target)) {
        view.playSound(SoundRefused);
        return {};
    }
    const ToolPrice& price = toolPrice(Tool::Bomb);
    const int gold = store.getIntegerForKey("gold", 0);
    if (gold < price.gold) {
        view.playSound(SoundRefused);
        view.showAlert(Alert::NoGold);
        return {};
    }
    view.setTouchEnabled(false);
    store.setIntegerForKey("gold", gold - price.gold);
    store.flush();
    view.showGold(gold - price.gold);
    model.stepLeft -= price.steps;
    updateStepLabel();
    view.playSound(SoundToolBomb);
    const int i = convertToIDX(target);
    const size_t u = static_cast<size_t>(i);
    const Point c = getPositionFromIDX(i);
    // A hole is kept distinct from the empty cell that slides move into, so the board still has
    // that one cell after the drop.
    model.cells[u] = ITEM_HOLE;
    if (views[u] != NO_VIEW)
        view.removeItemView(views[u], 0);
    views[u] = NO_VIEW;
    view.playFlash(c, FlashKind::Explosion);
    // The drop pass runs now, but its Continuation is held back until the used bomb has been taken
    // off the stored count.
    const Continuation next = drop();
    const int left = toolCount(Tool::Bomb) - 1;
    store.setIntegerForKey(price.countKey, left);
    store.flush();
    view.showToolCount(Tool::Bomb, left);
    return next;
}

Continuation GameRules::doTwo(GridPoint target) {
    view.disarmTool(Tool::Two);
    const int i = convertToIDX(target);
    int partner = -1;
    if (i != INDEX_OFF_BOARD) {
        const ItemId v = foldRobot(model.cells[static_cast<size_t>(i)]);
        // Stops at the first matching neighbour in direction order, so with several matches only
        // that one is used up.
        for (int d = 0; d < 4 && partner < 0 && v <= 29; ++d) {
            const int n = neighbourIndex(i, d);
            if (n >= 0 && foldRobot(model.cells[static_cast<size_t>(n)]) == v)
                partner = n;
        }
    }
    if (partner < 0) {
        view.playSound(SoundRefused);
        return {};
    }
    const ToolPrice& price = toolPrice(Tool::Two);
    const int gold = store.getIntegerForKey("gold", 0);
    if (gold < price.gold) {
        view.playSound(SoundRefused);
        view.showAlert(Alert::NoGold);
        return {};
    }
    view.setTouchEnabled(false);
    store.setIntegerForKey("gold", gold - price.gold);
    store.flush();
    view.showGold(gold - price.gold);
    const size_t u = static_cast<size_t>(i);
    const size_t n = static_cast<size_t>(partner);
    const Point c = getPositionFromIDX(i);
    view.playSound(SoundToolTwo);
    // The partner's view travels to the target while the target's own view goes over the same 0.2
    // s; one new view then stands for both.
    if (views[n] != NO_VIEW)
        view.mergeItemViewInto(views[n], c, 0.2f);
    views[n] = NO_VIEW;
    if (views[u] != NO_VIEW)
        view.removeItemView(views[u], 0.2f);
    views[u] = NO_VIEW;
    model.cells[n] = ITEM_HOLE;
    // Passed on as a group of 3, the smallest that merges, although only two items are used. The
    // old value must be read here, before the cell is overwritten with the result.
    const ItemId made = upgradeFrom(model.cells[u], 3, c);
    if (made >= 1 && made <= 8)
        logf("zhuxian");
    if (const int sound = mergeSoundFor(made))
        view.playSound(sound);
    model.cells[u] = made;
    newMergedView(i, made, c);
    view.playFlash(c, flashKindFor(made));
    const int left = toolCount(Tool::Two) - 1;
    store.setIntegerForKey(price.countKey, left);
    store.flush();
    view.showToolCount(Tool::Two, left);
    collectTopItems(false);
    model.stepLeft -= price.steps;
    updateStepLabel();
    // Comes last, when the target holds its new item and the partner's cell is a hole waiting to
    // be filled.
    return drop();
}

// ---------------------------------------------------------------- special power

void GameRules::dazhao() {
    if (model.dazhaoying) {
        view.playSound(SoundNotNow);
        return;
    }
    // Bomb and two are disarmed before the energy test, so pressing the power button cancels them
    // even when it is refused.
    view.disarmTool(Tool::Bomb);
    view.disarmTool(Tool::Two);
    if (model.dazhaoPercent < 100) {
        view.playSound(SoundNotNow);
        view.showAlert(Alert::NoEnergy);
        return;
    }
    view.playSound(SoundPowerUsed);
    // The charge is used up at once, and three rotation moves take its place. The state is set
    // before the refreshing calls below, which take no arguments and so work from the board's
    // fields.
    model.dazhaoPercent = 0;
    model.dazhaoying = true;
    model.moveMode = MOVE_ROTATION;
    model.dazhaoLeft = 3;
    view.showPowerMovesLeft(3);
    updateBigOpcity();
    view.showPowerOverlay(true);
    view.clearBubbles();
    turnRobots();
}

void GameRules::buyDazhao() {
    logf("buy dazhao");
    const int gold = store.getIntegerForKey("gold", 0);
    if (gold < POWER_PRICE) {
        view.playSound(SoundRefused);
        view.showAlert(Alert::NoGold);
        return;
    }
    store.setIntegerForKey("gold", gold - POWER_PRICE);
    store.flush();
    // Exactly the level dazhao() asks for, so the bought charge passes its test and is spent by
    // the call below.
    model.dazhaoPercent = 100;
    view.showGold(gold - POWER_PRICE);
    dazhao();
}

} // namespace rules

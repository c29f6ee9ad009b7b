/*
 * Carries out the moves, merges, falls, tools and special power of the board and tells the view
 * what to show. A slide or rotation spends a step and enters check, which merges groups and asks
 * for drop; drop fills the holes and asks for check again, until no group is left and
 * prepareForNextMove settles the pending score and steps, saves, and either reopens touch or ends
 * the game. These steps return a Continuation naming the next step and the wait before it. The
 * board's cells and the view ids in table.ids share one index, so code that moves an item has to
 * move both. Rewards collect in pendingScore and pendingSteps during the chain.
 */
#include "rules/TurnRules.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "rules/Refill.h"

namespace rules {

namespace {

// The array size has to match the among(6) in randomBackColor.
constexpr std::array<Colour, 6> backColours{{
    {250, 125, 100},
    {126, 100, 250},
    {100, 250, 125},
    {100, 224, 250},
    {125, 100, 250},
    {250, 100, 224},
}};

// Written for a board 6 cells wide, numbered row by row: 0 and 5 end the top row, 30 and 35 the
// bottom one.
bool isCorner(int index) {
    return index == 0 || index == 5 || index == 30 || index == 35;
}

// Degrees of the bubble drawn on a robot's base for states 17..20.
int faceBubbleDegrees(ItemId state) {
    switch (state) {
    case ROBOT_UP:
        return 180;
    case ROBOT_RIGHT:
        return 270;
    case ROBOT_DOWN:
        return 0;
    default:
        return 90;
    }
}

// Position counts down a column or rightwards along a row. With 6 cells a side, position 3 of
// column 2 is cell 20, and position 3 of row 2 is cell 15.
int lineCell(bool vertical, int line, int position) {
    return vertical ? position * BOARD_SIDE + line : line * BOARD_SIDE + position;
}

float axisOf(bool vertical, Point p) {
    return vertical ? p.y : p.x;
}

} // namespace

// Formatting is skipped when the view wants no log. Longer lines are cut at 255 characters by
// vsnprintf.
void logLine(ViewEffects& view, const char* format, va_list args) {
    if (!view.wantsLog())
        return;
    char buffer[256];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    view.log(buffer);
}

void TurnRules::logf(const char* format, ...) const {
    va_list args;
    va_start(args, format);
    logLine(view, format, args);
    va_end(args);
}

// Draws from table.looks, not from the random source used for refills and shuffles.
Colour TurnRules::randomBackColor() {
    return backColours[static_cast<size_t>(table.looks->among(6))];
}

// Ids are handed out by counting table.last up, so a new view never reuses an earlier id. The
// caller has to store the id, or the view can no longer be reached.
ViewId TurnRules::newView(ItemId id, bool flash, Point at, int opacity, int tag) {
    const ItemViewRecipe recipe = makeItemViewRecipe(id, flash, *table.looks);
    const ViewId v = ++table.last;
    view.buildItemView(v, recipe, at, opacity, tag);
    return v;
}

// Overwrites the id stored for the cell, so the cell's old view must already be merged away or
// removed.
void TurnRules::newMergedView(int index, ItemId id, Point at) {
    const ItemViewRecipe recipe = makeItemViewRecipe(id, true, *table.looks);
    const ViewId v = ++table.last;
    view.buildMergedItemView(v, recipe, at, 0.2f);
    table.ids[static_cast<size_t>(index)] = v;
}

void TurnRules::buildItemViews() {
    // Starts off the board, so a board with no blank leaves no stale position behind. The blank
    // cell gets a view too.
    board.emptyGrid = {-1, -1};
    for (int i = 0; i < CELL_COUNT; ++i) {
        if (board.cells[static_cast<size_t>(i)] == ITEM_EMPTY)
            board.emptyGrid = convertToGridByIDX(i);
        table.ids[static_cast<size_t>(i)] =
            newView(board.cells[static_cast<size_t>(i)], false, getPositionFromIDX(i), 255, 0);
    }
}

// Marks the cell each robot faces. Robots without a facing, or facing the edge or another robot,
// get no bubble. When two robots face one cell both bubbles are added, and the mark keeps the
// direction of the robot with the higher index.
void TurnRules::reloadBubbles() {
    if (board.dazhaoying)
        return;
    view.clearBubbles();
    board.bubbleMarks.fill(-1);
    for (int i = 0; i < CELL_COUNT; ++i) {
        const ItemId s = board.cells[static_cast<size_t>(i)];
        if (s < ROBOT_UP || s > ROBOT_LEFT)
            continue;
        // The offset from ROBOT_UP serves as direction number and as quarter turns: state 20 gives
        // direction 3 and 270 degrees.
        const int k = s - ROBOT_UP;
        const int faced = neighbourIndex(i, k);
        if (faced < 0 || isRobot(board.cells[static_cast<size_t>(faced)]))
            continue;
        board.bubbleMarks[static_cast<size_t>(faced)] = k;
        view.addBubble(i, faced, k * 90);
    }
}

void TurnRules::updateEmptyGrid() {
    view.moveEmptyMarker(convertToPoint(board.emptyGrid));
    logf("%i,%i", static_cast<int>(board.emptyGrid.column), static_cast<int>(board.emptyGrid.row));
}

// Moves each robot on to its next usable facing. It runs before the bubbles are reloaded, since
// they are placed by these states.
void TurnRules::turnRobots() {
    for (int i = 0; i < CELL_COUNT; ++i) {
        ItemId s = board.cells[static_cast<size_t>(i)];
        if (!isRobot(s))
            continue;
        const ViewId v = table.ids[static_cast<size_t>(i)];
        // During the power just the drawing changes; the facing stays in the cell, and turning
        // goes on from there once the power is over.
        if (board.dazhaoying) {
            view.showRobotFace(v, ROBOT, -1);
            continue;
        }
        // A corner robot loses its facing for good, so reloadBubbles skips it.
        if (isCorner(i)) {
            board.cells[static_cast<size_t>(i)] = ROBOT;
            view.showRobotFace(v, ROBOT, -1);
            continue;
        }
        for (int attempt = 0; attempt < 4; ++attempt) {
            // Facings run 17 to 20 and wrap: 20 goes to 17. A side off the board or on the blank
            // is passed over. The fourth try comes back to the current facing, so a robot with one
            // usable side keeps it; with none, neither state nor face changes.
            s = s + 1 == 21 ? ROBOT_UP : s + 1;
            const int faced = neighbourIndex(i, s - ROBOT_UP);
            if (faced >= 0 && board.cells[static_cast<size_t>(faced)] != ITEM_EMPTY) {
                board.cells[static_cast<size_t>(i)] = s;
                view.showRobotFace(v, s, faceBubbleDegrees(s));
                break;
            }
        }
    }
}

void TurnRules::updateBigOpcity() {
    // Maps 0 percent to 0.5367 and 100 percent to about 1.4412. It is worked out before the cap
    // below, as drop adds a point without checking the limit.
    const float f = static_cast<float>((board.dazhaoPercent * 0.90447 + 53.67) / 100.0);
    logf("dazhao percent=%i : ,arg = %f", board.dazhaoPercent, static_cast<double>(f));
    view.showMeter(board.dazhaoPercent, f);
    if (board.dazhaoPercent > 100)
        board.dazhaoPercent = 100;
    if (board.dazhaoPercent == 100) {
        // feverShown remembers what is on screen, so the overlay and the sound come once when the
        // meter fills, not on each update while it stays full.
        if (!table.feverShown) {
            table.feverShown = true;
            view.showFeverOverlay(true);
            view.playSound(SoundPowerFull);
        }
    } else if (table.feverShown) {
        table.feverShown = false;
        view.showFeverOverlay(false);
    }
}

void TurnRules::updateStepLabel() {
    view.showStepsLeft(board.stepLeft);
}

SlideHold TurnRules::beginSlide(GridPoint g) {
    SlideHold hold = holdLine(board, g);
    // A blocked line is recorded as well as a held one; any other result leaves the board as it
    // was. checkMoved reads the touched cell and check reads the direction.
    if (hold.result == HoldResult::Held || hold.result == HoldResult::Blocked) {
        board.touchedGrid = g;
        board.slideDirection = hold.direction;
    }
    return hold;
}

// Finishes a slide by shifting the items between the touched cell and the blank one cell towards
// the blank. A release that moved nothing, or a touched cell out of line with the blank, costs no
// step and reopens touch.
Continuation TurnRules::checkMoved(bool lineMoved) {
    const GridPoint touched = board.touchedGrid;
    const GridPoint empty = board.emptyGrid;
    const bool inLine = convertToIDX(touched) != INDEX_OFF_BOARD && convertToIDX(empty) != INDEX_OFF_BOARD &&
                        !(touched == empty) && (touched.column == empty.column || touched.row == empty.row);
    if (!lineMoved || !inLine) {
        view.setTouchEnabled(true);
        return {};
    }
    spendStep();
    view.playSound(SoundMoveSpent);
    // Read before the loop, whose first pass overwrites this entry.
    const ViewId emptyView = table.ids[static_cast<size_t>(convertToIDX(empty))];
    board.movedCells.clear();
    const int tc = static_cast<int>(touched.column);
    const int tr = static_cast<int>(touched.row);
    const int ec = static_cast<int>(empty.column);
    const int er = static_cast<int>(empty.row);
    int from;
    int to;
    int stride;
    if (tc == ec) {
        from = er;
        to = tr;
        stride = BOARD_SIDE;
    } else {
        from = ec;
        to = tc;
        stride = 1;
    }
    const int towards = to > from ? 1 : -1;
    const int base = tc == ec ? tc : tr * BOARD_SIDE;
    // Walks from the blank towards the touched cell, so each item is copied before its own cell is
    // overwritten. In row 0 with the blank at 1 and a touch at 4, cell 1 takes 2, cell 2 takes 3,
    // cell 3 takes 4, and 4 becomes the blank. All four land in movedCells, which decides where
    // check places a merge.
    for (int k = from;; k += towards) {
        const size_t i = static_cast<size_t>(base + k * stride);
        board.movedCells.push_back(static_cast<int>(i));
        if (k != to) {
            const size_t j = static_cast<size_t>(static_cast<int>(i) + towards * stride);
            board.cells[i] = board.cells[j];
            table.ids[i] = table.ids[j];
        } else {
            board.cells[i] = ITEM_EMPTY;
            table.ids[i] = emptyView;
            // The blank view follows its cell so that every view stands on its own cell.
            if (emptyView != NO_VIEW)
                view.moveItemView(emptyView, getPositionFromIDX(static_cast<int>(i)), 0, Motion::Linear);
            board.emptyGrid = touched;
            break;
        }
    }
    logf("-- after check --");
    return check();
}

// Collects the connected cells that hold the same item as start, using a stack in place of
// recursion. Robots count as alike whatever their facing. A cell is marked seen when it is pushed,
// so it enters the stack and the group once and neither can outgrow the board. The caller passes a
// start not yet seen and a group array with room for the rest.
int fillGroup(const Board& board, int start, int* group, bool* seen) {
    int open[CELL_COUNT];
    int openSize = 0;
    int size = 0;
    open[openSize++] = start;
    seen[start] = true;
    group[size++] = start;
    while (openSize > 0) {
        const int p = open[--openSize];
        const ItemId v = foldRobot(board.cells[static_cast<size_t>(p)]);
        // Collection items do not spread, so each stays a group of one and never merges.
        if (v >= COLLECTION_FIRST)
            continue;
        for (int d = 0; d < 4; ++d) {
            const int q = neighbourIndex(p, d);
            if (q < 0 || seen[q])
                continue;
            if (foldRobot(board.cells[static_cast<size_t>(q)]) == v) {
                seen[q] = true;
                open[openSize++] = q;
                group[size++] = q;
            }
        }
    }
    return size;
}

// Finds all groups before changing any cell, so one merge cannot alter another group of the same
// pass. Ends the chain when there is none.
Continuation TurnRules::check() {
    bool taken[CELL_COUNT] = {};
    int groupCells[CELL_COUNT];
    int groupStart[CELL_COUNT + 1];
    int groupCount = 0;
    int used = 0;
    for (int s = CELL_COUNT - 1; s >= 0; --s) {
        if (taken[s])
            continue;
        // Groups are classes of alike, connected cells, so a fill never meets an earlier group and
        // the taken marks can serve as its seen marks.
        const int n = fillGroup(board, s, groupCells + used, taken);
        // Smaller groups are not kept: used stays put and the next fill writes over them. With
        // kept groups of 3 and 4 cells, groupStart holds 0, 3 and 7, and the last entry closes the
        // final group.
        if (n >= 3) {
            groupStart[groupCount++] = used;
            used += n;
        }
    }
    groupStart[groupCount] = used;
    view.clearBubbles();
    if (groupCount == 0) {
        logf("checked, no more merge, enable touch");
        // Robots turn before prepareForNextMove, so the saved board and the new bubbles have the
        // new facings.
        turnRobots();
        const Continuation next = prepareForNextMove();
        board.comboCount = 0;
        return next;
    }
    for (int g = 0; g < groupCount; ++g) {
        const int* cells = groupCells + groupStart[g];
        const int size = groupStart[g + 1] - groupStart[g];
        // The scan runs from the last cell down, so cells[0] is the group's highest index. It is
        // the place of the merge when none of its cells moved.
        int target = cells[0];
        int movedCount = 0;
        int smallest = CELL_COUNT;
        int largest = -1;
        for (int k = 0; k < size; ++k) {
            if (std::find(board.movedCells.begin(), board.movedCells.end(), cells[k]) !=
                board.movedCells.end()) {
                ++movedCount;
                smallest = std::min(smallest, cells[k]);
                largest = std::max(largest, cells[k]);
            }
        }
        // A single moved cell takes the merge. With several, the end the items moved towards wins:
        // up and left lead to lower indices, the other directions to higher ones. Moved cells 8
        // and 14 merge on 8 after a slide up and on 14 after a fall.
        if (movedCount == 1)
            target = smallest;
        else if (movedCount > 1)
            target =
                (board.slideDirection == SLIDE_UP || board.slideDirection == SLIDE_LEFT) ? smallest : largest;
        const size_t t = static_cast<size_t>(target);
        const GridPoint tg = convertToGridByIDX(target);
        const ItemId old = board.cells[t];
        logf("moved_in_merge_count = %i", movedCount > 0 ? 1 : 0);
        logf("merge index:%i", target);
        logf("merge gird = (%f,%f)", static_cast<double>(tg.column), static_cast<double>(tg.row));
        logf("merge item before = %i , %i", old, old);
        const Point p = convertToPoint(tg);
        for (int k = 0; k < size; ++k) {
            const size_t m = static_cast<size_t>(cells[k]);
            // The whole group becomes holes, the target too, and the target is filled again below.
            // A group of four thus leaves three holes. This is why the old item was read
            // beforehand.
            board.cells[m] = ITEM_HOLE;
            if (table.ids[m] != NO_VIEW)
                view.mergeItemViewInto(table.ids[m], p, 0.2f);
            table.ids[m] = NO_VIEW;
        }
        const ItemId made = upgradeFrom(old, size, p);
        if (made >= 1 && made <= 8)
            logf("zhuxian");
        if (const int sound = mergeSoundFor(made))
            view.playSound(sound);
        view.playFlash(p, flashKindFor(made));
        board.cells[t] = made;
        newMergedView(target, made, p);
    }
    // Waits until all groups are merged, as each may have made a top item. The drop then waits the
    // 0.2 seconds the merging views take.
    collectTopItems(true);
    return {NextStep::Drop, 0.2f};
}

// Takes finished items off the board and leaves holes for the next drop. A TOP_ROBOT pays one bomb
// and 20 steps, a B5 one two and 30 steps, and the others simply leave. The tool count is stored
// at once, while the steps wait in pendingSteps.
void TurnRules::collectTopItems(bool logIndex) {
    for (int i = 0; i < CELL_COUNT; ++i) {
        const size_t u = static_cast<size_t>(i);
        const ItemId v = board.cells[u];
        if (!isTopItem(v))
            continue;
        if (logIndex)
            logf("found top level item %i", i);
        else
            logf("found top level item");
        if (table.ids[u] != NO_VIEW)
            view.fadeOutItemView(table.ids[u], 0.2f);
        table.ids[u] = NO_VIEW;
        board.cells[u] = ITEM_HOLE;
        if (v == TOP_ROBOT) {
            host.setToolCount(Tool::Bomb, host.toolCount(Tool::Bomb) + 1);
            host.flush();
            board.pendingSteps += 20;
            view.flyRewardIcon(Tool::Bomb, i);
        } else if (v == B5) {
            host.setToolCount(Tool::Two, host.toolCount(Tool::Two) + 1);
            host.flush();
            board.pendingSteps += 30;
            view.flyRewardIcon(Tool::Two, i);
        }
    }
}

// Returns the item a merge produces and books its reward. Points and steps go to the pending sums,
// so the totals change when the chain ends. doTwo passes a size of 3, so its pair is rewarded as a
// group of three.
ItemId TurnRules::upgradeFrom(ItemId old, int groupSize, Point at) {
    if (old == BALL)
        host.hint("firstBall", Alert::Ball);
    if (isRobot(old))
        host.hint("firstAlienMerge", Alert::Alien);
    if (old == A4)
        host.hint("firstLarge", Alert::Large);
    const MergeReward reward = mergeReward(old, groupSize);
    if (reward.points > 0) {
        board.pendingScore += reward.points;
        view.showRewardNumber(reward.points, false, at);
    }
    if (reward.steps > 0) {
        board.pendingSteps += reward.steps;
        view.showRewardNumber(reward.steps, true, at);
    }
    if (isRobot(old))
        return MERGED_ROBOT;
    if (old == A8) {
        const int made = host.countCollectionItem();
        // Once the host's number passes 8, one of 1 to 8 is drawn instead. A number of 3 gives
        // COLLECTION_FIRST + 3 and opens detail 4.
        board.collectionIndex = made <= 8 ? made : random.among(8) + 1;
        view.openCollectionDetail(board.collectionIndex + 1, 1.0f);
        return COLLECTION_FIRST + board.collectionIndex;
    }
    return old + 1;
}

// The cost of a slide or a rotation. It runs before check, so a power that ends with this move is
// already off while its merges play out. Bomb and two take their step straight from stepLeft and
// do not come through here.
void TurnRules::spendStep() {
    if (host.tutorial()) {
        logf("newbee 1");
        view.advanceTutorial();
    }
    board.stepLeft -= 1;
    board.stepSpend += 1;
    if (board.stepLeft == 100)
        host.hint("first100", Alert::Hundred);
    if (board.stepLeft < 10 && !board.dazhaoying)
        view.playSound(SoundNotNow);
    updateStepLabel();
    // From the 30th spent step on, robots join the spawn pool. Testing the last entry keeps ROBOT
    // from being added again on each later step, and a step spent in rotation mode puts it off.
    // back() needs a pool that is not empty.
    if (board.stepSpend > 29 && board.moveMode != MOVE_ROTATION && board.spawnPool.back() != ROBOT)
        board.spawnPool.push_back(ROBOT);
    // The meter gains a point per step outside the power. While the power runs, the step uses up
    // one of its moves instead: 3, 2, 1, then 0 ends it.
    if (!board.dazhaoying) {
        board.dazhaoPercent = std::min(board.dazhaoPercent + 1, 100);
    } else {
        board.dazhaoLeft -= 1;
        view.showPowerMovesLeft(board.dazhaoLeft);
        // A stored game could hold a spent counter with the power still on; end it then too.
        if (board.dazhaoLeft <= 0)
            endPower();
    }
    if (board.dazhaoPercent == 100)
        host.hint("firstDazhao", Alert::FirstDazhao);
    updateBigOpcity();
}

// Brings back slide mode and clears the flag. As check follows, the last power move's chain
// already closes with robots turning and bubbles shown again.
void TurnRules::endPower() {
    view.showPowerMovesLeft(-1);
    board.moveMode = MOVE_SLIDE;
    board.dazhaoying = false;
    view.showPowerOverlay(false);
    view.setBackgroundColour(randomBackColor());
    host.hint("firstBuyDazhao", Alert::BuyDazhao);
}

// Closes the holes: items fall within their column and new ones come in from above. Each call is
// one link of the combo, which check sets back to 0 when nothing merges. Bomb and two call it
// directly, so their fall is the first link.
Continuation TurnRules::drop() {
    board.comboCount += 1;
    board.dazhaoPercent += 1;
    if (board.comboCount > 1) {
        // The second, third and fourth links pay 2, 4 and 6 steps; later ones show just the
        // banner. A chain of three drops thus earns 0 + 2 + 4 = 6 steps.
        const int bonus = board.comboCount == 2   ? 2
                          : board.comboCount == 3 ? 4
                          : board.comboCount == 4 ? 6
                                                  : 0;
        if (bonus > 0) {
            board.pendingSteps += bonus;
            view.showRewardNumber(bonus, true, {320, 320});
        }
        view.showComboBanner(board.comboCount);
    }
    logf("drop");
    const int robots = board.robotCount();
    logf("robot count : %i", robots);
    // Set before the refill loop, because drawRefill is handed this board.
    board.robotSpawnBlocked = robots >= 6;
    board.slideDirection = SLIDE_DOWN; // the items fall
    table.strip.views.clear();
    // Filled again with each cell that receives an item, so the next check merges where something
    // landed.
    board.movedCells.clear();
    const bool newbee = host.tutorial();
    float longest = 0;
    auto& cells = board.cells;
    for (int k = 0; k < BOARD_SIDE; ++k) {
        int fresh = 0;
        // Goes bottom up, so a cell that gives away its item becomes a hole and is filled later in
        // the same pass. The blank is not a hole and falls like an item. With holes in rows 4 and
        // 5, row 3 falls to 5 and row 2 to 4, each taking 2 * 0.5 = 1 second.
        for (int r = BOARD_SIDE - 1; r >= 0; --r) {
            const size_t i = static_cast<size_t>(r * BOARD_SIDE + k);
            if (cells[i] != ITEM_HOLE)
                continue;
            board.movedCells.push_back(static_cast<int>(i));
            logf("empty at : (%i,%i)", k, r);
            const Point centre = getPositionFromIDX(static_cast<int>(i));
            int q = r - 1;
            while (q >= 0 && cells[static_cast<size_t>(q * BOARD_SIDE + k)] == ITEM_HOLE)
                --q;
            float seconds;
            if (q >= 0) {
                const size_t from = static_cast<size_t>(q * BOARD_SIDE + k);
                cells[i] = cells[from];
                cells[from] = ITEM_HOLE;
                table.ids[i] = table.ids[from];
                table.ids[from] = NO_VIEW;
                seconds = static_cast<float>(r - q) * 0.5f;
            } else {
                // New items start stacked above the board, 104 points apart. For two free cells at
                // the top, row 1 gets the first and row 0 the second; r + fresh is 2 for both, so
                // they fall together for 1 second.
                fresh += 1;
                const ItemId v = drawRefill(board, newbee, random);
                cells[i] = v;
                table.ids[i] =
                    newView(v, false, {centre.x, 572.0f + 104.0f * static_cast<float>(fresh)}, 255, 0);
                seconds = static_cast<float>(r + fresh) * 0.5f;
            }
            if (table.ids[i] != NO_VIEW)
                view.moveItemView(table.ids[i], centre, seconds, Motion::BounceOut);
            // The slowest fall sets the wait, so check does not merge items still on their way.
            longest = std::max(longest, seconds);
        }
    }
    // The blank may have fallen with its column, so its position is read again from the cells.
    const int e = board.firstEmptyIndex();
    if (e >= 0)
        board.emptyGrid = convertToGridByIDX(e);
    if (board.robotSpawnBlocked)
        host.robotsArrived();
    return {NextStep::Check, longest};
}

// Ends a chain. Pending rewards are added before the steps are tested, so a last move that earned
// 2 steps goes on with 2 instead of ending at 0. The pending sums are cleared before saving, so a
// restored game does not pay them twice.
Continuation TurnRules::prepareForNextMove() {
    board.score += board.pendingScore;
    board.stepLeft += board.pendingSteps;
    updateStepLabel();
    board.pendingSteps = 0;
    view.showScore(board.score);
    board.pendingScore = 0;
    host.saveGame(board);
    // Steps only ever reach 0 from above; "<= 0" also ends a game restored from a damaged store.
    if (board.stepLeft > 0) {
        // Bubbles, marker and meter are brought up to date before touch is given back.
        reloadBubbles();
        updateEmptyGrid();
        updateBigOpcity();
        view.setTouchEnabled(true);
        return {};
    }
    view.setTouchEnabled(false);
    view.openResults();
    view.playSound(SoundNextMove);
    logf("ending game %s", host.gamePrefix().c_str());
    host.endGame();
    return {NextStep::GameOver, 1.0f};
}

// Entry point for the caller once a continuation's wait is over. GameOver has no work left here
// and returns an empty continuation, which closes the chain.
Continuation TurnRules::resume(NextStep step) {
    switch (step) {
    case NextStep::Check:
        return check();
    case NextStep::Drop:
        return drop();
    case NextStep::GameOver:
    case NextStep::None:
        break;
    }
    return {};
}

// The axis is still open at touch-down. The touched cell is kept for buildRotationStrip, which
// reads the line from it.
void TurnRules::beginRotation(GridPoint g) {
    board.touchedGrid = g;
    board.slideDirection = ROTATION_UNDECIDED;
    table.strip = {};
}

// Lays copies of the touched line end to end, so that items enter at one edge as others leave at
// the opposite one. The cells stay unchanged until removeUseless. A touch off the board gives an
// empty strip.
const RotationStrip& TurnRules::buildRotationStrip(bool vertical) {
    table.strip = {};
    if (convertToIDX(board.touchedGrid) == INDEX_OFF_BOARD)
        return table.strip;
    board.slideDirection = vertical ? ROTATION_COLUMN : ROTATION_ROW;
    table.strip.vertical = vertical;
    table.strip.line = static_cast<int>(vertical ? board.touchedGrid.column : board.touchedGrid.row);
    // A column gets three copies on either side of the board's own and a row one, which allows a
    // drag of 18 cells for a column and 6 for a row.
    const int copies = vertical ? 7 : 3;
    const int onBoard = vertical ? 3 : 1;
    table.strip.views.reserve(static_cast<size_t>(copies * BOARD_SIDE));
    for (int k = 0; k < copies; ++k) {
        for (int j = 0; j < BOARD_SIDE; ++j) {
            const size_t idx = static_cast<size_t>(lineCell(vertical, table.strip.line, j));
            Point home = getPositionFromIDX(static_cast<int>(idx));
            if (vertical)
                home.y += static_cast<float>(3 - k) * BOARD_SIZE;
            else
                home.x += static_cast<float>(k - 1) * BOARD_SIZE;
            const ItemViewRecipe recipe = makeItemViewRecipe(board.cells[idx], false, *table.looks);
            // The copy on the board replaces the line's own views. Their ids stay NO_VIEW until
            // removeUseless assigns the views that end up inside.
            if (k == onBoard) {
                if (table.ids[idx] != NO_VIEW)
                    view.removeItemView(table.ids[idx], 0);
                table.ids[idx] = NO_VIEW;
            }
            const ViewId v = ++table.last;
            // The tag holds copy and position, counted from the top or left end of the strip.
            // removeUseless works out the shift from it.
            const int tag = 10000 + 6 * k + j;
            view.buildItemView(v, recipe, home, k == onBoard ? 255 : 0, tag);
            table.strip.views.push_back({v, tag, home});
        }
    }
    return table.strip;
}

// Snaps a dragged strip to the cells and returns the corrected offset without moving a view. It
// takes the first fully visible view as reference, or the strip's first view if there is none, and
// measures to its nearest cell centre. An empty strip returns the offset as given.
float settleRotation(const RotationStrip& strip, float offset) {
    if (strip.views.empty())
        return offset;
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

// Ends a rotation by keeping the views inside the board, dropping the rest and applying the same
// shift to the cells. Without a strip it does nothing.
Continuation TurnRules::removeUseless(float settledOffset) {
    if (table.strip.views.empty())
        return {};
    // Settled strips stand a whole number of pitches away; rounding keeps float drift from
    // dropping a view at the board's edge.
    const float offset = std::round(settledOffset / CELL_PITCH) * CELL_PITCH;
    const bool vertical = table.strip.vertical;
    const int line = table.strip.line;
    int next = 0;
    int smallestTag = -1;
    for (const StripView& s : table.strip.views) {
        if (next < BOARD_SIDE && rotationInside(axisOf(vertical, s.home) + offset)) {
            view.setItemOpacity(s.view, 255);
            // The strip is ordered from its top or left end, so the visible views meet positions
            // 0, 1, 2 and so on in turn.
            table.ids[static_cast<size_t>(lineCell(vertical, line, next++))] = s.view;
            if (smallestTag < 0 || s.tag < smallestTag)
                smallestTag = s.tag;
        } else {
            view.setItemOpacity(s.view, 0);
            view.removeItemView(s.view, 0);
        }
    }
    table.strip = {};
    // First tag number of the copy on the board, 6 * 3 or 6 * 1. After a row drag two cells right
    // the first visible tag is 10004, and 6 - 4 gives a shift of 2. Two cells left shows 10008 and
    // gives -2, which rotateLineCells accepts.
    const int k = vertical ? 18 : 6;
    const int shift = (k - (smallestTag - 10000)) % 6;
    // A strip back in place, or turned by a full 6 cells, costs no step.
    if (shift == 0)
        return prepareForNextMove();
    rotateCells(board, vertical, line, shift);
    return afterRotation();
}

// Rotates the cells alone: no strip is built and table.ids keeps its order.
Continuation TurnRules::rotate(bool vertical, int line, int shift) {
    board.touchedGrid =
        vertical ? GridPoint{static_cast<float>(line), 0} : GridPoint{0, static_cast<float>(line)};
    board.slideDirection = vertical ? ROTATION_COLUMN : ROTATION_ROW;
    // Brings any shift into 0 to 5, as % keeps the sign in C++: -1 becomes 5 and 8 becomes 2.
    const int s = (shift % BOARD_SIDE + BOARD_SIDE) % BOARD_SIDE;
    if (s == 0)
        return prepareForNextMove();
    rotateCells(board, vertical, line, s);
    return afterRotation();
}

Continuation TurnRules::afterRotation() {
    logf("empty Grid = %f,%f", static_cast<double>(board.emptyGrid.column),
         static_cast<double>(board.emptyGrid.row));
    spendStep();
    view.playSound(SoundMoveSpent);
    logf("board=%i", CELL_COUNT);
    return check();
}

// Positive shifts move items to higher positions, wrapping round. With a shift of 2, position 0
// takes what stood at 4. The copy is needed because the line is rewritten in place.
void rotateLineCells(std::array<ItemId, CELL_COUNT>& cells, bool vertical, int line, int shift) {
    std::array<ItemId, BOARD_SIDE> old{};
    for (int m = 0; m < BOARD_SIDE; ++m)
        old[static_cast<size_t>(m)] = cells[static_cast<size_t>(lineCell(vertical, line, m))];
    for (int m = 0; m < BOARD_SIDE; ++m) {
        const int from = ((m - shift) % BOARD_SIDE + BOARD_SIDE) % BOARD_SIDE;
        cells[static_cast<size_t>(lineCell(vertical, line, m))] = old[static_cast<size_t>(from)];
    }
}

// The blank may sit in the rotated line, so emptyGrid is read again to agree with the cells.
void rotateCells(Board& board, bool vertical, int line, int shift) {
    rotateLineCells(board.cells, vertical, line, shift);
    const int e = board.firstEmptyIndex();
    if (e >= 0)
        board.emptyGrid = convertToGridByIDX(e);
}

// A Fisher-Yates shuffle: entry i swaps with one of 0 to i, itself included. The result holds each
// index once, so no item is lost or doubled, and p[k] names the old cell whose item goes to cell
// k.
std::array<int, CELL_COUNT> shufflePermutation(RandomSource& random) {
    std::array<int, CELL_COUNT> p{};
    for (int i = 0; i < CELL_COUNT; ++i)
        p[static_cast<size_t>(i)] = i;
    for (int i = 1; i < CELL_COUNT; ++i) {
        const int j = random.among(i + 1);
        std::swap(p[static_cast<size_t>(i)], p[static_cast<size_t>(j)]);
    }
    return p;
}

// Pays first, then rearranges the whole board, the blank included. It does not test the tool
// count, which armTool and toolUse do. No step is spent.
Continuation TurnRules::doShuffle() {
    view.clearBubbles();
    const ToolPrice& price = toolPrice(Tool::Shuffle);
    const int gold = host.gold();
    if (gold < price.gold) {
        view.playSound(SoundRefused);
        view.showAlert(Alert::NoGold);
        return {};
    }
    host.setGold(gold - price.gold);
    view.showGold(gold - price.gold);
    view.playSound(SoundToolShuffle);
    const int left = host.toolCount(Tool::Shuffle) - 1;
    host.setToolCount(Tool::Shuffle, left);
    host.flush();
    view.showToolCount(Tool::Shuffle, left);
    view.setTouchEnabled(false);
    const auto p = shufflePermutation(random);
    // Copies, because the loop writes over the cells and ids it would otherwise still read. Both
    // use the same permutation, which keeps each view with its item.
    const auto oldCells = board.cells;
    const auto oldViews = table.ids;
    for (size_t k = 0; k < CELL_COUNT; ++k) {
        board.cells[k] = oldCells[static_cast<size_t>(p[k])];
        table.ids[k] = oldViews[static_cast<size_t>(p[k])];
    }
    const int e = board.firstEmptyIndex();
    if (e >= 0)
        board.emptyGrid = convertToGridByIDX(e);
    for (int k = 0; k < CELL_COUNT; ++k)
        if (table.ids[static_cast<size_t>(k)] != NO_VIEW)
            view.moveItemView(table.ids[static_cast<size_t>(k)], getPositionFromIDX(k), 0.3f, Motion::Linear);
    // Slightly longer than the 0.3 second glide, so the views have arrived when merging starts.
    return {NextStep::Check, 0.4f};
}

// Charges the gold or refuses with sound and message. Touch is closed only once the payment is
// certain; on false nothing was changed and the caller has to stop.
bool TurnRules::payForTool(Tool tool) {
    const int price = toolPrice(tool).gold;
    const int gold = host.gold();
    if (gold < price) {
        view.playSound(SoundRefused);
        view.showAlert(Alert::NoGold);
        return false;
    }
    view.setTouchEnabled(false);
    host.setGold(gold - price);
    host.flush();
    view.showGold(gold - price);
    return true;
}

void TurnRules::spendTool(Tool tool) {
    const int left = host.toolCount(tool) - 1;
    host.setToolCount(tool, left);
    host.flush();
    view.showToolCount(tool, left);
}

// Empties one cell and lets the column fall at once. The target is tested before paying, so a
// refused one costs nothing.
Continuation TurnRules::doBomb(GridPoint target) {
    view.disarmTool(Tool::Bomb);
    if (!isBombTarget(board, target)) {
        view.playSound(SoundRefused);
        return {};
    }
    if (!payForTool(Tool::Bomb))
        return {};
    // Taken directly rather than through spendStep, so neither the meter nor the count of spent
    // steps moves. The end of the game is still tested when the chain closes.
    board.stepLeft -= toolPrice(Tool::Bomb).steps;
    updateStepLabel();
    view.playSound(SoundToolBomb);
    const int i = convertToIDX(target);
    const size_t u = static_cast<size_t>(i);
    const Point c = getPositionFromIDX(i);
    board.cells[u] = ITEM_HOLE;
    if (table.ids[u] != NO_VIEW)
        view.removeItemView(table.ids[u], 0);
    table.ids[u] = NO_VIEW;
    view.playFlash(c, FlashKind::Explosion);
    const Continuation next = drop();
    spendTool(Tool::Bomb);
    return next;
}

// Merges the target with one equal neighbour as if they were three. The upgraded item stands on
// the target and the neighbour's cell becomes a hole.
Continuation TurnRules::doTwo(GridPoint target) {
    view.disarmTool(Tool::Two);
    const int i = convertToIDX(target);
    int partner = -1;
    if (i != INDEX_OFF_BOARD) {
        const ItemId v = foldRobot(board.cells[static_cast<size_t>(i)]);
        // The first equal neighbour in direction order is taken. The limit of 29 is the one
        // twoTargets uses, so each cell offered as a target finds a partner here.
        for (int d = 0; d < 4 && partner < 0 && v <= 29; ++d) {
            const int n = neighbourIndex(i, d);
            if (n >= 0 && foldRobot(board.cells[static_cast<size_t>(n)]) == v)
                partner = n;
        }
    }
    if (partner < 0) {
        view.playSound(SoundRefused);
        return {};
    }
    if (!payForTool(Tool::Two))
        return {};
    const size_t u = static_cast<size_t>(i);
    const size_t n = static_cast<size_t>(partner);
    const Point c = getPositionFromIDX(i);
    view.playSound(SoundToolTwo);
    if (table.ids[n] != NO_VIEW)
        view.mergeItemViewInto(table.ids[n], c, 0.2f);
    table.ids[n] = NO_VIEW;
    if (table.ids[u] != NO_VIEW)
        view.removeItemView(table.ids[u], 0.2f);
    table.ids[u] = NO_VIEW;
    board.cells[n] = ITEM_HOLE;
    // The target's cell still holds the old item at this point, unlike in check, where it was read
    // beforehand.
    const ItemId made = upgradeFrom(board.cells[u], 3, c);
    if (made >= 1 && made <= 8)
        logf("zhuxian");
    if (const int sound = mergeSoundFor(made))
        view.playSound(sound);
    board.cells[u] = made;
    newMergedView(i, made, c);
    view.playFlash(c, flashKindFor(made));
    spendTool(Tool::Two);
    // Comes before drop, so that the hole left by a top item is filled in the same fall.
    collectTopItems(false);
    board.stepLeft -= toolPrice(Tool::Two).steps;
    updateStepLabel();
    return drop();
}

// Starts the special power: three rotation moves instead of slides. It is refused while one is
// running or the meter is below 100.
void TurnRules::dazhao() {
    if (board.dazhaoying) {
        view.playSound(SoundNotNow);
        return;
    }
    view.disarmTool(Tool::Bomb);
    view.disarmTool(Tool::Two);
    if (board.dazhaoPercent < 100) {
        view.playSound(SoundNotNow);
        view.showAlert(Alert::NoEnergy);
        return;
    }
    view.playSound(SoundPowerUsed);
    // Meter and flag are set before the calls below: updateBigOpcity takes the fever overlay away
    // at 0, and turnRobots draws plain faces because the power is on.
    board.dazhaoPercent = 0;
    board.dazhaoying = true;
    board.moveMode = MOVE_ROTATION;
    board.dazhaoLeft = 3;
    view.showPowerMovesLeft(3);
    updateBigOpcity();
    view.showPowerOverlay(true);
    view.clearBubbles();
    turnRobots();
}

void TurnRules::buyDazhao() {
    logf("buy dazhao");
    const int gold = host.gold();
    if (gold < POWER_PRICE) {
        view.playSound(SoundRefused);
        view.showAlert(Alert::NoGold);
        return;
    }
    host.setGold(gold - POWER_PRICE);
    host.flush();
    // Filled just so that dazhao accepts; it sets the meter back to 0 as it starts the power.
    board.dazhaoPercent = 100;
    view.showGold(gold - POWER_PRICE);
    dazhao();
}

// Gold, steps and the count's key for each tool: a bomb costs 10 gold and 1 step, a shuffle 20
// gold and no step. The entries are static, so the reference stays valid.
const ToolPrice& toolPrice(Tool tool) {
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

// Tells whether a tool may be armed and on which cells, without changing the board. The first
// reason found wins: power, then count, then targets. The count stays unset while the power runs.
ToolArming armTool(const Board& board, Tool tool, int count) {
    ToolArming arming;
    if (board.dazhaoying) {
        arming.refusal = ToolRefusal::PowerRunning;
        return arming;
    }
    arming.count = count;
    if (arming.count < 1) {
        arming.refusal = ToolRefusal::SoldOut;
        return arming;
    }
    if (tool == Tool::Two) {
        arming.targets = twoTargets(board);
        if (arming.targets.empty())
            arming.refusal = ToolRefusal::NoTarget;
    } else if (tool == Tool::Bomb) {
        for (int i = 0; i < CELL_COUNT; ++i)
            if (isBombTarget(board, convertToGridByIDX(i)))
                arming.targets.push_back(i);
    }
    return arming;
}

// Adds the chosen cell and the gold to armTool's answer. Gold comes last, so NoGold means that all
// else was in order; driver::use relies on this to run the refusal.
ToolRefusal toolUse(const Board& board, Tool tool, GridPoint target, int count, int gold) {
    const ToolArming arming = armTool(board, tool, count);
    if (!arming.armed())
        return arming.refusal;
    if (tool != Tool::Shuffle) {
        const int i = convertToIDX(target);
        if (std::find(arming.targets.begin(), arming.targets.end(), i) == arming.targets.end())
            return ToolRefusal::NotATarget;
    }
    if (gold < toolPrice(tool).gold)
        return ToolRefusal::NoGold;
    return ToolRefusal::None;
}

// Lists the cells with an equal neighbour in rising order. Both cells of a pair appear, and the
// break lists a cell once even if several neighbours match.
std::vector<int> twoTargets(const Board& board) {
    std::vector<int> targets;
    for (int i = 0; i < CELL_COUNT; ++i) {
        const ItemId v = foldRobot(board.cells[static_cast<size_t>(i)]);
        if (v > 29)
            continue;
        for (int d = 0; d < 4; ++d) {
            const int n = neighbourIndex(i, d);
            if (n >= 0 && foldRobot(board.cells[static_cast<size_t>(n)]) == v) {
                targets.push_back(i);
                break;
            }
        }
    }
    return targets;
}

bool isBombTarget(const Board& board, GridPoint g) {
    // The off-board test has to come before the index is used on the cells.
    const int i = convertToIDX(g);
    if (i == INDEX_OFF_BOARD || g == board.emptyGrid)
        return false;
    const ItemId v = board.cells[static_cast<size_t>(i)];
    return v != ITEM_EMPTY && v < COLLECTION_FIRST;
}

} // namespace rules

#include "rules/GameRules.h"

#include "rules/Refill.h"
#include "rules/Results.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace rules {

namespace {

constexpr std::array<Colour, 6> backColours{{
    {250, 125, 100},
    {126, 100, 250},
    {100, 250, 125},
    {100, 224, 250},
    {125, 100, 250},
    {250, 100, 224},
}};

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

} // namespace

GameRules::GameRules(Settings& settings, ViewEffects& effects, RandomSource& random, int mode)
    : store(settings), view(effects), rng(random), looksRng(&random), gameMode(mode) {
    keyPrefix = gameKey(mode, "");
    kIngame = keyPrefix + "ingame";
    kScore = keyPrefix + "score";
    kStepLeft = keyPrefix + "stepLeft";
    kStepSpend = keyPrefix + "stepSpend";
    kLastRobot = keyPrefix + "lastRobot";
    kDazhaoLeft = keyPrefix + "dazhaoLeft";
    kDazhaoPercent = keyPrefix + "dazhaoPercent";
    kDazhaoying = keyPrefix + "dazhaoying";
    kBoard = keyPrefix + "board";
    model.moveMode = mode;
    model.movedCells.reserve(CELL_COUNT);
}

void GameRules::logf(const char* format, ...) const {
    if (!view.wantsLog())
        return;
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    view.log(buffer);
}

void GameRules::hint(const char* key, Alert kind) {
    if (store.getBoolForKey(key, false))
        return;
    view.showHint(kind);
    store.setBoolForKey(key, true);
    store.flush();
}

void GameRules::addSetting(const char* key, int delta) {
    store.setIntegerForKey(key, store.getIntegerForKey(key, 0) + delta);
    store.flush();
}

// ---------------------------------------------------------------- saved game

namespace {

// Counters a game in progress can hold: moves left (the game ends at exactly 0, so 0 or fewer would
// never end) and values far from the integer limits, so that no move overflows them. Only a damaged or
// hand-edited store holds anything else.
bool playableCounters(int stepLeft, int stepSpend, int score, int lastRobot, int dazhaoLeft,
                      int dazhaoPercent) {
    constexpr int kLimit = 1000000000;
    const auto within = [](int v) { return v >= 0 && v < kLimit; };
    return stepLeft > 0 && within(stepLeft) && within(stepSpend) && within(score) && within(lastRobot) &&
           dazhaoLeft >= 0 && dazhaoLeft <= 3 && within(dazhaoPercent);
}

} // namespace

void GameRules::loadProfile() {
    logf("load profile %s", keyPrefix.c_str());
    bool inGame = store.getBoolForKey(kIngame, false);
    if (store.getBoolForKey("newbee", false))
        inGame = false;
    bool dealt = false;
    if (!inGame) {
        initProfile();
        dealt = true;
    } else if (!parseBoardText(store.getStringForKey(kBoard, "")) ||
               !playableCounters(store.getIntegerForKey(kStepLeft, 0), store.getIntegerForKey(kStepSpend, 0),
                                 store.getIntegerForKey(kScore, 0), store.getIntegerForKey(kLastRobot, 0),
                                 store.getIntegerForKey(kDazhaoLeft, 0),
                                 store.getIntegerForKey(kDazhaoPercent, 0))) {
        // A damaged or hand-edited store must not give a broken board.
        logf("saved board unreadable, dealing a new game");
        initProfile();
        dealt = true;
    }
    if (dealt) {
        // What initProfile wrote, taken as dealt: a store without a document drops those writes and
        // would read back a game of 0 moves that never ends.
        model.lastRobot = 0;
        model.score = 0;
        model.stepLeft = 150;
        model.dazhaoLeft = 0;
        model.stepSpend = 0;
        model.dazhaoPercent = 0;
        model.dazhaoying = false;
    } else {
        model.lastRobot = store.getIntegerForKey(kLastRobot, 0);
        model.score = store.getIntegerForKey(kScore, 0);
        model.stepLeft = store.getIntegerForKey(kStepLeft, 0);
        model.dazhaoLeft = store.getIntegerForKey(kDazhaoLeft, 0);
        model.stepSpend = store.getIntegerForKey(kStepSpend, 0);
        model.dazhaoPercent = store.getIntegerForKey(kDazhaoPercent, 0);
        model.dazhaoying = store.getBoolForKey(kDazhaoying, false);
        if (auto cells = parseBoardText(store.getStringForKey(kBoard, "")))
            model.cells = *cells;
    }
    const int e = model.firstEmptyIndex();
    if (e >= 0)
        model.emptyGrid = convertToGridByIDX(e);
}

void GameRules::initProfile() {
    logf("init profile %s", keyPrefix.c_str());
    store.setBoolForKey(kIngame, true);
    store.setIntegerForKey("bigGot", 0);
    store.setIntegerForKey(kLastRobot, 0);
    store.setIntegerForKey("shuffleLeft", 30);
    store.setIntegerForKey("twoLeft", 10);
    store.setIntegerForKey("bombLeft", 10);
    store.setIntegerForKey(kScore, 0);
    store.setIntegerForKey(kStepLeft, 150);
    store.setIntegerForKey(kDazhaoLeft, 0);
    store.setIntegerForKey(kStepSpend, 0);
    store.setIntegerForKey(kDazhaoPercent, 0);
    store.setBoolForKey(kDazhaoying, false);

    RandomSource& random = rng;
    const int emptyCell = random.among(18) + 18;
    const int made = store.getIntegerForKey("bigOnes", 0);
    const int a3Cell = random.among(18);
    auto& cells = model.cells;
    const auto& pool = model.spawnPool;
    for (int i = 0; i < CELL_COUNT; ++i) {
        ItemId value;
        if (i == emptyCell) {
            value = ITEM_EMPTY;
        } else if (i == a3Cell) {
            value = A3;
        } else {
            ItemId v = pool[static_cast<size_t>(random.among(static_cast<int32_t>(pool.size())))];
            const ItemId left = i % BOARD_SIDE == 0 ? INDEX_OFF_BOARD : cells[static_cast<size_t>(i - 1)];
            const ItemId up = i < BOARD_SIDE ? INDEX_OFF_BOARD : cells[static_cast<size_t>(i - BOARD_SIDE)];
            auto avoid = [&v](ItemId other) {
                if (v != A1 && other != A1)
                    v = A1;
                else if (v != B1 && other != B1)
                    v = B1;
                else if (v != BALL && other != BALL)
                    v = BALL;
            };
            if (v == left)
                avoid(up);
            if (v == up)
                avoid(left);
            value = v;
        }
        if (i < made && i < COLLECTION_SIZE)
            value = COLLECTION_FIRST + i;
        cells[static_cast<size_t>(i)] = value;
    }
    model.spawnPool.push_back(A3);
    if (store.getBoolForKey("newbee", false))
        cells = tutorialBoard;
    store.setStringForKey(kBoard, boardText(cells));
    store.flush();
}

void GameRules::saveProfile() {
    store.setIntegerForKey(kLastRobot, model.lastRobot);
    store.setIntegerForKey(kScore, model.score);
    store.setIntegerForKey(kStepLeft, model.stepLeft);
    store.setIntegerForKey(kDazhaoLeft, model.dazhaoLeft);
    store.setIntegerForKey(kStepSpend, model.stepSpend);
    store.setIntegerForKey(kDazhaoPercent, model.dazhaoPercent);
    store.setBoolForKey(kDazhaoying, model.dazhaoying);
    store.setStringForKey(kBoard, boardText(model.cells));
    store.flush();
}

// ---------------------------------------------------------------- screen build

void GameRules::forgetViews() {
    views.fill(NO_VIEW);
    strip = {};
    feverShown = false;
}

Colour GameRules::randomBackColor() {
    return backColours[static_cast<size_t>(looksRng->among(6))];
}

ViewId GameRules::newView(ItemId id, bool flash, Point at, int opacity, int tag) {
    const ItemViewRecipe recipe = makeItemViewRecipe(id, flash, *looksRng);
    const ViewId v = ++lastViewId;
    view.buildItemView(v, recipe, at, opacity, tag);
    return v;
}

void GameRules::newMergedView(int index, ItemId id, Point at) {
    const ItemViewRecipe recipe = makeItemViewRecipe(id, true, *looksRng);
    const ViewId v = ++lastViewId;
    view.buildMergedItemView(v, recipe, at, 0.2f);
    views[static_cast<size_t>(index)] = v;
}

void GameRules::buildItemViews() {
    model.emptyGrid = {-1, -1};
    for (int i = 0; i < CELL_COUNT; ++i) {
        if (model.cells[static_cast<size_t>(i)] == ITEM_EMPTY)
            model.emptyGrid = convertToGridByIDX(i);
        views[static_cast<size_t>(i)] =
            newView(model.cells[static_cast<size_t>(i)], false, getPositionFromIDX(i), 255, 0);
    }
}

void GameRules::reloadBubbles() {
    if (model.dazhaoying)
        return;
    view.clearBubbles();
    model.bubbleMarks.fill(-1);
    for (int i = 0; i < CELL_COUNT; ++i) {
        const ItemId s = model.cells[static_cast<size_t>(i)];
        if (s < ROBOT_UP || s > ROBOT_LEFT)
            continue;
        const int k = s - ROBOT_UP;
        const int faced = neighbourIndex(i, k);
        if (faced < 0 || isRobot(model.cells[static_cast<size_t>(faced)]))
            continue;
        model.bubbleMarks[static_cast<size_t>(faced)] = k;
        view.addBubble(i, faced, k * 90);
    }
}

void GameRules::updateEmptyGrid() {
    view.moveEmptyMarker(convertToPoint(model.emptyGrid));
    logf("%i,%i", static_cast<int>(model.emptyGrid.column), static_cast<int>(model.emptyGrid.row));
}

void GameRules::turnRobots() {
    for (int i = 0; i < CELL_COUNT; ++i) {
        ItemId s = model.cells[static_cast<size_t>(i)];
        if (!isRobot(s))
            continue;
        const ViewId v = views[static_cast<size_t>(i)];
        if (model.dazhaoying) {
            view.showRobotFace(v, ROBOT, -1);
            continue;
        }
        if (isCorner(i)) {
            model.cells[static_cast<size_t>(i)] = ROBOT;
            view.showRobotFace(v, ROBOT, -1);
            continue;
        }
        for (int attempt = 0; attempt < 4; ++attempt) {
            s = s + 1 == 21 ? ROBOT_UP : s + 1;
            const int faced = neighbourIndex(i, s - ROBOT_UP);
            if (faced >= 0 && model.cells[static_cast<size_t>(faced)] != ITEM_EMPTY) {
                model.cells[static_cast<size_t>(i)] = s;
                view.showRobotFace(v, s, faceBubbleDegrees(s));
                break;
            }
        }
    }
}

void GameRules::updateBigOpcity() {
    const float f = static_cast<float>((model.dazhaoPercent * 0.90447 + 53.67) / 100.0);
    logf("dazhao percent=%i : ,arg = %f", model.dazhaoPercent, static_cast<double>(f));
    view.showMeter(model.dazhaoPercent, f);
    if (model.dazhaoPercent > 100)
        model.dazhaoPercent = 100;
    if (model.dazhaoPercent == 100) {
        if (!feverShown) {
            feverShown = true;
            view.showFeverOverlay(true);
            view.playSound(SoundPowerFull);
        }
    } else if (feverShown) {
        feverShown = false;
        view.showFeverOverlay(false);
    }
}

void GameRules::updateStepLabel() {
    view.showStepsLeft(model.stepLeft);
}

// ---------------------------------------------------------------- slide

SlideHold GameRules::beginSlide(GridPoint g) {
    SlideHold hold = holdLine(model, g);
    if (hold.result == HoldResult::Held || hold.result == HoldResult::Blocked) {
        model.touchedGrid = g;
        model.slideDirection = hold.direction;
    }
    return hold;
}

Continuation GameRules::checkMoved(Point touchedViewPosition) {
    return checkMoved(!(touchedViewPosition == convertToPoint(model.touchedGrid)));
}

Continuation GameRules::checkMoved(bool lineMoved) {
    const GridPoint touched = model.touchedGrid;
    const GridPoint empty = model.emptyGrid;
    const bool inLine = convertToIDX(touched) != INDEX_OFF_BOARD && convertToIDX(empty) != INDEX_OFF_BOARD &&
                        !(touched == empty) && (touched.column == empty.column || touched.row == empty.row);
    if (!lineMoved || !inLine) {
        view.setTouchEnabled(true);
        return {};
    }
    spendStep();
    view.playSound(SoundMoveSpent);
    const ViewId emptyView = views[static_cast<size_t>(convertToIDX(empty))];
    model.movedCells.clear();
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
    for (int k = from;; k += towards) {
        const size_t i = static_cast<size_t>(base + k * stride);
        model.movedCells.push_back(static_cast<int>(i));
        if (k != to) {
            const size_t j = static_cast<size_t>(static_cast<int>(i) + towards * stride);
            model.cells[i] = model.cells[j];
            views[i] = views[j];
        } else {
            model.cells[i] = ITEM_EMPTY;
            views[i] = emptyView;
            // The blank view follows its cell so that every view stands on its own cell.
            if (emptyView != NO_VIEW)
                view.moveItemView(emptyView, getPositionFromIDX(static_cast<int>(i)), 0, Motion::Linear);
            model.emptyGrid = touched;
            break;
        }
    }
    logf("-- after check --");
    return check();
}

// ---------------------------------------------------------------- merge pass

// `seen` marks what was ever pushed; a cell popped from the open stack stays seen, so this is the
// "on the stack or visited" test of the fill.
int GameRules::fillGroup(int start, int* group, bool* seen) const {
    int open[CELL_COUNT];
    int openSize = 0;
    int size = 0;
    open[openSize++] = start;
    seen[start] = true;
    group[size++] = start;
    while (openSize > 0) {
        const int p = open[--openSize];
        const ItemId v = foldRobot(model.cells[static_cast<size_t>(p)]);
        if (v >= COLLECTION_FIRST)
            continue;
        for (int d = 0; d < 4; ++d) {
            const int q = neighbourIndex(p, d);
            if (q < 0 || seen[q])
                continue;
            if (foldRobot(model.cells[static_cast<size_t>(q)]) == v) {
                seen[q] = true;
                open[openSize++] = q;
                group[size++] = q;
            }
        }
    }
    return size;
}

std::vector<int> GameRules::checkPoint(int start) const {
    int group[CELL_COUNT];
    bool seen[CELL_COUNT] = {};
    const int n = fillGroup(start, group, seen);
    return std::vector<int>(group, group + n);
}

Continuation GameRules::check() {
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
        const int n = fillGroup(s, groupCells + used, taken);
        if (n >= 3) {
            groupStart[groupCount++] = used;
            used += n;
        }
    }
    groupStart[groupCount] = used;
    view.clearBubbles();
    if (groupCount == 0) {
        logf("checked, no more merge, enable touch");
        turnRobots();
        const Continuation next = prepareForNextMove();
        model.comboCount = 0;
        return next;
    }
    for (int g = 0; g < groupCount; ++g) {
        const int* cells = groupCells + groupStart[g];
        const int size = groupStart[g + 1] - groupStart[g];
        int target = cells[0];
        int movedCount = 0;
        int smallest = CELL_COUNT;
        int largest = -1;
        for (int k = 0; k < size; ++k) {
            if (std::find(model.movedCells.begin(), model.movedCells.end(), cells[k]) !=
                model.movedCells.end()) {
                ++movedCount;
                smallest = std::min(smallest, cells[k]);
                largest = std::max(largest, cells[k]);
            }
        }
        if (movedCount == 1)
            target = smallest;
        else if (movedCount > 1)
            target =
                (model.slideDirection == SLIDE_UP || model.slideDirection == SLIDE_LEFT) ? smallest : largest;
        const size_t t = static_cast<size_t>(target);
        const GridPoint tg = convertToGridByIDX(target);
        const ItemId old = model.cells[t];
        logf("moved_in_merge_count = %i", movedCount > 0 ? 1 : 0);
        logf("merge index:%i", target);
        logf("merge gird = (%f,%f)", static_cast<double>(tg.column), static_cast<double>(tg.row));
        logf("merge item before = %i , %i", old, old);
        const Point p = convertToPoint(tg);
        for (int k = 0; k < size; ++k) {
            const size_t m = static_cast<size_t>(cells[k]);
            model.cells[m] = ITEM_HOLE;
            if (views[m] != NO_VIEW)
                view.mergeItemViewInto(views[m], p, 0.2f);
            views[m] = NO_VIEW;
        }
        const ItemId made = upgradeFrom(old, size, p);
        if (made >= 1 && made <= 8)
            logf("zhuxian");
        if (const int sound = mergeSoundFor(made))
            view.playSound(sound);
        view.playFlash(p, flashKindFor(made));
        model.cells[t] = made;
        newMergedView(target, made, p);
    }
    collectTopItems(true);
    return {NextStep::Drop, 0.2f};
}

void GameRules::collectTopItems(bool logIndex) {
    for (int i = 0; i < CELL_COUNT; ++i) {
        const size_t u = static_cast<size_t>(i);
        const ItemId v = model.cells[u];
        if (!isTopItem(v))
            continue;
        if (logIndex)
            logf("found top level item %i", i);
        else
            logf("found top level item");
        if (views[u] != NO_VIEW)
            view.fadeOutItemView(views[u], 0.2f);
        views[u] = NO_VIEW;
        model.cells[u] = ITEM_HOLE;
        if (v == TOP_ROBOT) {
            addSetting("bombLeft", 1);
            model.pendingSteps += 20;
            view.flyRewardIcon(Tool::Bomb, i);
        } else if (v == B5) {
            addSetting("twoLeft", 1);
            model.pendingSteps += 30;
            view.flyRewardIcon(Tool::Two, i);
        }
    }
}

ItemId GameRules::upgradeFrom(ItemId old, int groupSize, Point at) {
    if (old == BALL)
        hint("firstBall", Alert::Ball);
    if (isRobot(old))
        hint("firstAlienMerge", Alert::Alien);
    if (old == A4)
        hint("firstLarge", Alert::Large);
    const MergeReward reward = mergeReward(old, groupSize);
    if (reward.points > 0) {
        model.pendingScore += reward.points;
        view.showRewardNumber(reward.points, false, at);
    }
    if (reward.steps > 0) {
        model.pendingSteps += reward.steps;
        view.showRewardNumber(reward.steps, true, at);
    }
    if (isRobot(old))
        return MERGED_ROBOT;
    if (old == A8) {
        store.setIntegerForKey("bigGot", store.getIntegerForKey("bigGot", 0) + 1);
        const int made = store.getIntegerForKey("bigOnes", 0);
        store.setIntegerForKey("bigOnes", made + 1);
        store.flush();
        model.collectionIndex = made <= 8 ? made : rng.among(8) + 1;
        view.openCollectionDetail(model.collectionIndex + 1, 1.0f);
        return COLLECTION_FIRST + model.collectionIndex;
    }
    return old + 1;
}

// ---------------------------------------------------------------- turn cycle

void GameRules::spendStep() {
    if (store.getBoolForKey("newbee", false)) {
        logf("newbee 1");
        view.advanceTutorial();
    }
    model.stepLeft -= 1;
    model.stepSpend += 1;
    if (model.stepLeft == 100)
        hint("first100", Alert::Hundred);
    if (model.stepLeft < 10 && !model.dazhaoying)
        view.playSound(SoundNotNow);
    updateStepLabel();
    if (model.stepSpend > 29 && model.moveMode != MOVE_ROTATION && model.spawnPool.back() != ROBOT)
        model.spawnPool.push_back(ROBOT);
    if (!model.dazhaoying) {
        model.dazhaoPercent = std::min(model.dazhaoPercent + 1, 100);
    } else {
        model.dazhaoLeft -= 1;
        view.showPowerMovesLeft(model.dazhaoLeft);
        // A stored game could hold a spent counter with the power still on; end it then too.
        if (model.dazhaoLeft <= 0)
            endPower();
    }
    if (model.dazhaoPercent == 100)
        hint("firstDazhao", Alert::FirstDazhao);
    updateBigOpcity();
}

void GameRules::endPower() {
    view.showPowerMovesLeft(-1);
    model.moveMode = MOVE_SLIDE;
    model.dazhaoying = false;
    view.showPowerOverlay(false);
    view.setBackgroundColour(randomBackColor());
    hint("firstBuyDazhao", Alert::BuyDazhao);
}

Continuation GameRules::drop() {
    model.comboCount += 1;
    model.dazhaoPercent += 1;
    if (model.comboCount > 1) {
        const int bonus = model.comboCount == 2   ? 2
                          : model.comboCount == 3 ? 4
                          : model.comboCount == 4 ? 6
                                                  : 0;
        if (bonus > 0) {
            model.pendingSteps += bonus;
            view.showRewardNumber(bonus, true, {320, 320});
        }
        view.showComboBanner(model.comboCount);
    }
    logf("drop");
    const int robots = model.robotCount();
    logf("robot count : %i", robots);
    model.robotSpawnBlocked = robots >= 6;
    model.slideDirection = SLIDE_DOWN; // the items fall
    strip.views.clear();
    model.movedCells.clear();
    const bool newbee = store.getBoolForKey("newbee", false);
    float longest = 0;
    auto& cells = model.cells;
    for (int k = 0; k < BOARD_SIDE; ++k) {
        int fresh = 0;
        for (int r = BOARD_SIDE - 1; r >= 0; --r) {
            const size_t i = static_cast<size_t>(r * BOARD_SIDE + k);
            if (cells[i] != ITEM_HOLE)
                continue;
            model.movedCells.push_back(static_cast<int>(i));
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
                views[i] = views[from];
                views[from] = NO_VIEW;
                seconds = static_cast<float>(r - q) * 0.5f;
            } else {
                fresh += 1;
                const ItemId v = drawRefill(model, newbee, rng);
                cells[i] = v;
                views[i] = newView(v, false, {centre.x, 572.0f + 104.0f * static_cast<float>(fresh)}, 255, 0);
                seconds = static_cast<float>(r + fresh) * 0.5f;
            }
            if (views[i] != NO_VIEW)
                view.moveItemView(views[i], centre, seconds, Motion::BounceOut);
            longest = std::max(longest, seconds);
        }
    }
    const int e = model.firstEmptyIndex();
    if (e >= 0)
        model.emptyGrid = convertToGridByIDX(e);
    if (model.robotSpawnBlocked && !store.getBoolForKey("alreadyHaveRobot", false)) {
        store.setBoolForKey("alreadyHaveRobot", true);
        store.flush();
        view.showHint(Alert::Robot);
    }
    return {NextStep::Check, longest};
}

Continuation GameRules::prepareForNextMove() {
    model.score += model.pendingScore;
    model.stepLeft += model.pendingSteps;
    updateStepLabel();
    model.pendingSteps = 0;
    view.showScore(model.score);
    model.pendingScore = 0;
    saveProfile();
    // Steps only ever reach 0 from above; "<= 0" also ends a game restored from a damaged store.
    if (model.stepLeft > 0) {
        reloadBubbles();
        updateEmptyGrid();
        updateBigOpcity();
        view.setTouchEnabled(true);
        return {};
    }
    view.setTouchEnabled(false);
    view.openResults();
    view.playSound(SoundNextMove);
    logf("ending game %s", keyPrefix.c_str());
    store.setBoolForKey(kIngame, false);
    store.flush();
    ended = true;
    return {NextStep::GameOver, 1.0f};
}

void GameRules::gameOver() {
    const ResultRows counts = resultCounts(model, store.getIntegerForKey("bigGot", 0));
    resultTallies.assign(counts.begin(), counts.end());
    store.setIntegerForKey("bigGot", 0);
    store.flush();
    view.revealResults(resultTallies);
}

Continuation GameRules::resume(NextStep step) {
    switch (step) {
    case NextStep::Check:
        return check();
    case NextStep::Drop:
        return drop();
    case NextStep::GameOver:
        gameOver();
        return {};
    case NextStep::None:
        break;
    }
    return {};
}

} // namespace rules

/*
 * Joins the turn logic to one saved game: it loads, deals and stores the board and its counters,
 * and hands the screen's calls on to a TurnRules. That object is made afresh for each call, so
 * whatever must last between calls lives in the board, the view table or the settings. The turn
 * reaches gold, tools and one-time messages through SettingsHost, which reads and writes the store
 * directly. loadProfile has to fill the board before views are built or moves are made.
 */
#include "rules/GameRules.h"

#include "rules/Results.h"

#include <cstdarg>

namespace rules {

GameRules::GameRules(Settings& settings, ViewEffects& effects, RandomSource& random, int mode)
    : store(settings), view(effects), rng(random), table(random) {
    // These keys carry the mode's prefix, so each mode has its own saved game. Gold, tool counts,
    // collection counters and the one-time flags are stored without it and are shared by all
    // modes.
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
    va_list args;
    va_start(args, format);
    logLine(view, format, args);
    va_end(args);
}

// ---------------------------------------------------------------- the turn's outside

int GameRules::SettingsHost::gold() const {
    return rules.store.getIntegerForKey("gold", 0);
}

void GameRules::SettingsHost::setGold(int gold) {
    rules.store.setIntegerForKey("gold", gold);
}

int GameRules::SettingsHost::toolCount(Tool tool) const {
    return rules.store.getIntegerForKey(toolPrice(tool).countKey, 0);
}

void GameRules::SettingsHost::setToolCount(Tool tool, int count) {
    rules.store.setIntegerForKey(toolPrice(tool).countKey, count);
}

// Raises two counters: bigGot, which a new deal and gameOver set back to 0, and bigOnes, which is
// not reset here. Returns bigOnes as it was before the increment, so the first item ever made
// gives 0.
int GameRules::SettingsHost::countCollectionItem() {
    Settings& store = rules.store;
    store.setIntegerForKey("bigGot", store.getIntegerForKey("bigGot", 0) + 1);
    const int made = store.getIntegerForKey("bigOnes", 0);
    store.setIntegerForKey("bigOnes", made + 1);
    store.flush();
    return made;
}

int GameRules::SettingsHost::collectionMade() const {
    return rules.store.getIntegerForKey("bigGot", 0);
}

int GameRules::SettingsHost::collectionEver() const {
    return rules.store.getIntegerForKey("bigOnes", 0);
}

bool GameRules::SettingsHost::tutorial() const {
    return rules.store.getBoolForKey("newbee", false);
}

void GameRules::SettingsHost::flush() {
    rules.store.flush();
}

// Shows a message once per key. The flag is flushed straight away, so the message stays away after
// a restart too.
void GameRules::SettingsHost::hint(const char* key, Alert kind) {
    if (rules.store.getBoolForKey(key, false))
        return;
    rules.view.showHint(kind);
    rules.store.setBoolForKey(key, true);
    rules.store.flush();
}

void GameRules::SettingsHost::robotsArrived() {
    if (rules.store.getBoolForKey("alreadyHaveRobot", false))
        return;
    rules.store.setBoolForKey("alreadyHaveRobot", true);
    rules.store.flush();
    rules.view.showHint(Alert::Robot);
}

// The argument can be ignored because the turn works on `model` itself, which is what saveProfile
// writes.
void GameRules::SettingsHost::saveGame(const Board&) {
    rules.saveProfile();
}

// Clearing the in-game flag makes the next loadProfile deal a new board; the old counters stay in
// the store until then.
void GameRules::SettingsHost::endGame() {
    rules.store.setBoolForKey(rules.kIngame, false);
    rules.store.flush();
    rules.ended = true;
}

// ---------------------------------------------------------------- saved game

namespace {

// Counters a game in progress can hold: moves left (the game ends at exactly 0, so 0 or fewer would
// never end) and values far from the integer limits, so that no move overflows them. Only a damaged or
// hand-edited store holds anything else.
bool playableCounters(int stepLeft, int stepSpend, int score, int lastRobot, int dazhaoLeft,
                      int dazhaoPercent) {
    // Far enough below the int maximum of 2147483647 that adding a move's reward cannot overflow.
    constexpr int kLimit = 1000000000;
    const auto within = [](int v) { return v >= 0 && v < kLimit; };
    // A missing moves key reads as 0 and fails the first test, so an incomplete save is dealt
    // anew. The power starts with 3 moves, hence the upper bound on dazhaoLeft.
    return stepLeft > 0 && within(stepLeft) && within(stepSpend) && within(score) && within(lastRobot) &&
           dazhaoLeft >= 0 && dazhaoLeft <= 3 && within(dazhaoPercent);
}

} // namespace

void GameRules::loadProfile() {
    logf("load profile %s", keyPrefix.c_str());
    bool inGame = store.getBoolForKey(kIngame, false);
    // While the tutorial flag is set a saved game is passed over, so that initProfile can lay out
    // the tutorial board.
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
    // The empty cell's position is not saved; it is found again from the cells, whether they were
    // dealt or restored.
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

    // The empty cell falls in 18..35 and the A3 in 0..17, so they cannot collide. The order of the
    // draws is part of the deal: empty cell, A3 cell, then one draw for each of the other 34
    // cells. Changing it gives a different board for the same seed.
    const int emptyCell = rng.among(18) + 18;
    const int made = store.getIntegerForKey("bigOnes", 0);
    const int a3Cell = rng.among(18);
    auto& cells = model.cells;
    const auto& pool = model.spawnPool;
    for (int i = 0; i < CELL_COUNT; ++i) {
        ItemId value;
        if (i == emptyCell) {
            value = ITEM_EMPTY;
        } else if (i == a3Cell) {
            value = A3;
        } else {
            ItemId v = pool[static_cast<size_t>(rng.among(static_cast<int32_t>(pool.size())))];
            // Cells in the first column or row have no such neighbour and compare against the
            // off-board marker instead.
            const ItemId left = i % BOARD_SIDE == 0 ? INDEX_OFF_BOARD : cells[static_cast<size_t>(i - 1)];
            const ItemId up = i < BOARD_SIDE ? INDEX_OFF_BOARD : cells[static_cast<size_t>(i - BOARD_SIDE)];
            // Called when `v` equals one neighbour; `other` is the second one. It takes the first
            // of A1, B1 and BALL that is neither, and since two values can rule out at most two of
            // the three, one is always left. With `v` and left both A1 and up B1, the result is
            // BALL. A drawn cell therefore never equals its left or upper neighbour.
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
        // Collection items made in earlier games take the first cells: with `made` at 2, cells 0
        // and 1 become 30 and 31. At most 9 cells are used, so the empty cell at 18 or later is
        // not overwritten, though the A3 may be. The draws above happen regardless, so the random
        // stream does not depend on `made`.
        if (i < made && i < COLLECTION_SIZE)
            value = COLLECTION_FIRST + i;
        cells[static_cast<size_t>(i)] = value;
    }
    // Added after the cells are filled, so the deal itself draws from the pool without this extra
    // A3.
    model.spawnPool.push_back(A3);
    if (store.getBoolForKey("newbee", false))
        cells = tutorialBoard;
    store.setStringForKey(kBoard, boardText(cells));
    store.flush();
}

// Writes the counters and the board together and flushes once at the end. The in-game flag is not
// touched here: initProfile sets it and endGame clears it.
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
    // Only the handles are dropped; the effects are not asked to remove anything, so the caller
    // must be discarding the old views itself.
    table.ids.fill(NO_VIEW);
    table.strip = {};
    table.feverShown = false;
}

Colour GameRules::randomBackColor() {
    return turn().randomBackColor();
}

void GameRules::buildItemViews() {
    turn().buildItemViews();
}

void GameRules::reloadBubbles() {
    turn().reloadBubbles();
}

void GameRules::updateEmptyGrid() {
    turn().updateEmptyGrid();
}

void GameRules::turnRobots() {
    turn().turnRobots();
}

void GameRules::updateBigOpcity() {
    turn().updateBigOpcity();
}

void GameRules::updateStepLabel() {
    turn().updateStepLabel();
}

// ---------------------------------------------------------------- moves

SlideHold GameRules::beginSlide(GridPoint g) {
    return turn().beginSlide(g);
}

// A line that sprang back leaves the touched view on its own cell's point, which means no move.
// The points are compared for equality, so the view must have finished settling before this is
// called.
Continuation GameRules::checkMoved(Point touchedViewPosition) {
    return checkMoved(!(touchedViewPosition == convertToPoint(model.touchedGrid)));
}

Continuation GameRules::checkMoved(bool lineMoved) {
    return turn().checkMoved(lineMoved);
}

void GameRules::beginRotation(GridPoint g) {
    turn().beginRotation(g);
}

const RotationStrip& GameRules::buildRotationStrip(bool vertical) {
    return turn().buildRotationStrip(vertical);
}

float GameRules::settleRotation(float offset) const {
    // The qualifier is needed because the member function hides the free function of the same
    // name.
    return rules::settleRotation(table.strip, offset);
}

Continuation GameRules::removeUseless(float settledOffset) {
    return turn().removeUseless(settledOffset);
}

Continuation GameRules::rotateLine(bool vertical, int line, int shift) {
    // Only the coordinate that names the line matters, and 0 keeps the other one on the board.
    // beginRotation must come first, since the strip takes its line from the touched cell.
    const GridPoint g =
        vertical ? GridPoint{static_cast<float>(line), 0} : GridPoint{0, static_cast<float>(line)};
    beginRotation(g);
    buildRotationStrip(vertical);
    // A column moves down with y falling; a row moves right with x growing.
    const float offset = static_cast<float>(shift) * CELL_PITCH * (vertical ? -1.0f : 1.0f);
    return removeUseless(settleRotation(offset));
}

int GameRules::toolCount(Tool tool) const {
    return settingsHost.toolCount(tool);
}

ToolArming GameRules::armTool(Tool tool) const {
    return rules::armTool(model, tool, toolCount(tool));
}

ToolRefusal GameRules::toolUse(Tool tool, GridPoint target) const {
    return rules::toolUse(model, tool, target, toolCount(tool), settingsHost.gold());
}

std::vector<int> GameRules::twoTargets() const {
    return rules::twoTargets(model);
}

bool GameRules::isBombTarget(GridPoint g) const {
    return rules::isBombTarget(model, g);
}

Continuation GameRules::doShuffle() {
    return turn().doShuffle();
}

Continuation GameRules::doBomb(GridPoint target) {
    return turn().doBomb(target);
}

Continuation GameRules::doTwo(GridPoint target) {
    return turn().doTwo(target);
}

void GameRules::dazhao() {
    turn().dazhao();
}

void GameRules::buyDazhao() {
    turn().buyDazhao();
}

// ---------------------------------------------------------------- turn steps

Continuation GameRules::resume(NextStep step) {
    // Handled here rather than by the turn because the tallies belong to this class. The empty
    // Continuation ends the chain.
    if (step == NextStep::GameOver) {
        gameOver();
        return {};
    }
    return turn().resume(step);
}

Continuation GameRules::check() {
    return turn().check();
}

Continuation GameRules::drop() {
    return turn().drop();
}

void GameRules::spendStep() {
    turn().spendStep();
}

Continuation GameRules::prepareForNextMove() {
    return turn().prepareForNextMove();
}

// `seen` starts clear on each call, so the result depends only on the board and `start`, not on
// groups looked up before.
std::vector<int> GameRules::checkPoint(int start) const {
    int group[CELL_COUNT];
    bool seen[CELL_COUNT] = {};
    const int n = fillGroup(model, start, group, seen);
    return std::vector<int>(group, group + n);
}

ItemId GameRules::upgradeFrom(ItemId old, int groupSize, Point at) {
    return turn().upgradeFrom(old, groupSize, at);
}

void GameRules::gameOver() {
    // The tallies must be taken before bigGot is reset, as they include it. They are kept in a
    // member so that they can still be read after the effects have shown them.
    const ResultRows counts = resultCounts(model, store.getIntegerForKey("bigGot", 0));
    resultTallies.assign(counts.begin(), counts.end());
    store.setIntegerForKey("bigGot", 0);
    store.flush();
    view.revealResults(resultTallies);
}

} // namespace rules

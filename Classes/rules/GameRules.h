#pragma once

// How a screen drives a turn
// --------------------------
// The board screen owns one GameRules (with its Settings and ViewEffects). The rules never wait:
// every call runs one step at once, reports what to show through ViewEffects, and returns a
// Continuation saying which step comes next and after how many seconds. The screen schedules that
// (a delayed call-back on the board layer) and then calls resume(next.step); NextStep::None means
// the chain is over (the turn ended and touch was turned back on through the effects, or it stays
// off after the last turn until gameOver has run).
//
// Every random choice is drawn from the source the rules are given (the game gives its one stream,
// Random::shared()); the views' own choices (idle animations, background colours) from the same
// source unless setLooksRandom gives them another.
//
//   build:    Random::shared().seedFromTime(); rules.loadProfile(); then, inside reloadUI,
//             rules.randomBackColor() -> rules.buildItemViews() -> rules.updateEmptyGrid() ->
//             rules.turnRobots() -> rules.reloadBubbles(); and updateBigOpcity/updateStepLabel.
//   slide:    touch-down -> beginSlide(g) (line to hold, or why not); release after settling ->
//             c = checkMoved(touchedViewPosition).
//   rotation: touch-down -> beginRotation(g); first drag -> buildRotationStrip(vertical) (move all
//             its views by the same offset along the axis, opacity by rotationOpacity); release
//             -> s = settleRotation(offset), move the views by s - offset at once, then
//             c = removeUseless(s).
//   tools:    c = doShuffle() / doBomb(target) / doTwo(target) after the confirmation's OK.
//   then:     while (c.next != NextStep::None) { wait c.delay; c = rules.resume(c.next); }
//
// resume(Check) runs a merge pass (-> Drop after 0.2 s, or the end of the turn); resume(Drop)
// runs a drop pass (-> Check after D, the longest fall); resume(GameOver) fills the results.
// TurnDriver.h runs the same chain without waiting.

#include <array>
#include <string>
#include <vector>

#include "rules/Board.h"
#include "rules/Settings.h"
#include "rules/Slide.h"
#include "rules/ViewEffects.h"

namespace rules {

enum class NextStep {
    None,     // nothing more to run
    Check,    // the merge pass, check()
    Drop,     // the drop pass, drop()
    GameOver, // gameOver(), 1 s after the last turn ended
};

struct Continuation {
    NextStep next = NextStep::None;
    float delay = 0; // seconds before calling resume(next)
};

// One copy of the rotation strip.
struct StripView {
    ViewId view = NO_VIEW;
    int tag = 0; // 10000 + 6 * copy + position
    Point home;  // where it was built, board points
};

// What a tool costs when it acts, on top of one of the owned count kept under `countKey`.
struct ToolPrice {
    int gold;
    int steps;
    const char* countKey;
};
// The one table of tool prices.
const ToolPrice& toolPrice(Tool tool);
// Filling the special-power meter.
constexpr int POWER_PRICE = 70;

// Why a tool cannot be armed or used; None when it can. A button tap is answered in the order
// PowerRunning, SoldOut, NoTarget; a use on a target then adds NotATarget and NoGold.
enum class ToolRefusal {
    None,
    PowerRunning, // the special power runs: sound 14
    SoldOut,      // none owned: sound 14 and Alert::SoldOut
    NoTarget,     // the two finds no item with an equal neighbour: sound 13 and Alert::NoTwo
    NotATarget,   // the pick is not one of the targets: sound 13
    NoGold,       // after OK: sound 13 and Alert::NoGold, nothing spent
};

struct ToolArming {
    ToolRefusal refusal = ToolRefusal::None;
    int count = 0;            // tools owned
    std::vector<int> targets; // the cells it may act on, index order (bomb, two); the marks
    bool armed() const { return refusal == ToolRefusal::None; }
};

struct RotationStrip {
    bool vertical = false;        // a column (slideDirection 1) or a row (2)
    int line = 0;                 // the column or row
    std::vector<StripView> views; // movingThings, in tag order
};

class GameRules {
public:
    GameRules(Settings& settings, ViewEffects& effects, RandomSource& random, int gameMode = 1);
    GameRules(const GameRules&) = delete;
    GameRules& operator=(const GameRules&) = delete;

    Board& board() { return model; }
    const Board& board() const { return model; }
    // The cell -> item view table (NO_VIEW for a hole).
    const std::array<ViewId, CELL_COUNT>& itemViews() const { return views; }
    ViewId itemView(int index) const { return views[index]; }
    // "g%i_" of the game mode.
    const std::string& prefix() const { return keyPrefix; }
    Settings& settings() { return store; }
    ViewEffects& effects() { return view; }
    RandomSource& random() { return rng; }
    // Where the views' choices are drawn from from now on.
    void setLooksRandom(RandomSource& looks) { looksRng = &looks; }

    // --- saved game ---
    void loadProfile(); // restore the stored game, or deal a new one first (no views)
    void initProfile(); // deal a new game and write all its keys
    void saveProfile();

    // --- screen build ---
    // Forgets every view handle and the fever overlay, for a screen that rebuilds its whole tree
    // (reloadUI); the first build does not need it.
    void forgetViews();
    Colour randomBackColor(); // one draw
    // Builds the 36 item views in index order (their idle draws) and sets emptyGrid.
    void buildItemViews();
    void reloadBubbles();
    void updateEmptyGrid();
    void turnRobots();
    void updateBigOpcity();
    void updateStepLabel();

    // --- slide ---
    // Touch-down in the slide mode: sets touchedGrid and slideDirection as the touch does and says
    // what is held. The screen holds the views itemView(i) of hold.line.
    SlideHold beginSlide(GridPoint g);
    // After the released line has settled: `touchedViewPosition` is where the touched view stands.
    Continuation checkMoved(Point touchedViewPosition);
    // The same, told directly whether the line moved on by one cell.
    Continuation checkMoved(bool lineMoved);

    // --- rotation (moveMode 4) ---
    void beginRotation(GridPoint g); // touchedGrid = g, slideDirection 0
    // First drag event: removes the line's real views and builds the strip copies (their draws), in
    // tag order. Each copy must then be moved by the same drag offset along the axis.
    const RotationStrip& buildRotationStrip(bool vertical);
    const RotationStrip& rotationStrip() const { return strip; }
    bool hasRotationStrip() const { return !strip.views.empty(); }
    // Settling: given the strip's offset from its home along the axis, the offset after snapping
    // the first fully opaque copy onto the nearest cell centre.
    float settleRotation(float offset) const;
    // The rotation commit after settling at `settledOffset`.
    Continuation removeUseless(float settledOffset);
    // Commit a rotation by `shift` cells (positive: right for a row, down for a column) without
    // views: the headless form used by the driver.
    Continuation rotateLine(bool vertical, int line, int shift);

    // --- tools ---
    int toolCount(Tool tool) const; // owned, from the settings
    // A tap on the tool's button: armed with its targets, or why not. The bomb arms even with no
    // target; the shuffle has none.
    ToolArming armTool(Tool tool) const;
    // Using the tool on `target` (ignored by the shuffle) once confirmed.
    ToolRefusal toolUse(Tool tool, GridPoint target) const;
    std::vector<int> twoTargets() const;
    bool isBombTarget(GridPoint g) const; // on the board, not the empty cell, not a collection item
    Continuation doShuffle();
    Continuation doBomb(GridPoint target);
    Continuation doTwo(GridPoint target);
    // The shuffle's permutation: identity, then for i = 1..35 swap p[i], p[draw mod (i + 1)].
    static std::array<int, CELL_COUNT> shufflePermutation(RandomSource& random);

    // --- special power ---
    void dazhao();    // the power button
    void buyDazhao(); // OK of the "no energy" message

    // --- turn steps ---
    Continuation resume(NextStep step);
    Continuation check();
    Continuation drop();
    void spendStep();
    Continuation prepareForNextMove();
    void gameOver();
    std::vector<int> checkPoint(int start) const;
    ItemId upgradeFrom(ItemId old, int groupSize, Point at);

    // Whether the game has ended (stepLeft reached 0 at the end of a turn).
    bool gameEnded() const { return ended; }
    // Tallies of the last gameOver().
    const std::vector<int>& tallies() const { return resultTallies; }

private:
    int fillGroup(int start, int* group, bool* seen) const;
    ViewId newView(ItemId id, bool flash, Point at, int opacity, int tag);
    void newMergedView(int index, ItemId id, Point at);
    void collectTopItems(bool logIndex);
    void logf(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void hint(const char* key, Alert kind);
    void addSetting(const char* key, int delta);
    void endPower();
    bool feverShown = false;

    Settings& store;
    ViewEffects& view;
    RandomSource& rng;
    RandomSource* looksRng;
    int gameMode;
    std::string keyPrefix;
    Board model;
    std::array<ViewId, CELL_COUNT> views{};
    ViewId lastViewId = NO_VIEW;
    RotationStrip strip;
    bool ended = false;
    std::vector<int> resultTallies;
    // Keys with the game prefix, built once.
    std::string kIngame, kScore, kStepLeft, kStepSpend, kLastRobot, kDazhaoLeft, kDazhaoPercent, kDazhaoying,
        kBoard;
};

} // namespace rules

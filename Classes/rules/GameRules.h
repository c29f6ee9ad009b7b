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
// TurnDriver.h runs the same chain without waiting. The rules themselves live in TurnRules; this
// class keeps the game's settings behind them (the saved game, gold, tools, the collection's
// counters) and the screen's view table.

#include <array>
#include <string>
#include <vector>

#include "rules/Board.h"
#include "rules/Settings.h"
#include "rules/Slide.h"
#include "rules/TurnRules.h"
#include "rules/ViewEffects.h"

namespace rules {

class GameRules {
public:
    GameRules(Settings& settings, ViewEffects& effects, RandomSource& random, int gameMode = 1);
    GameRules(const GameRules&) = delete;
    GameRules& operator=(const GameRules&) = delete;

    Board& board() { return model; }
    const Board& board() const { return model; }
    // The cell -> item view table (NO_VIEW for a hole).
    const std::array<ViewId, CELL_COUNT>& itemViews() const { return table.ids; }
    ViewId itemView(int index) const { return table.ids[static_cast<size_t>(index)]; }
    // "g%i_" of the game mode.
    const std::string& prefix() const { return keyPrefix; }
    Settings& settings() { return store; }
    ViewEffects& effects() { return view; }
    RandomSource& random() { return rng; }
    // Where the views' choices are drawn from from now on.
    void setLooksRandom(RandomSource& looks) { table.looks = &looks; }
    // What lies outside the board, as the turn sees it (the settings).
    TurnHost& host() { return settingsHost; }
    const TurnHost& host() const { return settingsHost; }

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
    const RotationStrip& rotationStrip() const { return table.strip; }
    bool hasRotationStrip() const { return !table.strip.views.empty(); }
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
    TurnRules turn() { return TurnRules(model, table, settingsHost, rng, view); }

    // The turn's outside: the settings store, and the screen for the one-time messages.
    class SettingsHost final : public TurnHost {
    public:
        explicit SettingsHost(GameRules& rules) : rules(rules) {}
        int gold() const override;
        void setGold(int gold) override;
        int toolCount(Tool tool) const override;
        void setToolCount(Tool tool, int count) override;
        int countCollectionItem() override;
        int collectionMade() const override;
        int collectionEver() const override;
        bool tutorial() const override;
        void flush() override;
        void hint(const char* key, Alert kind) override;
        void robotsArrived() override;
        void saveGame(const Board& board) override;
        void endGame() override;
        const std::string& gamePrefix() const override { return rules.keyPrefix; }

    private:
        GameRules& rules;
    };

    void logf(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    Settings& store;
    ViewEffects& view;
    RandomSource& rng;
    std::string keyPrefix;
    Board model;
    ItemViewTable table;
    SettingsHost settingsHost{*this};
    bool ended = false;
    std::vector<int> resultTallies;
    // Keys with the game prefix, built once.
    std::string kIngame, kScore, kStepLeft, kStepSpend, kLastRobot, kDazhaoLeft, kDazhaoPercent, kDazhaoying,
        kBoard;
};

} // namespace rules

#pragma once

// The rules of a turn, in one home. TurnRules works on a Board and reports what to show through
// ViewEffects; what lies outside the board (gold, tools, the collection's counters, the one-time
// messages, the saved game) it reaches through a TurnHost. GameRules drives the board screen with it
// (settings behind the host, the screen's views behind the effects); the value model GameState plays
// whole turns with it (its own counters behind the host, no views).

#include <array>
#include <cstdarg>
#include <string>
#include <vector>

#include "rules/Alerts.h"
#include "rules/Board.h"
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

struct RotationStrip {
    bool vertical = false;        // a column (slideDirection 1) or a row (2)
    int line = 0;                 // the column or row
    std::vector<StripView> views; // movingThings, in tag order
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

// The cells the two may act on: an item with an equal neighbour, index order.
std::vector<int> twoTargets(const Board& board);
// On the board, not the empty cell, not a collection item.
bool isBombTarget(const Board& board, GridPoint g);
// A tap on the tool's button with `count` owned.
ToolArming armTool(const Board& board, Tool tool, int count);
// Using the tool on `target` (ignored by the shuffle) once confirmed, with `count` owned and `gold`.
ToolRefusal toolUse(const Board& board, Tool tool, GridPoint target, int count, int gold);

// The shuffle's permutation: identity, then for i = 1..35 swap p[i], p[draw mod (i + 1)].
std::array<int, CELL_COUNT> shufflePermutation(RandomSource& random);
// Settling a rotation strip: given its offset from its home along the axis, the offset after snapping
// the first fully opaque copy onto the nearest cell centre.
float settleRotation(const RotationStrip& strip, float offset);
// Rotates the cells of a row or column by `shift` cells (positive: right for a row, down for a
// column) and puts emptyGrid on the empty cell.
void rotateCells(Board& board, bool vertical, int line, int shift);
// The cells alone.
void rotateLineCells(std::array<ItemId, CELL_COUNT>& cells, bool vertical, int line, int shift);

// What a turn keeps outside the board. Writes are not flushed until flush() unless said.
class TurnHost {
public:
    virtual int gold() const = 0;
    virtual void setGold(int gold) = 0;
    virtual int toolCount(Tool tool) const = 0;
    virtual void setToolCount(Tool tool, int count) = 0;
    // An a8 merge made a collection item: counted in this game and in all games, flushed. Returns
    // how many were made in all games before it.
    virtual int countCollectionItem() = 0;
    virtual int collectionMade() const = 0; // in this game
    virtual int collectionEver() const = 0; // in all games
    virtual bool tutorial() const = 0;      // the tutorial is running
    virtual void flush() = 0;
    // A one-time message: shown (and remembered, flushed) the first time only.
    virtual void hint(const char* key, Alert kind) = 0;
    // The first drop pass that found six robots on the board.
    virtual void robotsArrived() = 0;
    // The end of every turn: the game is stored.
    virtual void saveGame(const Board& board) = 0;
    // The last turn ended: the game is no longer in progress.
    virtual void endGame() = 0;
    // "g%i_" of the game mode (the log names it).
    virtual const std::string& gamePrefix() const = 0;

protected:
    ~TurnHost() = default;
};

// The views the rules hand out: the cell -> item view table, the rotation strip and the fever
// overlay, and the source the views' own choices are drawn from.
struct ItemViewTable {
    explicit ItemViewTable(RandomSource& looksRandom) : looks(&looksRandom) {}
    std::array<ViewId, CELL_COUNT> ids{};
    ViewId last = NO_VIEW;
    RotationStrip strip;
    bool feverShown = false;
    RandomSource* looks;
};

// One turn's rules over borrowed state; cheap to make for each call.
class TurnRules {
public:
    TurnRules(Board& board, ItemViewTable& views, TurnHost& host, RandomSource& random, ViewEffects& view)
        : board(board), table(views), host(host), random(random), view(view) {}

    // --- screen build ---
    Colour randomBackColor(); // one draw of the views' source
    void buildItemViews();
    void reloadBubbles();
    void updateEmptyGrid();
    void turnRobots();
    void updateBigOpcity();
    void updateStepLabel();

    // --- moves ---
    SlideHold beginSlide(GridPoint g);
    Continuation checkMoved(bool lineMoved);
    void beginRotation(GridPoint g);
    const RotationStrip& buildRotationStrip(bool vertical);
    Continuation removeUseless(float settledOffset);
    // A rotation by `shift` cells without a strip: the move the value model makes.
    Continuation rotate(bool vertical, int line, int shift);
    Continuation doShuffle();
    Continuation doBomb(GridPoint target);
    Continuation doTwo(GridPoint target);
    void dazhao();
    void buyDazhao();

    // --- turn steps ---
    Continuation resume(NextStep step); // GameOver is the caller's (it answers None)
    Continuation check();
    Continuation drop();
    void spendStep();
    Continuation prepareForNextMove();
    ItemId upgradeFrom(ItemId old, int groupSize, Point at);

private:
    void logf(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    ViewId newView(ItemId id, bool flash, Point at, int opacity, int tag);
    void newMergedView(int index, ItemId id, Point at);
    void collectTopItems(bool logIndex);
    void endPower();
    Continuation afterRotation();
    // The bomb's and the two's gold, taken once confirmed; false (refused, nothing taken) when short.
    bool payForTool(Tool tool);
    // One of the tool's count, once it has acted.
    void spendTool(Tool tool);

    Board& board;
    ItemViewTable& table;
    TurnHost& host;
    RandomSource& random;
    ViewEffects& view;
};

// A printf-style line (at most 255 characters) to the log, made only when the view wants log lines.
void logLine(ViewEffects& view, const char* format, va_list args);

// The merge pass's grouping: the cells alike and connected with `start`, `start` first; `seen`
// marks what was ever pushed. Returns how many were written to `group`.
int fillGroup(const Board& board, int start, int* group, bool* seen);

} // namespace rules

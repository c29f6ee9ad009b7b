#pragma once

#include <string_view>
#include <vector>

#include "rules/Alerts.h"
#include "rules/ItemView.h"
#include "rules/Sounds.h"
#include "rules/Types.h"

namespace rules {

enum class Tool { Shuffle, Bomb, Two };

enum class Motion {
    Linear,
    BounceOut, // falls of a drop pass
};

// Everything the rules want the screen to show, in the order they happen. The board screen
// implements it with engine actions; RecordingEffects records it for tests and tools. Every time
// given is a duration or delay the screen schedules itself; no call waits.
//
// Views are named by the ViewId the rules gave them in buildItemView (or that a strip build
// handed out). Positions are board-view coordinates unless said otherwise.
class ViewEffects {
public:
    virtual ~ViewEffects() = default;

    // --- item views ---
    // A new item view at `at` with the given opacity (0 or 255), added to the board view. `tag` is
    // 0, or 10000 + 6 * copy + position for a rotation-strip copy.
    virtual void buildItemView(ViewId view, const ItemViewRecipe& recipe, Point at, int opacity, int tag) = 0;
    // The item a merge or the two made: built at `at` fully transparent, made opaque after
    // `appearDelay` (0.2 s).
    virtual void buildMergedItemView(ViewId view, const ItemViewRecipe& recipe, Point at,
                                     float appearDelay) = 0;
    // Moves a view to `to` over `seconds` (0: at once).
    virtual void moveItemView(ViewId view, Point to, float seconds, Motion motion) = 0;
    // A merged cell's view slides into the merge target over `seconds`, then is removed.
    virtual void mergeItemViewInto(ViewId view, Point to, float seconds) = 0;
    // Removes a view after `delay` seconds (0: now).
    virtual void removeItemView(ViewId view, float delay) = 0;
    // A collected top item: fades to 0 over `seconds`, then is removed.
    virtual void fadeOutItemView(ViewId view, float seconds) = 0;
    // Sets a view's opacity, and that of its decorations (children 1001, 1001/1002).
    virtual void setItemOpacity(ViewId view, int opacity) = 0;
    // Replaces what stands on a robot view's base (child 1001): the face of `face` (16..20) at
    // (52, 52) and, when bubbleDegrees >= 0, a "bubble_s.png" at (52, 52) rotated by it.
    virtual void showRobotFace(ViewId view, ItemId face, int bubbleDegrees) = 0;

    // --- board effects ---
    // Flash or explosion frames on an "e.png" view at `at` (see flashFrames for timings).
    virtual void playFlash(Point at, FlashKind kind) = 0;
    // Floating reward number ":%i", moves when isSteps, at `at` + (0, 52).
    virtual void showRewardNumber(int amount, bool isSteps, Point at) = 0;
    // A won tool icon flies from the window position of cell `fromIndex` to the tool's button
    // (particles "get_item.plist" at the start); when it lands the screen refreshes both badges.
    virtual void flyRewardIcon(Tool tool, int fromIndex) = 0;
    // Cascade banner of drop pass `comboCount` (>= 2); the image is "combo_%i.png" with
    // min(comboCount - 1, 5).
    virtual void showComboBanner(int comboCount) = 0;
    // Empties the bubble layer (the marks in the Board stay).
    virtual void clearBubbles() = 0;
    // A pulsing "bubble.png" on cell `coveredIndex`, rotated by `degrees`, tagged `robotIndex`.
    virtual void addBubble(int robotIndex, int coveredIndex, int degrees) = 0;
    // Moves the "cell_empty.png" marker to `at`.
    virtual void moveEmptyMarker(Point at) = 0;
    // New background colour (end of the special power).
    virtual void setBackgroundColour(Colour colour) = 0;

    // --- HUD ---
    virtual void showStepsLeft(int stepLeft) = 0; // updateStepLabel: blink red at 9 or less
    virtual void showScore(int score) = 0;        // "%i" or "%i;" by language
    virtual void showGold(int gold) = 0;
    virtual void showToolCount(Tool tool, int count) = 0;
    // updateBigOpcity: redraw the bottle for `percent` with fill fraction `fraction`.
    virtual void showMeter(int percent, float fraction) = 0;
    // The pulsing overlay on a full bottle (tag 541) appears or goes; sound 10 is reported apart.
    virtual void showFeverOverlay(bool shown) = 0;
    // The special power's move counter label: shown with `movesLeft`, or hidden when < 0.
    virtual void showPowerMovesLeft(int movesLeft) = 0;
    // The full-screen power overlay (tag 102).
    virtual void showPowerOverlay(bool shown) = 0;
    // Clears the target marks and sets the tool's toggle back to idle (the tool's own disarm).
    virtual void disarmTool(Tool tool) = 0;

    // --- flow ---
    virtual void setTouchEnabled(bool enabled) = 0;
    // The step bookkeeping while "newbee" is set: advance the tutorial by one stage when its layer
    // is on the screen (the screen logs "newbee 2" and the step it takes).
    virtual void advanceTutorial() = 0;
    virtual void playSound(int effect) = 0; // a SoundEffectTypes value
    // A refusal message (no gold, sold out, no energy, no two).
    virtual void showAlert(Alert kind) = 0;
    // A one-time hint (robot, first full meter, ball, alien, large, 100 moves, buy the power); the
    // rules have already set and flushed its flag.
    virtual void showHint(Alert kind) = 0;
    // The collection detail pop-up for entry 1..9, opened after `delay` seconds.
    virtual void openCollectionDetail(int entry, float delay) = 0;
    // End of game: the results layer appears at scale 0, music stops, the four "zq_%i.plist"
    // particle effects start at the window centre.
    virtual void openResults() = 0;
    // gameOver: the tallies (a4, a5, a6, a7, a8 left on the board, collection items made) go to the
    // results layer, which scales up to 1 over 1 s.
    virtual void revealResults(const std::vector<int>& tallies) = 0;

    // --- log ---
    // Whether log lines are wanted at all (formatting them costs time in bulk simulations).
    virtual bool wantsLog() const { return true; }
    virtual void log(std::string_view line) = 0;
};

// Does nothing; for bulk simulation.
class NullViewEffects : public ViewEffects {
public:
    void buildItemView(ViewId, const ItemViewRecipe&, Point, int, int) override {}
    void buildMergedItemView(ViewId, const ItemViewRecipe&, Point, float) override {}
    void moveItemView(ViewId, Point, float, Motion) override {}
    void mergeItemViewInto(ViewId, Point, float) override {}
    void removeItemView(ViewId, float) override {}
    void fadeOutItemView(ViewId, float) override {}
    void setItemOpacity(ViewId, int) override {}
    void showRobotFace(ViewId, ItemId, int) override {}
    void playFlash(Point, FlashKind) override {}
    void showRewardNumber(int, bool, Point) override {}
    void flyRewardIcon(Tool, int) override {}
    void showComboBanner(int) override {}
    void clearBubbles() override {}
    void addBubble(int, int, int) override {}
    void moveEmptyMarker(Point) override {}
    void setBackgroundColour(Colour) override {}
    void showStepsLeft(int) override {}
    void showScore(int) override {}
    void showGold(int) override {}
    void showToolCount(Tool, int) override {}
    void showMeter(int, float) override {}
    void showFeverOverlay(bool) override {}
    void showPowerMovesLeft(int) override {}
    void showPowerOverlay(bool) override {}
    void disarmTool(Tool) override {}
    void setTouchEnabled(bool) override {}
    void advanceTutorial() override {}
    void playSound(int) override {}
    void showAlert(Alert) override {}
    void showHint(Alert) override {}
    void openCollectionDetail(int, float) override {}
    void openResults() override {}
    void revealResults(const std::vector<int>&) override {}
    bool wantsLog() const override { return false; }
    void log(std::string_view) override {}
};

} // namespace rules

/*
 * Drives a ToolArm through taps, picks, cancels and disarms, and compares what it asks of its view
 * with an expected text. RecordingArmView turns the calls into words, and run translates a table's
 * action into the matching ToolArm call. A case first replays its preparing actions, drops their
 * record, then runs the one action under test. The record is compared as one string, so the order
 * of the calls is part of what is checked. Two smaller tests cover the answers to refusals and the
 * marks an armed two keeps.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Fixture.h"
#include "rules/ToolArm.h"

namespace rules::test {
namespace {

const char* name(Tool tool) {
    // There is no default, so a compiler can warn about a Tool that has no case here; at run time
    // it would be named "shuffle".
    switch (tool) {
    case Tool::Bomb:
        return "bomb";
    case Tool::Two:
        return "two";
    case Tool::Shuffle:
        break;
    }
    return "shuffle";
}

// What the arming shows, one word group a call: "clear", "armed bomb", "idle two", "marks two 0,1",
// "sound 14", "alert 5", "log ...", "confirm bomb".
struct RecordingArmView : ToolArmView {
    std::vector<std::string> calls;
    void clearMarks() override { calls.push_back("clear"); }
    void showToolArmed(Tool tool, bool armed) override {
        calls.push_back(std::string(armed ? "armed " : "idle ") + name(tool));
    }
    void showMarks(Tool tool, const std::vector<int>& cells) override {
        // Cells are written in the order they arrive, so "marks two 0,1" also fixes the order of
        // the targets.
        std::string line = std::string("marks ") + name(tool) + " ";
        for (size_t i = 0; i < cells.size(); ++i)
            line += (i ? "," : "") + std::to_string(cells[i]);
        calls.push_back(line);
    }
    void playSound(int effect) override { calls.push_back("sound " + std::to_string(effect)); }
    void showAlert(Alert kind) override {
        // Alerts are recorded by their enum value: the sold-out rows expect 5 and the two without
        // a target 16.
        calls.push_back("alert " + std::to_string(static_cast<int>(kind)));
    }
    void log(std::string_view line) override { calls.push_back("log " + std::string(line)); }
    // What the arming answers: the confirmation to ask for.
    void confirm(std::optional<Tool> tool) {
        // This is not a call of the arming but its return value, fed in by run. An empty one
        // leaves no trace, so a row without "confirm" also proves that nothing was asked.
        if (tool)
            calls.push_back(std::string("confirm ") + name(*tool));
    }
    // Returns the record joined with "; " and empties it, so the next take shows only what came
    // after this one.
    std::string take() {
        std::string all;
        for (const std::string& c : calls)
            all += (all.empty() ? "" : "; ") + c;
        calls.clear();
        return all;
    }
};

// RulesDisarm names the tool to let go, while Back lets go whichever is armed.
enum class Act { TapBomb, TapTwo, TapShuffle, Pick, Cancel, RulesDisarm, Back };
struct Action {
    Act act;
    // The default lies off the board, so a Pick needs its point spelled out to hit anything.
    GridPoint at{-1, -1};   // Pick
    Tool tool = Tool::Bomb; // Cancel, RulesDisarm
};

// tap and pick return the tool to confirm. They run to their end before view.confirm records it,
// so "confirm" comes last in a line. The other three calls return nothing, and disarm is the one
// that works without the rules.
void run(const Action& a, ToolArm& arm, const GameRules& rules, RecordingArmView& view) {
    switch (a.act) {
    case Act::TapBomb:
        return view.confirm(arm.tap(Tool::Bomb, rules, view));
    case Act::TapTwo:
        return view.confirm(arm.tap(Tool::Two, rules, view));
    case Act::TapShuffle:
        return view.confirm(arm.tap(Tool::Shuffle, rules, view));
    case Act::Pick:
        return view.confirm(arm.pick(a.at, rules, view));
    case Act::Cancel:
        return arm.cancel(a.tool, rules, view);
    case Act::RulesDisarm:
        return arm.disarm(a.tool, view);
    case Act::Back:
        return arm.disarmArmed(rules, view);
    }
}

TEST(ToolArm, OneToolArmedAtATimeAndEveryRefusalAnswered) {
    // Cells 0 and 1 hold a pair (both two targets, both bomb targets), 35 is the empty cell, the rest are
    // collection items (neither).
    enum Board { Pair, NoPair };
    struct Case {
        const char* what;
        Board board;
        // Stored for the bomb, the two and the shuffle alike, so 0 sells out every tool at once.
        int count; // of each tool
        bool powerRunning;
        std::vector<Action> before; // not recorded
        Action act;
        // The whole record of act; an empty string means that the view was not called at all.
        const char* shows;
        // Checked apart from the text, since a pick that asks for a confirmation must leave its
        // tool armed while the answer is open.
        std::optional<Tool> armedAfter;
    };
    // Shared by the rows below; pickPair hits cell 0, the first of the pair.
    const Action tapBomb{Act::TapBomb}, tapTwo{Act::TapTwo}, tapShuffle{Act::TapShuffle};
    const Action pickPair{Act::Pick, grid(0, 0)};
    // An accepted tap clears the marks, lets the other tool go, clicks, arms and marks. A refused
    // one still shows the tapped tool idle and sounds 14; only a sold-out tool adds an alert. The
    // bomb logs its stock, but not while the power runs, so the power is looked at first. A two
    // without a target is armed and then let go again, hence both "armed two" and "idle two". A
    // refused pick disarms; on the empty cell or off the board the bomb does so before it logs the
    // attempt.
    const std::vector<Case> cases = {
        {"a tap arms the bomb with its marks",
         Pair,
         5,
         false,
         {},
         tapBomb,
         "clear; log bomb left 5; sound 1; armed bomb; marks bomb 0,1",
         Tool::Bomb},
        {"a second tap lets it go", Pair, 5, false, {tapBomb}, tapBomb, "clear; idle bomb", std::nullopt},
        {"arming the two lets the bomb go",
         Pair,
         5,
         false,
         {tapBomb},
         tapTwo,
         "clear; idle bomb; sound 1; armed two; marks two 0,1",
         Tool::Two},
        {"arming the bomb lets the two go",
         Pair,
         5,
         false,
         {tapTwo},
         tapBomb,
         "clear; idle two; log bomb left 5; sound 1; armed bomb; marks bomb 0,1",
         Tool::Bomb},
        {"a sold-out bomb",
         Pair,
         0,
         false,
         {},
         tapBomb,
         "clear; log bomb left 0; idle bomb; sound 14; alert 5",
         std::nullopt},
        {"the bomb while the power runs",
         Pair,
         5,
         true,
         {},
         tapBomb,
         "clear; idle bomb; sound 14",
         std::nullopt},
        {"a sold-out two", Pair, 0, false, {}, tapTwo, "clear; idle two; sound 14; alert 5", std::nullopt},
        {"the two while the power runs",
         Pair,
         5,
         true,
         {},
         tapTwo,
         "clear; idle two; sound 14",
         std::nullopt},
        {"a two with no target clicks, then is turned down",
         NoPair,
         5,
         false,
         {},
         tapTwo,
         "clear; sound 1; armed two; idle two; sound 13; alert 16",
         std::nullopt},
        {"the shuffle lets both go and asks",
         Pair,
         5,
         false,
         {tapTwo},
         tapShuffle,
         "clear; idle bomb; idle two; sound 1; confirm shuffle",
         std::nullopt},
        {"a sold-out shuffle",
         Pair,
         0,
         false,
         {},
         tapShuffle,
         "clear; idle bomb; idle two; sound 14; alert 5",
         std::nullopt},
        {"the shuffle while the power runs",
         Pair,
         5,
         true,
         {},
         tapShuffle,
         "clear; idle bomb; idle two; sound 14",
         std::nullopt},
        {"a bomb target asks for the confirmation",
         Pair,
         5,
         false,
         {tapBomb},
         pickPair,
         "log try to bomb at @i; sound 1; confirm bomb",
         Tool::Bomb},
        {"the bomb on the empty cell",
         Pair,
         5,
         false,
         {tapBomb},
         {Act::Pick, grid(5, 5)},
         "sound 13; clear; idle bomb",
         std::nullopt},
        {"the bomb off the board",
         Pair,
         5,
         false,
         {tapBomb},
         {Act::Pick, {-1, -1}},
         "sound 13; clear; idle bomb",
         std::nullopt},
        {"the bomb on a collection item",
         Pair,
         5,
         false,
         {tapBomb},
         {Act::Pick, grid(2, 3)},
         "log try to bomb at @i; sound 13; clear; idle bomb",
         std::nullopt},
        {"a two target asks for the confirmation",
         Pair,
         5,
         false,
         {tapTwo},
         {Act::Pick, grid(1, 0)},
         "sound 1; confirm two",
         Tool::Two},
        {"the two on a cell that is not a target",
         Pair,
         5,
         false,
         {tapTwo},
         {Act::Pick, grid(2, 3)},
         "sound 13; clear; idle two",
         std::nullopt},
        {"a pick with nothing armed", Pair, 5, false, {}, pickPair, "", std::nullopt},
        {"cancel lets the armed tool go",
         Pair,
         5,
         false,
         {tapBomb, pickPair},
         {Act::Cancel, {}, Tool::Bomb},
         "sound 1; clear; idle bomb",
         std::nullopt},
        {"cancel after the rules let it go does not arm it again",
         Pair,
         5,
         false,
         {tapBomb, pickPair, {Act::RulesDisarm, {}, Tool::Bomb}},
         {Act::Cancel, {}, Tool::Bomb},
         "sound 1",
         std::nullopt},
        {"the shuffle's cancel only clicks",
         Pair,
         5,
         false,
         {tapShuffle},
         {Act::Cancel, {}, Tool::Shuffle},
         "sound 1",
         std::nullopt},
        {"the rules let the bomb go",
         Pair,
         5,
         false,
         {tapBomb},
         {Act::RulesDisarm, {}, Tool::Bomb},
         "clear; idle bomb",
         std::nullopt},
        {"the rules' shuffle disarm only clears marks",
         Pair,
         5,
         false,
         {tapTwo},
         {Act::RulesDisarm, {}, Tool::Shuffle},
         "clear",
         Tool::Two},
        {"the back key lets the armed two go",
         Pair,
         5,
         false,
         {tapTwo},
         {Act::Back},
         "clear; idle two",
         std::nullopt},
        {"the back key with nothing armed", Pair, 5, false, {}, {Act::Back}, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game game;
        // Two equal neighbours give the two its targets; a1 beside a2 gives it none.
        if (c.board == Pair)
            game.place(35, {{0, A1}, {1, A1}});
        else
            game.place(35, {{0, A1}, {1, A2}});
        // Set before the first action, so that the tap already finds the power running.
        game.board().dazhaoying = c.powerRunning;
        for (const char* key : {"bombLeft", "twoLeft", "shuffleLeft"})
            game.settings.setIntegerForKey(key, c.count);
        ToolArm arm;
        RecordingArmView view;
        for (const Action& a : c.before)
            run(a, arm, game.rules, view);
        // Empties only the view; the arm keeps the state that the preparing actions brought it to.
        view.take();
        run(c.act, arm, game.rules, view);
        EXPECT_EQ(view.take(), c.shows);
        EXPECT_EQ(arm.armed(), c.armedAfter);
        // isArmed must agree with armed. When nothing is armed, the empty optional equals neither
        // tool and both must be false. The shuffle is left out, because it goes straight to its
        // confirmation and no row leaves it armed.
        for (Tool tool : {Tool::Bomb, Tool::Two})
            EXPECT_EQ(arm.isArmed(tool), c.armedAfter == tool);
    }
}

TEST(ToolArm, RefusalsSoundAndOpenOneTable) {
    struct Case {
        ToolRefusal refusal;
        int sound;
        std::optional<Alert> alert;
    };
    // None has an answer too, the plain click. NoTarget and NotATarget share a sound but differ in
    // the alert: a wrong cell only sounds, while a board without any target is explained.
    const Case cases[] = {
        {ToolRefusal::None, SoundClick, std::nullopt},
        {ToolRefusal::PowerRunning, SoundNotNow, std::nullopt},
        {ToolRefusal::SoldOut, SoundNotNow, Alert::SoldOut},
        {ToolRefusal::NoTarget, SoundRefused, Alert::NoTwo},
        {ToolRefusal::NotATarget, SoundRefused, std::nullopt},
        {ToolRefusal::NoGold, SoundRefused, Alert::NoGold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.refusal));
        const RefusalAnswer a = refusalAnswer(c.refusal);
        EXPECT_EQ(a.sound, c.sound);
        EXPECT_EQ(a.alert, c.alert);
    }
}

TEST(ToolArm, TheTwoPicksAmongTheTargetsItArmedWith) {
    // The board changing under an armed two (the rules do not rebuild the marks) leaves the marks true to
    // what was shown.
    Game game;
    // The a2 in cell 10 has no equal neighbour, so the two is armed with cells 0 and 1 only.
    game.place(35, {{0, A1}, {1, A1}, {10, A2}});
    game.settings.setIntegerForKey("twoLeft", 1);
    ToolArm arm;
    RecordingArmView view;
    // The tap succeeds; false means that it returned no tool to confirm.
    EXPECT_FALSE(arm.tap(Tool::Two, game.rules, view));
    // Makes a second pair of cells 10 and 11 behind the arm's back, as the cell is written
    // directly.
    game.board().cells[11] = A2;
    view.take();
    // grid(5, 1) is cell 1 * 6 + 5 = 11. It would be a target if the board were searched now, but
    // it is not among the marks from the tap, so the pick is refused and the two let go.
    EXPECT_FALSE(arm.pick(grid(5, 1), game.rules, view));
    EXPECT_EQ(view.take(), "sound 13; clear; idle two");
}

} // namespace
} // namespace rules::test

/*
 * Plays the game on plain GameState values: lists the moves open in a position, applies one with
 * its whole turn, copies a running game into a value and puts moves into words. apply wraps the
 * state in a StateHost, so TurnRules writes gold, tools, counters and the end of the game straight
 * into the caller's state. It repeats the conditions of legalMoves, because a move may have been
 * made by hand or for an earlier position. Once `ended` is set, no move is listed or accepted.
 */
#include "rules/GameState.h"

#include <cstdio>

#include "rules/Bots.h"
#include "rules/GameRules.h"

namespace rules {

namespace {

// What lies outside the board, kept in the value itself: no settings, no messages, no saved game.
class StateHost final : public TurnHost {
public:
    explicit StateHost(GameState& state) : state(state) {}
    int gold() const override { return state.gold; }
    void setGold(int gold) override { state.gold = gold; }
    int toolCount(Tool tool) const override { return state.tools(tool); }
    void setToolCount(Tool tool, int count) override { state.tools(tool) = count; }
    // Counts one item in both counters but returns the lifetime count from before it: with
    // collectionEver 4 the call returns 4 and leaves 5.
    int countCollectionItem() override {
        ++state.collectionMade;
        return state.collectionEver++;
    }
    int collectionMade() const override { return state.collectionMade; }
    int collectionEver() const override { return state.collectionEver; }
    bool tutorial() const override { return state.tutorial; }
    void flush() override {}
    void hint(const char*, Alert) override {}
    void robotsArrived() override {}
    void saveGame(const Board&) override {}
    void endGame() override { state.ended = true; }
    const std::string& gamePrefix() const override {
        static const std::string prefix = gameKey(1, "");
        return prefix;
    }

private:
    GameState& state;
};

// The views' choices of a turn nobody sees: never drawn from the rules' source.
struct NoLooks final : RandomSource {
    // With zero each time, drawRunLength stops at length 1, since 0 < 1 holds and 1 < 1 does not.
    int32_t among(int32_t) override { return 0; }
};

} // namespace

void legalMoves(const GameState& state, std::vector<Move>& out) {
    // Emptied before the test for the end, so a reused list cannot keep moves of an earlier
    // position.
    out.clear();
    if (state.ended)
        return;
    const Board& b = state.board;
    if (b.moveMode == MOVE_ROTATION) {
        // Two axes, six lines and shifts 1 to 5 make 60 moves; shift 0 would leave the line as it
        // was.
        for (bool vertical : {true, false})
            for (int line = 0; line < BOARD_SIDE; ++line)
                for (int shift = 1; shift < BOARD_SIDE; ++shift)
                    out.push_back(Move::rotate(vertical, line, shift));
    } else {
        forEachSlide(b, [&](int touched, int) { out.push_back(Move::slide(touched)); });
    }
    if (b.dazhaoying)
        return; // no power and no tool while it runs
    // The two exclude each other: a full meter fires for free, and buying is offered below 100
    // when the gold suffices.
    if (b.dazhaoPercent >= 100)
        out.push_back(Move::of(MoveKind::FirePower));
    else if (state.gold >= POWER_PRICE)
        out.push_back(Move::of(MoveKind::BuyPower));
    if (state.shuffleLeft >= 1 && state.gold >= toolPrice(Tool::Shuffle).gold)
        out.push_back(Move::of(MoveKind::Shuffle));
    // A tool needs both a use left and its price in gold; that is tested once, then each valid
    // cell gives its own move.
    if (state.bombLeft >= 1 && state.gold >= toolPrice(Tool::Bomb).gold)
        for (int i = 0; i < CELL_COUNT; ++i)
            if (isBombTarget(b, convertToGridByIDX(i)))
                out.push_back(Move::of(MoveKind::Bomb, i));
    if (state.twoLeft >= 1 && state.gold >= toolPrice(Tool::Two).gold)
        for (int i : twoTargets(b))
            out.push_back(Move::of(MoveKind::Two, i));
}

std::vector<Move> legalMoves(const GameState& state) {
    std::vector<Move> out;
    legalMoves(state, out);
    return out;
}

bool apply(GameState& state, const Move& move, RandomSource& random) {
    if (state.ended)
        return false;
    static NullViewEffects quiet;
    NoLooks noLooks;
    ItemViewTable table(noLooks);
    StateHost host(state);
    Board& b = state.board;
    TurnRules turn(b, table, host, random, quiet);
    Continuation c;
    switch (move.kind) {
    case MoveKind::Slide:
        // The range test must come before cellGrid(). beginSlide both tests the slide and takes
        // hold of the line, which checkMoved then carries on from.
        if (b.moveMode == MOVE_ROTATION || move.cell < 0 || move.cell >= CELL_COUNT ||
            turn.beginSlide(move.cellGrid()).result != HoldResult::Held)
            return false;
        c = turn.checkMoved(true);
        break;
    case MoveKind::Rotate:
        if (b.moveMode != MOVE_ROTATION || move.line < 0 || move.line >= BOARD_SIDE)
            return false;
        c = turn.rotate(move.vertical, move.line, move.shift);
        break;
    case MoveKind::FirePower:
        if (b.dazhaoying || b.dazhaoPercent < 100)
            return false;
        // Firing leaves no continuation to run, so this returns before the loop below; the
        // rotation that follows is a move of its own.
        turn.dazhao();
        return true;
    case MoveKind::BuyPower:
        if (b.dazhaoying || state.gold < POWER_PRICE)
            return false;
        turn.buyDazhao();
        return true;
    case MoveKind::Shuffle:
    case MoveKind::Bomb:
    case MoveKind::Two: {
        const Tool tool = move.kind == MoveKind::Shuffle ? Tool::Shuffle
                          : move.kind == MoveKind::Bomb  ? Tool::Bomb
                                                         : Tool::Two;
        const GridPoint target = tool == Tool::Shuffle ? GridPoint{-1, -1} : move.cellGrid();
        if (toolUse(b, tool, target, state.tools(tool), state.gold) != ToolRefusal::None)
            return false;
        c = tool == Tool::Shuffle ? turn.doShuffle()
            : tool == Tool::Bomb  ? turn.doBomb(target)
                                  : turn.doTwo(target);
        break;
    }
    }
    // Each step names the next one; with no animation to wait for, they run back to back until
    // neither a check nor a drop is asked for.
    while (c.next == NextStep::Check || c.next == NextStep::Drop)
        c = turn.resume(c.next);
    return true;
}

GameState snapshot(const GameRules& rules) {
    GameState s;
    s.board = rules.board();
    const TurnHost& host = rules.host();
    s.gold = host.gold();
    s.shuffleLeft = host.toolCount(Tool::Shuffle);
    s.bombLeft = host.toolCount(Tool::Bomb);
    s.twoLeft = host.toolCount(Tool::Two);
    s.collectionMade = host.collectionMade();
    s.collectionEver = host.collectionEver();
    s.tutorial = host.tutorial();
    s.ended = rules.gameEnded();
    return s;
}

std::string describe(const Move& move) {
    // The longest text, "rotate column -128 by -128", has 26 characters, so 48 hold whatever the
    // int8_t fields contain.
    char text[48];
    switch (move.kind) {
    case MoveKind::Slide:
        std::snprintf(text, sizeof text, "slide %d", move.cell);
        break;
    case MoveKind::Rotate:
        std::snprintf(text, sizeof text, "rotate %s %d by %d", move.vertical ? "column" : "row", move.line,
                      move.shift);
        break;
    case MoveKind::FirePower:
        return "power";
    case MoveKind::BuyPower:
        return "buy power";
    case MoveKind::Shuffle:
        return "shuffle";
    case MoveKind::Bomb:
        std::snprintf(text, sizeof text, "bomb %d", move.cell);
        break;
    case MoveKind::Two:
        std::snprintf(text, sizeof text, "two %d", move.cell);
        break;
    }
    return text;
}

} // namespace rules

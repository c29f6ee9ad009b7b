#pragma once

// The game as a value: everything a turn reads or changes, copied in one assignment, and every move
// a player can make as one type. apply() plays a whole turn with the rules of TurnRules (the same
// ones the board screen runs), drawing from the source it is given, with no settings and no views:
// what a planner needs to look ahead on a copy.

#include <cstdint>
#include <vector>

#include "rules/Board.h"
#include "rules/TurnRules.h"

namespace rules {

class GameRules;

struct GameState {
    Board board;
    int gold = 0;
    int shuffleLeft = 0;
    int bombLeft = 0;
    int twoLeft = 0;
    int collectionMade = 0; // in this game ("bigGot")
    int collectionEver = 0; // in all games ("bigOnes"): which collection item the next a8 merge makes
    bool tutorial = false;  // the tutorial runs ("newbee")
    bool ended = false;     // the last turn has ended

    int& tools(Tool tool) {
        return tool == Tool::Bomb ? bombLeft : tool == Tool::Two ? twoLeft : shuffleLeft;
    }
    int tools(Tool tool) const { return const_cast<GameState&>(*this).tools(tool); }
};

enum class MoveKind : std::uint8_t {
    Slide,     // the line from `cell` into the empty cell
    Rotate,    // during the power: row or column `line` turned by `shift` cells (right or down)
    FirePower, // the full meter fires the power
    BuyPower,  // the meter filled for gold, and fired
    Shuffle,
    Bomb, // on `cell`
    Two,  // on `cell`
};

struct Move {
    MoveKind kind = MoveKind::Slide;
    std::int8_t cell = -1; // Slide, Bomb, Two
    bool vertical = false; // Rotate: a column
    std::int8_t line = 0;  // Rotate
    std::int8_t shift = 0; // Rotate: 1..5

    static Move slide(int cell) { return {MoveKind::Slide, static_cast<std::int8_t>(cell)}; }
    static Move rotate(bool vertical, int line, int shift) {
        return {MoveKind::Rotate, -1, vertical, static_cast<std::int8_t>(line),
                static_cast<std::int8_t>(shift)};
    }
    static Move of(MoveKind kind, int cell = -1) { return {kind, static_cast<std::int8_t>(cell)}; }
    GridPoint cellGrid() const { return convertToGridByIDX(cell); }
    friend bool operator==(const Move&, const Move&) = default;
};

// Every move the rules accept now, in a fixed order: slides (or the rotations while the power runs),
// the power, the shuffle, bombs and twos by cell. None once the game has ended.
void legalMoves(const GameState& state, std::vector<Move>& out);
std::vector<Move> legalMoves(const GameState& state);

// Plays `move` and the whole turn it starts (merges, drops, robots, rewards, the end of the game).
// False, and nothing changed, for a move the rules refuse. Firing or buying the power is no turn.
bool apply(GameState& state, const Move& move, RandomSource& random);

// The game a GameRules is playing, with its settings' gold, tools and counters.
GameState snapshot(const GameRules& rules);

// Text for logs and tools: "slide 14", "rotate column 2 by 3", "bomb 7", "power", "buy power".
std::string describe(const Move& move);

} // namespace rules

#include <gtest/gtest.h>

#include "rules/Bots.h"
#include "rules/GameState.h"
#include "rules/MemorySettings.h"
#include "rules/TurnDriver.h"

namespace rules {
namespace {

// Everything the value holds, as text, so that a difference names the field.
std::string text(const GameState& s) {
    const Board& b = s.board;
    char counters[320];
    std::snprintf(counters, sizeof counters,
                  " score %d left %d spent %d meter %d power %d/%d mode %d lastRobot %d pool %zu empty %g,%g "
                  "gold %d tools %d/%d/%d collection %d/%d ended %d",
                  b.score, b.stepLeft, b.stepSpend, b.dazhaoPercent, b.dazhaoying, b.dazhaoLeft, b.moveMode,
                  b.lastRobot, b.spawnPool.size(), static_cast<double>(b.emptyGrid.column),
                  static_cast<double>(b.emptyGrid.row), s.gold, s.shuffleLeft, s.bombLeft, s.twoLeft,
                  s.collectionMade, s.collectionEver, s.ended);
    std::string marks;
    for (int m : b.bubbleMarks)
        marks += std::to_string(m) + ",";
    return boardText(b.cells) + counters + " bubbles " + marks;
}

// A move at random: first the kind, then one of its moves, so that tools and the power come up as
// often as slides.
Move pickMove(const std::vector<Move>& moves, BotRandom& bot) {
    MoveKind kinds[8];
    int n = 0;
    for (const Move& m : moves)
        if (std::find(kinds, kinds + n, m.kind) == kinds + n)
            kinds[n++] = m.kind;
    // Slides and rotations twice as often as anything else.
    const int pick = static_cast<int>(bot.next() % static_cast<uint32_t>(n + 1));
    const MoveKind kind = pick >= n ? moves.front().kind : kinds[pick];
    std::vector<Move> of;
    for (const Move& m : moves)
        if (m.kind == kind)
            of.push_back(m);
    return of[bot.next() % of.size()];
}

// The value model and the board's rules play the same games: the same legal moves, and after every
// move the same board, score, meter, power, robots and purse. The board's rules draw their views'
// choices from a source of their own, so both take the rules' draws from equal generators.
TEST(GameState, AgreesWithTheBoardsRulesMoveForMove) {
    struct Row {
        const char* name;
        int firstSeed;
        int games;
        int gold;
        int collectionEver; // "bigOnes" before the game
        bool tutorial;
    };
    const Row rows[] = {
        {"rich: tools and the bought power", 1, 900, 5000, 0, false},
        {"poor: slides, rotations and the earned power", 2001, 900, 0, 0, false},
        {"collection items stand on the board", 4001, 300, 400, 12, false},
        {"the tutorial's board and ball", 6001, 100, 300, 0, true},
    };
    long long moves = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int seed = row.firstSeed; seed < row.firstSeed + row.games; ++seed) {
            MemorySettings settings;
            settings.setIntegerForKey("bigOnes", row.collectionEver);
            settings.setBoolForKey("newbee", row.tutorial);
            NullViewEffects fx;
            Random rulesRandom;
            rulesRandom.seed(seed);
            Random looks;
            looks.seed(seed + 7);
            GameRules game(settings, fx, rulesRandom);
            game.setLooksRandom(looks);
            game.loadProfile();
            driver::buildScreen(game);
            settings.setIntegerForKey("gold", row.gold);
            GameState state = snapshot(game);
            Random valueRandom = rulesRandom;
            BotRandom bot(static_cast<uint64_t>(seed));
            std::vector<Move> legal;
            for (int k = 0; k < 600 && !state.ended; ++k) {
                legalMoves(state, legal);
                if (legal.empty())
                    break;
                const Move m = pickMove(legal, bot);
                const GameState before = state;
                const bool played = apply(state, m, valueRandom);
                ASSERT_TRUE(driver::play(game, m)) << "seed " << seed << " move " << k << " " << describe(m);
                ASSERT_TRUE(played) << "seed " << seed << " move " << k << " " << describe(m);
                ASSERT_EQ(text(state), text(snapshot(game)))
                    << "seed " << seed << " move " << k << " " << describe(m) << " from " << text(before);
                ++moves;
            }
            EXPECT_EQ(valueRandom.draws(), rulesRandom.draws()) << "seed " << seed;
        }
    }
    EXPECT_GT(moves, 100000);
}

// A refused move changes nothing, on both sides alike.
TEST(GameState, RefusedMovesChangeNothing) {
    MemorySettings settings;
    NullViewEffects fx;
    Random random;
    random.seed(3);
    GameRules game(settings, fx, random);
    game.loadProfile();
    driver::buildScreen(game);
    settings.setIntegerForKey("gold", 25);
    GameState state = snapshot(game);
    const GameState start = state;
    const std::vector<Move> legal = legalMoves(state);
    const Move refused[] = {
        Move::rotate(true, 0, 1),      // no power running
        Move::of(MoveKind::FirePower), // the meter is empty
        Move::of(MoveKind::BuyPower),  // 25 gold
        Move::of(MoveKind::Two, 0),    // 25 gold
        Move::of(MoveKind::Bomb, convertToIDX(state.board.emptyGrid)),
        Move::slide(convertToIDX(state.board.emptyGrid)),
    };
    for (const Move& m : refused) {
        SCOPED_TRACE(describe(m));
        EXPECT_EQ(std::find(legal.begin(), legal.end(), m), legal.end());
        EXPECT_FALSE(apply(state, m, random));
        EXPECT_FALSE(driver::play(game, m));
        EXPECT_EQ(text(state), text(start));
        EXPECT_EQ(text(snapshot(game)), text(start));
    }
    // What is offered is accepted: a shuffle for 20 of the 25 gold.
    EXPECT_NE(std::find(legal.begin(), legal.end(), Move::of(MoveKind::Shuffle)), legal.end());
    EXPECT_TRUE(apply(state, Move::of(MoveKind::Shuffle), random));
    EXPECT_EQ(state.gold, 5);
}

} // namespace
} // namespace rules

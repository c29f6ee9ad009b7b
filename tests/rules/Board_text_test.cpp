/*
 * Checks the text form of a board and how a profile is loaded, dealt and saved. The text tests
 * send cell arrays through boardText and parseBoardText, then feed the parser near misses built
 * from one valid text. The profile tests seed the shared generator through Game, write settings
 * keys first where a stored state matters, and call loadProfile. That call resumes a stored board,
 * deals a new one or lays out the tutorial, and the tests then read the result from the board, the
 * settings and the log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Fixture.h"
#include "rules/Board.h"

namespace rules::test {
namespace {

TEST(BoardText, RoundTripKeepsNegativeValues) {
    std::array<ItemId, CELL_COUNT> cells{};
    // 7 and 23 share no factor, so the first 23 cells run through the ids 0 to 22 once. Cell 20
    // would hold 140 % 23 = 2 but becomes the one empty cell, without which the text would not
    // parse back.
    for (int i = 0; i < CELL_COUNT; ++i)
        cells[static_cast<size_t>(i)] = (i * 7) % 23;
    cells[20] = ITEM_EMPTY;
    cells[0] = 38;
    const std::string text = boardText(cells);
    EXPECT_EQ(text.substr(0, 7), "100,38,");
    EXPECT_NE(text.find(",-1,"), std::string::npos);
    const auto back = parseBoardText(text);
    // ASSERT, not EXPECT: a failed parse must leave the test before the result is dereferenced.
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, cells);
}

TEST(BoardText, Split) {
    using V = std::vector<std::string>;
    EXPECT_EQ(split("100,1,-2", ","), (V{"100", "1", "-2"}));
    // Empty pieces are dropped wherever they stand, so callers cannot rely on a piece's position
    // in a text with missing fields.
    EXPECT_EQ(split(",,a,,b,", ","), (V{"a", "b"}));
    EXPECT_EQ(split("", ","), V{});
    // The second argument is a set of single separators, not one separator string.
    EXPECT_EQ(split("a;b,c", ";,"), (V{"a", "b", "c"}));
    EXPECT_EQ(atoiValue("  -12x"), -12);
    EXPECT_EQ(atoiValue("+7"), 7);
    // No digits give 0, which is also a valid item id, so parseBoardText cannot lean on this value
    // to spot bad numbers; the "x" case below holds it to that.
    EXPECT_EQ(atoiValue("x"), 0);
}

std::array<ItemId, CELL_COUNT> validCells() {
    std::array<ItemId, CELL_COUNT> cells{};
    cells.fill(A1);
    cells[30] = ITEM_EMPTY;
    return cells;
}

std::string validText() {
    return boardText(validCells());
}

// The valid board text with its first cell's number replaced by `first`.
std::string withFirstCell(const std::string& first) {
    // The first number is the leading 100, so the first cell lies between the first and second
    // comma. The tail is cut from the second comma on and brings its own separator: "25" gives
    // "100,25," and then the other 35 cells.
    const std::string good = validText();
    const auto a = good.find(',');
    const auto b = good.find(',', a + 1);
    return good.substr(0, a + 1) + first + good.substr(b);
}

TEST(BoardText, RejectsTextsThatAreNotABoard) {
    const std::string good = validText();
    // Filling cell 30 removes the only empty cell while the count of numbers stays right, so just
    // the rule of exactly one empty cell can refuse this text.
    auto noEmpty = validCells();
    noEmpty[30] = A2;
    struct Case {
        const char* why;
        std::string text;
    };
    for (const Case& c : {
             Case{"empty", ""},
             Case{"too few numbers", "100,1,2,3"},
             Case{"35 cells", good.substr(0, good.rfind(','))},
             Case{"no empty cell", boardText(noEmpty)},
             Case{"two empty cells", withFirstCell("-1")},
             Case{"a hole", withFirstCell("-2")},
             Case{"id 25", withFirstCell("25")},
             Case{"id 39", withFirstCell("39")},
             Case{"not a number", withFirstCell("x")},
             Case{"trailing junk", withFirstCell("1q")},
         }) {
        EXPECT_FALSE(parseBoardText(c.text)) << c.why << ": " << c.text;
    }
    EXPECT_TRUE(parseBoardText(good));
    EXPECT_TRUE(parseBoardText(good + ",5")) << "numbers past the 37th are not read";
    EXPECT_TRUE(parseBoardText(withFirstCell(" 22"))) << "leading blanks, as atoi allows";
    // 38 is the highest id accepted, since 39 is refused above.
    EXPECT_TRUE(parseBoardText(withFirstCell("38")));
}

// Deals 60 seeds with three collection sizes. 12 exceeds the nine cells that collection items may
// take, so it checks the cap.
TEST(Profile, NewGameDeal) {
    for (int seed = 1; seed <= 60; ++seed) {
        for (int made : {0, 3, 12}) {
            Game game(seed);
            game.settings.setIntegerForKey("bigOnes", made);
            game.rules.loadProfile();
            const Board& b = game.board();
            int empties = 0;
            int a3 = 0;
            for (int i = 0; i < CELL_COUNT; ++i) {
                const ItemId v = b.cells[static_cast<size_t>(i)];
                // Collection items fill the board from cell 0 in id order. With made = 3, cells 0
                // to 2 are checked here and skip the rules for dealt items.
                if (i < std::min(made, 9)) {
                    EXPECT_EQ(v, COLLECTION_FIRST + i);
                    continue;
                }
                if (v == ITEM_EMPTY) {
                    ++empties;
                    EXPECT_GE(i, 18);
                }
                if (v == A3) {
                    ++a3;
                    EXPECT_LT(i, 18);
                }
                // Dealt drop items never equal their left or upper neighbour.
                const bool drop = v != ITEM_EMPTY && v != A3 && v < COLLECTION_FIRST;
                // In column 0 the previous index is the end of the row above, not a neighbour,
                // hence the column check.
                if (drop && i % 6 > 0) {
                    EXPECT_NE(v, b.cells[static_cast<size_t>(i - 1)]) << "seed " << seed << " cell " << i;
                }
                if (drop && i >= 6) {
                    EXPECT_NE(v, b.cells[static_cast<size_t>(i - 6)]) << "seed " << seed << " cell " << i;
                }
            }
            EXPECT_EQ(empties, 1);
            // The a3 is placed among cells 0 to 17, where collection items may take its cell. It
            // is therefore certain only when made is 0.
            EXPECT_LE(a3, 1);
            if (made == 0) {
                EXPECT_EQ(a3, 1);
            }
            // E, then T: 2 draws, then one per other cell.
            EXPECT_EQ(Random::shared().draws(), 2u + 34u);
            EXPECT_EQ(b.stepLeft, 150);
            EXPECT_EQ(b.score, 0);
            EXPECT_EQ(b.dazhaoPercent, 0);
            EXPECT_EQ(game.settings.getIntegerForKey("shuffleLeft", 0), 30);
            EXPECT_EQ(game.settings.getIntegerForKey("twoLeft", 0), 10);
            EXPECT_EQ(game.settings.getIntegerForKey("bombLeft", 0), 10);
            EXPECT_TRUE(game.settings.getBoolForKey("g1_ingame", false));
            EXPECT_EQ(b.spawnPool, (std::vector<ItemId>{A1, A2, B1, B2, BALL, A3}));
            EXPECT_EQ(b.at(b.emptyGrid), ITEM_EMPTY);
        }
    }
}

TEST(Profile, DealFollowsTheDrawOrder) {
    Game game(9);
    game.rules.loadProfile();
    // Replays the seed outside the rules. The empty cell must take the first draw (18 to 35) and
    // the a3 the second (0 to 17); swapping the two would change the deal for a given seed.
    srand48(9);
    const long e = lrand48() % 18 + 18;
    const long t = lrand48() % 18;
    EXPECT_EQ(game.board().cells[static_cast<size_t>(e)], ITEM_EMPTY);
    EXPECT_EQ(game.board().cells[static_cast<size_t>(t)], A3);
}

TEST(Profile, SaveThenLoadRestoresEverything) {
    Game first(4);
    first.rules.loadProfile();
    Board& b = first.board();
    // Cells 3 and 4 are free to overwrite because a new deal puts its empty cell at 18 or later,
    // so the saved board still has exactly one.
    b.cells[3] = ROBOT_LEFT;
    b.cells[4] = 36;
    b.score = 1234;
    b.stepLeft = 77;
    b.stepSpend = 73;
    b.lastRobot = 5;
    b.dazhaoLeft = 2;
    b.dazhaoPercent = 40;
    b.dazhaoying = true;
    b.moveMode = 4;
    first.rules.saveProfile();

    // A second rules object on the same settings shares no board with the first, so what it shows
    // after loading came through the store.
    GameRules second(first.settings, first.fx, Random::shared());
    second.loadProfile();
    const Board& r = second.board();
    EXPECT_EQ(r.cells, b.cells);
    EXPECT_EQ(r.score, 1234);
    EXPECT_EQ(r.stepLeft, 77);
    EXPECT_EQ(r.stepSpend, 73);
    EXPECT_EQ(r.lastRobot, 5);
    EXPECT_EQ(r.dazhaoLeft, 2);
    EXPECT_EQ(r.dazhaoPercent, 40);
    EXPECT_TRUE(r.dazhaoying);
    EXPECT_EQ(r.moveMode, 1) << "a restored game always starts with slides";
    EXPECT_EQ(r.spawnPool, (std::vector<ItemId>{A1, A2, B1, B2, BALL})) << "a resumed game never drops a3";
    EXPECT_EQ(r.at(r.emptyGrid), ITEM_EMPTY);
}

TEST(Profile, DamagedStoredBoardDealsANewGame) {
    for (const char* text : {"", "100,1,2", "garbage", "100,-1,-1"}) {
        Game game(5);
        game.settings.setBoolForKey("g1_ingame", true);
        game.settings.setIntegerForKey("g1_stepLeft", 33);
        game.settings.setStringForKey("g1_board", text);
        game.rules.loadProfile();
        // The stored 33 steps must go along with the unreadable board; keeping them would start
        // the new deal on an old count.
        EXPECT_EQ(game.board().stepLeft, 150) << text;
        EXPECT_TRUE(parseBoardText(game.settings.getStringForKey("g1_board", ""))) << text;
        int reasons = 0;
        for (const auto& line : game.fx.logLines)
            reasons += line == "saved board unreadable, dealing a new game" ? 1 : 0;
        EXPECT_EQ(reasons, 1) << text;
    }
}

// The newbee flag wins even over a running game with a readable board. The tutorial's empty cell
// is column 3, row 2, index 15, which a normal deal would not choose.
TEST(Profile, TutorialBoardWheneverNewbeeIsSet) {
    Game game(2);
    game.settings.setBoolForKey("g1_ingame", true);
    game.settings.setStringForKey("g1_board", validText());
    game.settings.setBoolForKey("newbee", true);
    game.rules.loadProfile();
    EXPECT_EQ(game.board().cells, tutorialBoard);
    EXPECT_EQ(game.board().emptyGrid, (GridPoint{3, 2}));
}

TEST(Profile, EndedGameDealsAgain) {
    Game game(2);
    game.settings.setBoolForKey("g1_ingame", false);
    game.settings.setStringForKey("g1_board", validText());
    game.rules.loadProfile();
    // The stored text is readable, so only the cleared g1_ingame flag can cause the new deal. That
    // deal cannot happen to match it, because validText has equal neighbours.
    EXPECT_NE(game.settings.getStringForKey("g1_board", ""), validText());
    EXPECT_TRUE(game.fx.logged("init profile g1_"));
}

} // namespace
} // namespace rules::test

#pragma once

// What a finished game is worth. The results panel reads each stored value when its timeline reaches
// the step that writes it (the high score when it opens, the gold with the gold step, the game count
// with the record step), so these are separate rules taking what was just read and giving what to
// store; the panel keeps the timing, the idempotence and the flushes.

#include <array>

#include "rules/Board.h"

namespace rules {

// The rows of the results, in order: a4, a5, a6, a7 and a8 left on the board, then the collection
// items made during the game.
inline constexpr int RESULT_ROWS = 6;
using ResultRows = std::array<int, RESULT_ROWS>;

// The counts the board hands to the results: the cells holding A4..A8, then `collectionItemsMade`
// (the stored "bigGot").
ResultRows resultCounts(const Board& board, int collectionItemsMade);

// Gold a piece on row `row` (from 0): 4, 8, 16, 32, 64 and 128.
constexpr long long goldPerUnit(int row) {
    return 4LL << row;
}

// Each row's count times its gold a piece, held to the int range.
ResultRows rowGold(const ResultRows& counts);
// The award: the tallied rows paid out doubled, held to the int range.
int doubledAward(const ResultRows& rowGold);

struct HighScore {
    int value = 0;          // the high score from now on
    bool beaten = false;    // the score beat the stored high score: store `value`
    bool newRecord = false; // a score above 0 equals the high score; a tie with the old one counts
};
HighScore judgeHighScore(int score, int storedHighScore);

// The stored gold once the award (or any grant, a debit too) is added, held to the int range.
int goldAfterAward(int storedGold, int award);
// The stored count of finished games once this one is counted, held to the int range.
int gameCountAfter(int storedGameCount);
// The rating prompt: from the second finished game on, until the player has rated.
bool offersRatingPrompt(int finishedGames, bool alreadyRated);

} // namespace rules

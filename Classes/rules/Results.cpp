/*
 * Turns board counts into gold per row, then into one award, and judges scores and counts. The
 * functions work only on their arguments and store nothing. Sums and products are formed in long
 * long and clamped on the way back to int.
 */
#include "rules/Results.h"

#include <climits>

namespace rules {

namespace {

int clampToInt(long long v) {
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

} // namespace

ResultRows resultCounts(const Board& board, int collectionItemsMade) {
    return {board.countOf(A4), board.countOf(A5), board.countOf(A6),
            board.countOf(A7), board.countOf(A8), collectionItemsMade};
}

ResultRows rowGold(const ResultRows& counts) {
    ResultRows gold{};
    for (int i = 0; i < RESULT_ROWS; ++i)
        gold[i] = clampToInt(static_cast<long long>(counts[i]) * goldPerUnit(i));
    return gold;
}

int doubledAward(const ResultRows& rowGold) {
    long long tallied = 0;
    for (int g : rowGold)
        tallied += g;
    // Six int rows doubled fit easily in a long long, so one clamp at the end is enough: rows of 8
    // and 16 tally 24 and pay 48.
    return clampToInt(2 * tallied);
}

HighScore judgeHighScore(int score, int storedHighScore) {
    HighScore high;
    // Strict, so a tie stores nothing new: 500 against 500 leaves beaten false while newRecord is
    // true.
    high.beaten = storedHighScore < score;
    high.value = high.beaten ? score : storedHighScore;
    // A tie with the old high score counts, but a score of 0 beats nothing, even in a mode's first game.
    high.newRecord = score > 0 && score == high.value;
    return high;
}

int goldAfterAward(int storedGold, int award) {
    return clampToInt(static_cast<long long>(storedGold) + award);
}

int gameCountAfter(int storedGameCount) {
    return clampToInt(static_cast<long long>(storedGameCount) + 1);
}

bool offersRatingPrompt(int finishedGames, bool alreadyRated) {
    return finishedGames > 1 && !alreadyRated;
}

} // namespace rules

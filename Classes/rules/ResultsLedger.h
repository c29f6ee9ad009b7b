#pragma once

// What the results of a finished game store: the high score when the panel opens, the award paid into the
// gold, the finished game counted. The panel's timeline calls each when its step comes, or all at once when
// the panel goes early; each is stored (and flushed) exactly once whoever calls it and however often.

#include <optional>

#include "rules/Results.h"
#include "rules/Settings.h"

namespace rules {

class ResultsLedger {
public:
    ResultsLedger(Settings& settings, int gameMode);
    ResultsLedger(const ResultsLedger&) = delete;
    ResultsLedger& operator=(const ResultsLedger&) = delete;

    // The final score (saved by the board) against the stored high score; a beaten one is stored at once.
    // Judged the first time, the same answer after.
    const HighScore& judgeScore();
    int score() const { return score_; }

    // Pays the doubled award of `rowGold` into "gold" the first time; after that pays nothing and answers
    // the award that was paid.
    int payAward(const ResultRows& rowGold);
    bool awardPaid() const { return awardPaid_; }
    int award() const { return award_; }

    struct CountedGame {
        int finishedGames = 0;    // "gameCount" from now on
        bool offerPrompt = false; // the rating prompt is due
    };
    // Counts the finished game the first time; nothing after.
    std::optional<CountedGame> countGame();
    bool gameCounted() const { return gameCounted_; }

private:
    Settings& store_;
    int gameMode_;
    std::optional<HighScore> high_;
    int score_ = 0;
    bool awardPaid_ = false;
    int award_ = 0;
    bool gameCounted_ = false;
};

} // namespace rules

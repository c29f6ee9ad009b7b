/*
 * Reads each stored value just before changing it, so gold added since the game ended is kept.
 * Each step has its own guard, so the steps do not depend on each other's order. The guards live
 * only in this object, so one finished game needs one ledger.
 */
#include "rules/ResultsLedger.h"

namespace rules {

ResultsLedger::ResultsLedger(Settings& settings, int gameMode) : store_(settings), gameMode_(gameMode) {}

const HighScore& ResultsLedger::judgeScore() {
    if (high_)
        return *high_;
    // Until this read, score() answers 0.
    score_ = store_.getIntegerForKey(gameKey(gameMode_, "score"), 0);
    high_ = judgeHighScore(score_, store_.getIntegerForKey(gameKey(gameMode_, "hiscore"), 0));
    if (high_->beaten) {
        store_.setIntegerForKey(gameKey(gameMode_, "hiscore"), high_->value);
        store_.flush();
    }
    return *high_;
}

int ResultsLedger::payAward(const ResultRows& rowGold) {
    if (awardPaid_)
        return award_;
    awardPaid_ = true;
    award_ = doubledAward(rowGold);
    store_.setIntegerForKey("gold", goldAfterAward(store_.getIntegerForKey("gold", 0), award_));
    store_.flush();
    return award_;
}

std::optional<ResultsLedger::CountedGame> ResultsLedger::countGame() {
    if (gameCounted_)
        return std::nullopt;
    gameCounted_ = true;
    CountedGame counted;
    counted.finishedGames = gameCountAfter(store_.getIntegerForKey("gameCount", 0));
    store_.setIntegerForKey("gameCount", counted.finishedGames);
    store_.flush();
    // Judged on the new count: a stored 1 becomes 2, enough for the prompt unless already rated.
    counted.offerPrompt =
        offersRatingPrompt(counted.finishedGames, store_.getBoolForKey("alreadyComment", false));
    return counted;
}

} // namespace rules

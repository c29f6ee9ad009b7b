#pragma once

#include "PopupInfo.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "rules/Results.h"
#include "rules/ResultsLedger.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The results panel the board opens on itself when the last move is spent. It shows the score and the
// high score, tallies the items left on the board and the collection items made into gold one row at a
// time, pays the doubled award, counts the finished game, offers the rating prompt and leads to the
// collection. Modal: it claims every touch its continue button does not take.
//
// The board creates it, gives it its hooks, sets its scale to 0 and adds it to itself at z-order 10000; 1 s
// later it hands over
// the six counts (appendCount, in row order) and starts the entrance. The tally starts 1 s after the layer
// was built, once the counts are in: a hand-over that comes later in the same frame still starts it at once.
class GameOver : public engine::Layer, public PopupInfo {
public:
    using Ptr = std::shared_ptr<GameOver>;

    static constexpr int kRows = rules::RESULT_ROWS;
    static constexpr int kZOrderOnBoard = 10000;

    static Ptr create();

    // What the panel asks of the screen that opened it: show the gold after the award is paid, and make the
    // count hand-over now when the panel must complete before it came. Either may be empty.
    struct Hooks {
        std::function<void()> goldChanged;
        std::function<void()> handOverNow;
    };
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    // A scene holding one results panel (no screen uses it; handy for looking at the panel alone).
    static engine::Scene::Ptr scene();

    bool init() override;

    // Count hand-over: a4, a5, a6, a7 and a8 left on the board, then the collection items made ("bigGot").
    // Counts beyond the sixth are ignored.
    void appendCount(int count);
    const std::vector<int>& getCounts() const { return counts_; }

    // Tally start (the one-shot timer armed when building).
    void update1(float dt);
    // The timed steps of the tally.
    void bounceBoard1();
    void bounceBoard2();
    void bounceBoard3();
    void bounceBoard4();
    void bounceBoard5();
    void bounceBoard6();
    void bounceGold();
    void bounceHiscore();
    // The continue button: opens the collection in its after-game form on this layer.
    void menuBackCallback(engine::Node* sender);

    bool onTouchBegan(engine::Touch& touch) override;
    // Leaving the panel before its timeline ended (continue and back in quick succession, the scene torn
    // down) still makes the stores the tally owes, and offers the rating prompt.
    void onExit() override;

    // Makes at once, each exactly once, the stores the rest of the tally would make: the count hand-over
    // when the board has not made it yet, the award added to "gold", the finished game counted, each
    // flushed as the timeline flushes it. What is still to be shown stays to be shown. The rating prompt
    // is offered only when asked for (nobody would see it when the game is closing).
    void completeNow(bool offerPrompt);
    // True once the award is paid and the game counted, by the timeline or by completeNow.
    bool areStoresComplete() const { return ledger_ && ledger_->awardPaid() && ledger_->gameCounted(); }
    const char* typeName() const override { return "GameOver"; }

    int getScore() const { return score_; }
    int getHighScore() const { return highScore_; }
    const rules::ResultRows& getRowGold() const { return rowGold_; }
    // The doubled award; 0 until the gold step has run.
    int getAward() const { return award_; }
    bool isTallyStarted() const { return tallyStarted_; }
    // True once the record step (the last one) has run.
    bool isTallyFinished() const { return finished_; }
    // True while the tally start or any of its steps is still to come.
    bool hasPendingSteps() const { return !finished_; }
    bool isContinueShown() const { return continueButton_ != nullptr; }

    engine::Sprite* getPanel() const { return panel_.get(); }

    // "results"; the primary button is the continue button once the gold step has shown it.
    std::string popupName() const override { return "results"; }
    std::optional<WindowPoint> primaryButtonInWindow() const override;

private:
    void bounceBoard(int row);
    void startTally();
    void addSparkle(engine::Vec2 at);
    void computeRowGold();
    void payAward();
    void countFinishedGame(bool offerPrompt);

    std::vector<int> counts_;
    rules::ResultRows rowGold_{};
    int score_ = 0;
    int highScore_ = 0;
    bool newRecord_ = false;
    int award_ = 0;
    std::array<engine::Vec2, kRows> iconPositions_{};
    std::array<engine::Vec2, kRows> platePositions_{};

    engine::Sprite::Ptr panel_;
    engine::MenuItem* continueButton_ = nullptr; // owned by its menu on the panel

    bool update1Due_ = false;
    bool tallyStarted_ = false;
    bool finished_ = false;
    std::unique_ptr<rules::ResultsLedger> ledger_; // made with the panel
    Hooks hooks_;
};

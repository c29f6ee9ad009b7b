#pragma once

// The board screen: one layer (tag 54188 in its scene) that owns the game's rule model and, in three
// parts, everything around it: a BoardView that builds the screen and shows what the rules report
// (rules::ViewEffects), a BoardInput that turns touches and tool taps into rule calls, and a read-only
// BoardInspector for the runner and tests. Every wait of a turn is a delayed call-back on this layer.

#include <functional>
#include <memory>
#include <set>

#include "HelloWorldScene_state.h"
#include "Tags.h"
#include "engine/Layer.h"
#include "rules/GameRules.h"

class BoardInput;
class BoardInspector;
class BoardView;

class HelloWorld : public engine::Layer {
public:
    using Ptr = std::shared_ptr<HelloWorld>;

    static constexpr int kTag = tags::kBoard;
    static constexpr int kTutorialTag = tags::kTutorial;
    static constexpr int kFeverOverlayTag = 541;
    static constexpr int kPowerOverlayTag = 102;

    // Null when the layer cannot be initialised.
    static Ptr create();
    // A new scene holding one new board layer with tag 54188.
    static engine::Scene::Ptr scene();
    // The board in the running scene, or null.
    static HelloWorld* running();

    HelloWorld();
    ~HelloWorld() override;
    bool init() override;

    // The gold display after gold changed outside the board (results, the host).
    void updateGoldLabel();
    // Opens the pause menu (also the back key with nothing open).
    void onClickMenu(engine::Node* sender);
    // Opens the collection detail of the item just made (entry collectionIndex + 1).
    void playAnimate();
    // The same for an entry taken when the item was made.
    void playAnimate(int entry);
    // OK of the "no energy" message: fills the meter for gold and fires.
    void buyDazhao();
    // The ended game's hand-over to the results (counts taken, "bigGot" reset) made now rather than at its
    // pending step, for an exit during the tally; nothing while the game runs.
    void handOverResultsNow();

    void keyBackClicked() override;
    void keyMenuClicked() override;
    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onTouchesMoved(const engine::TouchSet& touches) override;
    void onTouchesEnded(const engine::TouchSet& touches) override;
    // A cancelled gesture (an incoming call, the app leaving) puts the held line or strip back.
    void onTouchesCancelled(const engine::TouchSet& touches) override;

    // Where the game stands and what the screen shows, without changing either.
    BoardInspector inspect() const;

    // Fixtures for the runner and tests: change the model from outside, then redraw nothing (None), the
    // labels, badges and bottle (Hud, no draws) or the whole screen from the model (Screen).
    enum class Redraw { None, Hud, Screen };
    void changeModel(const std::function<void(rules::Board&)>& change, Redraw redraw);

    const char* typeName() const override { return "HelloWorld"; }

private:
    friend class BoardInput;
    friend class BoardInspector;
    friend class BoardView;

    // Rebuilds the whole screen from the model (removes every child first).
    void reloadUI();
    void refreshHud();
    // Schedules the next step of a turn (a delayed call-back on this layer).
    void runTurn(rules::Continuation next);
    // A one-shot call-back counted as a pending turn step until it has run.
    void schedulePending(std::function<void()> fn, float delay);

    // The rules keep a reference to the view: it is built first and goes last.
    std::unique_ptr<BoardView> view_;
    std::unique_ptr<rules::GameRules> rules_;
    std::unique_ptr<BoardInput> input_;
    std::set<engine::TimerId> pendingSteps_;
};

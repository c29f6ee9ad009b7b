#pragma once

// The board screen: one layer (tag 54188 in its scene) that owns the game's rule model and puts together
// the parts around it, each given what it uses: a BoardTurns that schedules every wait of a turn on this
// layer, a BoardView that builds the screen and shows what the rules and the tool arming report, a
// BoardInput that turns touches and tool taps into rule calls, and a read-only BoardInspector of the parts
// for the runner and tests.

#include <functional>
#include <memory>

#include "HelloWorldScene_input.h"
#include "HelloWorldScene_state.h"
#include "HelloWorldScene_turns.h"
#include "HelloWorldScene_view.h"
#include "Tags.h"
#include "engine/Layer.h"
#include "rules/GameRules.h"
#include "rules/ToolArm.h"

class HelloWorld : public engine::Layer {
public:
    using Ptr = std::shared_ptr<HelloWorld>;

    static constexpr int kTag = tags::kBoard;
    static constexpr int kTutorialTag = tags::kTutorial;
    static constexpr int kFeverOverlayTag = tags::kFeverOverlay;
    static constexpr int kPowerOverlayTag = tags::kPowerOverlay;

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
    // Fills the meter for gold and fires (what OK of the "no energy" message does).
    void buyDazhao();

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
    // Rebuilds the whole screen from the model (removes every child first).
    void reloadUI();

    // In the order each needs the ones before: the rules keep a reference to the view, the input to all.
    std::unique_ptr<BoardTurns> turns_;
    rules::ToolArm arm_;
    std::unique_ptr<BoardView> view_;
    std::unique_ptr<rules::GameRules> rules_;
    std::unique_ptr<BoardInput> input_;
};

#pragma once

// The board screen: one layer (tag 54188 in its scene) that owns the game's rule model and every view of
// the board, its HUD, tools and special power. The rules run one step at a time and report what to show
// through rules::ViewEffects, which this layer implements with engine actions; every wait of a turn is a
// delayed call-back on this layer.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "rules/GameRules.h"
#include "rules/ViewEffects.h"

class HelloWorld : public engine::Layer, public rules::ViewEffects {
public:
    using Ptr = std::shared_ptr<HelloWorld>;

    static constexpr int kTag = 54188;
    static constexpr int kTutorialTag = 44944;
    static constexpr int kFeverOverlayTag = 541;
    static constexpr int kPowerOverlayTag = 102;
    // Tags of the tool confirmation's buttons, telling onAlertOK / onAlertCancel the tool.
    static constexpr int kConfirmTwo = 1;
    static constexpr int kConfirmBomb = 2;
    static constexpr int kConfirmShuffle = 3;

    // Null when the layer cannot be initialised.
    static Ptr create();
    // A new scene holding one new board layer with tag 54188.
    static engine::Scene::Ptr scene();
    // The board in the running scene, or null.
    static HelloWorld* running();

    HelloWorld();
    ~HelloWorld() override;
    bool init() override;

    // --- screen -----------------------------------------------------------------------------------
    // Rebuilds the whole screen from the model (removes every child first).
    void reloadUI();
    void showBackGround();
    void updateGoldLabel();
    void updateStepLabel();
    void updateScoreLabel();
    // Opens the pause menu (also the back key with nothing open).
    void onClickMenu(engine::Node* sender);
    // Opens the collection detail of the item just made (entry collectionIndex + 1).
    void playAnimate();
    // The same for an entry taken when the item was made.
    void playAnimate(int entry);
    void keyBackClicked() override;
    void keyMenuClicked() override;

    // --- touch ------------------------------------------------------------------------------------
    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onTouchesMoved(const engine::TouchSet& touches) override;
    void onTouchesEnded(const engine::TouchSet& touches) override;
    // A cancelled gesture (an incoming call, the app leaving) puts the held line or strip back.
    void onTouchesCancelled(const engine::TouchSet& touches) override;
    void disableTouch();
    void enableTouch();
    // Opacity of an item view and of its decorations (child 1001 and its child 1002).
    static void setItemOpcity(engine::Node* view, float value);
    // Window point -> grid point; (-1, -1) for any point that is not on a cell, the board's right and
    // top edges included.
    rules::GridPoint convertToGrid(engine::Vec2 windowPoint) const;
    // Board point -> window point, from where the board image really stands.
    engine::Vec2 convertToGlobal(rules::Point boardPoint) const;

    // --- tools ------------------------------------------------------------------------------------
    void shuffle();
    void bomb();
    void two();
    void onAlertOK(engine::Node* sender);
    void onAlertCancel(engine::Node* sender);
    void updateShuffleBtn();
    void updateBombBtn();
    void updateTwoBtn();

    // --- special power ----------------------------------------------------------------------------
    void updateBigOpcity();
    void dazhao();
    // OK of the "no energy" message: fills the meter for 70 gold and fires.
    void buyDazhao();

    // --- state for the other screens, the runner and tests ------------------------------------------
    rules::GameRules& rules() { return *rules_; }
    const rules::GameRules& rules() const { return *rules_; }
    rules::Board& board() { return rules_->board(); }
    bool isTouchOn() const { return touchOn_; }
    bool isHolding() const { return isMoving_; }
    bool bombTargeting() const { return bombTargeting_; }
    bool twoTargeting() const { return twoTargeting_; }
    // Delayed turn steps (merge and drop passes, the detail pop-up, the game over) still to run.
    std::size_t pendingTurnSteps() const { return pendingSteps_.size(); }
    bool gameEnded() const { return rules_->gameEnded(); }
    // The results layer once the game has ended.
    engine::Node* resultsPanel() const { return resultsPanel_.lock().get(); }
    // No input is expected to change anything right now: touch is on, or the results have finished.
    bool isIdle() const;
    // Centre of cell (column, row) in window points.
    engine::Vec2 cellCentreInWindow(int column, int row) const;
    // Centre of a HUD button in window points: "shuffle", "two", "bomb", "power", "pause".
    std::optional<engine::Vec2> buttonCentreInWindow(const std::string& name) const;
    engine::Node* boardImage() const { return boardImage_; }
    engine::Node* bubbleLayer() const { return bubbleLayer_; }
    engine::Node* markerLayer() const { return markerLayer_; }
    engine::LabelAtlas* movesLabel() const { return movesLabel_; }
    engine::LabelAtlas* dazhaoLabel() const { return dazhaoLabel_; }
    engine::Node* bottleView() const { return bottleView_; }
    engine::MenuItemToggle* bombButton() const { return bombButton_; }
    engine::MenuItemToggle* twoButton() const { return twoButton_; }
    // The node showing an item view, or null.
    engine::Node* viewNode(rules::ViewId view) const;
    // Rebuilds the labels, badges and bottle after the model was changed from outside (no draws).
    void refreshHud();

    // --- rules::ViewEffects -----------------------------------------------------------------------
    void buildItemView(rules::ViewId view, const rules::ItemViewRecipe& recipe, rules::Point at, int opacity,
                       int tag) override;
    void buildMergedItemView(rules::ViewId view, const rules::ItemViewRecipe& recipe, rules::Point at,
                             float appearDelay) override;
    void moveItemView(rules::ViewId view, rules::Point to, float seconds, rules::Motion motion) override;
    void mergeItemViewInto(rules::ViewId view, rules::Point to, float seconds) override;
    void removeItemView(rules::ViewId view, float delay) override;
    void fadeOutItemView(rules::ViewId view, float seconds) override;
    void setItemOpacity(rules::ViewId view, int opacity) override;
    void showRobotFace(rules::ViewId view, rules::ItemId face, int bubbleDegrees) override;
    void playFlash(rules::Point at, rules::FlashKind kind) override;
    void showRewardNumber(int amount, bool isSteps, rules::Point at) override;
    void flyRewardIcon(rules::Tool tool, int fromIndex) override;
    void showComboBanner(int comboCount) override;
    void clearBubbles() override;
    void addBubble(int robotIndex, int coveredIndex, int degrees) override;
    void moveEmptyMarker(rules::Point at) override;
    void setBackgroundColour(rules::Colour colour) override;
    void showStepsLeft(int stepLeft) override;
    void showScore(int score) override;
    void showGold(int gold) override;
    void showToolCount(rules::Tool tool, int count) override;
    void showMeter(int percent, float fraction) override;
    void showFeverOverlay(bool shown) override;
    void showPowerMovesLeft(int movesLeft) override;
    void showPowerOverlay(bool shown) override;
    void disarmTool(rules::Tool tool) override;
    void setTouchEnabled(bool enabled) override;
    void advanceTutorial() override;
    void playSound(int effect) override;
    void showAlert(rules::Alert kind) override;
    void showHint(rules::Alert kind) override;
    void openCollectionDetail(int entry, float delay) override;
    void openResults() override;
    void revealResults(const std::vector<int>& tallies) override;
    void log(std::string_view line) override;

    const char* typeName() const override { return "HelloWorld"; }

private:
    // Schedules the next step of a turn (a delayed call-back on this layer).
    void runTurn(rules::Continuation next);
    // A one-shot call-back counted as a pending turn step until it has run.
    void schedulePending(std::function<void()> fn, float delay);

    void buildHud();
    void buildToolButtons();
    void buildPowerViews();
    engine::Node::Ptr makeItemNode(const rules::ItemViewRecipe& recipe);
    void forgetView(rules::ViewId view);
    void addToolBadge(engine::Node* button, const char* iconOn, const char* iconOff, int iconZ);
    void setToolBadge(engine::Node* button, engine::LabelAtlas* label, int count);
    void removeAgain(engine::Node* icon);

    void slideBegan(engine::Vec2 location);
    void slideMoved(engine::Vec2 location);
    void rotationBegan(engine::Vec2 location);
    void rotationMoved(engine::Vec2 location);
    void released(engine::Vec2 location);
    void wobbleBubblesOn(int cellIndex);

    void bombTargetPick(engine::Vec2 location);
    void twoTargetPick(engine::Vec2 location);
    void openToolConfirmation(const std::string& textImage, int tag);
    void disarmBomb();
    void disarmTwo();

    std::string languageImage(const std::string& name) const;

    std::unique_ptr<rules::GameRules> rules_;
    std::unordered_map<rules::ViewId, std::weak_ptr<engine::Node>> views_;
    std::set<engine::TimerId> pendingSteps_;

    // Views (non-owning; the scene graph owns them).
    engine::LayerColor* backColorLayer_ = nullptr;
    engine::Node* boardImage_ = nullptr;
    engine::Node* emptyMarker_ = nullptr;
    engine::Node* bubbleLayer_ = nullptr;
    engine::Node* markerLayer_ = nullptr;
    engine::LabelAtlas* scoreLabel_ = nullptr;
    engine::LabelAtlas* movesLabel_ = nullptr;
    engine::LabelAtlas* goldLabel_ = nullptr;
    engine::Menu* hudMenu_ = nullptr;
    engine::Menu* toolMenu_ = nullptr;
    engine::MenuItem* settingsButton_ = nullptr;
    engine::MenuItem* shuffleButton_ = nullptr;
    engine::MenuItemToggle* bombButton_ = nullptr;
    engine::MenuItemToggle* twoButton_ = nullptr;
    engine::MenuItem* dazhaoButton_ = nullptr;
    engine::LabelAtlas* shuffleCountLabel_ = nullptr;
    engine::LabelAtlas* bombCountLabel_ = nullptr;
    engine::LabelAtlas* twoCountLabel_ = nullptr;
    engine::Node* bottleView_ = nullptr;
    engine::LabelAtlas* dazhaoLabel_ = nullptr;
    std::weak_ptr<engine::Node> resultsPanel_;
    std::weak_ptr<engine::Node> toolConfirmation_;
    engine::Vec2 boardPosition_;
    engine::Vec2 bottlePosition_;

    // Touch state.
    std::vector<engine::Node*> movingThings_;
    bool isMoving_ = false;
    bool touchOn_ = false;
    int slideDirection_ = 0;
    rules::GridPoint touchedGrid_{-1, -1};
    rules::DragRange dragRange_;
    engine::Vec2 lastTouch_;
    bool bombTargeting_ = false;
    bool twoTargeting_ = false;
    std::vector<int> twoTargets_;
    rules::GridPoint toolTarget_{-1, -1};
};

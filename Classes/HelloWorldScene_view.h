#pragma once

// The board screen's views: it builds the screen's tree (background, board image, HUD, tool buttons,
// special power), keeps the item-view -> node map, and carries out what the rules report through
// rules::ViewEffects and the tool arming reports through rules::ToolArmView, with engine actions. It holds
// no game state of its own; the touch switch (the layer's touches and the HUD's menus) is its.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "HelloWorldScene_turns.h"
#include "Tags.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "rules/GameRules.h"
#include "rules/ToolArm.h"
#include "rules/ViewEffects.h"

class BoardView : public rules::ViewEffects, public rules::ToolArmView {
public:
    // What the HUD's buttons do, given by the screen that builds it.
    struct Buttons {
        std::function<void()> pause;
        std::function<void()> shuffle;
        std::function<void()> two;
        std::function<void()> bomb;
    };

    // Builds on `layer` (the board layer, which outlives it), schedules on `turns`, lets go of the tools in
    // `arm` when the rules say so.
    BoardView(engine::Layer& layer, BoardTurns& turns, rules::ToolArm& arm);
    BoardView(const BoardView&) = delete;
    BoardView& operator=(const BoardView&) = delete;

    // Forgets every view: the layer has just removed all its children.
    void reset();
    // The tree of the screen up to the item views, in the order the screen draws and stacks it, showing
    // `game` (kept for the labels and badges until the next build).
    void build(rules::GameRules& game, Buttons buttons);
    // Every label, badge and the bottle from the model and the settings (no draws).
    void refreshHud();
    void updateGoldLabel();
    void updateToolBadge(rules::Tool tool);

    // Opacity of an item view and of its decorations (child 1001 and its child 1002).
    static void setItemOpcity(engine::Node* view, float value);
    engine::Node* viewNode(rules::ViewId view) const;
    // Board point -> window point, from where the board image really stands.
    engine::Vec2 convertToGlobal(rules::Point boardPoint) const;
    // Bubbles standing on a cell a blocked slide touched shake.
    void wobbleBubblesOn(int cellIndex);
    void setMenusEnabled(bool enabled);
    // Touch on for a new board, without a log line.
    void startTouch();
    bool isTouchOn() const { return touchOn_; }
    // The collection detail of entry 1..9 over the screen, now.
    void showCollectionDetail(int entry);

    engine::Vec2 boardPosition() const { return boardPosition_; }
    engine::Node* boardImage() const { return boardImage_; }
    // The item views' parent: the board's rectangle, drawn clipped to it.
    engine::Node* itemLayer() const { return itemLayer_; }
    engine::Node* bubbleLayer() const { return bubbleLayer_; }
    engine::Node* markerLayer() const { return markerLayer_; }
    engine::LabelAtlas* movesLabel() const { return movesLabel_; }
    engine::Node* movesPill() const { return movesPill_; }
    engine::LabelAtlas* dazhaoLabel() const { return dazhaoLabel_; }
    engine::Node* bottleView() const { return bottleView_; }
    engine::MenuItemToggle* bombButton() const { return bombButton_; }
    engine::MenuItemToggle* twoButton() const { return twoButton_; }
    engine::Node* resultsPanel() const { return resultsPanel_.lock().get(); }
    // The results have been revealed and their tally has run.
    bool resultsFinished() const;
    // A HUD button by name: "shuffle", "two", "bomb", "power", "pause"; null for any other name.
    engine::MenuItem* button(const std::string& name) const;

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

    // --- rules::ToolArmView (playSound, showAlert and log above serve both) -----------------------------
    // Target marks of an armed tool at the centres of `cells`.
    void showMarks(rules::Tool tool, const std::vector<int>& cells) override;
    void clearMarks() override;
    // The bomb or two button shows the tool armed (index 1) or not (0).
    void showToolArmed(rules::Tool tool, bool armed) override;

private:
    rules::GameRules& rules() const;
    void buildHud(const Buttons& buttons);
    void buildToolButtons(const Buttons& buttons);
    void buildPowerViews();
    void showBackGround();
    engine::Node::Ptr makeItemNode(const rules::ItemViewRecipe& recipe);
    void forgetView(rules::ViewId view);
    void addToolBadge(engine::Node* button, const char* iconOn, const char* iconOff, int iconZ);
    void setToolBadge(engine::Node* button, engine::LabelAtlas* label, int count);
    void removeAgain(engine::Node* icon);
    void keepClearOfComboCount(engine::Node& reward);

    engine::Layer& layer_;
    BoardTurns& turns_;
    rules::ToolArm& arm_;
    rules::GameRules* rules_ = nullptr; // from build()
    bool touchOn_ = false;
    std::unordered_map<rules::ViewId, std::weak_ptr<engine::Node>> views_;

    // Non-owning; the scene graph owns them.
    engine::LayerColor* backColorLayer_ = nullptr;
    engine::Node* boardImage_ = nullptr;
    engine::Node* movesPill_ = nullptr;
    engine::Node* itemLayer_ = nullptr;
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
    // The bottle's picture for each fill level shown so far (about a hundred levels, 60 KB each).
    std::map<float, std::shared_ptr<engine::Texture>> meterPictures_;
    engine::LabelAtlas* dazhaoLabel_ = nullptr;
    std::weak_ptr<engine::Node> resultsPanel_;
    // The reward numbers still rising and the combo banner's count, kept apart on screen.
    std::vector<std::weak_ptr<engine::Node>> rewardLabels_;
    std::weak_ptr<engine::Node> comboCount_;
    engine::Vec2 boardPosition_;
    engine::Vec2 bottlePosition_;
};

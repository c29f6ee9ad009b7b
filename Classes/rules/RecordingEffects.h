#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "rules/ViewEffects.h"

namespace rules {

// One recorded view effect; only the fields its kind uses are set.
struct Effect {
    enum class Kind {
        BuildItemView,
        BuildMergedItemView,
        MoveItemView,
        MergeItemViewInto,
        RemoveItemView,
        FadeOutItemView,
        SetItemOpacity,
        ShowRobotFace,
        PlayFlash,
        ShowRewardNumber,
        FlyRewardIcon,
        ShowComboBanner,
        ClearBubbles,
        AddBubble,
        MoveEmptyMarker,
        SetBackgroundColour,
        ShowStepsLeft,
        ShowScore,
        ShowGold,
        ShowToolCount,
        ShowMeter,
        ShowFeverOverlay,
        ShowPowerMovesLeft,
        ShowPowerOverlay,
        DisarmTool,
        SetTouchEnabled,
        AdvanceTutorial,
        PlaySound,
        ShowAlert,
        ShowHint,
        OpenCollectionDetail,
        OpenResults,
        RevealResults,
    };
    Kind kind;
    ViewId view = NO_VIEW;
    ItemId item = 0;
    Point at;
    float seconds = 0;
    int value = 0;     // opacity, amount, count, sound, entry, degrees, robot index, combo, percent...
    int value2 = 0;    // tag, covered index, bubble degrees of a robot face
    int degrees = 0;   // rotation of an added bubble
    bool flag = false; // isSteps, shown, enabled, flash
    Tool tool = Tool::Shuffle;
    Alert alert = Alert::NoGold;
    FlashKind flash = FlashKind::Green;
    Motion motion = Motion::Linear;
    Colour colour;
    std::optional<IdleAnimationPlan> idle;
    std::vector<int> list;
};

// Records every effect and log line, and keeps which views are alive with which item, so tests
// can check that the views always show the cells.
class RecordingEffects : public ViewEffects {
public:
    void buildItemView(ViewId view, const ItemViewRecipe& recipe, Point at, int opacity, int tag) override;
    void buildMergedItemView(ViewId view, const ItemViewRecipe& recipe, Point at, float appearDelay) override;
    void moveItemView(ViewId view, Point to, float seconds, Motion motion) override;
    void mergeItemViewInto(ViewId view, Point to, float seconds) override;
    void removeItemView(ViewId view, float delay) override;
    void fadeOutItemView(ViewId view, float seconds) override;
    void setItemOpacity(ViewId view, int opacity) override;
    void showRobotFace(ViewId view, ItemId face, int bubbleDegrees) override;
    void playFlash(Point at, FlashKind kind) override;
    void showRewardNumber(int amount, bool isSteps, Point at) override;
    void flyRewardIcon(Tool tool, int fromIndex) override;
    void showComboBanner(int comboCount) override;
    void clearBubbles() override;
    void addBubble(int robotIndex, int coveredIndex, int degrees) override;
    void moveEmptyMarker(Point at) override;
    void setBackgroundColour(Colour colour) override;
    void showStepsLeft(int stepLeft) override;
    void showScore(int score) override;
    void showGold(int gold) override;
    void showToolCount(Tool tool, int count) override;
    void showMeter(int percent, float fraction) override;
    void showFeverOverlay(bool shown) override;
    void showPowerMovesLeft(int movesLeft) override;
    void showPowerOverlay(bool shown) override;
    void disarmTool(Tool tool) override;
    void setTouchEnabled(bool enabled) override;
    void advanceTutorial() override;
    void playSound(int effect) override;
    void showAlert(Alert kind) override;
    void showHint(Alert kind) override;
    void openCollectionDetail(int entry, float delay) override;
    void openResults() override;
    void revealResults(const std::vector<int>& tallies) override;
    bool wantsLog() const override { return keepLog; }
    void log(std::string_view line) override;

    std::vector<Effect> effects;
    std::vector<std::string> logLines;
    bool keepLog = true;

    // Live views: id -> item and position (positions follow moves).
    struct LiveView {
        ItemId item = 0;
        Point at;
        int opacity = 255;
        int tag = 0;
    };
    std::map<ViewId, LiveView> live;
    bool touchEnabled = true;
    int bubbleCount = 0;

    std::vector<const Effect*> all(Effect::Kind kind) const;
    int count(Effect::Kind kind) const;
    std::vector<int> sounds() const;
    std::vector<Alert> alerts() const; // refusals and hints, in order
    bool logged(std::string_view line) const;
    void clear();
};

} // namespace rules

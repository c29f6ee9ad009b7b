/*
 * Turns each view call into an Effect appended to one list, so the order of calls can be checked
 * afterwards. Calls that build, change or end a view also update the live map, which shows the
 * state once the animations would be over: delays and durations are recorded but never waited for.
 * Touch state and bubble count are tracked the same way. The query methods at the end filter the
 * recorded list or search the log lines.
 */
#include "rules/RecordingEffects.h"

namespace rules {

namespace {
Effect make(Effect::Kind kind) {
    // Value-initialised because kind has no default of its own; fields a caller leaves alone keep
    // their declared defaults, such as NO_VIEW.
    Effect e{};
    e.kind = kind;
    return e;
}
} // namespace

void RecordingEffects::buildItemView(ViewId v, const ItemViewRecipe& recipe, Point at, int opacity, int tag) {
    Effect e = make(Effect::Kind::BuildItemView);
    e.view = v;
    e.item = recipe.item;
    e.at = at;
    e.value = opacity;
    e.value2 = tag;
    // The plan was drawn when the recipe was made, so recording copies it and consumes no random
    // numbers.
    e.idle = recipe.idle;
    effects.push_back(std::move(e));
    // Assignment replaces the entry if this id is already live, so the latest build wins.
    live[v] = {recipe.item, at, opacity, tag};
}

void RecordingEffects::buildMergedItemView(ViewId v, const ItemViewRecipe& recipe, Point at,
                                           float appearDelay) {
    Effect e = make(Effect::Kind::BuildMergedItemView);
    e.view = v;
    e.item = recipe.item;
    e.at = at;
    e.seconds = appearDelay;
    // Keeps just whether there is a flash child, not which image it uses.
    e.flag = recipe.flashChild != nullptr;
    e.idle = recipe.idle;
    effects.push_back(std::move(e));
    // A merged view gets no opacity or tag from the caller, so it is entered as fully opaque with
    // tag 0. It counts as live at once, even with an appear delay.
    live[v] = {recipe.item, at, 255, 0};
}

void RecordingEffects::moveItemView(ViewId v, Point to, float seconds, Motion motion) {
    Effect e = make(Effect::Kind::MoveItemView);
    e.view = v;
    e.at = to;
    e.seconds = seconds;
    e.motion = motion;
    effects.push_back(std::move(e));
    // The position jumps to the target straight away. find is used rather than live[v], which
    // would create an entry for an unknown id; the effect is recorded either way.
    if (auto it = live.find(v); it != live.end())
        it->second.at = to;
}

void RecordingEffects::mergeItemViewInto(ViewId v, Point to, float seconds) {
    Effect e = make(Effect::Kind::MergeItemViewInto);
    e.view = v;
    e.at = to;
    e.seconds = seconds;
    effects.push_back(std::move(e));
    // The merged view is gone from the live map at once, though its motion takes time. Erasing an
    // id that is not live does nothing.
    live.erase(v);
}

void RecordingEffects::removeItemView(ViewId v, float delay) {
    Effect e = make(Effect::Kind::RemoveItemView);
    e.view = v;
    e.seconds = delay;
    effects.push_back(std::move(e));
    // Dropped now, not after the delay, so a test sees the board without this view as soon as the
    // call returns.
    live.erase(v);
}

void RecordingEffects::fadeOutItemView(ViewId v, float seconds) {
    Effect e = make(Effect::Kind::FadeOutItemView);
    e.view = v;
    e.seconds = seconds;
    effects.push_back(std::move(e));
    live.erase(v);
}

void RecordingEffects::setItemOpacity(ViewId v, int opacity) {
    Effect e = make(Effect::Kind::SetItemOpacity);
    e.view = v;
    e.value = opacity;
    effects.push_back(std::move(e));
    if (auto it = live.find(v); it != live.end())
        it->second.opacity = opacity;
}

void RecordingEffects::showRobotFace(ViewId v, ItemId face, int bubbleDegrees) {
    Effect e = make(Effect::Kind::ShowRobotFace);
    e.view = v;
    e.item = face;
    e.value2 = bubbleDegrees;
    effects.push_back(std::move(e));
    // The live item becomes the new face's id, which lets a robot be compared with its cell after
    // the face changes. The bubble angle stays in the effect alone.
    if (auto it = live.find(v); it != live.end())
        it->second.item = face;
}

void RecordingEffects::playFlash(Point at, FlashKind kind) {
    Effect e = make(Effect::Kind::PlayFlash);
    e.at = at;
    e.flash = kind;
    effects.push_back(std::move(e));
}

void RecordingEffects::showRewardNumber(int amount, bool isSteps, Point at) {
    Effect e = make(Effect::Kind::ShowRewardNumber);
    e.value = amount;
    e.flag = isSteps;
    e.at = at;
    effects.push_back(std::move(e));
}

void RecordingEffects::flyRewardIcon(Tool tool, int fromIndex) {
    Effect e = make(Effect::Kind::FlyRewardIcon);
    e.tool = tool;
    e.value = fromIndex;
    effects.push_back(std::move(e));
}

void RecordingEffects::showComboBanner(int comboCount) {
    Effect e = make(Effect::Kind::ShowComboBanner);
    e.value = comboCount;
    effects.push_back(std::move(e));
}

void RecordingEffects::clearBubbles() {
    effects.push_back(make(Effect::Kind::ClearBubbles));
    // Reset together with the recorded effect, so bubbleCount is the number of bubbles added since
    // the last clearing: clear, add, add gives 2.
    bubbleCount = 0;
}

void RecordingEffects::addBubble(int robotIndex, int coveredIndex, int degrees) {
    Effect e = make(Effect::Kind::AddBubble);
    // Two cell indices share the general fields: value is the robot's and value2 the covered
    // one's.
    e.value = robotIndex;
    e.value2 = coveredIndex;
    e.degrees = degrees;
    effects.push_back(std::move(e));
    ++bubbleCount;
}

void RecordingEffects::moveEmptyMarker(Point at) {
    Effect e = make(Effect::Kind::MoveEmptyMarker);
    e.at = at;
    effects.push_back(std::move(e));
}

void RecordingEffects::setBackgroundColour(Colour colour) {
    Effect e = make(Effect::Kind::SetBackgroundColour);
    e.colour = colour;
    effects.push_back(std::move(e));
}

namespace {
// Shorthand for effects whose main datum is one integer; callers may fill further fields before
// storing the result.
Effect valued(Effect::Kind kind, int value) {
    Effect e = make(kind);
    e.value = value;
    return e;
}
} // namespace

void RecordingEffects::showStepsLeft(int stepLeft) {
    effects.push_back(valued(Effect::Kind::ShowStepsLeft, stepLeft));
}
void RecordingEffects::showScore(int score) {
    effects.push_back(valued(Effect::Kind::ShowScore, score));
}
void RecordingEffects::showGold(int gold) {
    effects.push_back(valued(Effect::Kind::ShowGold, gold));
}

void RecordingEffects::showToolCount(Tool tool, int count) {
    Effect e = valued(Effect::Kind::ShowToolCount, count);
    e.tool = tool;
    effects.push_back(std::move(e));
}

void RecordingEffects::showMeter(int percent, float fraction) {
    Effect e = valued(Effect::Kind::ShowMeter, percent);
    // The fraction travels in the seconds field here and is not a duration.
    e.seconds = fraction;
    effects.push_back(std::move(e));
}

void RecordingEffects::showFeverOverlay(bool shown) {
    Effect e = make(Effect::Kind::ShowFeverOverlay);
    e.flag = shown;
    effects.push_back(std::move(e));
}

void RecordingEffects::showPowerMovesLeft(int movesLeft) {
    effects.push_back(valued(Effect::Kind::ShowPowerMovesLeft, movesLeft));
}

void RecordingEffects::showPowerOverlay(bool shown) {
    Effect e = make(Effect::Kind::ShowPowerOverlay);
    e.flag = shown;
    effects.push_back(std::move(e));
}

void RecordingEffects::disarmTool(Tool tool) {
    Effect e = make(Effect::Kind::DisarmTool);
    e.tool = tool;
    effects.push_back(std::move(e));
}

void RecordingEffects::setTouchEnabled(bool enabled) {
    Effect e = make(Effect::Kind::SetTouchEnabled);
    e.flag = enabled;
    effects.push_back(std::move(e));
    // Mirrors the last request, so the current state can be read without searching the effects.
    touchEnabled = enabled;
}

void RecordingEffects::advanceTutorial() {
    effects.push_back(make(Effect::Kind::AdvanceTutorial));
}
void RecordingEffects::playSound(int effect) {
    effects.push_back(valued(Effect::Kind::PlaySound, effect));
}

void RecordingEffects::showAlert(Alert kind) {
    Effect e = make(Effect::Kind::ShowAlert);
    e.alert = kind;
    effects.push_back(std::move(e));
}

void RecordingEffects::showHint(Alert kind) {
    Effect e = make(Effect::Kind::ShowHint);
    e.alert = kind;
    effects.push_back(std::move(e));
}

void RecordingEffects::openCollectionDetail(int entry, float delay) {
    Effect e = valued(Effect::Kind::OpenCollectionDetail, entry);
    e.seconds = delay;
    effects.push_back(std::move(e));
}

void RecordingEffects::openResults() {
    effects.push_back(make(Effect::Kind::OpenResults));
}

void RecordingEffects::revealResults(const std::vector<int>& tallies) {
    Effect e = make(Effect::Kind::RevealResults);
    e.list = tallies;
    effects.push_back(std::move(e));
}

void RecordingEffects::log(std::string_view line) {
    // Copies the text, since a string_view does not own it. keepLog is not consulted here; it is
    // what wantsLog reports.
    logLines.emplace_back(line);
}

// The pointers refer into the effects vector, so use them before another effect is recorded or
// clear() is called; either can leave them dangling.
std::vector<const Effect*> RecordingEffects::all(Effect::Kind kind) const {
    std::vector<const Effect*> list;
    for (const Effect& e : effects)
        if (e.kind == kind)
            list.push_back(&e);
    return list;
}

int RecordingEffects::count(Effect::Kind kind) const {
    return static_cast<int>(all(kind).size());
}

std::vector<int> RecordingEffects::sounds() const {
    std::vector<int> list;
    for (const Effect* e : all(Effect::Kind::PlaySound))
        list.push_back(e->value);
    return list;
}

std::vector<Alert> RecordingEffects::alerts() const {
    std::vector<Alert> list;
    // Alerts and hints are read in one pass rather than through two calls of all(), which would
    // lose their order relative to each other.
    for (const Effect& e : effects)
        if (e.kind == Effect::Kind::ShowAlert || e.kind == Effect::Kind::ShowHint)
            list.push_back(e.alert);
    return list;
}

bool RecordingEffects::logged(std::string_view line) const {
    // The whole line must match; a part of it is not enough.
    for (const std::string& l : logLines)
        if (l == line)
            return true;
    return false;
}

// Starts a fresh recording while the live views, touch state and bubble count stay, so later moves
// still find their views.
void RecordingEffects::clear() {
    effects.clear();
    logLines.clear();
}

} // namespace rules

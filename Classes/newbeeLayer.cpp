/*
 * Walks a new player through three fixed slides between an opening and a closing box. tutorialStep
 * selects both the views on screen and the cell whose touch passes, so the two have to change
 * together. OK on the opening box starts slide 1, step2() to step4() swap in the next views, and
 * OK on the closing box records the end and detaches the layer. Touches run through onTouchBegan,
 * letsThrough and cellAt, and refused ones replay the hint through nudge().
 */
#include "newbeeLayer.h"

#include "GameManager.h"
#include "Localized.h"
#include "VantorUserDefault_android.h"

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "rules/Profile.h"

#include <cmath>

namespace {

constexpr int kClosingButtonTag = 1;
constexpr int kColumns = 6;

GameManager& manager() {
    return *GameManager::sharedGameManager();
}

float layoutFactor(bool hdLayout) {
    return hdLayout ? 2.0f : 1.0f;
}

// One guided slide: where its highlight stands, how the hand moves on it, which caption it shows and the
// one cell whose touch reaches the board.
struct GuidedStep {
    const char* highlight;
    float offsetX, offsetY;           // from boardCenter, in units of a (the layout factor)
    engine::Vec2 start, p1, p2, loop; // in half-size units, through cePoint
    const char* caption;
    newbeeLayer::Cell cell;
};

// Offsets point at cell centres or borders of the board. For step 1, column 4 is centred at -156 +
// 4*52 + 26 = 78 and column 3 at 26, so x = 52 puts the highlight midway between them. Rows count
// from the top, so row 2 is centred at y = 26. Moving a highlight means checking the cell beside
// it too.
const GuidedStep kSteps[3] = {
    // Left in row 2: the item at column 4 into the empty cell at column 3.
    {"tbor1.png", 52, 26, {86, 40}, {86, 30}, {34, 30}, {86, 50}, "alerttext_intro1.png", {4, 2}},
    // Down in column 4: the item at row 0 towards the empty cell below.
    {"tbor2.png", 78, 78, {30, 152}, {30, 142}, {30, 90}, {30, 152}, "alerttext_intro2.png", {4, 0}},
    // Right in row 0.
    {"tbor3.png", -26, 130, {36, 40}, {36, 30}, {88, 30}, {36, 40}, "alerttext_intro3.png", {0, 0}},
};

} // namespace

newbeeLayer::Ptr newbeeLayer::create() {
    return engine::makeNode<newbeeLayer>();
}

bool newbeeLayer::init() {
    if (!engine::Layer::init())
        return false;
    // A placeholder until the owner sets the real centre, which must happen before the first OK
    // because showGuidedStep reads it once to place the highlight.
    boardCenter = {0, 0};
    showBox("alerttext_intro0.png", false);
    tutorialStep = kIntroBox;

    // The filter: claims every touch but the one the current step asks for.
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(engine::kMenuTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

// Text, menu and button all hang below the box sprite, so removing the box clears everything. box_
// and okButton_ are overwritten here, so earlier views must be removed first.
void newbeeLayer::showBox(const char* textStem, bool closing) {
    const engine::Size win = engine::Director::instance().getWinSize();
    auto box = engine::Sprite::create("alert_bg.png");
    box->setPosition(win.width / 2, win.height / 2);
    addChild(box);

    auto text = engine::Sprite::create(localized(textStem));
    text->setPosition(ce(136, 106));
    box->addChild(text);

    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    box->addChild(menu);
    // The callback holds a plain pointer: a shared one would form a cycle from the layer through
    // box, menu and button back to the layer.
    auto ok = engine::MenuItemImage::create("alert_ok_1.png", "alert_ok_2.png",
                                            [this](engine::Node* sender) { on_click(sender); });
    ok->setPosition(ce(136, 38));
    if (closing)
        ok->setTag(kClosingButtonTag);
    auto label = engine::Sprite::create(localized("alert_ok.png"));
    label->setPosition(ce(44, 22));
    ok->addChild(label, 1);
    menu->addItem(ok);

    box_ = box;
    okButton_ = ok;
}

void newbeeLayer::on_click(engine::Node* sender) {
    // Keep the button (and its menu) alive until its call-back has returned.
    auto keepBox = box_.lock();
    // Detaching the layer below may drop the last outside reference to it, so this one keeps it
    // alive until the function returns.
    auto keepSelf = sharedPtr();
    if (keepBox)
        keepBox->removeFromParent(true);
    box_.reset();
    okButton_.reset();

    if (sender && sender->getTag() == kClosingButtonTag) {
        rules::finishTutorial(*VantorUserDefault_android::sharedUserDefault());
        tutorialStep = kFinished;
        removeFromParent(true);
        return;
    }
    tutorialStep = 1;
    showGuidedStep(1);
}

// The hand needs no removal of its own because it is a child of the highlight that box_ refers to.
void newbeeLayer::removeStepViews() {
    if (auto box = box_.lock())
        box->removeFromParent(true);
    if (auto caption = caption_.lock())
        caption->removeFromParent(true);
    box_.reset();
    caption_.reset();
    hand_.reset();
    okButton_.reset();
}

// The step must be 1 to 3, as it indexes kSteps unchecked. The previous views must already be
// gone, since box_, caption_ and hand_ are replaced without removing what they pointed to.
void newbeeLayer::showGuidedStep(int step) {
    const GuidedStep& s = kSteps[step - 1];
    const bool hd = manager().hdLayout;
    const float a = layoutFactor(hd);

    auto highlight = engine::Sprite::create(s.highlight);
    highlight->setPosition(boardCenter + engine::Vec2{s.offsetX * a, s.offsetY * a});
    addChild(highlight);

    auto hand = engine::Sprite::create("thand.png");
    hand->setOpacity(0);
    hand->setAnchorPoint({0.2f, 1.0f});
    highlight->addChild(hand);
    runHand(*hand, step);

    const engine::Size win = engine::Director::instance().getWinSize();
    auto panel = engine::Sprite::create("tbor0.png");
    panel->setPosition(win.width / 2, win.height / 2 - (hd ? 300.0f : 150.0f));
    addChild(panel);
    auto caption = engine::Sprite::create(localized(s.caption));
    caption->setPosition(ce(130, 56));
    panel->addChild(caption);

    box_ = highlight;
    caption_ = panel;
    hand_ = hand;
    // The resting position, kept so that nudge() can return here even when a shake is cut off
    // halfway.
    highlightAt_ = highlight->getPosition();
}

// One round takes 2.01 seconds: fade in while moving to p1, pause, slide to p2, fade out, then
// jump to loop while invisible. Only the first round begins at start; in step 1 that is (86, 40),
// while later rounds begin at (86, 50). Old actions are stopped first, or two loops would pull at
// the same hand.
void newbeeLayer::runHand(engine::Sprite& hand, int step) {
    const GuidedStep& s = kSteps[step - 1];
    hand.stopAllActions();
    hand.setPosition(ce(s.start.x, s.start.y));
    hand.runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::Spawn::create(
            {engine::MoveTo::create(0.5f, ce(s.p1.x, s.p1.y)), engine::FadeTo::create(0.5f, 255)}),
        engine::DelayTime::create(0.5f),
        engine::MoveTo::create(0.5f, ce(s.p2.x, s.p2.y)),
        engine::FadeTo::create(0.5f, 0),
        engine::MoveTo::create(0.01f, ce(s.loop.x, s.loop.y)),
    })));
}

void newbeeLayer::nudge() {
    if (tutorialStep < 1 || tutorialStep > 3)
        return;
    auto highlight = box_.lock();
    auto hand = hand_.lock();
    if (!highlight || !hand)
        return;
    // The hand in full view at the start of its slide, then the slide as before.
    runHand(*hand, tutorialStep);
    hand->setOpacity(255);
    // A shake of a few points either way, back exactly where the step put it (a nudge during a nudge too).
    constexpr float kShake = 10, kBeat = 0.05f;
    highlight->stopAllActions();
    highlight->setPosition(highlightAt_);
    highlight->runAction(engine::Sequence::create({
        engine::MoveTo::create(kBeat, highlightAt_ + engine::Vec2{kShake, 0}),
        engine::MoveTo::create(kBeat, highlightAt_ - engine::Vec2{kShake, 0}),
        engine::MoveTo::create(kBeat, highlightAt_ + engine::Vec2{kShake / 2, 0}),
        engine::MoveTo::create(kBeat, highlightAt_),
    }));
}

void newbeeLayer::step2() {
    removeStepViews();
    tutorialStep = 2;
    showGuidedStep(2);
}

void newbeeLayer::step3() {
    removeStepViews();
    tutorialStep = 3;
    showGuidedStep(3);
}

void newbeeLayer::step4() {
    tutorialStep = kClosingBox;
    // Has to come before showBox, which points box_ at the new box; the other way round the new
    // box would be removed and the highlight left behind.
    removeStepViews();
    showBox("alerttext_intro4.png", true);
}

// Shifts the point so the board's bottom left corner is the origin, then divides by the cell size;
// y grows upwards while rows count down, hence the subtraction. With the centre at (160, 240) and
// no HD, (250, 275) becomes (246, 191), giving column 246 / 52 = 4 and row 5 - 191 / 52 = 2. The
// negated range test also turns away NaN, which must not reach the integer casts.
std::optional<newbeeLayer::Cell> newbeeLayer::cellAt(engine::Vec2 location, engine::Vec2 boardCenter,
                                                     bool hdLayout) {
    const float a = layoutFactor(hdLayout);
    const float cell = 52 * a;
    const float board = 312 * a;
    const float x = location.x - (boardCenter.x - board / 2);
    const float y = location.y - (boardCenter.y - board / 2);
    // The right and top edges belong to no cell: they would give column 6 or row -1.
    if (!(x >= 0 && y >= 0 && x < board && y < board))
        return std::nullopt;
    const int cellSize = static_cast<int>(cell);
    const int column = static_cast<int>(std::trunc(x)) / cellSize;
    const int row = kColumns - 1 - static_cast<int>(std::trunc(y)) / cellSize;
    return Cell{column, row};
}

std::optional<newbeeLayer::Cell> newbeeLayer::cellLetThrough(std::int32_t step) {
    if (step < 1 || step > 3)
        return std::nullopt;
    return kSteps[step - 1].cell;
}

bool newbeeLayer::letsThrough(engine::Vec2 location) const {
    const auto cell = cellAt(location, boardCenter, manager().hdLayout);
    if (!cell)
        return false;
    // Once finished, any cell on the board passes, but points outside it are still refused by the
    // check above.
    if (tutorialStep == kFinished)
        return true;
    // During either box there is no wanted cell, so the board gets no touch at all.
    const auto wanted = cellLetThrough(tutorialStep);
    return wanted && *wanted == *cell;
}

bool newbeeLayer::onTouchBegan(engine::Touch& touch) {
    const engine::Vec2 location = touch.getLocation();
    if (const auto cell = cellAt(location, boardCenter, manager().hdLayout))
        engine::log("%f,%f", double(cell->column), double(cell->row));
    // Returning false leaves the touch unclaimed so it can travel on to the board; returning true
    // claims it, and the swallowing set in init() stops it there.
    if (letsThrough(location))
        return false;
    nudge();
    return true;
}

std::optional<PopupInfo::WindowPoint> newbeeLayer::okButtonInWindow() const {
    auto ok = okButton_.lock();
    if (!ok || (tutorialStep != kIntroBox && tutorialStep != kClosingBox))
        return std::nullopt;
    // The button's centre in its own coordinates, converted through its parents to world space.
    const engine::Size s = ok->getContentSize();
    const engine::Vec2 p = ok->convertToWorldSpace({s.width / 2, s.height / 2});
    return PopupInfo::WindowPoint{p.x, p.y};
}

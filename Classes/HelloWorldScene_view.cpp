// The board screen's tree and HUD: background, board image, labels, the tool buttons with their count
// badges, the pop-ups the rules open, and the effects that only pass on to the game manager.
#include "HelloWorldScene_view.h"

#include <cstdio>

#include "GalleryLayer.h"
#include "GameManager.h"
#include "GameOver.h"
#include "Tags.h"
#include "engine/Action.h"
#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "newbeeLayer.h"

using namespace engine;

namespace {
// The pop-ups that may open over the whole scene (collection, help, alerts) stand at this z-order.
constexpr int kPopupZOrder = 10000;
// The moves pill, in the moves icon's space: its left end under the icon's circle (the circle spans 2..73
// around y 40), and the room it leaves past a count's last digit when the count outgrows it.
constexpr float kMovesPillLeft = 12;
constexpr float kMovesPillTail = 16;
} // namespace

BoardView::BoardView(Layer& layer, BoardTurns& turns, rules::ToolArm& arm)
    : layer_(layer), turns_(turns), arm_(arm) {}

// Dereferences a pointer that is null until build() sets it, so nothing that reaches the rules may
// run before then.
rules::GameRules& BoardView::rules() const {
    return *rules_;
}

// The raw pointers would dangle once the layer has dropped its children; as nulls they are caught
// by the checks in showStepsLeft, setMenusEnabled, clearMarks and others. The weak pointers expire
// by themselves, and rules_ keeps naming the last game until the next build.
void BoardView::reset() {
    views_.clear();
    backColorLayer_ = nullptr;
    boardImage_ = itemLayer_ = emptyMarker_ = bubbleLayer_ = markerLayer_ = bottleView_ = nullptr;
    movesPill_ = nullptr;
    scoreLabel_ = movesLabel_ = goldLabel_ = dazhaoLabel_ = nullptr;
    shuffleCountLabel_ = bombCountLabel_ = twoCountLabel_ = nullptr;
    hudMenu_ = toolMenu_ = nullptr;
    settingsButton_ = shuffleButton_ = dazhaoButton_ = nullptr;
    bombButton_ = twoButton_ = nullptr;
}

// --- screen build ----------------------------------------------------------------------------------------

void BoardView::build(rules::GameRules& game, Buttons buttons) {
    // Set first, because the background colour, score, moves and badges below are all read through
    // rules().
    rules_ = &game;
    GameManager* gm = GameManager::sharedGameManager();
    const Size win = Director::instance().getWinSize();
    const float w = win.width, h = win.height;
    const bool hd = gm->hdLayout;

    auto background = Sprite::create("main_bg.png");
    background->setPosition(w / 2, h / 2);
    layer_.addChild(background, 0);
    // At z -1 inside the background it is drawn behind that picture, so the colour shows only
    // where the picture is transparent.
    auto colour = LayerColor::create(Color4B{255, 255, 255, 255}, 768, 1136);
    backColorLayer_ = colour.get();
    background->addChild(colour, -1);
    setBackgroundColour(rules().randomBackColor());

    auto board = Sprite::create("624.png");
    // The board's place depends on the layout. In the tall one it sits 56 below the middle: in a
    // window 1136 high that is 568 - 56 = 512.
    if (!hd)
        board->setPosition(w / 2, 212);
    else if (!gm->tallLayout)
        board->setPosition(w / 2, 456);
    else
        board->setPosition(w / 2, h / 2 - 56);
    layer_.addChild(board, 500);
    boardImage_ = board.get();
    // The moves icon, the tool buttons and the power views are placed relative to this point, so
    // it must be known before they are built.
    boardPosition_ = board->getPosition();
    const Vec2 P = boardPosition_;

    // The cells go in before the marker and the item layer. None of these is given a z-order, so
    // the order of adding keeps the cells underneath.
    showBackGround();

    auto marker = Sprite::create("cell_empty.png");
    emptyMarker_ = marker.get();
    boardImage_->addChild(marker);

    // Items falling in from above and the copies wrapping round in a rotation show only on the board.
    auto items = ClippingNode::create(board->getContentSize());
    itemLayer_ = items.get();
    boardImage_->addChild(items);

    auto scoreTitle = Sprite::create("text_score.png");
    scoreTitle->setPosition(hd ? Vec2{w / 2 - 260, h - 26} : Vec2{w / 2 - 130, h - 13});
    layer_.addChild(scoreTitle, 350);

    auto score = LabelAtlas::create("0", "number_score.png", hd ? 36 : 18, hd ? 48 : 24, '0');
    score->setAnchorPoint({0, 0.5f});
    score->setPosition(hd ? Vec2{w / 2 - 304, h - 60} : Vec2{w / 2 - 152, h - 30});
    layer_.addChild(score, 350);
    scoreLabel_ = score.get();
    // The starting score comes from the saved settings under the game's prefix, while refreshHud
    // later takes it from the board itself.
    showScore(rules().settings().getIntegerForKey(rules().prefix() + "score", 0));

    auto moves = Sprite::create("moves.png");
    moves->setPosition(P + Vec2{-260, 368});
    layer_.addChild(moves, 350);
    char text[32];
    std::snprintf(text, sizeof text, "%i", rules().board().stepLeft);
    // The pill's rounded left end lies under the icon's circle, so the window's edge never cuts it.
    auto pill = Sprite::create("moves_pill.png");
    pill->setAnchorPoint({0, 0.5f});
    pill->setPosition(kMovesPillLeft, 40);
    moves->addChild(pill, -1);
    movesPill_ = pill.get();
    auto movesLabel = LabelAtlas::create(text, "number_moves.png", hd ? 40 : 20, hd ? 56 : 28, '0');
    movesLabel->setAnchorPoint({0, 0.5f});
    movesLabel->setPosition(80, 40);
    moves->addChild(movesLabel);
    movesLabel_ = movesLabel.get();
    // Comes after both the pill and the label are stored: showStepsLeft returns early without the
    // label and cannot stretch a missing pill.
    rules().updateStepLabel();

    auto bubbles = Layer::create();
    bubbleLayer_ = bubbles.get();
    // Bubbles at 1 lie over the items, and target marks at 2 lie over the bubbles.
    boardImage_->addChild(bubbles, 1);
    auto marks = Layer::create();
    markerLayer_ = marks.get();
    boardImage_->addChild(marks, 2);

    // buildHud goes first because it creates the tool menu that buildToolButtons adds its items
    // to.
    buildHud(buttons);
    buildToolButtons(buttons);
    buildPowerViews();
}

void BoardView::showBackGround() {
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            auto cell = Sprite::create("cell_normal.png");
            // Cells are 104 apart, counted from the top left. Column 0, row 0 is centred at (52,
            // 572), and column 5, row 5 at (572, 52), which fills a board 624 wide and high.
            cell->setPosition(104.0f * i + 52, 572.0f - 104.0f * j);
            boardImage_->addChild(cell);
        }
    }
}

void BoardView::buildHud(const Buttons& buttons) {
    GameManager* gm = GameManager::sharedGameManager();
    const Size win = Director::instance().getWinSize();
    const float w = win.width, h = win.height;
    const bool hd = gm->hdLayout;

    auto hud = Menu::create();
    hud->setPosition(0, 0);
    layer_.addChild(hud, 350);
    hudMenu_ = hud.get();
    auto tools = Menu::create();
    tools->setPosition(0, 0);
    layer_.addChild(tools, 0);
    toolMenu_ = tools.get();

    // The function is copied into the call-back, because the Buttons passed in are gone once
    // build() returns while the menu item lives on.
    auto settings = MenuItemImage::create("button_setup_1.png", "button_setup_2.png",
                                          [pause = buttons.pause](Node*) { pause(); });
    settings->setPosition(hd ? Vec2{w / 2 + 276, h - 52} : Vec2{w / 2 + 138, h - 26});
    hudMenu_->addItem(settings);
    settingsButton_ = settings.get();

    // A menu item without a handler: it only carries the gold count.
    auto gold = MenuItemImage::create("gold_bg.png", "", nullptr);
    gold->setPosition(hd ? Vec2{w / 2 + 80, h - 52} : Vec2{w / 2 + 40, h - 26});
    gold->setTag(1);
    hudMenu_->addItem(gold);
    auto goldLabel = LabelAtlas::create("0", "number_coin.png", hd ? 22 : 11, hd ? 24 : 12, '0');
    goldLabel->setPosition(68, 24);
    // Anchored at its left edge, so a longer number grows to the right and its first digit stays
    // put.
    goldLabel->setAnchorPoint({0, 0.5f});
    gold->addChild(goldLabel);
    goldLabel_ = goldLabel.get();
    updateGoldLabel();
}

// --- tool buttons ------------------------------------------------------------------------------------------

void BoardView::addToolBadge(Node* button, const char* iconOn, const char* iconOff, int iconZ) {
    // Both icons stand on the same spot, and setToolBadge shows one of them by opacity. The tags
    // are how it finds them again, so they must match the ones used there.
    auto on = Sprite::create(iconOn);
    on->setPosition(60, 44);
    button->addChild(on, iconZ, tags::kToolIconOn);
    auto off = Sprite::create(iconOff);
    off->setPosition(60, 44);
    button->addChild(off, iconZ, tags::kToolIconOff);
    auto badge = Sprite::create("icbg.png");
    badge->setPosition(100, 68);
    button->addChild(badge, 1, tags::kToolBadge);
}

void BoardView::buildToolButtons(const Buttons& buttons) {
    const bool hd = GameManager::sharedGameManager()->hdLayout;
    const Vec2 P = boardPosition_;
    auto countLabel = [hd](Node* button) {
        auto label = LabelAtlas::create("0", "number_ic.png", hd ? 14 : 7, hd ? 18 : 9, '0');
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(22, 26);
        // Looks the badge up by its tag, so addToolBadge must already have run for this button.
        // The count stands in the badge's own space.
        button->getChildByTag(tags::kToolBadge)->addChild(label);
        return label.get();
    };

    auto shuffle = MenuItemImage::create("item_shuffle_1.png", "item_shuffle_2.png",
                                         [tap = buttons.shuffle](Node*) { tap(); });
    shuffle->setPosition(P + Vec2{-244, -372});
    addToolBadge(shuffle.get(), "item_shuffle_icon1.png", "item_shuffle_icon2.png", 0);
    shuffleCountLabel_ = countLabel(shuffle.get());
    toolMenu_->addItem(shuffle);
    shuffleButton_ = shuffle.get();
    // Only now, with both the button and its count label stored; setToolBadge does nothing while
    // either is null.
    updateToolBadge(rules::Tool::Shuffle);

    // The first picture is the tool at rest, the second the armed one; showToolArmed selects
    // between them by index.
    auto two = MenuItemToggle::create([tap = buttons.two](Node*) { tap(); },
                                      {MenuItemImage::create("item_two_1.png", "", nullptr),
                                       MenuItemImage::create("item_two_2.png", "", nullptr)});
    two->setPosition(P + Vec2{-124, -372});
    addToolBadge(two.get(), "item_two_icon1.png", "item_two_icon2.png", 1);
    twoCountLabel_ = countLabel(two.get());
    toolMenu_->addItem(two);
    twoButton_ = two.get();
    updateToolBadge(rules::Tool::Two);

    auto bomb = MenuItemToggle::create([tap = buttons.bomb](Node*) { tap(); },
                                       {MenuItemImage::create("item_bomb_1.png", "", nullptr),
                                        MenuItemImage::create("item_bomb_2.png", "", nullptr)});
    bomb->setPosition(P + Vec2{-4, -372});
    addToolBadge(bomb.get(), "item_bomb_icon1.png", "item_bomb_icon2.png", 1);
    bombCountLabel_ = countLabel(bomb.get());
    toolMenu_->addItem(bomb);
    bombButton_ = bomb.get();
    updateToolBadge(rules::Tool::Bomb);
}

void BoardView::setToolBadge(Node* button, LabelAtlas* label, int count) {
    if (!button || !label)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%i", count);
    label->setString(text);
    // Only a count of exactly zero gives the empty look: the off icon appears, and the on icon,
    // the badge and the number all become transparent. The nodes stay in the tree, so a later
    // count can bring them back.
    const bool none = count == 0;
    if (auto on = button->getChildByTag(tags::kToolIconOn))
        on->setOpacity(none ? 0 : 255);
    if (auto off = button->getChildByTag(tags::kToolIconOff))
        off->setOpacity(none ? 255 : 0);
    if (auto badge = button->getChildByTag(tags::kToolBadge))
        badge->setOpacity(none ? 0 : 255);
    label->setOpacity(none ? 0 : 255);
}

void BoardView::showToolCount(rules::Tool tool, int count) {
    switch (tool) {
    case rules::Tool::Shuffle:
        setToolBadge(shuffleButton_, shuffleCountLabel_, count);
        break;
    case rules::Tool::Bomb:
        setToolBadge(bombButton_, bombCountLabel_, count);
        break;
    case rules::Tool::Two:
        setToolBadge(twoButton_, twoCountLabel_, count);
        break;
    }
}

void BoardView::updateToolBadge(rules::Tool tool) {
    showToolCount(tool, rules().toolCount(tool));
}

void BoardView::showToolArmed(rules::Tool tool, bool armed) {
    // Shuffle has no armed state to show, so it ends up as null and nothing changes.
    MenuItemToggle* button = tool == rules::Tool::Bomb  ? bombButton_
                             : tool == rules::Tool::Two ? twoButton_
                                                        : nullptr;
    if (button)
        button->setSelectedIndex(armed ? 1 : 0);
}

// Adds to the marks already standing; clearMarks is what takes them away. The layer for them must
// exist, so build() comes first.
void BoardView::showMarks(rules::Tool tool, const std::vector<int>& cells) {
    const char* image = tool == rules::Tool::Bomb ? "bomb.png" : "gross.png";
    for (int i : cells) {
        auto mark = Sprite::create(image);
        const rules::Point c = rules::getPositionFromIDX(i);
        mark->setPosition(c.x, c.y);
        markerLayer_->addChild(mark);
    }
}

void BoardView::clearMarks() {
    if (markerLayer_)
        markerLayer_->removeAllChildren(true);
}

void BoardView::setMenusEnabled(bool enabled) {
    if (hudMenu_)
        hudMenu_->setEnabled(enabled);
    if (toolMenu_)
        toolMenu_->setEnabled(enabled);
}

MenuItem* BoardView::button(const std::string& name) const {
    if (name == "shuffle")
        return shuffleButton_;
    if (name == "two")
        return twoButton_;
    if (name == "bomb")
        return bombButton_;
    if (name == "power")
        return dazhaoButton_;
    if (name == "pause")
        return settingsButton_;
    return nullptr;
}

// --- labels ------------------------------------------------------------------------------------------------

void BoardView::updateGoldLabel() {
    // The gold key carries no game prefix, unlike the score's, so one amount serves whatever
    // prefix the rules use.
    showGold(rules().settings().getIntegerForKey("gold", 0));
}

void BoardView::refreshHud() {
    const rules::Board& b = rules().board();
    showScore(b.score);
    rules().updateStepLabel();
    updateGoldLabel();
    updateToolBadge(rules::Tool::Shuffle);
    updateToolBadge(rules::Tool::Bomb);
    updateToolBadge(rules::Tool::Two);
    // Passes -1 when the power is not running, which hides the counter whatever value dazhaoLeft
    // still holds.
    showPowerMovesLeft(b.dazhaoying ? b.dazhaoLeft : -1);
    showPowerOverlay(b.dazhaoying);
    rules().updateBigOpcity();
}

void BoardView::showStepsLeft(int stepLeft) {
    if (!movesLabel_)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%i", stepLeft);
    movesLabel_->setString(text);
    // One width for counts of up to three digits (150 down to 1 keeps it still); a longer count stretches
    // it to end just past its last digit.
    if (movesPill_) {
        // The content size ignores scaling, so repeated calls do not stretch an already stretched
        // pill further.
        const float natural = movesPill_->getContentSize().width;
        // The label starts at 80, so the width needed is 80 + text + 16 - 12. Four digits of 40
        // give 244; a pill 204 wide would then be scaled by about 1.2. A zero width keeps the
        // scale at 1 and avoids dividing by it.
        const float needed = movesLabel_->getPositionX() + movesLabel_->getContentSize().width +
                             kMovesPillTail - kMovesPillLeft;
        movesPill_->setScaleX(natural > 0 && needed > natural ? needed / natural : 1.0f);
    }
    // Ends a warning pulse left from the previous count and undoes its tint. Without this a count
    // raised from 9 to 14 would keep blinking, and each low count would add another pulse.
    movesLabel_->stopAllActions();
    movesLabel_->setColor(colors::white);
    if (stepLeft <= 9) {
        movesLabel_->runAction(RepeatForever::create(
            Sequence::create({TintTo::create(0.5f, 255, 0, 0), TintTo::create(0.5f, 255, 255, 255)})));
    }
}

void BoardView::showScore(int score) {
    if (!scoreLabel_)
        return;
    char text[32];
    // Outside English a ';' follows the number. In a strip that starts at '0' it selects the glyph
    // two places past '9'.
    std::snprintf(text, sizeof text, GameManager::sharedGameManager()->isEnglish ? "%i" : "%i;", score);
    scoreLabel_->setString(text);
}

void BoardView::showGold(int gold) {
    if (!goldLabel_)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%i", gold);
    goldLabel_->setString(text);
}

void BoardView::setBackgroundColour(rules::Colour colour) {
    if (backColorLayer_)
        backColorLayer_->setColor(Color3B{colour.red, colour.green, colour.blue});
}

// --- flow effects ------------------------------------------------------------------------------------------

void BoardView::disarmTool(rules::Tool tool) {
    // Hands itself over as the tool view, so the arming can clear the marks and reset the button
    // through this same object.
    arm_.disarm(tool, *this);
}

// Leaves the menus as they are, unlike setTouchEnabled.
void BoardView::startTouch() {
    layer_.setTouchEnabled(true);
    touchOn_ = true;
}

void BoardView::setTouchEnabled(bool enabled) {
    layer_.setTouchEnabled(enabled);
    // Kept in step with the layer's switch, since isTouchOn() and through it the inspector's idle
    // test read this flag.
    touchOn_ = enabled;
    setMenusEnabled(enabled);
    engine::log(enabled ? "touch enabled" : "touch disabled");
}

void BoardView::advanceTutorial() {
    // The cast yields null when no tutorial stands on the layer, so an ordinary board leaves here.
    auto tutorial = std::dynamic_pointer_cast<newbeeLayer>(layer_.getChildByTag(tags::kTutorial));
    if (!tutorial)
        return;
    engine::log("newbee 2");
    // Read once before any step runs, so one call advances by one step at most: stage 1 leads to
    // step 2, stage 2 to step 3, stage 3 to step 4. Other stages are left alone.
    const int stage = tutorial->getTutorialStep();
    if (stage == 3) {
        engine::log("step4");
        tutorial->step4();
    } else if (stage == 2) {
        engine::log("step3");
        tutorial->step3();
    } else if (stage == 1) {
        engine::log("step2");
        tutorial->step2();
    }
}

void BoardView::playSound(int effect) {
    GameManager::sharedGameManager()->play(effect);
}

void BoardView::showAlert(rules::Alert kind) {
    AlertAnswers answers;
    // The game is held by plain pointer and the layer by weak pointer, so the rules must live as
    // long as the layer does. Other kinds of alert go out with empty answers.
    if (kind == rules::Alert::NoEnergy) {
        // OK fills the meter for gold and fires, on this board if it is still there.
        answers.ok = [board = layer_.weak_from_this(), game = &rules()] {
            if (board.lock())
                game->buyDazhao();
        };
    }
    GameManager::sharedGameManager()->alert(static_cast<int>(kind), std::move(answers));
}

void BoardView::showHint(rules::Alert kind) {
    // Sent without answers, so even a NoEnergy hint offers no purchase.
    GameManager::sharedGameManager()->alert(static_cast<int>(kind));
}

void BoardView::log(std::string_view line) {
    engine::logText(line); // formatted already
}

// Goes through the turn scheduler, so a pop-up still waiting counts as a pending step.
void BoardView::openCollectionDetail(int entry, float delay) {
    // The entry is the one made now; a second item made before the pop-up opens gets its own.
    turns_.schedule([this, entry] { showCollectionDetail(entry); }, delay);
}

void BoardView::showCollectionDetail(int entry) {
    auto detail = DetailLayer::create();
    if (!detail)
        return;
    GameManager::sharedGameManager()->popups.push_back(detail.get());
    detail->setup(entry);
    // On top of the stack, so on top of the screen: above a collection or alert opened on the scene
    // since the item was made.
    auto scene = Director::instance().getRunningScene();
    // If the layer does not stand directly on the running scene, the pop-up goes on the layer
    // instead, so it cannot land on some other screen.
    if (scene && layer_.getParent() == scene.get())
        scene->addChild(detail, kPopupZOrder);
    else
        layer_.addChild(detail, kPopupZOrder);
}

// --- end of the game ---------------------------------------------------------------------------------------

void BoardView::openResults() {
    const Size win = Director::instance().getWinSize();
    auto panel = GameOver::create();
    if (panel) {
        // Asked only while this board is still there.
        const std::weak_ptr<Node> board = layer_.weak_from_this();
        // Both hooks check the board first, because the panel may call them later. The second also
        // requires an ended game, so it cannot force the hand-over on one still being played.
        panel->setHooks({[board, this] {
                             if (board.lock())
                                 updateGoldLabel();
                         },
                         [board, game = rules_] {
                             // The ended game's hand-over made now rather than at its pending step.
                             if (board.lock() && game->gameEnded())
                                 game->resume(rules::NextStep::GameOver);
                         }});
        // Scaled to nothing, the panel is in the tree but unseen until revealResults grows it.
        panel->setScale(0);
        layer_.addChild(panel, GameOver::kZOrderOnBoard);
        resultsPanel_ = panel;
    }
    // The music stops and the particles play even when no panel could be made.
    Director::instance().audio().stopBackgroundMusic();
    for (int i = 1; i <= 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "zq_%i.plist", i);
        // An effect that cannot be loaded is skipped, and the others still play.
        if (auto particles = ParticleSystem::create(name)) {
            particles->setPosition(win.width / 2, win.height / 2);
            particles->setScale(2);
            layer_.addChild(particles, 1000);
        }
    }
}

void BoardView::revealResults(const std::vector<int>& tallies) {
    auto panel = std::dynamic_pointer_cast<GameOver>(resultsPanel_.lock());
    if (!panel)
        return;
    // The counts are handed over before the panel starts to grow, in the order the rules give
    // them.
    for (int count : tallies)
        panel->appendCount(count);
    panel->runAction(EaseBounceOut(ScaleTo::create(1.0f, 1.0f)));
}

// False before the results open and again once the panel is gone, because the weak pointer then
// yields nothing.
bool BoardView::resultsFinished() const {
    auto panel = std::dynamic_pointer_cast<GameOver>(resultsPanel_.lock());
    return panel && panel->isTallyFinished();
}

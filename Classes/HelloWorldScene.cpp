#include "HelloWorldScene.h"

#include <cstdio>

#include "GalleryLayer.h"
#include "GameManager.h"
#include "GameOver.h"
#include "MenuLayer.h"
#include "VantorUserDefault_android.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "newbeeLayer.h"
#include "rules/Random.h"

using namespace engine;

HelloWorld::HelloWorld() = default;
HelloWorld::~HelloWorld() = default;

HelloWorld::Ptr HelloWorld::create() {
    return makeNode<HelloWorld>();
}

Scene::Ptr HelloWorld::scene() {
    auto scene = Scene::create();
    auto layer = create();
    if (layer)
        scene->addChild(layer, 0, kTag);
    return scene;
}

HelloWorld* HelloWorld::running() {
    auto scene = Director::instance().getRunningScene();
    if (!scene)
        return nullptr;
    return dynamic_cast<HelloWorld*>(scene->getChildByTag(kTag).get());
}

bool HelloWorld::init() {
    if (!Layer::init())
        return false;
    GameManager* gm = GameManager::sharedGameManager();
    // A run started with a seed (scripted or reproduced games) deals the same boards every time.
    if (auto seed = Director::instance().launchOptions().seed)
        rules::Random::shared().seed(*seed);
    else
        rules::Random::shared().seedFromTime();
    rules_ = std::make_unique<rules::GameRules>(*VantorUserDefault_android::sharedUserDefault(), *this,
                                                gm->gameMode);
    Layer::setTouchEnabled(true);
    touchOn_ = true;
    rules_->board().moveMode = gm->gameMode;
    rules_->loadProfile();
    reloadUI();
    setKeypadEnabled(true);
    gm->popups.clear();
    return true;
}

std::string HelloWorld::languageImage(const std::string& name) const {
    return GameManager::sharedGameManager()->localizedImage(name);
}

// --- screen build ----------------------------------------------------------------------------------------

void HelloWorld::reloadUI() {
    removeAllChildren(true);
    rules_->forgetViews();
    views_.clear();
    movingThings_.clear();
    isMoving_ = false;
    // Every view reference went with the old tree.
    backColorLayer_ = nullptr;
    boardImage_ = emptyMarker_ = bubbleLayer_ = markerLayer_ = bottleView_ = nullptr;
    scoreLabel_ = movesLabel_ = goldLabel_ = dazhaoLabel_ = nullptr;
    shuffleCountLabel_ = bombCountLabel_ = twoCountLabel_ = nullptr;
    hudMenu_ = toolMenu_ = nullptr;
    settingsButton_ = shuffleButton_ = dazhaoButton_ = nullptr;
    bombButton_ = twoButton_ = nullptr;
    bombTargeting_ = twoTargeting_ = false;

    GameManager* gm = GameManager::sharedGameManager();
    const Size win = Director::instance().getWinSize();
    const float w = win.width, h = win.height;
    const bool hd = gm->hdLayout;

    auto background = Sprite::create("main_bg.png");
    background->setPosition(w / 2, h / 2);
    addChild(background, 0);
    auto colour = LayerColor::create(Color4B{255, 255, 255, 255}, 768, 1136);
    backColorLayer_ = colour.get();
    background->addChild(colour, -1);
    setBackgroundColour(rules_->randomBackColor());

    auto board = Sprite::create("624.png");
    if (!hd)
        board->setPosition(w / 2, 212);
    else if (!gm->tallLayout)
        board->setPosition(w / 2, 456);
    else
        board->setPosition(w / 2, h / 2 - 56);
    addChild(board, 500);
    boardImage_ = board.get();
    boardPosition_ = board->getPosition();
    const Vec2 P = boardPosition_;

    showBackGround();

    auto marker = Sprite::create("cell_empty.png");
    emptyMarker_ = marker.get();
    boardImage_->addChild(marker);

    auto scoreTitle = Sprite::create("text_score.png");
    scoreTitle->setPosition(hd ? Vec2{w / 2 - 260, h - 26} : Vec2{w / 2 - 130, h - 13});
    addChild(scoreTitle, 350);

    auto score = LabelAtlas::create("0", "number_score.png", hd ? 36 : 18, hd ? 48 : 24, '0');
    score->setAnchorPoint({0, 0.5f});
    score->setPosition(hd ? Vec2{w / 2 - 304, h - 60} : Vec2{w / 2 - 152, h - 30});
    addChild(score, 350);
    scoreLabel_ = score.get();
    showScore(rules_->settings().getIntegerForKey(rules_->prefix() + "score", 0));

    auto moves = Sprite::create("moves.png");
    moves->setPosition(P + Vec2{-260, 368});
    addChild(moves, 350);
    char text[32];
    std::snprintf(text, sizeof text, "%i", rules_->board().stepLeft);
    auto movesLabel = LabelAtlas::create(text, "number_moves.png", hd ? 40 : 20, hd ? 56 : 28, '0');
    movesLabel->setAnchorPoint({0, 0.5f});
    movesLabel->setPosition(80, 40);
    moves->addChild(movesLabel);
    movesLabel_ = movesLabel.get();
    updateStepLabel();

    auto bubbles = Layer::create();
    bubbleLayer_ = bubbles.get();
    boardImage_->addChild(bubbles, 1);
    auto marks = Layer::create();
    markerLayer_ = marks.get();
    boardImage_->addChild(marks, 2);

    buildHud();
    buildToolButtons();
    buildPowerViews();

    rules_->buildItemViews();
    rules_->reloadBubbles();

    if (rules_->settings().getBoolForKey("newbee", false)) {
        if (auto tutorial = newbeeLayer::create()) {
            tutorial->setBoardCenter(boardPosition_);
            addChild(tutorial, newbeeLayer::kZOrderOnBoard, kTutorialTag);
        }
    }

    rules_->updateEmptyGrid();
    rules_->turnRobots();
}

void HelloWorld::showBackGround() {
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            auto cell = Sprite::create("cell_normal.png");
            cell->setPosition(104.0f * i + 52, 572.0f - 104.0f * j);
            boardImage_->addChild(cell);
        }
    }
}

void HelloWorld::buildHud() {
    GameManager* gm = GameManager::sharedGameManager();
    const Size win = Director::instance().getWinSize();
    const float w = win.width, h = win.height;
    const bool hd = gm->hdLayout;

    auto hud = Menu::create();
    hud->setPosition(0, 0);
    addChild(hud, 350);
    hudMenu_ = hud.get();
    auto tools = Menu::create();
    tools->setPosition(0, 0);
    addChild(tools, 0);
    toolMenu_ = tools.get();

    auto settings = MenuItemImage::create("button_setup_1.png", "button_setup_2.png",
                                          [this](Node* sender) { onClickMenu(sender); });
    settings->setPosition(hd ? Vec2{w / 2 + 276, h - 52} : Vec2{w / 2 + 138, h - 26});
    hudMenu_->addItem(settings);
    settingsButton_ = settings.get();

    auto gold = MenuItemImage::create("gold_bg.png", "", nullptr);
    gold->setPosition(hd ? Vec2{w / 2 + 80, h - 52} : Vec2{w / 2 + 40, h - 26});
    gold->setTag(1);
    hudMenu_->addItem(gold);
    auto goldLabel = LabelAtlas::create("0", "number_coin.png", hd ? 22 : 11, hd ? 24 : 12, '0');
    goldLabel->setPosition(68, 24);
    goldLabel->setAnchorPoint({0, 0.5f});
    gold->addChild(goldLabel);
    goldLabel_ = goldLabel.get();
    updateGoldLabel();
}

void HelloWorld::updateGoldLabel() {
    showGold(rules_->settings().getIntegerForKey("gold", 0));
}

void HelloWorld::updateStepLabel() {
    rules_->updateStepLabel();
}

void HelloWorld::updateScoreLabel() {
    showScore(rules_->board().score);
}

void HelloWorld::refreshHud() {
    updateScoreLabel();
    updateStepLabel();
    updateGoldLabel();
    updateShuffleBtn();
    updateBombBtn();
    updateTwoBtn();
    const rules::Board& b = rules_->board();
    showPowerMovesLeft(b.dazhaoying ? b.dazhaoLeft : -1);
    showPowerOverlay(b.dazhaoying);
    updateBigOpcity();
}

void HelloWorld::showStepsLeft(int stepLeft) {
    if (!movesLabel_)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%i", stepLeft);
    movesLabel_->setString(text);
    movesLabel_->stopAllActions();
    movesLabel_->setColor(colors::white);
    if (stepLeft <= 9) {
        movesLabel_->runAction(RepeatForever::create(
            Sequence::create({TintTo::create(0.5f, 255, 0, 0), TintTo::create(0.5f, 255, 255, 255)})));
    }
}

void HelloWorld::showScore(int score) {
    if (!scoreLabel_)
        return;
    char text[32];
    std::snprintf(text, sizeof text, GameManager::sharedGameManager()->isEnglish ? "%i" : "%i;", score);
    scoreLabel_->setString(text);
}

void HelloWorld::showGold(int gold) {
    if (!goldLabel_)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%i", gold);
    goldLabel_->setString(text);
}

void HelloWorld::setBackgroundColour(rules::Colour colour) {
    if (backColorLayer_)
        backColorLayer_->setColor(Color3B{colour.red, colour.green, colour.blue});
}

// --- pop-ups and keys --------------------------------------------------------------------------------------

void HelloWorld::onClickMenu(Node* /*sender*/) {
    GameManager* gm = GameManager::sharedGameManager();
    gm->play(1);
    auto menu = MenuLayer::create();
    if (!menu)
        return;
    addChild(menu, 600);
    gm->popups.push_back(menu.get());
}

void HelloWorld::playAnimate() {
    playAnimate(rules_->board().collectionIndex + 1);
}

void HelloWorld::playAnimate(int entry) {
    auto detail = DetailLayer::create();
    if (!detail)
        return;
    GameManager::sharedGameManager()->popups.push_back(detail.get());
    detail->setup(entry);
    addChild(detail, 10000);
}

void HelloWorld::openCollectionDetail(int entry, float delay) {
    // The entry is the one made now; a second item made before the pop-up opens gets its own.
    schedulePending([this, entry] { playAnimate(entry); }, delay);
}

void HelloWorld::keyBackClicked() {
    GameManager* gm = GameManager::sharedGameManager();
    engine::log("Android- KeyBackClicked!");
    engine::log("popups %i", static_cast<int>(gm->popups.size()));
    if (Node* results = resultsPanel(); results && results->getParent() == this)
        return;
    if (gm->popups.empty()) {
        gm->popups.clear();
        onClickMenu(nullptr);
        return;
    }
    gm->play(1);
    Node* topLayer = gm->popups.back();
    Node::Ptr top = topLayer ? topLayer->sharedPtr() : nullptr;
    gm->popups.pop_back();
    if (top) {
        if (bombTargeting_)
            bomb();
        if (twoTargeting_)
            two();
        top->removeFromParent(true);
    }
}

void HelloWorld::keyMenuClicked() {
    engine::log("Android- keyMenuClicked!");
}

// --- end of the game ---------------------------------------------------------------------------------------

void HelloWorld::openResults() {
    const Size win = Director::instance().getWinSize();
    auto panel = GameOver::create();
    if (panel) {
        panel->setScale(0);
        addChild(panel, GameOver::kZOrderOnBoard);
        resultsPanel_ = panel;
    }
    Director::instance().audio().stopBackgroundMusic();
    for (int i = 1; i <= 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "zq_%i.plist", i);
        if (auto particles = ParticleSystem::create(name)) {
            particles->setPosition(win.width / 2, win.height / 2);
            particles->setScale(2);
            addChild(particles, 1000);
        }
    }
}

void HelloWorld::revealResults(const std::vector<int>& tallies) {
    auto panel = std::dynamic_pointer_cast<GameOver>(resultsPanel_.lock());
    if (!panel)
        return;
    for (int count : tallies)
        panel->appendCount(count);
    panel->runAction(EaseBounceOut(ScaleTo::create(1.0f, 1.0f)));
}

bool HelloWorld::isIdle() const {
    if (touchOn_)
        return true;
    auto panel = std::dynamic_pointer_cast<GameOver>(resultsPanel_.lock());
    return panel && panel->isTallyFinished();
}

// --- turn driving ------------------------------------------------------------------------------------------

void HelloWorld::schedulePending(std::function<void()> fn, float delay) {
    auto id = std::make_shared<TimerId>(0);
    *id = scheduleOnce(
        [this, id, fn = std::move(fn)] {
            pendingSteps_.erase(*id);
            fn();
        },
        delay);
    pendingSteps_.insert(*id);
}

void HelloWorld::runTurn(rules::Continuation next) {
    if (next.next == rules::NextStep::None)
        return;
    const rules::NextStep step = next.next;
    schedulePending([this, step] { runTurn(rules_->resume(step)); }, next.delay);
}

// --- flow effects ------------------------------------------------------------------------------------------

void HelloWorld::setTouchEnabled(bool enabled) {
    if (enabled)
        enableTouch();
    else
        disableTouch();
}

void HelloWorld::advanceTutorial() {
    auto tutorial = std::dynamic_pointer_cast<newbeeLayer>(getChildByTag(kTutorialTag));
    if (!tutorial)
        return;
    engine::log("newbee 2");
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

void HelloWorld::playSound(int effect) {
    GameManager::sharedGameManager()->play(effect);
}

void HelloWorld::showAlert(rules::Alert kind) {
    GameManager::sharedGameManager()->alert(static_cast<int>(kind));
}

void HelloWorld::showHint(rules::Alert kind) {
    GameManager::sharedGameManager()->alert(static_cast<int>(kind));
}

void HelloWorld::log(std::string_view line) {
    engine::log("%.*s", static_cast<int>(line.size()), line.data());
}

// --- geometry for the runner -----------------------------------------------------------------------------

Vec2 HelloWorld::cellCentreInWindow(int column, int row) const {
    const rules::Point p = rules::convertToPoint({static_cast<float>(column), static_cast<float>(row)});
    return boardPosition_ - Vec2{rules::BOARD_SIZE / 2, rules::BOARD_SIZE / 2} + Vec2{p.x, p.y};
}

std::optional<Vec2> HelloWorld::buttonCentreInWindow(const std::string& name) const {
    MenuItem* item = nullptr;
    if (name == "shuffle")
        item = shuffleButton_;
    else if (name == "two")
        item = twoButton_;
    else if (name == "bomb")
        item = bombButton_;
    else if (name == "power")
        item = dazhaoButton_;
    else if (name == "pause")
        item = settingsButton_;
    if (!item || !item->getParent())
        return std::nullopt;
    const Rect r = item->rect();
    return item->getParent()->convertToWorldSpace(
        {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
}

#include "HelloWorldScene.h"

#include "GalleryLayer.h"
#include "GameManager.h"
#include "HelloWorldScene_input.h"
#include "HelloWorldScene_view.h"
#include "MenuLayer.h"
#include "VantorUserDefault_android.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "newbeeLayer.h"
#include "rules/Random.h"

using namespace engine;

namespace {
// The pop-ups that may open over the whole scene (collection, help, alerts) stand at this z-order.
constexpr int kPopupZOrder = 10000;
} // namespace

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
    rules::Random::shared().seedForNewBoard();
    view_ = std::make_unique<BoardView>(*this);
    rules_ = std::make_unique<rules::GameRules>(*VantorUserDefault_android::sharedUserDefault(), *view_,
                                                rules::Random::shared(), gm->gameMode);
    input_ = std::make_unique<BoardInput>(*this);
    input_->start();
    rules_->board().moveMode = gm->gameMode;
    rules_->loadProfile();
    reloadUI();
    setKeypadEnabled(true);
    gm->popups.clear();
    return true;
}

BoardInspector HelloWorld::inspect() const {
    return BoardInspector(*this);
}

// --- screen build ----------------------------------------------------------------------------------------

void HelloWorld::reloadUI() {
    removeAllChildren(true);
    rules_->forgetViews();
    // Every view reference went with the old tree.
    view_->reset();
    input_->reset();
    view_->build();

    rules_->buildItemViews();

    if (rules_->settings().getBoolForKey("newbee", false)) {
        if (auto tutorial = newbeeLayer::create()) {
            tutorial->setBoardCenter(view_->boardPosition());
            addChild(tutorial, newbeeLayer::kZOrderOnBoard, kTutorialTag);
        }
    }

    rules_->updateEmptyGrid();
    rules_->turnRobots();
    // The bubbles go where the robots face now that they have turned.
    rules_->reloadBubbles();
}

void HelloWorld::refreshHud() {
    view_->refreshHud();
}

void HelloWorld::changeModel(const std::function<void(rules::Board&)>& change, Redraw redraw) {
    if (change)
        change(rules_->board());
    if (redraw == Redraw::Screen)
        reloadUI();
    else if (redraw == Redraw::Hud)
        refreshHud();
}

void HelloWorld::updateGoldLabel() {
    view_->updateGoldLabel();
}

// --- touch -------------------------------------------------------------------------------------------------

void HelloWorld::onTouchesBegan(const TouchSet& touches) {
    input_->touchesBegan(touches);
}

void HelloWorld::onTouchesMoved(const TouchSet& touches) {
    input_->touchesMoved(touches);
}

void HelloWorld::onTouchesEnded(const TouchSet& touches) {
    input_->touchesEnded(touches);
}

void HelloWorld::onTouchesCancelled(const TouchSet& touches) {
    input_->touchesCancelled(touches);
}

// --- pop-ups and keys --------------------------------------------------------------------------------------

void HelloWorld::onClickMenu(Node* /*sender*/) {
    GameManager* gm = GameManager::sharedGameManager();
    gm->play(SoundClick);
    auto menu = MenuLayer::create();
    if (!menu)
        return;
    // Over the tutorial the menu would be half hidden: it goes above it, and the tutorial steps aside
    // until the menu is gone.
    if (Node::Ptr tutorial = getChildByTag(kTutorialTag)) {
        tutorial->setVisible(false);
        std::weak_ptr<Node> hidden = tutorial;
        menu->setOnExit([hidden] {
            if (auto t = hidden.lock())
                t->setVisible(true);
        });
        addChild(menu, newbeeLayer::kZOrderOnBoard + 1);
    } else {
        addChild(menu, 600);
    }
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
    // On top of the stack, so on top of the screen: above a collection or alert opened on the scene
    // since the item was made.
    auto scene = Director::instance().getRunningScene();
    if (scene && getParent() == scene.get())
        scene->addChild(detail, kPopupZOrder);
    else
        addChild(detail, kPopupZOrder);
}

void HelloWorld::buyDazhao() {
    rules_->buyDazhao();
}

void HelloWorld::keyBackClicked() {
    GameManager* gm = GameManager::sharedGameManager();
    engine::log("Android- KeyBackClicked!");
    engine::log("popups %i", static_cast<int>(gm->popups.size()));
    if (Node* results = view_->resultsPanel(); results && results->getParent() == this)
        return;
    if (gm->popups.empty()) {
        gm->popups.clear();
        onClickMenu(nullptr);
        return;
    }
    gm->play(SoundClick);
    Node* topLayer = gm->popups.back();
    Node::Ptr top = topLayer ? topLayer->sharedPtr() : nullptr;
    gm->popups.pop_back();
    if (top) {
        input_->disarmArmed();
        top->removeFromParent(true);
    }
}

void HelloWorld::keyMenuClicked() {
    engine::log("Android- keyMenuClicked!");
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

void HelloWorld::handOverResultsNow() {
    if (rules_->gameEnded())
        rules_->resume(rules::NextStep::GameOver);
}

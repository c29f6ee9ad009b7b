/*
 * Builds the board screen and passes engine events on to its parts. init makes the parts, loads
 * the profile into the rules and calls reloadUI, which draws the screen from the model;
 * changeModel can ask for the same redraw after an outside edit. Touches go on unchanged to the
 * input part, while the gold label and the collection detail go to the view. The pause menu and
 * the back key share the pop-up stack in GameManager: opening the menu pushes it, and the back key
 * closes the entry at its end.
 */
#include "HelloWorldScene.h"

#include "GameManager.h"
#include "MenuLayer.h"
#include "VantorUserDefault_android.h"
#include "engine/Director.h"
#include "engine/Log.h"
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
    // The cast gives null both for a missing child and for a child of another type, so callers
    // have one case to test.
    return dynamic_cast<HelloWorld*>(scene->getChildByTag(kTag).get());
}

bool HelloWorld::init() {
    if (!Layer::init())
        return false;
    GameManager* gm = GameManager::sharedGameManager();
    rules::Random::shared().seedForNewBoard();
    turns_ = std::make_unique<BoardTurns>(*this);
    view_ = std::make_unique<BoardView>(*this, *turns_, arm_);
    rules_ = std::make_unique<rules::GameRules>(*VantorUserDefault_android::sharedUserDefault(), *view_,
                                                rules::Random::shared(), gm->gameMode);
    input_ = std::make_unique<BoardInput>(*this, *rules_, *view_, arm_, *turns_);
    view_->startTouch();
    rules_->board().moveMode = gm->gameMode;
    // Has to come before reloadUI, which builds the item views from the model.
    rules_->loadProfile();
    reloadUI();
    setKeypadEnabled(true);
    // The stack is shared through GameManager and holds plain pointers: an entry left from an
    // earlier screen would be taken by the back key for a pop-up of this one.
    gm->popups.clear();
    return true;
}

BoardInspector HelloWorld::inspect() const {
    return BoardInspector(*rules_, *view_, *input_, arm_, *turns_);
}

// --- screen build ----------------------------------------------------------------------------------------

void HelloWorld::reloadUI() {
    removeAllChildren(true);
    rules_->forgetViews();
    // Every view reference went with the old tree.
    view_->reset();
    input_->reset();
    // reset() clears this object without replacing it, so the pointer in the button callbacks
    // stays good across redraws.
    BoardInput* input = input_.get();
    view_->build(*rules_, {[this] { onClickMenu(nullptr); }, [input] { input->shuffle(); },
                           [input] { input->two(); }, [input] { input->bomb(); }});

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

void HelloWorld::changeModel(const std::function<void(rules::Board&)>& change, Redraw redraw) {
    if (change)
        change(rules_->board());
    if (redraw == Redraw::Screen)
        reloadUI();
    else if (redraw == Redraw::Hud)
        view_->refreshHud();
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
        // Held weakly: the hook neither keeps the tutorial alive nor touches it if it went before
        // the menu.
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
    view_->showCollectionDetail(entry);
}

void HelloWorld::buyDazhao() {
    rules_->buyDazhao();
}

void HelloWorld::keyBackClicked() {
    GameManager* gm = GameManager::sharedGameManager();
    engine::log("Android- KeyBackClicked!");
    engine::log("popups %i", static_cast<int>(gm->popups.size()));
    // While the results panel is on this layer the key does nothing: no menu opens over it and no
    // pop-up closes under it.
    if (Node* results = view_->resultsPanel(); results && results->getParent() == this)
        return;
    if (gm->popups.empty()) {
        gm->popups.clear();
        onClickMenu(nullptr);
        return;
    }
    gm->play(SoundClick);
    Node* topLayer = gm->popups.back();
    // The shared pointer keeps the layer alive through its own removal. A null entry is popped and
    // nothing else happens.
    Node::Ptr top = topLayer ? topLayer->sharedPtr() : nullptr;
    gm->popups.pop_back();
    if (top) {
        // A tool waiting for its confirmation has to let go here, because the cancel button's
        // handler does not run when the back key closes the pop-up.
        input_->disarmArmed();
        top->removeFromParent(true);
    }
}

void HelloWorld::keyMenuClicked() {
    engine::log("Android- keyMenuClicked!");
}

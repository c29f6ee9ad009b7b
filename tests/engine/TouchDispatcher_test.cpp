// Touch routing (priority, swallowing, layer-wide handlers), menus in a modal layer, toggles, keys.
#include "EngineTest.h"

#include <string>
#include <vector>

using namespace engine;
using enginetest::EngineTest;

namespace {

class InputTest : public EngineTest {
protected:
    std::vector<std::string> log;

    // Adds a single-touch handler that logs its calls. claims is what began returns: with false,
    // the handler turns the touch down and should see no more of it. swallows matters only for a
    // touch that was claimed.
    TouchHandlerId targeted(const std::string& name, int priority, bool swallows, bool claims = true) {
        TargetedTouchHandler h;
        h.began = [this, name, claims](Touch&) {
            log.push_back(name + " began");
            return claims;
        };
        h.moved = [this, name](Touch&) { log.push_back(name + " moved"); };
        h.ended = [this, name](Touch&) { log.push_back(name + " ended"); };
        return touches().addTargeted(std::move(h), priority, swallows);
    }

    // The number in the log is the size of the touch set passed in, so a test can tell one call
    // with two touches from two calls.
    TouchHandlerId standard(const std::string& name) {
        StandardTouchHandler h;
        h.began = [this, name](const TouchSet& t) {
            log.push_back(name + " began " + std::to_string(t.size()));
        };
        h.ended = [this, name](const TouchSet& t) {
            log.push_back(name + " ended " + std::to_string(t.size()));
        };
        return touches().addStandard(std::move(h));
    }

    // Both calls carry the same id, which is how the dispatcher links the release to the handlers
    // that claimed the press.
    void tap(float x, float y, int id = 0) {
        touches().touchBegan(id, {x, y});
        touches().touchEnded(id, {x, y});
    }

    MenuItemImage::Ptr button(const std::string& name, Vec2 at) {
        auto& cache = director().textureCache();
        // The textures are shared by name, so just the first button of a test adds them and the
        // later ones find them.
        if (!cache.find("btn"))
            cache.add("btn", enginetest::solidTexture(100, 50, {200, 200, 200, 255}));
        if (!cache.find("btn_down"))
            cache.add("btn_down", enginetest::solidTexture(100, 50, {90, 90, 90, 255}));
        auto item = MenuItemImage::create("btn", "btn_down", [this, name](Node*) { log.push_back(name); });
        item->setPosition(at);
        return item;
    }
};

// All three handlers claim the touch without swallowing it, so it passes through the whole list
// and the log shows the full order.
TEST_F(InputTest, LowerPriorityFirstAndAmongEqualsTheLastRegistered) {
    targeted("p0", 0, false);
    targeted("m10 first", -10, false);
    targeted("m10 second", -10, false);
    touches().touchBegan(0, {1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"m10 second began", "m10 first began", "p0 began"}));
}

// The swallower, at 0, runs before "low", at 5, so "low" is not asked. The standard handler loses
// the touch too, although it belongs to the other kind.
TEST_F(InputTest, SwallowedTouchReachesNoOtherHandler) {
    targeted("low", 5, false);
    targeted("swallower", 0, true);
    standard("layer");
    tap(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"swallower began", "swallower ended"}));
}

TEST_F(InputTest, UnclaimedAndUnswallowedTouchesGoOn) {
    // The swallow flag is set here but has no effect, because the touch is declined. There is also
    // no "declines ended" in the log.
    targeted("declines", -5, true, /*claims=*/false);
    targeted("shares", 0, false);
    standard("layer");
    tap(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"declines began", "shares began", "layer began 1",
                                             "shares ended", "layer ended 1"}));
}

// second is registered first so that its id is known, while first runs earlier through its lower
// priority of -1. It returns false, so if second were still called, it would be because the
// removal came too late, not because the touch went on as usual.
TEST_F(InputTest, HandlerRemovedDuringDispatchIsNotCalledAgain) {
    TouchHandlerId second = 0;
    TargetedTouchHandler first;
    first.began = [&](Touch&) {
        log.push_back("first");
        touches().remove(second);
        return false;
    };
    second = targeted("second", 0, false);
    touches().addTargeted(std::move(first), -1, false);
    touches().touchBegan(0, {0, 0});
    EXPECT_EQ(log, std::vector<std::string>{"first"});
}

TEST_F(InputTest, MenuInsideAModalLayerGetsItsTouchesAndNothingBelowDoes) {
    struct Base : Layer {
        std::vector<std::string>* log;
        // The base layer keeps the default touch mode and so gets whole touch sets. The modal
        // layer is switched to OneByOne, which is what makes its onTouchBegan run.
        void onTouchesBegan(const TouchSet&) override { log->push_back("board touched"); }
    };
    auto base = makeNode<Base>();
    base->log = &log;
    base->setTouchEnabled(true);
    scene->addChild(base);
    auto baseMenu = Menu::create({button("hud button", {320, 300})});
    base->addChild(baseMenu);

    struct Modal : Layer {
        bool onTouchBegan(Touch&) override { return true; } // every touch
    };
    auto modal = makeNode<Modal>();
    modal->setTouchMode(TouchMode::OneByOne);
    // The layer asks for the menus' own priority and swallows every touch. The test holds that its
    // child menu is still asked before it, and that the menu under it is not asked at all.
    modal->setTouchPriority(kMenuTouchPriority);
    modal->setSwallowsTouches(true);
    modal->setTouchEnabled(true);
    modal->addChild(Menu::create({button("ok", {320, 300})}));
    scene->addChild(modal, 10000);

    tap(320, 300); // on both buttons: only the pop-up's
    tap(50, 50);   // outside every button
    // A single entry covers both taps: the first goes to "ok", and the second is swallowed by the
    // layer without a log entry.
    EXPECT_EQ(log, std::vector<std::string>{"ok"});

    // With the modal layer gone, the same two taps reach the screen below. The first is taken by
    // the menu, so "board touched" comes from the second alone.
    modal->removeFromParent();
    log.clear();
    tap(320, 300);
    tap(50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"hud button", "board touched"}));
}

TEST_F(InputTest, MenuItemShowsPressedImageAndFiresOnlyOnReleaseInside) {
    auto item = button("fired", {200, 200});
    scene->addChild(Menu::create({item}));
    touches().touchBegan(0, {200, 200});
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    // The finger is still down, so leaving the button must change its look at once and not wait
    // for the release.
    touches().touchMoved(0, {400, 400}); // dragged off: back to normal
    EXPECT_FALSE(item->isSelected());
    touches().touchEnded(0, {400, 400});
    EXPECT_TRUE(log.empty());

    touches().touchBegan(0, {200, 200});
    touches().touchMoved(0, {500, 500});
    // The item keeps following a touch that began on it: coming back selects it again, and the
    // release then fires. This point is 10 units off the button's position on each axis, inside
    // the 100 by 50 image.
    touches().touchMoved(0, {210, 190}); // and back on
    touches().touchEnded(0, {210, 190});
    EXPECT_EQ(log, std::vector<std::string>{"fired"});
    EXPECT_TRUE(item->getNormalImage()->isVisible());
}

// Three cases in turn: item disabled, menu disabled, item hidden. Each is undone before the next,
// so one cause is at work per tap, and each tap gives the layer one begin and one end.
TEST_F(InputTest, DisabledItemsAndMenusLetTouchesThrough) {
    standard("layer");
    auto item = button("fired", {200, 200});
    auto menu = Menu::create({item});
    scene->addChild(menu);
    item->setEnabled(false);
    tap(200, 200);
    item->setEnabled(true);
    menu->setEnabled(false);
    tap(200, 200);
    menu->setEnabled(true);
    item->setVisible(false);
    tap(200, 200);
    EXPECT_EQ(log, (std::vector<std::string>{"layer began 1", "layer ended 1", "layer began 1",
                                             "layer ended 1", "layer began 1", "layer ended 1"}));
}

TEST_F(InputTest, ToggleStepsItsIndexBeforeTheCallBack) {
    std::vector<unsigned> seen;
    auto toggle = MenuItemToggle::create(
        [&](Node* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); },
        {button("a", {0, 0}), button("b", {0, 0}), button("c", {0, 0})});
    toggle->setPosition(300, 300);
    scene->addChild(Menu::create({toggle}));
    for (int i = 0; i < 4; ++i)
        tap(300, 300);
    // With three items the index starts at 0 and wraps after 2, so four taps give 1, 2, 0, 1. If
    // the callback ran before the step, the list would begin with 0.
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 2, 0, 1}));
    toggle->setSelectedIndex(7); // out of range: ignored
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    toggle->setSelectedIndex(0);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    // The selected item must be the very object stored in the list, not an equal copy.
    EXPECT_EQ(toggle->selectedItem(), toggle->getSubItems()[0].get());
}

TEST_F(InputTest, KeysGoToLayersWithTheKeypadEnabled) {
    struct Keys : Layer {
        std::vector<std::string>* log;
        std::string name;
        void keyBackClicked() override { log->push_back(name + " back"); }
        void keyMenuClicked() override { log->push_back(name + " menu"); }
    };
    auto on = makeNode<Keys>(), off = makeNode<Keys>();
    on->log = off->log = &log;
    on->name = "on";
    off->name = "off";
    on->setKeypadEnabled(true);
    scene->addChild(on);
    scene->addChild(off);
    director().keypadDispatcher().dispatch(Key::Back);
    director().keypadDispatcher().dispatch(Key::Menu);
    // Leaving the scene is enough to stop the keys; setKeypadEnabled(false) is not called. The
    // second Back press therefore adds nothing to the log.
    on->removeFromParent();
    director().keypadDispatcher().dispatch(Key::Back);
    EXPECT_EQ(log, (std::vector<std::string>{"on back", "on menu"}));
}

} // namespace

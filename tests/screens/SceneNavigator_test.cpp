/*
 * Checks that screens leave through the game manager's navigator and that the app's own navigator
 * builds the right screens. The first test installs a navigator that only notes the requests,
 * drives three screens to the point of leaving, and expects one request each and an unchanged
 * scene. The second installs the real navigator and looks at the scene and the popup stack after
 * each move.
 */
#include "DrawnScreenFixture.h"
#include "GalleryLayer.h"
#include "HelloWorldScene.h"
#include "MenuLayer.h"
#include "ModeSelect.h"
#include "Navigator.h"
#include "SceneNavigator.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Notes each request in order and replaces nothing, so a scene change seen during the test must
// come from the screen itself.
struct RecordingNavigator : Navigator {
    std::vector<std::string> went;
    void toTitle() override { went.push_back("title"); }
    void toBoard() override { went.push_back("board"); }
};

class NavigationTest : public DrawnScreenTest {
protected:
    // Takes half the size in the node's own coordinates and converts that to the window, so it
    // holds for nested nodes: a 100 by 60 item is touched at its local (50, 30).
    engine::Vec2 centre(engine::Node* item) {
        const engine::Size s = item->getContentSize();
        return item->convertToWorldSpace({s.width / 2, s.height / 2});
    }
};

TEST_F(NavigationTest, EveryWayOutOfAScreenAsksTheNavigator) {
    // With a recording navigator nothing is replaced: the screens only say where to go.
    struct Case {
        const char* what;
        const char* destination;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"the title's play button", "board",
         [this] {
             auto scene = ModeSelect::scene();
             run(scene);
             auto* title = dynamic_cast<ModeSelect*>(scene->getChildren().front().get());
             tap(centre(title->button(ModeSelect::kTagPlay)));
         }},
        {"the after-game collection's back button", "title",
         [this] {
             auto scene = engine::Scene::create();
             auto gallery = GalleryLayer::create();
             gallery->setAfterGame(true);
             scene->addChild(gallery);
             run(scene);
             tap(centre(gallery->backButton()));
         }},
        {"giving up from the pause menu", "title",
         [this] {
             auto scene = engine::Scene::create();
             auto board = engine::Layer::create();
             // A plain layer carrying the board's tag takes the board's place, so no game has to
             // be built for the pause menu.
             board->setTag(HelloWorld::kTag);
             scene->addChild(board);
             run(scene);
             auto menu = MenuLayer::create();
             board->addChild(menu, 600);
             // The menu is added and pushed by hand here. Giving up then puts a confirmation on
             // top of it, which is why the back of the stack is read next.
             gm()->popups.push_back(menu);
             tap(centre(menu->button(MenuLayer::kTagGiveUp)));
             auto* alert = dynamic_cast<AlertLayer*>(gm()->popups.back());
             // Inside a lambda this returns from the lambda only, so the checks after leave()
             // still run and report the missing request.
             ASSERT_NE(alert, nullptr);
             tapAt(*alert->primaryButtonInWindow());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The test keeps its own handle to read the record, and a new navigator for each case
        // starts with an empty one.
        auto navigator = std::make_shared<RecordingNavigator>();
        gm()->setNavigator(navigator);
        c.leave();
        // Taken after leaving but before the frame: a replacement asked for by the screen would
        // take effect in that frame and make the two scenes differ.
        const auto before = runningScene();
        frames(1);
        EXPECT_EQ(navigator->went, std::vector<std::string>{c.destination});
        EXPECT_EQ(runningScene(), before) << "a screen replaced the scene itself";
    }
}

TEST_F(NavigationTest, TheAppsNavigatorBuildsTheScreens) {
    store()->setBoolForKey("newbee", false);
    gm()->setNavigator(std::make_shared<SceneNavigator>());
    run(engine::Scene::create());
    gm()->popups.push_back(engine::Layer::create());
    gm()->navigator().toBoard();
    frames(1);
    EXPECT_NE(runningScene()->getChildByTag<HelloWorld>(HelloWorld::kTag), nullptr);
    gm()->popups.push_back(engine::Layer::create());
    gm()->navigator().toTitle();
    // Checked before the next frame, so the stack must be emptied by the call itself and not by a
    // later step.
    EXPECT_TRUE(gm()->popups.empty()) << "leaving for the title empties the stack";
    frames(1);
    ASSERT_EQ(runningScene()->getChildrenCount(), 1u);
    EXPECT_STREQ(runningScene()->getChildren().front()->typeName(), "ModeSelect");
}

} // namespace

// The tutorial, the results and the after-game collection on the real board, driven through the runner's
// board commands.
#include "StandInScreenFixture.h"

#include "BoardScriptCommands.h"
#include "GalleryLayer.h"
#include "GameManager.h"
#include "GameOver.h"
#include "HelloWorldScene.h"
#include "MenuLayer.h"
#include "ModeSelect.h"
#include "newbeeLayer.h"

#include "engine/Json.h"
#include "engine/Label.h"
#include "engine/Menu.h"

#include <sstream>

namespace {

// Lets the board commands run without a script runner: time passes by stepping the director at 60
// frames a second, and touches and keys go straight to its dispatchers. There is no script file
// and no picture to save, so the line is 0 and a screenshot reports failure.
class FrameContext : public engine::ScriptContext {
public:
    void advanceFrames(int n) override {
        for (int i = 0; i < n; ++i)
            engine::Director::instance().drawFrame(1.0f / 60);
    }
    void touchDown(engine::Vec2 p, int id) override {
        engine::Director::instance().touchDispatcher().touchBegan(id, p);
    }
    void touchMove(engine::Vec2 p, int id) override {
        engine::Director::instance().touchDispatcher().touchMoved(id, p);
    }
    void touchUp(engine::Vec2 p, int id) override {
        engine::Director::instance().touchDispatcher().touchEnded(id, p);
    }
    void key(engine::Key k) override { engine::Director::instance().keypadDispatcher().dispatch(k); }
    bool saveScreenshot(const std::string&) override { return false; }
    int line() const override { return 0; }
};

// Plays whole flows by sending the runner's text commands to the real board, then reads the board,
// the popup stack and the stored settings.
class FlowTest : public StandInScreenTest {
protected:
    void SetUp() override {
        StandInScreenTest::SetUp();
        BoardScriptCommands::install(engine::Director::instance().scriptHooks());
        // Written after the base SetUp, which sets its own known values, so that these are the
        // ones in force when a test starts the board.
        auto& s = settings();
        for (const char* flag : {"firstBall", "firstAlienMerge", "firstLarge", "first100", "firstDazhao",
                                 "firstBuyDazhao", "alreadyHaveRobot"})
            s.setBoolForKey(flag, true);
        s.setBoolForKey("g1_ingame", false);
        s.flush();
    }

    // Splits the line at white space, so an argument cannot contain a blank; a cell list must be
    // joined by commas alone. A failed command marks the test as failed but still returns its
    // reply, and the test goes on.
    engine::Json run(const std::string& line) {
        std::istringstream in(line);
        engine::ScriptArgs words;
        for (std::string w; in >> w;)
            words.push_back(w);
        engine::ScriptReply reply = BoardScriptCommands::run(words, ctx);
        EXPECT_FALSE(reply.failed()) << line << ": " << reply.error;
        return reply.json;
    }
    // Returns a copy, so a list taken before a slide can be compared with one taken after it.
    // Cells are stored row by row, six to a row: column 3 of row 2 is index 2 * 6 + 3 = 15. A
    // board must be running.
    std::vector<int> cells() {
        std::vector<int> out;
        for (int v : HelloWorld::running()->inspect().board().cells)
            out.push_back(v);
        return out;
    }
    // Null both when no board runs and when the board has no tutorial layer, so tests look it up
    // again after each step instead of keeping the pointer.
    newbeeLayer* tutorial() {
        HelloWorld* board = HelloWorld::running();
        return board ? board->getChildByTag<newbeeLayer>(newbeeLayer::kTag).get() : nullptr;
    }

    static std::string goldLabelText(HelloWorld& board) {
        // The only digit label on the gold display.
        for (const auto& child : board.getChildren())
            if (auto* menu = dynamic_cast<engine::Menu*>(child.get()))
                if (auto gold = menu->getChildByTag(1))
                    for (const auto& c : gold->getChildren())
                        if (auto* label = dynamic_cast<engine::LabelAtlas*>(c.get()))
                            return label->getString();
        return {};
    }

    FrameContext ctx;
};

TEST_F(FlowTest, TutorialGuidesThreeSlidesOnTheTutorialBoardAndEndsWithNewbeeFalse) {
    settings().setBoolForKey("newbee", true);
    run("start board");
    ASSERT_NE(HelloWorld::running(), nullptr);
    ASSERT_NE(tutorial(), nullptr);
    EXPECT_EQ(tutorial()->getZOrder(), newbeeLayer::kZOrderOnBoard);
    EXPECT_EQ(tutorial()->boardCenter, HelloWorld::running()->inspect().view().boardImage()->getPosition());
    const std::vector<int> dealt = cells();
    // The tutorial board has its gap, stored as -1, at column 3 of row 2, right beside the first
    // cell the tutorial asks for, (4, 2).
    EXPECT_EQ(dealt[2 * 6 + 3], -1) << "not the tutorial board";

    // The introduction box holds the board.
    run("slide 4 2");
    EXPECT_EQ(cells(), dealt);
    run("close-popup");
    EXPECT_EQ(tutorial()->getTutorialStep(), 1);

    struct Step {
        int column, row;           // the cell the step asks for
        int otherColumn, otherRow; // another cell of the line, which must not move
        std::int32_t after;        // tutorial step once the slide is made
    };
    const Step steps[] = {{4, 2, 5, 2, 2}, {4, 0, 4, 3, 3}, {0, 0, 1, 0, 4}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "slide " << s.column << " " << s.row);
        const std::vector<int> before = cells();
        // Read before the refused slide as well as the accepted one. A total of exactly one more
        // afterwards therefore also shows that the refused slide costs no move.
        const int spent = HelloWorld::running()->inspect().board().stepSpend;
        run("slide " + std::to_string(s.otherColumn) + " " + std::to_string(s.otherRow));
        EXPECT_EQ(cells(), before) << "a cell the step does not ask for moved";
        run("slide " + std::to_string(s.column) + " " + std::to_string(s.row));
        EXPECT_NE(cells(), before);
        EXPECT_EQ(HelloWorld::running()->inspect().board().stepSpend, spent + 1);
        ASSERT_NE(tutorial(), nullptr);
        EXPECT_EQ(tutorial()->getTutorialStep(), s.after);
    }
    // The third slide alone does not end the tutorial; closing the last box does. Each read passes
    // the opposite of the expected value as its default, so a missing key fails the check.
    EXPECT_TRUE(settings().getBoolForKey("newbee", false));
    run("close-popup");
    EXPECT_EQ(tutorial(), nullptr);
    EXPECT_FALSE(settings().getBoolForKey("newbee", true));
    EXPECT_TRUE(run("dump-state")["tutorialStep"].isNull());
}

TEST_F(FlowTest, LastMoveOpensTheResultsWhoseContinueAndBackLeadToTheTitle) {
    settings().setBoolForKey("newbee", false);
    settings().setIntegerForKey("gold", 10);
    run("start board");
    // Two a8 left on a board of collection items that never group, one large item made this game.
    std::string text;
    // Index 35, the bottom right corner, is the gap, and indexes 0 and 2 hold 7 with another cell
    // between them. The rest take 30 + i % 9, which differs by 1 (or 8) from the cell beside it
    // and never equals the one below, since six steps further on is not a multiple of 9.
    for (int i = 0; i < 36; ++i)
        text += (i ? "," : "") + std::to_string(i == 35 ? -1 : (i == 0 || i == 2) ? 7 : 30 + i % 9);
    run("set-cells " + text);
    // Leaves a single move, so the slide below ends the game. It takes the cell at column 5, row 4
    // (index 29) into the gap just under it.
    run("set-field stepLeft 1");
    settings().setIntegerForKey("bigGot", 1);
    run("slide 5 4");

    HelloWorld* board = HelloWorld::running();
    ASSERT_NE(board, nullptr);
    auto* results = dynamic_cast<GameOver*>(board->inspect().view().resultsPanel());
    ASSERT_NE(results, nullptr);
    // The command settles until the tally has finished.
    EXPECT_TRUE(results->isTallyFinished());
    // The 2 stands for the two cells holding 7 and the final 1 for the stored bigGot, which comes
    // from the settings and not from the board.
    EXPECT_EQ(results->getCounts(), (std::vector<int>{0, 0, 0, 0, 2, 1}));
    EXPECT_EQ(results->getAward(), 512);
    EXPECT_EQ(settings().getIntegerForKey("gold", -1), 10 + 512);
    EXPECT_EQ(goldLabelText(*board), "522") << "the board's gold display is not refreshed";
    EXPECT_EQ(settings().getIntegerForKey("bigGot", -1), 0) << "handed over, so it never counts twice";

    // The back key does nothing under the results.
    ctx.key(engine::Key::Back);
    ctx.advanceFrames(1);
    EXPECT_TRUE(GameManager::sharedGameManager()->popups.empty());

    run("close-popup"); // continue
    GalleryLayer* gallery = nullptr;
    // The after-game collection is a child of the results panel, not of the scene, so it has to be
    // searched for there.
    for (const auto& child : results->getChildren())
        if (auto* g = dynamic_cast<GalleryLayer*>(child.get()))
            gallery = g;
    ASSERT_NE(gallery, nullptr);
    EXPECT_TRUE(gallery->isAfterGame());

    run("close-popup"); // back
    auto scene = engine::Director::instance().getRunningScene();
    // The title must have replaced the board's scene altogether: one child, and no popup entries
    // carried over.
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<ModeSelect*>(scene->getChildren()[0].get()), nullptr);
    EXPECT_TRUE(GameManager::sharedGameManager()->popups.empty());
    EXPECT_EQ(run("dump-state")["screen"].asString(), "title");
}

TEST_F(FlowTest, CollectionFromThePauseMenuTakesTheMenusEntryAndBackShowsTheBoard) {
    settings().setBoolForKey("newbee", false);
    settings().setIntegerForKey("bigOnes", 2);
    run("start board");
    run("button pause");
    // A reference to the live stack, so each later check sees its current state.
    auto& popups = GameManager::sharedGameManager()->popups;
    ASSERT_EQ(popups.size(), 1u);
    auto* menu = dynamic_cast<MenuLayer*>(popups.back());
    ASSERT_NE(menu, nullptr);
    tap(menu->button(MenuLayer::kTagGallery));

    // Still one entry: the collection takes the pause menu's place instead of lying on top of it,
    // so a single close leads back to the board.
    ASSERT_EQ(popups.size(), 1u);
    auto* gallery = dynamic_cast<GalleryLayer*>(popups.back());
    ASSERT_NE(gallery, nullptr);
    // Keeps the collection alive after it is closed, so that its parent can still be checked.
    auto keep = gallery->sharedPtr();
    EXPECT_EQ(gallery->getParent(), engine::Director::instance().getRunningScene().get());
    EXPECT_EQ(gallery->pictureCount(), 2);
    EXPECT_EQ(run("dump-state")["popups"].dump(), "[\"gallery\"]");

    run("close-popup");
    EXPECT_TRUE(popups.empty());
    EXPECT_EQ(gallery->getParent(), nullptr);
    EXPECT_EQ(run("dump-state")["screen"].asString(), "board");
    // The board takes no moves if touch stays off after the pause, so closing the collection has
    // to turn it on again.
    EXPECT_TRUE(HelloWorld::running()->inspect().view().isTouchOn());
}

TEST_F(FlowTest, CollectionFromTheTitleOpensADetailAndTheBackKeyClosesTheTopOne) {
    // With four stored, picture 4 has a button that can be tapped further down.
    settings().setIntegerForKey("bigOnes", 4);
    run("start title");
    auto scene = engine::Director::instance().getRunningScene();
    auto* title = dynamic_cast<ModeSelect*>(scene->getChildren().front().get());
    ASSERT_NE(title, nullptr);
    tap(title->button(ModeSelect::kTagGallery));
    auto& popups = GameManager::sharedGameManager()->popups;
    ASSERT_EQ(popups.size(), 1u);
    auto* gallery = dynamic_cast<GalleryLayer*>(popups.back());
    ASSERT_NE(gallery, nullptr);
    auto keep = gallery->sharedPtr();
    EXPECT_EQ(gallery->getParent(), title);
    EXPECT_EQ(gallery->getZOrder(), 10000);

    tap(gallery->pictureButton(4));
    ASSERT_EQ(popups.size(), 2u);
    // The dump lists the stack from bottom to top, and the detail entry also carries the number of
    // its picture.
    EXPECT_EQ(run("dump-state")["popups"].dump(), "[\"gallery\",\"detail:4\"]");
    // Back closes the detail, then the collection.
    ctx.key(engine::Key::Back);
    ctx.advanceFrames(1);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups.back(), gallery);
    ctx.key(engine::Key::Back);
    ctx.advanceFrames(1);
    EXPECT_TRUE(popups.empty());
    EXPECT_EQ(gallery->getParent(), nullptr);
}

} // namespace

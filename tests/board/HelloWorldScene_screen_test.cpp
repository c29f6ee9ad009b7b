// The board screen's build, HUD labels, back and menu keys, the end of the game.
#include "BoardTest.h"

#include "GalleryLayer.h"
#include "GameOver.h"
#include "MenuLayer.h"
#include "VantorUserDefault_android.h"
#include "engine/Label.h"
#include "newbeeLayer.h"
#include "rules/Bots.h"
#include "rules/Grid.h"
#include "rules/Slide.h"

namespace boardtest {
namespace {

using ScreenTest = BoardTest;

TEST_F(ScreenTest, NewDealBuildsTheWholeScreen) {
    HelloWorld* b = board();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getTag(), HelloWorld::kTag);
    const engine::Json s = state();
    EXPECT_EQ(s["screen"].asString(), "board");
    EXPECT_EQ(s["cells"].size(), 36u);
    EXPECT_EQ(s["stepLeft"].asInt(), 150);
    EXPECT_TRUE(s["touchEnabled"].asBool());
    EXPECT_EQ(b->inspect().view().boardImage()->getPosition(), (engine::Vec2{320, 1136 / 2 - 56}));
    shot("board_at_rest");
}

} // namespace
} // namespace boardtest

namespace boardtest {
namespace {

using KeysTest = BoardTest;

TEST_F(ScreenTest, MovesLabelBlinksFromNineStepsOn) {
    engine::LabelAtlas* label = board()->inspect().view().movesLabel();
    cmdOk("set-field stepLeft 10");
    frames(30);
    EXPECT_EQ(label->getString(), "10");
    EXPECT_EQ(label->numberOfRunningActions(), 0u);
    EXPECT_EQ(label->getColor(), engine::colors::white);
    cmdOk("set-field stepLeft 9");
    EXPECT_EQ(label->getString(), "9");
    EXPECT_EQ(label->numberOfRunningActions(), 1u);
    frames(30); // half a blink: red
    EXPECT_EQ(label->getColor().r, 255);
    EXPECT_LT(label->getColor().g, 10);
    frames(30); // back to white
    EXPECT_GT(label->getColor().g, 245);
    cmdOk("set-field stepLeft 12"); // steps won: the blink stops, white
    EXPECT_EQ(label->numberOfRunningActions(), 0u);
    EXPECT_EQ(label->getColor(), engine::colors::white);
}

TEST_F(ScreenTest, MovesPillHoldsCountsOfUpToFourDigits) {
    engine::LabelAtlas* label = board()->inspect().view().movesLabel();
    engine::Node* pill = board()->inspect().view().movesPill();
    ASSERT_NE(pill, nullptr);
    ASSERT_EQ(pill->getParent(), label->getParent());
    for (int steps : {5, 42, 150, 1500, 9999}) {
        cmdOk("set-field stepLeft " + std::to_string(steps));
        const engine::Rect digits = label->boundingBox(), behind = pill->boundingBox();
        EXPECT_GE(behind.maxX(), digits.maxX() + 4) << steps;
        // Not a long empty tail either, from three digits on (shorter counts keep the three digits' width).
        if (steps >= 100) {
            EXPECT_LE(behind.maxX(), digits.maxX() + 40) << steps;
        }
        EXPECT_LE(behind.minX(), digits.minX()) << steps;
        EXPECT_LE(behind.minY(), digits.minY() + 8) << steps;
    }
}

// The pill behind the moves count lies wholly in the window (its left end tucked under the icon's circle, not
// cut by the window's edge) and keeps one width while the count runs from three digits down to one.
TEST_F(ScreenTest, MovesPillKeepsOneWidthInsideTheWindowForUpToThreeDigits) {
    for (const int height : {1136, 960}) {
        SCOPED_TRACE(testing::Message() << "640x" << height);
        if (height != 1136) {
            TearDown();
            start({.height = height, .surfaceWidth = 320, .surfaceHeight = height / 2});
            ctx.backend = &backend();
            BoardScriptCommands::install(engine::Director::instance().scriptHooks());
            store().setBoolForKey("newbee", false);
            cmdOk("start board");
        }
        engine::Node* pill = board()->inspect().view().movesPill();
        ASSERT_NE(pill, nullptr);
        engine::Node* icon = pill->getParent();
        const auto inWindow = [](engine::Node* node) {
            const engine::Rect b = node->boundingBox();
            const engine::Vec2 lo = node->getParent()->convertToWorldSpace(b.origin);
            const engine::Vec2 hi = node->getParent()->convertToWorldSpace({b.maxX(), b.maxY()});
            return engine::Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
        };
        const engine::Rect circle = inWindow(icon);
        std::optional<engine::Rect> first;
        for (int steps : {150, 100, 99, 42, 10, 9, 1}) {
            cmdOk("set-field stepLeft " + std::to_string(steps));
            const engine::Rect r = inWindow(pill);
            EXPECT_GE(r.minX(), 0) << steps << " moves: cut by the window's left edge";
            // The rounded end hides under the icon's circle (its left half).
            EXPECT_GT(r.minX(), circle.minX()) << steps;
            EXPECT_LT(r.minX(), circle.minX() + 36) << steps;
            if (!first)
                first = r;
            EXPECT_EQ(r.minX(), first->minX()) << steps << " moves";
            EXPECT_EQ(r.size.width, first->size.width) << steps << " moves";
        }
    }
}

TEST_F(ScreenTest, ComboBonusAndRewardsRiseBesideTheComboCount) {
    // A combo's own bonus (shown at the board's centre) and a merge's reward in the middle of the board.
    for (int combo : {2, 3, 4}) {
        rules::ViewEffects& fx = board()->inspect().effects();
        fx.showRewardNumber(combo == 2 ? 2 : combo == 3 ? 4 : 6, true, {320, 320});
        fx.showComboBanner(combo);
        fx.showRewardNumber(1, true, {312, 260});
        engine::Node* image = board()->inspect().view().boardImage();
        for (int frame = 0; frame < 60; frame += 5) {
            std::vector<engine::Rect> rewards;
            engine::Rect count{};
            for (const auto& child : image->getChildren()) {
                if (child->getZOrder() == 500 && dynamic_cast<engine::LabelAtlas*>(child.get()))
                    rewards.push_back(child->boundingBox());
                if (child->getZOrder() == 510)
                    for (const auto& inner : child->getChildren())
                        if (auto* digits = dynamic_cast<engine::LabelAtlas*>(inner.get())) {
                            const engine::Rect b = digits->boundingBox();
                            const engine::Vec2 o = child->convertToWorldSpace(b.origin),
                                               e = child->convertToWorldSpace({b.maxX(), b.maxY()});
                            const engine::Vec2 lo = image->convertToNodeSpace(o),
                                               hi = image->convertToNodeSpace(e);
                            count = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
                        }
            }
            ASSERT_EQ(rewards.size(), 2u) << combo;
            for (const engine::Rect& r : rewards) {
                const bool apart = r.maxX() <= count.minX() || r.minX() >= count.maxX() ||
                                   r.maxY() <= count.minY() || r.minY() >= count.maxY();
                EXPECT_TRUE(apart) << "combo " << combo << " frame " << frame << " reward at " << r.minX();
                EXPECT_GE(r.minX(), 0);
                EXPECT_LE(r.maxX(), 624);
            }
            frames(5);
        }
        frames(80); // everything gone
    }
}

TEST_F(ScreenTest, ScoreLabelShowsTheScoreByLanguage) {
    // The score label is recognised by its type and z-order 350; an empty string means that no
    // such label was found.
    auto scoreText = [this] {
        for (const auto& child : board()->getChildren())
            if (auto* label = dynamic_cast<engine::LabelAtlas*>(child.get());
                label && label->getZOrder() == 350)
                return label->getString();
        return std::string();
    };
    cmdOk("set-field score 1234");
    EXPECT_EQ(scoreText(), "1234");
    GameManager* gm = GameManager::sharedGameManager();
    gm->isEnglish = false;
    // Changing the language flag redraws nothing by itself, so the HUD is redrawn before the text
    // is read.
    board()->changeModel({}, HelloWorld::Redraw::Hud);
    EXPECT_EQ(scoreText(), "1234;");
    // The manager is shared and outlives this test, so the language is put back for the tests that
    // follow.
    gm->isEnglish = true;
}

TEST_F(KeysTest, BackWithABombArmedAndTheMenuOpen) {
    setCells(14, {{26, 0}});
    cmdOk("button bomb");
    ctx.key(engine::Key::Back); // nothing open: the pause menu; the bomb stays armed
    engine::Json s = state();
    ASSERT_EQ(s["popups"].size(), 1u);
    EXPECT_EQ(popupAt(s, 0), "menu");
    EXPECT_TRUE(s["bombTargeting"].asBool());
    ctx.key(engine::Key::Back); // closes the menu and disarms the bomb
    s = state();
    EXPECT_EQ(s["popups"].size(), 0u);
    EXPECT_FALSE(s["bombTargeting"].asBool());
    EXPECT_EQ(board()->inspect().view().markerLayer()->getChildrenCount(), 0u);
    EXPECT_EQ(ints(s["sounds"]), std::vector<int>{1});
}

TEST_F(KeysTest, BackClosesTheToolConfirmation) {
    setCells(14, {{26, 0}});
    cmdOk("button bomb");
    // Column 2, row 4 is index 26, the cell that was given the 0. Choosing it asks for
    // confirmation before a bomb is spent.
    cmdOk("cell 2 4");
    ctx.key(engine::Key::Back);
    const engine::Json s = state();
    EXPECT_EQ(s["popups"].size(), 0u);
    EXPECT_FALSE(s["bombTargeting"].asBool());
    // The back key cancels instead of confirming, so the stock stays at 10.
    EXPECT_EQ(VantorUserDefault_android::sharedUserDefault()->getIntegerForKey("bombLeft", -1), 10);
}

TEST_F(KeysTest, MenuKeyOnlyLogs) {
    ctx.key(engine::Key::Menu);
    EXPECT_EQ(state()["popups"].size(), 0u);
}

TEST_F(KeysTest, LastMoveOpensTheResultsAndBackIsIgnoredThere) {
    // Two a8 and a4 left on the board.
    cmdOk("set-cells " + quietCells(14, {{0, 7}, {35, 7}, {5, 3}}));
    cmdOk("set-field stepLeft 1");
    VantorUserDefault_android::sharedUserDefault()->setIntegerForKey("bigGot", 1);
    engine::Json s = cmdOk("slide 2 4");
    EXPECT_TRUE(s["gameOver"].asBool());
    EXPECT_FALSE(s["touchEnabled"].asBool());
    EXPECT_EQ(s["stepLeft"].asInt(), 0);
    auto* results = dynamic_cast<GameOver*>(board()->inspect().view().resultsPanel());
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->getCounts(), (std::vector<int>{1, 0, 0, 0, 2, 1}));
    EXPECT_TRUE(results->isTallyFinished());
    EXPECT_FLOAT_EQ(results->getScale(), 1.0f);
    EXPECT_FALSE(VantorUserDefault_android::sharedUserDefault()->getBoolForKey("g1_ingame", true));
    ctx.key(engine::Key::Back);
    s = state();
    EXPECT_EQ(s["popups"].size(), 0u);
    EXPECT_TRUE(ints(s["sounds"]).empty());
    shot("results");
}

TEST_F(KeysTest, DetailPopUpsShowTheItemsInTheOrderMade) {
    // Two groups of three a8 merge in the same pass: entries 1 and 2, each shown by its own pop-up.
    cmdOk("set-cells " + quietCells(14, {{0, 7}, {1, 7}, {2, 7}, {33, 7}, {34, 7}, {35, 7}}));
    // The slide in column 2 only sets off the turn; the two groups already lie complete in the
    // first and last rows.
    const engine::Json s = cmdOk("slide 2 4");
    ASSERT_EQ(s["popups"].size(), 2u);
    EXPECT_EQ(popupAt(s, 0), "detail:1");
    EXPECT_EQ(popupAt(s, 1), "detail:2");
    // The set-up stored 0, so the two merges number their items 1 and 2, matching the pop-ups.
    EXPECT_EQ(VantorUserDefault_android::sharedUserDefault()->getIntegerForKey("bigOnes", -1), 2);
}

} // namespace
} // namespace boardtest

namespace boardtest {
namespace {

// Plays a game on the real screen with random legal slides, the tools now and then and the power when it is
// full, checking after every turn that each cell's view stands on its centre.
TEST_F(ScreenTest, RandomGameKeepsTheViewsOnTheirCells) {
    cmdOk("reseed 2024");
    cmdOk("set-field stepLeft 20");
    rules::BotRandom bot(99);
    int turns = 0;
    while (!board()->inspect().rules().gameEnded() && turns < 200) {
        ++turns;
        const rules::Board& b = board()->inspect().board();
        if (b.moveMode == 4) {
            const int line = static_cast<int>(bot.next() % 6);
            const int shift = static_cast<int>(bot.next() % 13) - 6;
            cmdOk(std::string(bot.next() % 2 ? "rotate row " : "rotate col ") + std::to_string(line) + " " +
                  std::to_string(shift));
        } else if (b.dazhaoPercent >= 100) {
            cmdOk("button power");
        } else if (turns % 7 == 0) {
            cmdOk("button bomb");
            cmdOk("cell " + std::to_string(bot.next() % 6) + " " + std::to_string(bot.next() % 6));
            if (!state()["popups"].asArray().empty())
                cmdOk("close-popup");
        } else {
            const std::vector<rules::GridPoint> moves = rules::slideCandidates(b);
            ASSERT_FALSE(moves.empty());
            const rules::GridPoint g = moves[bot.next() % moves.size()];
            cmdOk("slide " + std::to_string(static_cast<int>(g.column)) + " " +
                  std::to_string(static_cast<int>(g.row)));
        }
        // Hints and detail pop-ups opened by the turn.
        while (!state()["popups"].asArray().empty())
            cmdOk("close-popup");
        if (board()->inspect().rules().gameEnded())
            break;
        ASSERT_TRUE(board()->inspect().view().isTouchOn()) << "turn " << turns;
        for (int i = 0; i < 36; ++i) {
            engine::Node* v = board()->inspect().view().viewNode(board()->inspect().rules().itemView(i));
            ASSERT_NE(v, nullptr) << "turn " << turns << " cell " << i;
            const rules::Point c = rules::getPositionFromIDX(i);
            ASSERT_EQ(v->getPosition(), (engine::Vec2{c.x, c.y})) << "turn " << turns << " cell " << i;
            ASSERT_EQ(v->getParent(), board()->inspect().view().itemLayer());
        }
    }
    EXPECT_TRUE(board()->inspect().rules().gameEnded());
    EXPECT_TRUE(state()["gameOver"].asBool());
}

} // namespace
} // namespace boardtest

namespace boardtest {
namespace {

using ItemClipTest = BoardTest;

// Colour of the window pixel under the window point (origin bottom left).
engine::Color4B windowPixel(engine::HeadlessBackend& backend, engine::Vec2 p) {
    // Draws the scene now, because the caller moves a view without advancing a frame.
    engine::Director::instance().render();
    const float scale = float(backend.widthPx()) / engine::Director::instance().getWinSize().width;
    // Pixel rows count from the top while window y counts from the bottom, so y is flipped: y = 0
    // reads row height - 1, which is 567 on a 568-pixel surface.
    return backend.pixel(int(p.x * scale), int(float(backend.heightPx()) - 1 - p.y * scale));
}

TEST_F(ItemClipTest, ItemViewsOutsideTheBoardAreNotDrawn) {
    setCells(14);
    engine::Node* items = board()->inspect().view().itemLayer();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->getParent(), board()->inspect().view().boardImage());
    EXPECT_EQ(items->getContentSize(), board()->inspect().view().boardImage()->getContentSize());

    engine::Node* view = board()->inspect().view().viewNode(board()->inspect().rules().itemView(0));
    ASSERT_NE(view, nullptr);
    const engine::Vec2 home = view->getPosition();
    // Where a refill starts its fall (over the moves pill and the bottle), beside the board's left and right
    // edges (a rotation's wrapped copies), and just inside the top edge.
    const struct {
        engine::Vec2 at;
        bool shows;
    } cases[] = {{{52, 624 + 60}, false},
                 {{52, 624 + 160}, false},
                 {{-60, 300}, false},
                 {{624 + 60, 300}, false},
                 {{52, 624 - 20}, true}};
    for (const auto& c : cases) {
        const engine::Vec2 probe = board()->inspect().view().boardImage()->convertToWorldSpace(c.at);
        view->setPosition(home);
        const engine::Color4B before = windowPixel(backend(), probe);
        view->setPosition(c.at);
        const engine::Color4B after = windowPixel(backend(), probe);
        EXPECT_EQ(before != after, c.shows) << c.at.x << "," << c.at.y;
    }
    view->setPosition(home);
}

using RobotBuildTest = BoardTest;

// Every robot's facing, its mark and its bubble view agree.
void expectBubblesWhereRobotsFace(const engine::Json& s, engine::Node* bubbles, const std::string& when) {
    // One entry per cell, holding the direction of the bubble expected there, or -1 for none.
    std::vector<int> expected(36, -1);
    for (int i = 0; i < 36; ++i) {
        const int v = s["cells"][static_cast<std::size_t>(i)].asInt();
        if (v < 17 || v > 20)
            continue;
        // Robots have the values 17 to 20, and subtracting 17 gives the direction from 0 to 3: an
        // 18 faces direction 1.
        const int faced = rules::neighbourIndex(i, v - 17);
        // A robot facing off the board has no neighbour to mark, so every robot must face a real
        // cell.
        ASSERT_GE(faced, 0) << when << " robot " << i;
        expected[static_cast<std::size_t>(faced)] = v - 17;
    }
    std::vector<int> marks;
    for (std::size_t i = 0; i < 36; ++i)
        marks.push_back(s["bubbleMarks"][i].asInt());
    EXPECT_EQ(marks, expected) << when;
    std::vector<int> shown(36, -1);
    for (const auto& bubble : bubbles->getChildren()) {
        const engine::Vec2 at = bubble->getPosition();
        // Works back from the screen: the position gives the cell, and the rotation in quarter
        // turns gives the direction, so 90 degrees reads as 1.
        shown[static_cast<std::size_t>(rules::convertToIDXByPoint({at.x, at.y}))] =
            static_cast<int>(bubble->getRotation()) / 90;
    }
    EXPECT_EQ(shown, expected) << when;
}

TEST_F(RobotBuildTest, BubblesSitWhereTheRobotsFaceAfterTheBuildAndAfterAResume) {
    // Robots facing up at 21 and 33 and down at 8 before the build; the build turns each one on.
    setCells(12, {{21, 17}, {8, 19}, {33, 17}});
    engine::Json s = state();
    EXPECT_EQ(s["cells"][21].asInt(), 18);
    expectBubblesWhereRobotsFace(s, board()->inspect().view().bubbleLayer(), "after the build");

    cmdOk("slide 5 2"); // a quiet move: the game is saved with the robots as they turned
    cmdOk("start board");
    s = state();
    ASSERT_EQ(s["screen"].asString(), "board");
    expectBubblesWhereRobotsFace(s, board()->inspect().view().bubbleLayer(), "after the resume");
}

} // namespace
} // namespace boardtest

namespace boardtest {
namespace {

using PopupOrderTest = BoardTest;

// Where a node stands in its parent's drawing order.
std::size_t drawIndex(engine::Node* node) {
    const auto order = node->getParent()->childrenInDrawOrder();
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i].get() == node)
            return i;
    // Not found gives the list's size, which is greater than any real place. The node must have a
    // parent.
    return order.size();
}

TEST_F(PopupOrderTest, PauseMenuDuringTheTutorialOpensAboveItAndTheTutorialGoesOnAfter) {
    // Has to be stored before the board starts, since it is the start that opens the tutorial.
    VantorUserDefault_android::sharedUserDefault()->setBoolForKey("newbee", true);
    cmdOk("start board");
    auto* tutorial = dynamic_cast<newbeeLayer*>(board()->getChildByTag(HelloWorld::kTutorialTag).get());
    ASSERT_NE(tutorial, nullptr);
    ASSERT_EQ(tutorial->getTutorialStep(), 0);

    ctx.key(engine::Key::Back);
    // A reference to the live stack, so the later checks see pop-ups opening and closing without
    // fetching it again.
    auto& popups = GameManager::sharedGameManager()->popups;
    ASSERT_EQ(popups.size(), 1u);
    auto* menu = dynamic_cast<MenuLayer*>(popups.back());
    ASSERT_NE(menu, nullptr);
    // Draw indices can be compared only among children of the same parent, so this comes before
    // the order check.
    EXPECT_EQ(menu->getParent(), board());
    EXPECT_GT(drawIndex(menu), drawIndex(tutorial));
    EXPECT_FALSE(tutorial->isVisible()); // no hand or highlight over the menu's buttons

    // Resume (where the tutorial's OK stands below) closes the menu, and the tutorial is back where it was.
    const auto ok = tutorial->okButtonInWindow();
    // Read while the menu is open, for the tap that follows once it is closed.
    ASSERT_TRUE(ok.has_value());
    const auto resume = menu->primaryButtonInWindow();
    ASSERT_TRUE(resume.has_value());
    tap(engine::Vec2{resume->x, resume->y});
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(tutorial->isVisible());
    // The same tap must not also reach the OK button underneath, which would move the tutorial on
    // to step 1.
    EXPECT_EQ(tutorial->getTutorialStep(), 0);
    // With the menu gone, the tutorial takes touches again and goes on from the step where it was.
    tap(engine::Vec2{ok->x, ok->y});
    EXPECT_EQ(tutorial->getTutorialStep(), 1);

    // Closed by the back key, the menu brings the tutorial back too.
    ctx.key(engine::Key::Back);
    EXPECT_FALSE(tutorial->isVisible());
    ctx.key(engine::Key::Back);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(tutorial->isVisible());
    // Puts the shared store back to the value that the set-up uses.
    VantorUserDefault_android::sharedUserDefault()->setBoolForKey("newbee", false);
}

TEST_F(PopupOrderTest, DetailArrivingAfterTheCollectionOpenedIsDrawnAboveIt) {
    ctx.key(engine::Key::Back);
    auto& popups = GameManager::sharedGameManager()->popups;
    auto* menu = dynamic_cast<MenuLayer*>(popups.back());
    ASSERT_NE(menu, nullptr);
    // Calls the menu's handler with its own gallery button instead of touching the screen. The
    // collection takes the menu's place, so the stack still holds one pop-up.
    menu->menuBackCallback(menu->button(MenuLayer::kTagGallery));
    ASSERT_EQ(popups.size(), 1u);
    engine::Node* gallery = popups.back();
    ASSERT_NE(dynamic_cast<GalleryLayer*>(gallery), nullptr);

    // Opens a detail pop-up directly, without having to play a merge while the collection covers
    // the board.
    board()->playAnimate(3); // the item made a moment before the collection opened
    ASSERT_EQ(popups.size(), 2u);
    engine::Node* detail = popups.back();
    ASSERT_NE(dynamic_cast<DetailLayer*>(detail), nullptr);
    // Needed for the comparison below, which ranks nodes within a single parent.
    ASSERT_EQ(detail->getParent(), gallery->getParent());
    EXPECT_GT(drawIndex(detail), drawIndex(gallery));

    // Keeps the detail alive after it is taken off the screen, so that its parent can still be
    // read below.
    const engine::Node::Ptr keep = detail->sharedPtr();
    ctx.key(engine::Key::Back); // the detail, which is on top
    ASSERT_EQ(popups.size(), 1u);
    // Only the top pop-up may close per key press; the collection has to stay until the next one.
    EXPECT_EQ(popups.back(), gallery);
    EXPECT_EQ(detail->getParent(), nullptr);
    ctx.key(engine::Key::Back);
    EXPECT_TRUE(popups.empty());
}

} // namespace
} // namespace boardtest

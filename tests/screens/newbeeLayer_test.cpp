#include "StandInScreenFixture.h"

#include "GameManager.h"
#include "newbeeLayer.h"

#include "engine/Log.h"

#include <cmath>

namespace {

using Cell = newbeeLayer::Cell;

// The board image stands at (w/2, h/2 - 56) in a 640 x 1136 window; cells are 104 points.
constexpr engine::Vec2 kBoardCenter{320, 512};
// Six cells of 104 points make 624, so the board spans x 8 to 632 and y 200 to 824.
constexpr float kLeft = 320 - 312;
constexpr float kBottom = 512 - 312;

// Window y grows upwards while rows count from the top, so row 0 has the highest centre. Cell (4,
// 2) gives x = 8 + 416 + 52 = 476 and y = 200 + 572 - 208 = 564.
engine::Vec2 cellCentre(int column, int row) {
    return {kLeft + 104.0f * column + 52, kBottom + 572 - 104.0f * row};
}

class TutorialTest : public StandInScreenTest {
protected:
    // As the board's screen build adds it.
    newbeeLayer* openTutorial(TouchProbe& board) {
        auto tutorial = newbeeLayer::create();
        EXPECT_NE(tutorial, nullptr);
        tutorial->boardCenter = kBoardCenter;
        board.addChild(tutorial, newbeeLayer::kZOrderOnBoard, newbeeLayer::kTag);
        frames(1);
        return tutorial.get();
    }
    // A failed ASSERT leaves only this helper; the calling test still goes on.
    void pressOk(newbeeLayer* tutorial) {
        const auto ok = tutorial->okButtonInWindow();
        ASSERT_TRUE(ok.has_value());
        tap({ok->x, ok->y});
    }
    static engine::Sprite* hand(newbeeLayer* tutorial) {
        return findSprite(tutorial->currentBox(), "thand.png");
    }
};

// A cell owns its left and bottom edges, so offsets from 0 to just under 624 are on the board. At
// 300 across and 623.5 up, 300 / 104 gives column 2, and half a point below the top gives row 0.
TEST_F(TutorialTest, CellUnderATouchWithTheRightAndTopEdgesOutside) {
    struct Case {
        engine::Vec2 at;
        std::optional<Cell> cell;
    };
    const Case cases[] = {
        {{kLeft, kBottom}, Cell{0, 5}},                // lower-left corner
        {{kLeft + 623.9f, kBottom}, Cell{5, 5}},       // just inside the right edge
        {{kLeft + 624, kBottom + 300}, std::nullopt},  // on the right edge: no column 6
        {{kLeft + 300, kBottom + 624}, std::nullopt},  // on the top edge: no row -1
        {{kLeft + 624, kBottom + 624}, std::nullopt},  // top-right corner
        {{kLeft + 300, kBottom + 623.5f}, Cell{2, 0}}, // just below the top edge
        {{kLeft - 0.1f, kBottom + 300}, std::nullopt}, // left of the board
        {{kLeft + 300, kBottom - 0.1f}, std::nullopt}, // below it
        {{kLeft + 104, kBottom + 104}, Cell{1, 4}},    // a cell's lower-left corner belongs to it
        {cellCentre(4, 2), Cell{4, 2}},
        {cellCentre(0, 0), Cell{0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.at.x << ", " << c.at.y << ")");
        EXPECT_EQ(newbeeLayer::cellAt(c.at, kBoardCenter, true), c.cell);
    }
    // Small layout: 52-point cells on a 312-point board.
    const engine::Vec2 smallCenter{160, 212};
    // This board spans x 4 to 316 and y 56 to 368. The extra parentheses keep the preprocessor
    // from splitting the macro's arguments at the comma inside the braces.
    EXPECT_EQ(newbeeLayer::cellAt({4, 56}, smallCenter, false), (Cell{0, 5}));
    EXPECT_EQ(newbeeLayer::cellAt({316, 200}, smallCenter, false), std::nullopt);
    EXPECT_EQ(newbeeLayer::cellAt({315.5f, 367.5f}, smallCenter, false), (Cell{5, 0}));
}

TEST_F(TutorialTest, FilterLetsThroughOnlyTheCellOfTheStep) {
    auto tutorial = newbeeLayer::create();
    tutorial->boardCenter = kBoardCenter;
    struct Step {
        std::int32_t step;
        std::optional<Cell> through; // nullopt: nothing on the board
    };
    // Steps without a cell of their own, such as -1 and 6, must block all 36 cells.
    const Step steps[] = {
        {0, std::nullopt}, {1, Cell{4, 2}},    {2, Cell{4, 0}},   {3, Cell{0, 0}},
        {4, std::nullopt}, {-1, std::nullopt}, {6, std::nullopt},
    };
    for (const auto& s : steps) {
        tutorial->tutorialStep = s.step;
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 6; ++column) {
                const bool expected = s.through && *s.through == Cell{column, row};
                EXPECT_EQ(tutorial->letsThrough(cellCentre(column, row)), expected)
                    << "step " << s.step << " cell " << column << "," << row;
            }
        // Off the board (HUD buttons, the board's edges) nothing gets through.
        for (engine::Vec2 p : {engine::Vec2{600, 1100}, engine::Vec2{kLeft + 624, kBottom + 10},
                               engine::Vec2{kLeft + 10, kBottom + 624}, engine::Vec2{100, 100}})
            EXPECT_FALSE(tutorial->letsThrough(p)) << "step " << s.step;
    }
    tutorial->tutorialStep = newbeeLayer::kFinished;
    EXPECT_TRUE(tutorial->letsThrough(cellCentre(2, 3)));
    // Finishing opens the cells but not the points outside the board; those get through once the
    // layer itself is gone, as the closing-box test shows.
    EXPECT_FALSE(tutorial->letsThrough({600, 1100}));
}

TEST_F(TutorialTest, IntroductionBoxClaimsTheBoardAndOkStartsStepOne) {
    auto& board = runBoardScene();
    newbeeLayer* tutorial = openTutorial(board);
    EXPECT_EQ(tutorial->getTutorialStep(), 0);
    ASSERT_NE(tutorial->currentBox(), nullptr);
    EXPECT_NE(findSprite(tutorial->currentBox(), "en_alerttext_intro0.png"), nullptr);
    // The box stands at the window's centre, 56 points above the board's.
    EXPECT_EQ(tutorial->currentBox()->getPosition(), engine::Vec2(320, 568));

    for (engine::Vec2 p : {cellCentre(4, 2), cellCentre(0, 5), engine::Vec2{600, 1100}})
        tap(p);
    EXPECT_EQ(board.began, 0);
    EXPECT_EQ(tutorial->getTutorialStep(), 0);

    pressOk(tutorial);
    EXPECT_EQ(tutorial->getTutorialStep(), 1);
    EXPECT_FALSE(tutorial->okButtonInWindow().has_value());
    EXPECT_EQ(board.began, 0);
}

TEST_F(TutorialTest, GuidedStepsShowTheirSlideAndLetOnlyTheirCellThrough) {
    auto& board = runBoardScene();
    newbeeLayer* tutorial = openTutorial(board);
    pressOk(tutorial);

    struct Guided {
        const char* highlight;
        engine::Vec2 highlightAt;
        const char* caption;
        Cell cell;
        engine::Vec2 direction; // of the hand's slide
    };
    // Highlights are centred on the line of the slide: step 1 at x = 424, halfway between columns
    // 3 (372) and 4 (476).
    const Guided guided[] = {
        {"tbor1.png", {424, 564}, "en_alerttext_intro1.png", {4, 2}, {-1, 0}}, // left in row 2
        {"tbor2.png", {476, 668}, "en_alerttext_intro2.png", {4, 0}, {0, -1}}, // down in column 4
        {"tbor3.png", {268, 772}, "en_alerttext_intro3.png", {0, 0}, {1, 0}},  // right in row 0
    };
    for (int n = 1; n <= 3; ++n) {
        const Guided& g = guided[n - 1];
        SCOPED_TRACE(testing::Message() << "step " << n);
        // Step 1 already runs after the OK; the later ones are started by hand because the test
        // only taps and never slides.
        if (n == 2)
            tutorial->step2();
        if (n == 3)
            tutorial->step3();
        frames(1);
        EXPECT_EQ(tutorial->getTutorialStep(), n);

        // One highlight and one caption panel: the previous step's are gone.
        EXPECT_EQ(countSprites(tutorial, g.highlight), 1);
        EXPECT_EQ(countSprites(tutorial, "tbor0.png"), 1);
        ASSERT_NE(tutorial->currentBox(), nullptr);
        EXPECT_EQ(tutorial->currentBox()->getPosition(), g.highlightAt);
        ASSERT_NE(tutorial->captionPanel(), nullptr);
        EXPECT_EQ(tutorial->captionPanel()->getPosition(), engine::Vec2(320, 268));
        EXPECT_NE(findSprite(tutorial->captionPanel(), g.caption), nullptr);

        // The hand fades in on its way to P1, waits, then slides the way the player should.
        engine::Sprite* h = hand(tutorial);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->getAnchorPoint(), engine::Vec2(0.2f, 1.0f));
        seconds(1.0f);
        EXPECT_GT(h->getOpacity(), 240);
        const engine::Vec2 atP1 = h->getPosition();
        seconds(0.4f);
        const engine::Vec2 moved = h->getPosition() - atP1;
        // The dot product counts travel in the wanted direction: in step 2, with (0, -1), 60
        // points down count as +60. The crossed products in the next check measure sideways drift.
        EXPECT_GT(moved.x * g.direction.x + moved.y * g.direction.y, 50);
        EXPECT_LT(std::abs(moved.x * g.direction.y) + std::abs(moved.y * g.direction.x), 0.01);

        // Only the step's cell reaches the board; others and the HUD do not.
        const int before = board.began;
        // The left neighbour, or the right one in column 0, where column - 1 would leave the
        // board.
        const Cell other{g.cell.column == 0 ? 1 : g.cell.column - 1, g.cell.row};
        tap(cellCentre(other.column, other.row));
        tap({600, 1100});
        EXPECT_EQ(board.began, before);
        // Capture starts after the refused taps, so only the accepted one can supply the line.
        // Step 1 looks for "4.000000,2.000000", as %f prints six decimals.
        engine::LogCapture log;
        tap(cellCentre(g.cell.column, g.cell.row));
        EXPECT_EQ(board.began, before + 1);
        char line[64];
        std::snprintf(line, sizeof line, "%f,%f", double(g.cell.column), double(g.cell.row));
        EXPECT_TRUE(log.contains(line)) << line;
    }
}

// A touch the step does not ask for (step 2: the item right above the empty cell, in the lit column) still
// never reaches the board, but it is answered: the highlight shakes and comes back to its place, and the hand
// shows the slide again from its start, in full view. Off the board too.
TEST_F(TutorialTest, AWrongTouchIsAnsweredWithTheHandAgainAndAShake) {
    auto& board = runBoardScene();
    newbeeLayer* tutorial = openTutorial(board);
    pressOk(tutorial);
    struct Case {
        int step;
        engine::Vec2 wrong;
        Cell right;
        engine::Vec2 handStart; // on the highlight
    };
    const Case cases[] = {
        {1, cellCentre(5, 2), {4, 2}, {172, 80}},
        {2, cellCentre(4, 1), {4, 0}, {60, 304}}, // next to the empty cell after step 1
        {2, {600, 1100}, {4, 0}, {60, 304}},      // the HUD
        {3, cellCentre(1, 0), {0, 0}, {72, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " at " << c.wrong.x << "," << c.wrong.y);
        if (c.step == 2 && tutorial->getTutorialStep() == 1)
            tutorial->step2();
        if (c.step == 3)
            tutorial->step3();
        frames(1);
        // Halfway through the hand's loop: it is on its way out, faded.
        seconds(1.7f);
        engine::Sprite* highlight = tutorial->currentBox();
        engine::Sprite* h = hand(tutorial);
        ASSERT_NE(highlight, nullptr);
        ASSERT_NE(h, nullptr);
        const engine::Vec2 home = highlight->getPosition();
        EXPECT_LT(h->getOpacity(), 200);
        EXPECT_NE(h->getPosition(), c.handStart);

        const int before = board.began;
        tap(c.wrong);
        EXPECT_EQ(board.began, before);
        const engine::Vec2 off = h->getPosition() - c.handStart;
        EXPECT_LT(std::abs(off.x) + std::abs(off.y), 2) << "the hand does not start the slide again";
        frames(2);
        EXPECT_NE(highlight->getPosition(), home) << "no shake";
        EXPECT_EQ(h->getOpacity(), 255) << "the hand is not shown again";
        seconds(0.4f);
        EXPECT_EQ(highlight->getPosition(), home) << "the shake did not end where it began";
        EXPECT_EQ(h->getOpacity(), 255);

        tap(cellCentre(c.right.column, c.right.row));
        EXPECT_EQ(board.began, before + 1);
    }
}

TEST_F(TutorialTest, ClosingBoxOkSetsNewbeeFalseAndLeavesTheBoard) {
    auto& board = runBoardScene();
    newbeeLayer* tutorial = openTutorial(board);
    // The last OK takes the layer off the board, which could free it; this second owner lets the
    // test still read its step.
    auto keep = std::static_pointer_cast<newbeeLayer>(tutorial->sharedPtr());
    pressOk(tutorial);
    tutorial->step2();
    tutorial->step3();
    tutorial->step4();
    frames(1);
    EXPECT_EQ(tutorial->getTutorialStep(), newbeeLayer::kClosingBox);
    EXPECT_EQ(countSprites(tutorial, "tbor3.png"), 0);
    EXPECT_EQ(tutorial->captionPanel(), nullptr);
    ASSERT_NE(tutorial->currentBox(), nullptr);
    EXPECT_NE(findSprite(tutorial->currentBox(), "en_alerttext_intro4.png"), nullptr);
    // Step 3 let this cell through; the closing box must shut it again.
    tap(cellCentre(0, 0));
    EXPECT_EQ(board.began, 0);
    // The default is the opposite of the expected value, here and after the OK, so a missing
    // setting fails the check.
    EXPECT_TRUE(settings().getBoolForKey("newbee", false));

    const auto writesBefore = hostCalls().argumentsOf("c2d_write_preferences").size();
    pressOk(tutorial);
    EXPECT_FALSE(settings().getBoolForKey("newbee", true));
    EXPECT_GT(hostCalls().argumentsOf("c2d_write_preferences").size(), writesBefore) << "not flushed";
    EXPECT_EQ(tutorial->getTutorialStep(), newbeeLayer::kFinished);
    EXPECT_EQ(board.getChildByTag(newbeeLayer::kTag), nullptr);

    // Every board touch works again.
    for (engine::Vec2 p : {cellCentre(2, 3), cellCentre(5, 5), engine::Vec2{600, 1100}})
        tap(p);
    EXPECT_EQ(board.began, 3);
}

TEST_F(TutorialTest, ChineseBoxesAndCaptions) {
    setEnglish(false);
    auto& board = runBoardScene();
    newbeeLayer* tutorial = openTutorial(board);
    EXPECT_NE(findSprite(tutorial->currentBox(), "cn_alerttext_intro0.png"), nullptr);
    EXPECT_NE(findSprite(tutorial->currentBox(), "cn_alert_ok.png"), nullptr);
    pressOk(tutorial);
    EXPECT_NE(findSprite(tutorial->captionPanel(), "cn_alerttext_intro1.png"), nullptr);
}

} // namespace

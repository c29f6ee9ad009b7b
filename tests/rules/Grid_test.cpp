#include <gtest/gtest.h>

#include <cstdlib>

#include "rules/Grid.h"
#include "rules/ItemView.h"
#include "rules/Random.h"
#include "rules/Slide.h"

namespace rules {
namespace {

TEST(Grid, IndexConversions) {
    struct Case {
        GridPoint g;
        int index;
    };
    for (const Case& c : {Case{{5, 5}, 35}, Case{{0, 0}, 0}, Case{{3, 2}, 15}, Case{{6, 0}, -3},
                          Case{{0, -1}, -3}, Case{{-1, -1}, -3}, Case{{0, 6}, -3}})
        EXPECT_EQ(convertToIDX(c.g), c.index) << c.g.column << "," << c.g.row;
    EXPECT_EQ(getPositionFromIDX(0), (Point{52, 572}));
    EXPECT_EQ(getPositionFromIDX(35), (Point{572, 52}));
    for (int i = 0; i < 36; ++i) {
        EXPECT_EQ(convertToIDX(convertToGridByIDX(i)), i);
        EXPECT_EQ(convertToIDXByPoint(getPositionFromIDX(i)), i);
    }
}

TEST(Grid, WindowPointsToGrid) {
    const Point board{320, 424}; // board view centre in the window; origin (8, 112)
    struct Case {
        Point window;
        GridPoint expected;
    };
    for (const Case& c : {
             Case{{8, 112}, {0, 5}},        // exactly the bottom-left corner
             Case{{7.5f, 200}, {-1, -1}},   // just left of the board
             Case{{100, 111.9f}, {-1, -1}}, // just below
             Case{{632, 300}, {6, 4}},      // right edge: column 6, which convertToIDX rejects
             Case{{100, 736}, {0, -1}},     // top edge: row -1
             Case{{8 + 104 * 3 + 1, 112 + 104 * 2 + 1}, {3, 3}},
         }) {
        EXPECT_EQ(convertToGrid(c.window, board), c.expected) << c.window.x << "," << c.window.y;
    }
    EXPECT_EQ(convertToGlobal({52, 572}, 640, 1136), (Point{52 + 320 - 312, 572 + 568 - 312}));
}

TEST(Random, MatchesKnownLrand48Outputs) {
    Random& r = Random::shared();
    r.seed(1);
    EXPECT_EQ(r.next(), 89400484);
    EXPECT_EQ(r.next(), 976015093);
    EXPECT_EQ(r.next(), 1792756325);
    EXPECT_EQ(r.draws(), 3u);
    r.seed(0);
    EXPECT_EQ(r.next(), 366850414);
    EXPECT_EQ(r.draws(), 1u);
}

TEST(Random, MatchesTheCLibrary) {
    Random& r = Random::shared();
    // Seeds beyond 32 bits keep only their low 32, as srand48 does.
    for (long seed : {1L, 7L, 12345L, 1766000000L, -5L, 0x1FFFFFFFFL}) {
        srand48(seed);
        r.seed(seed);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(r.next(), static_cast<int32_t>(lrand48())) << "seed " << seed << " draw " << i;
        EXPECT_EQ(r.draws(), 1000u);
    }
}

// A view of id 4, 5, 6 draws exactly what its recipe says, in the order the C library would.
TEST(IdleAnimation, DrawCountsAndRunLengths) {
    for (long seed = 1; seed <= 40; ++seed) {
        for (ItemId id : {A5, A6, A7}) {
            Random::shared().seed(seed);
            const auto plan = planIdleAnimation(id);
            ASSERT_TRUE(plan);
            srand48(seed);
            auto run = [] {
                int length = 0;
                while (length < lrand48() % 15 + 1)
                    ++length;
                return length;
            };
            int expectedFirst = 0;
            int expectedSecond = 0;
            uint64_t expectedDraws = 1;
            if (id != A6) {
                expectedFirst = run();
                expectedSecond = run();
                expectedDraws += static_cast<uint64_t>(expectedFirst + 1 + expectedSecond + 1);
            }
            const int pause = static_cast<int>(lrand48() % 10);
            EXPECT_EQ(plan->firstRun, expectedFirst);
            EXPECT_EQ(plan->secondRun, expectedSecond);
            EXPECT_EQ(plan->pauseIndex, pause);
            EXPECT_FLOAT_EQ(plan->pause, 15.0f + 0.5f * static_cast<float>(pause));
            EXPECT_EQ(Random::shared().draws(), expectedDraws) << "id " << id << " seed " << seed;
            const auto frames = plan->frames();
            EXPECT_EQ(frames.size(), id == A6 ? 8u : static_cast<size_t>(7 + expectedFirst + expectedSecond));
        }
    }
    for (ItemId id : std::initializer_list<ItemId>{A1, A4, A8, ROBOT_UP, ITEM_EMPTY}) {
        Random::shared().seed(3);
        EXPECT_FALSE(makeItemViewRecipe(id, true).idle);
        EXPECT_EQ(Random::shared().draws(), 0u);
    }
}

TEST(IdleAnimation, FrameOrder) {
    IdleAnimationPlan plan;
    plan.item = A7;
    plan.firstRun = 2;
    plan.secondRun = 1;
    const std::vector<std::string> expected{"a7.png", "a7_1.png", "a7_2.png", "a7_2.png", "a7_1.png",
                                            "a7.png", "a7_3.png", "a7_4.png", "a7_3.png", "a7.png"};
    EXPECT_EQ(plan.frames(), expected);
}

TEST(ItemViewRecipe, ChildrenByIdAndFlash) {
    struct Case {
        ItemId id;
        bool flash;
        const char* image;
        const char* child;
        bool robot;
    };
    for (const Case& c : {
             Case{A4, true, "a4.png", "a4_start.png", false},
             Case{A4, false, "a4.png", nullptr, false},
             Case{B3, true, "b3.png", "b3_start.png", false},
             Case{B4, true, "b4.png", "b4_start.png", false},
             Case{A6, true, "a6.png", "a6_start.png", false},
             Case{A2, true, "a2.png", nullptr, false},
             Case{ROBOT_LEFT, false, "e.png", nullptr, true},
             Case{ITEM_EMPTY, false, "e.png", nullptr, false},
             Case{COLLECTION_LAST, true, "gallerys9.png", nullptr, false},
             Case{25, false, "icon.png", nullptr, false},
         }) {
        const ItemViewRecipe r = makeItemViewRecipe(c.id, c.flash);
        EXPECT_STREQ(r.image, c.image) << c.id;
        if (c.child) {
            EXPECT_STREQ(r.flashChild, c.child) << c.id;
        } else {
            EXPECT_EQ(r.flashChild, nullptr) << c.id;
        }
        EXPECT_EQ(r.robot, c.robot) << c.id;
    }
    EXPECT_STREQ(makeItemViewRecipe(ROBOT_LEFT, false).robotFace, "d4.png");
}

TEST(Slide, SettlingPicksTheNeighbourOnlyPastHalfAPitch) {
    // Touched (2, 3); for each direction the neighbour and the drag along the axis.
    struct Case {
        int direction;
        GridPoint neighbour;
        float drag; // points towards the empty cell
        bool moves;
    };
    const GridPoint touched{2, 3};
    for (const Case& c : {
             Case{1, {2, 2}, 53, true},
             Case{1, {2, 2}, 51, false},
             Case{1, {2, 2}, 52, true},
             Case{2, {2, 4}, 52, false},
             Case{2, {2, 4}, 53, true},
             Case{3, {1, 3}, 52, true},
             Case{3, {1, 3}, 51, false},
             Case{4, {3, 3}, 52, false},
             Case{4, {3, 3}, 52.5f, true},
         }) {
        const Point t = convertToPoint(touched);
        const Point n = convertToPoint(c.neighbour);
        const DragRange range = dragRange(c.direction, touched, c.neighbour);
        Point at = t;
        const float sign = range.vertical ? (n.y > t.y ? 1.0f : -1.0f) : (n.x > t.x ? 1.0f : -1.0f);
        if (range.vertical)
            at.y = range.clamp(t.y + sign * c.drag);
        else
            at.x = range.clamp(t.x + sign * c.drag);
        EXPECT_EQ(nearestCellCentre(at) == n, c.moves) << "direction " << c.direction << " drag " << c.drag;
        // Dragging past the neighbour stops on it.
        if (range.vertical) {
            EXPECT_EQ(range.clamp(t.y + sign * 500), n.y);
        } else {
            EXPECT_EQ(range.clamp(t.x + sign * 500), n.x);
        }
    }
}

TEST(Slide, RotationAxisAndFade) {
    EXPECT_TRUE(rotationIsVertical({0, 0}, {-30, -31}));
    EXPECT_FALSE(rotationIsVertical({0, 0}, {-31, -31}));
    EXPECT_FALSE(rotationIsVertical({0, 0}, {-31.9f, -31.2f}));
    EXPECT_FLOAT_EQ(rotationOpacity(52), 255);
    EXPECT_FLOAT_EQ(rotationOpacity(572), 255);
    EXPECT_FLOAT_EQ(rotationOpacity(624), 127.5f);
    EXPECT_FLOAT_EQ(rotationOpacity(0), 127.5f);
    EXPECT_FLOAT_EQ(rotationOpacity(-52), 0);
    EXPECT_FLOAT_EQ(rotationOpacity(676), 0);
}

} // namespace
} // namespace rules

#include <gtest/gtest.h>

#include "rules/Grid.h"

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

} // namespace
} // namespace rules

/*
 * Checks the geometry of dragging a piece: the drag range holds it between its own cell and the
 * neighbour, and the nearest cell centre decides whether it has moved. Rotation axis and fade are
 * checked separately.
 */
#include <gtest/gtest.h>

#include "rules/Grid.h"
#include "rules/Slide.h"

namespace rules {
namespace {

TEST(Slide, SettlingPicksTheNeighbourOnlyPastHalfAPitch) {
    // Touched (2, 3); for each direction the neighbour and the drag along the axis.
    struct Case {
        int direction;
        GridPoint neighbour;
        float drag; // points towards the empty cell
        bool moves;
    };
    const GridPoint touched{2, 3};
    // Centres are 104 apart, so a drag of 52 is a tie, which goes to the upper cell vertically and
    // to the left one horizontally. From x 260, 52 to the left moves but 52 to the right stays.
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
        // y grows upwards while rows count downwards, so the sign comes from the points, not the
        // row numbers.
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
    // Equal distances count as horizontal.
    EXPECT_FALSE(rotationIsVertical({0, 0}, {-31, -31}));
    EXPECT_FALSE(rotationIsVertical({0, 0}, {-31.9f, -31.2f}));
    // Opacity is full at the outer cell centres 52 and 572, half at 52 beyond them and zero at 104
    // beyond.
    EXPECT_FLOAT_EQ(rotationOpacity(52), 255);
    EXPECT_FLOAT_EQ(rotationOpacity(572), 255);
    EXPECT_FLOAT_EQ(rotationOpacity(624), 127.5f);
    EXPECT_FLOAT_EQ(rotationOpacity(0), 127.5f);
    EXPECT_FLOAT_EQ(rotationOpacity(-52), 0);
    EXPECT_FLOAT_EQ(rotationOpacity(676), 0);
}

} // namespace
} // namespace rules

/*
 * Checks how computeLogicalWindow turns a surface size into a scale and a logical height for a
 * window 640 units wide.
 */
#include <gtest/gtest.h>

#include "LogicalWindow.h"

TEST(LogicalWindow, HeightFollowsTheAspectWithinLimits) {
    const struct {
        int w, h;
        float scale;
        int height;
    } cases[] = {
        {640, 960, 1.0f, 960},          {480, 800, 0.75f, 1066},  {720, 1280, 1.125f, 1136},
        {768, 1024, 1.2f, 960},         {800, 1280, 1.25f, 1024}, {1080, 1920, 1.6875f, 1136},
        {640, 1136, 1.0f, 1136},        {640, 1137, 1.0f, 1136},  {640, 959, 1.0f, 960},
        {1, 1 << 30, 1.0f / 640, 1136}, {0, 960, 1.0f, 960},      {640, 0, 1.0f, 960},
    };
    // 480x800 gives 480/640 = 0.75 and 800/0.75, cut to 1066; other heights stop at 960 or 1136.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const LogicalWindow window = computeLogicalWindow(c.w, c.h);
        EXPECT_FLOAT_EQ(window.scale, c.scale);
        EXPECT_EQ(window.height, c.height);
    }
}

/*
 * Checks the random plan behind an item's idle animation and the images chosen for its view. The
 * plan is compared with a replay of the C library's lrand48 from the same seed, so a missing,
 * extra or reordered draw shows up as a difference. Seeding the shared generator also restarts its
 * draw counter, which makes the counts exact for each plan.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "rules/Catalogue.h"
#include "rules/ItemView.h"
#include "rules/Random.h"

namespace rules {
namespace {

// A view of id 4, 5, 6 draws exactly what its recipe says, in the order the C library would.
TEST(IdleAnimation, DrawCountsAndRunLengths) {
    for (long seed = 1; seed <= 40; ++seed) {
        for (ItemId id : {A5, A6, A7}) {
            Random::shared().seed(seed);
            const auto plan = planIdleAnimation(id, Random::shared());
            ASSERT_TRUE(plan);
            srand48(seed);
            // The limit is drawn anew for each comparison, so a run of n takes n + 1 draws. Limits
            // of 4, 9 and 1 give 0 < 4, 1 < 9, then 2 < 1 fails: length 2 after three draws. No
            // run exceeds 15.
            auto run = [] {
                int length = 0;
                while (length < lrand48() % 15 + 1)
                    ++length;
                return length;
            };
            int expectedFirst = 0;
            int expectedSecond = 0;
            // Starts at 1 for the pause, which is drawn last and for each of the three ids.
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
            // Seven frames are fixed and each run adds its length: runs of 2 and 1 make the ten
            // frames listed in FrameOrder.
            EXPECT_EQ(frames.size(), id == A6 ? 8u : static_cast<size_t>(7 + expectedFirst + expectedSecond));
        }
    }
    // Ids without an idle animation must leave the generator untouched, or every later draw would
    // shift.
    for (ItemId id : std::initializer_list<ItemId>{A1, A4, A8, ROBOT_UP, ITEM_EMPTY}) {
        Random::shared().seed(3);
        EXPECT_FALSE(makeItemViewRecipe(id, true, Random::shared()).idle);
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
        // A flash child needs both the flag and a fitting id: A4 has one only with the flag, A2
        // has none even with it.
        const ItemViewRecipe r = makeItemViewRecipe(c.id, c.flash, Random::shared());
        EXPECT_STREQ(r.image, c.image) << c.id;
        if (c.child) {
            EXPECT_STREQ(r.flashChild, c.child) << c.id;
        } else {
            EXPECT_EQ(r.flashChild, nullptr) << c.id;
        }
        EXPECT_EQ(r.robot, c.robot) << c.id;
    }
    // A robot shares the image e.png with the empty cell, so its direction shows only in the
    // separate face.
    EXPECT_STREQ(makeItemViewRecipe(ROBOT_LEFT, false, Random::shared()).robotFace, "d4.png");
}

} // namespace
} // namespace rules

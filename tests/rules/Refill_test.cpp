#include <gtest/gtest.h>

#include <map>

#include "rules/Bots.h"
#include "rules/Refill.h"

namespace rules {
namespace {

// What may come next, and how likely, by the board's robot counters, its pool and the tutorial; the
// draw follows the same distribution and moves the counters as the drop pass expects.
TEST(Refill, ChancesAreWhatTheDrawGives) {
    const std::vector<ItemId> early{A1, A2, B1, B2, BALL, A3};
    const std::vector<ItemId> late{A1, A2, B1, B2, BALL, A3, ROBOT};
    struct Case {
        const char* name;
        std::vector<ItemId> pool;
        int lastRobot;
        bool blocked;
        bool tutorial;
        std::map<ItemId, double> expected;
    };
    const double sixth = 1.0 / 6, seventh = 1.0 / 7, fifth = 1.0 / 5;
    const std::vector<Case> cases{
        {"a3 is the last entry, left out below ten",
         early,
         0,
         false,
         false,
         {{A1, fifth}, {A2, fifth}, {B1, fifth}, {B2, fifth}, {BALL, fifth}, {A3, 0}}},
        {"from the tenth new item the whole pool",
         early,
         9,
         false,
         false,
         {{A1, sixth}, {A3, sixth}, {ROBOT, 0}}},
        {"the robot once it is in the pool", late, 9, false, false, {{ROBOT, seventh}, {A3, seventh}}},
        {"no robot yet", late, 8, false, false, {{ROBOT, 0}, {A3, sixth}}},
        {"a pass with six robots blocks them", late, 30, true, false, {{ROBOT, 0}, {BALL, sixth}}},
        {"the tutorial's ball", late, 8, false, true, {{BALL, 1}, {ROBOT, 0}, {A1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b;
        b.spawnPool = c.pool;
        b.lastRobot = c.lastRobot;
        b.robotSpawnBlocked = c.blocked;
        const RefillChances chances = refillChances(b, c.tutorial);
        double total = 0;
        for (ItemId v : {A1, A2, A3, B1, B2, BALL, ROBOT})
            total += chances.probability(v);
        EXPECT_NEAR(total, 1.0, 1e-12);
        for (auto [item, p] : c.expected)
            EXPECT_NEAR(chances.probability(item), p, 1e-12) << "item " << item;
        // Sampled with the real draw, from a fresh copy each time.
        BotRandom random(7);
        std::map<ItemId, int> seen;
        constexpr int kDraws = 42000;
        for (int k = 0; k < kDraws; ++k) {
            Board copy = b;
            const ItemId v = drawRefill(copy, c.tutorial, random);
            ++seen[v];
            EXPECT_EQ(copy.lastRobot, v == ROBOT ? 0 : c.lastRobot + 1);
            EXPECT_EQ(copy.robotSpawnBlocked, c.blocked || v == ROBOT);
            EXPECT_EQ(copy.tutorialBallGiven, c.tutorial);
            if (::testing::Test::HasFailure())
                return;
        }
        for (auto [item, n] : seen)
            EXPECT_NEAR(static_cast<double>(n) / kDraws, chances.probability(item), 0.01) << "item " << item;
    }
}

// A drop pass takes exactly one draw a new item, also for the tutorial's ball; a robot drawn for the
// ball's place still counts as the pass's robot.
TEST(Refill, OneDrawPerItem) {
    struct Counting final : RandomSource {
        int draws = 0;
        int32_t among(int32_t n) override {
            ++draws;
            return n - 1;
        }
    } counting;
    Board b;
    b.spawnPool = {A1, A2, B1, B2, BALL, A3, ROBOT};
    b.lastRobot = 9;
    EXPECT_EQ(drawRefill(b, true, counting), BALL);
    EXPECT_TRUE(b.robotSpawnBlocked);
    EXPECT_EQ(b.lastRobot, 0);
    b.robotSpawnBlocked = false;
    b.lastRobot = 9;
    EXPECT_EQ(drawRefill(b, true, counting), ROBOT) << "the ball is given once";
    EXPECT_EQ(counting.draws, 2);
}

} // namespace
} // namespace rules

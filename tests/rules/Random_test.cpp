/*
 * Holds the shared generator to the sequence of the C library's lrand48, first with fixed values,
 * then draw by draw against the library. Seeding restarts both the sequence and the draw count,
 * which lets the tests reuse one shared instance.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "rules/Random.h"

namespace rules {
namespace {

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
    for (long long seed : {1LL, 7LL, 12345LL, 1766000000LL, -5LL, 0x1FFFFFFFFLL}) {
        srand48(seed);
        r.seed(seed);
        // Stops at the first mismatch, as draws after it tell nothing new.
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(r.next(), static_cast<int32_t>(lrand48())) << "seed " << seed << " draw " << i;
        EXPECT_EQ(r.draws(), 1000u);
    }
}

} // namespace
} // namespace rules

// The seed behind the game's random source is found from its state alone, and a reseeding is told only
// when going on from the previous seed could not give the same state.
#include "SeedProbe.h"

#include <gtest/gtest.h>

namespace replay {
namespace {

TEST(SeedProbe, FindsTheSeedBehindAnyState) {
    rules::Random r;
    for (const std::uint32_t seed : {0u, 1u, 1766600000u, 0xFFFFFFFFu}) {
        r.seed(seed);
        for (int draws = 0; draws < 3000; ++draws) {
            const auto s = r.state();
            ASSERT_EQ(seedOf(s.x, s.draws), seed) << draws;
            r.next();
        }
    }
    // The C library's state before any seeding is the seed 0x1234ABCD's.
    EXPECT_EQ(seedOf(0x1234ABCD330EULL, 0), 0x1234ABCDu);
    // A state no seeding reaches in that many draws.
    EXPECT_EQ(seedOf(0x123456789ABCULL, 5), std::nullopt);
}

TEST(SeedProbe, TellsAReseedingOnlyWhenItMatters) {
    rules::Random r;
    r.seed(10);
    SeedProbe probe(r);
    EXPECT_EQ(probe.seed(), 10u);
    EXPECT_EQ(probe.look(), std::nullopt);
    for (int i = 0; i < 50; ++i)
        r.next();
    EXPECT_EQ(probe.look(), std::nullopt) << "drawing on";
    r.seed(11);
    r.next();
    EXPECT_EQ(probe.look(), 11u) << "another seed";
    for (int i = 0; i < 10; ++i)
        r.next();
    EXPECT_EQ(probe.look(), std::nullopt);
    r.seed(11);
    r.next();
    EXPECT_EQ(probe.look(), 11u) << "the same seed, drawn less far: the state went back";
    r.seed(11);
    for (int i = 0; i < 5; ++i)
        r.next();
    EXPECT_EQ(probe.look(), std::nullopt) << "the same seed, drawn further: the same state as drawing on";
}

} // namespace
} // namespace replay

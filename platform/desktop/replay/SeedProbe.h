// Finds out, from the game's random source alone, whether it was seeded since the last look and with what:
// the window's game seeds it from the clock when a board is built, and a replay must seed it the same.
#pragma once

#include "rules/Random.h"

#include <cstdint>
#include <optional>

namespace replay {

// The seed s whose srand48(s) followed by `draws` draws gives the state x; nullopt when no seed does.
std::optional<std::uint32_t> seedOf(std::uint64_t x, std::uint64_t draws);

class SeedProbe {
public:
    // Starts from the source's state now.
    explicit SeedProbe(const rules::Random& random);
    // The seed when the source was seeded (and the draws made since then could not have come from the
    // previous seeding) since the last call; nullopt otherwise.
    std::optional<std::uint32_t> look();
    std::uint32_t seed() const { return seed_; }

private:
    const rules::Random& random_;
    std::uint64_t x_ = 0, draws_ = 0;
    std::uint32_t seed_ = 0;
};

} // namespace replay

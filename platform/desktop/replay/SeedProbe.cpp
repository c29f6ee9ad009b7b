#include "SeedProbe.h"

namespace replay {

namespace {

constexpr std::uint64_t kMask = (std::uint64_t{1} << 48) - 1;
constexpr std::uint64_t kA = 0x5DEECE66DULL, kC = 0xBULL;

// x -> a x + c after n steps of the generator, as (a, c).
void jump(std::uint64_t n, std::uint64_t& a, std::uint64_t& c) {
    std::uint64_t ra = 1, rc = 0, sa = kA, sc = kC;
    while (n) {
        if (n & 1) {
            ra = (ra * sa) & kMask;
            rc = (rc * sa + sc) & kMask;
        }
        sc = (sc * sa + sc) & kMask;
        sa = (sa * sa) & kMask;
        n >>= 1;
    }
    a = ra;
    c = rc;
}

// The inverse of an odd number modulo 2^48 (Newton's iteration doubles the good bits each step).
std::uint64_t inverse(std::uint64_t a) {
    std::uint64_t x = a; // right to 3 bits for any odd a
    for (int i = 0; i < 5; ++i)
        x = (x * (2 - a * x)) & kMask;
    return x;
}

} // namespace

std::optional<std::uint32_t> seedOf(std::uint64_t x, std::uint64_t draws) {
    std::uint64_t a, c;
    jump(draws, a, c);
    const std::uint64_t x0 = ((x - c) * inverse(a)) & kMask;
    if ((x0 & 0xFFFF) != 0x330E)
        return std::nullopt;
    return std::uint32_t(x0 >> 16);
}

SeedProbe::SeedProbe(const rules::Random& random) : random_(random) {
    const auto s = random.state();
    x_ = s.x;
    draws_ = s.draws;
    seed_ = seedOf(x_, draws_).value_or(0);
}

std::optional<std::uint32_t> SeedProbe::look() {
    const auto s = random_.state();
    if (s.x == x_ && s.draws == draws_)
        return std::nullopt;
    const bool onward = s.draws >= draws_;
    x_ = s.x;
    draws_ = s.draws;
    const auto now = seedOf(x_, draws_);
    // Seeded again with the same seed and drawn as far or further: the same state as going on, so nothing
    // to tell a replay (it seeds with the last seed it knows either way).
    if (!now || (*now == seed_ && onward))
        return std::nullopt;
    seed_ = *now;
    return now;
}

} // namespace replay

/*
 * Steps a 48-bit state held in a 64-bit integer and counts the draws.
 */
#include "rules/Random.h"

#include <ctime>

namespace rules {

namespace {
constexpr uint64_t MASK48 = (uint64_t{1} << 48) - 1;
}

Random& Random::shared() {
    static Random instance;
    return instance;
}

void Random::seed(int64_t seedValue) {
    x = ((static_cast<uint64_t>(seedValue) & 0xFFFFFFFFULL) << 16 | 0x330EULL) & MASK48;
    drawCount = 0;
}

void Random::seedFromTime() {
    seed(static_cast<int64_t>(std::time(nullptr)));
}

int32_t Random::next() {
    // The product may wrap at 2^64; the low 48 bits kept by the mask are still exact.
    x = (0x5DEECE66DULL * x + 0xBULL) & MASK48;
    ++drawCount;
    return static_cast<int32_t>(x >> 17);
}

} // namespace rules

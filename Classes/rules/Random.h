#pragma once

#include <cstdint>
#include <optional>

namespace rules {

// Where the rules take their random choices from. The game hands them its one stream (Random); a
// look-ahead hands them a generator of its own, so that it never reads or moves the game's future.
class RandomSource {
public:
    // A choice among n (n > 0): 0 .. n - 1.
    virtual int32_t among(int32_t n) = 0;

protected:
    ~RandomSource() = default;
};

// The game's one random source: the 48-bit congruential generator of POSIX lrand48, implemented
// here so that a seed gives the same game on every platform. Process-wide, like the C library's.
class Random final : public RandomSource {
public:
    static Random& shared();

    // srand48(s): X = (s mod 2^32) * 2^16 + 0x330E. Resets the draw count.
    void seed(int64_t seedValue);
    // Seeds from the current time in whole seconds (what a board screen does when it is built).
    void seedFromTime();
    // A run started with a seed (scripted or reproduced games) deals every board from it instead.
    void setRunSeed(std::optional<std::uint32_t> runSeed) { runSeed_ = runSeed; }
    // What a board screen does when it is built: the run's seed if it has one, else the time.
    void seedForNewBoard() {
        if (runSeed_)
            seed(*runSeed_);
        else
            seedFromTime();
    }

    // lrand48(): X = (0x5DEECE66D * X + 0xB) mod 2^48, result X >> 17 (0 .. 2^31 - 1).
    int32_t next();
    // A choice among n: next() mod n. n must be > 0.
    int32_t among(int32_t n) override { return next() % n; }

    // Draws since the last seeding.
    uint64_t draws() const { return drawCount; }

    // The raw 48-bit state, for tools that need to look ahead and rewind.
    struct State {
        uint64_t x = 0;
        uint64_t draws = 0;
    };
    State state() const { return {x, drawCount}; }
    void restore(State s) {
        x = s.x;
        drawCount = s.draws;
    }

private:
    uint64_t x = 0x1234ABCD330EULL; // the C library's state before any srand48
    uint64_t drawCount = 0;
    std::optional<std::uint32_t> runSeed_;
};

} // namespace rules

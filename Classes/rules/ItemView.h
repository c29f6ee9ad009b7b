#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "rules/Random.h"
#include "rules/Types.h"

namespace rules {

// The draw-consuming half of building a view for ids 4, 5 and 6. For a5 and a7 the two frame runs
// are settled first (a run of length L costs L + 1 draws), then the pause (one draw); a6 draws the
// pause only. The real view builder and the recording view both take their plan from here.
struct IdleAnimationPlan {
    ItemId item = 0;
    int firstRun = 0;    // a5/a7: how often "x_2.png" repeats (>= 1); 0 for a6
    int secondRun = 0;   // a5/a7: how often "x_4.png" repeats (>= 1); 0 for a6
    int pauseIndex = 0;  // into idlePauses
    float pause = 15.0f; // idlePauses[pauseIndex]
    float frameTime = 0.07f;

    // The frame images of one loop in order; the view returns to its first image afterwards.
    std::vector<std::string> frames() const;
};

// Draws from `random`; nullopt (and no draw) for ids other than 4, 5, 6.
std::optional<IdleAnimationPlan> planIdleAnimation(ItemId id, RandomSource& random);

// Everything a view builder needs for one item view; make one with makeItemViewRecipe, which
// consumes the idle-animation draws. Children offsets are in the view's own coordinates.
struct ItemViewRecipe {
    ItemId item = 0;
    const char* image = "icon.png"; // the catalogue image ("e.png" as the base of a robot)
    // Merge-made 3, 11, 12, 4, 5, 6: a child ("a4_start.png" ...) at (52, 52) that waits 1 s,
    // fades out in 1 s and is removed. nullptr when none.
    const char* flashChild = nullptr;
    // Robots: a "dbase.png" child tagged 1001 at (52, 56), rotated -5 degrees and rocking, with the
    // face image tagged 1002 at (52, 52) on it.
    bool robot = false;
    const char* robotFace = nullptr;
    std::optional<IdleAnimationPlan> idle;
};

ItemViewRecipe makeItemViewRecipe(ItemId id, bool flash, RandomSource& random);

// The frame sets the board plays once on an "e.png" view.
enum class FlashKind {
    Yellow,    // new id 15: "y1.png" .. "y5.png"
    Green,     // new id below 8: "g1.png" .. "g5.png"
    Red,       // new id 8..29 except 15: "r1.png" .. "r5.png"
    Boss,      // new id 30 and above: "boss_1.png" .. "boss_8.png", "e.png"
    Explosion, // the bomb: "bz_1.png" .. "bz_6.png"
};

struct FlashFrames {
    std::vector<std::string> frames;
    float frameTime = 0.075f;
    float lifetime = 0.375f; // removed this long after it starts, whatever the frame count
};

FlashKind flashKindFor(ItemId newId);
FlashFrames flashFrames(FlashKind kind);

} // namespace rules

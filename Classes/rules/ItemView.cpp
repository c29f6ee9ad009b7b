/*
 * Decides how an item looks without building a view: its images, its idle animation and the flash
 * frames played around merges and bombs. makeItemViewRecipe gathers these choices for one item and
 * lets planIdleAnimation take random draws, whose number and order are part of the result because
 * later draws from the same source depend on them.
 */
#include "rules/ItemView.h"

#include "rules/Catalogue.h"
#include "rules/Grid.h"
#include "rules/Random.h"

namespace rules {

namespace {

// One more frame as long as the run is shorter than a fresh (draw mod 15) + 1.
int drawRunLength(RandomSource& random) {
    int length = 0;
    // The limit is drawn anew on each pass. Draws 4, 9, 0 give 0 < 5, 1 < 10, then 2 < 1 fails:
    // length 2 after three draws. The first test always holds and length 15 always fails, so runs
    // are 1 to 15 long.
    while (length < random.among(15) + 1)
        ++length;
    return length;
}

const char* flashChildFor(ItemId id) {
    switch (id) {
    case A4:
        return "a4_start.png";
    case B3:
        return "b3_start.png";
    case B4:
        return "b4_start.png";
    case A5:
        return "a5_start.png";
    case A6:
        return "a6_start.png";
    case A7:
        return "a7_start.png";
    default:
        return nullptr;
    }
}

} // namespace

std::vector<std::string> IdleAnimationPlan::frames() const {
    std::vector<std::string> list;
    if (item == A6) {
        list = {"a6.png", "a6_1.png", "a6_2.png", "a6_3.png", "a6_4.png", "a6_5.png", "a6_6.png", "a6.png"};
        return list;
    }
    const std::string base = item == A7 ? "a7" : "a5";
    list.push_back(base + ".png");
    list.push_back(base + "_1.png");
    // Seven single frames surround the two runs, so runs of 2 and 1 give a list of ten.
    list.insert(list.end(), static_cast<size_t>(firstRun), base + "_2.png");
    list.push_back(base + "_1.png");
    list.push_back(base + ".png");
    list.push_back(base + "_3.png");
    list.insert(list.end(), static_cast<size_t>(secondRun), base + "_4.png");
    list.push_back(base + "_3.png");
    list.push_back(base + ".png");
    return list;
}

std::optional<IdleAnimationPlan> planIdleAnimation(ItemId id, RandomSource& random) {
    if (id != A5 && id != A6 && id != A7)
        return std::nullopt;
    IdleAnimationPlan plan;
    plan.item = id;
    if (id == A6) {
        plan.frameTime = 0.1f;
    } else {
        plan.frameTime = 0.07f;
        // The first run must be drawn before the second and both before the pause; another order
        // gives other animations from the same seed.
        plan.firstRun = drawRunLength(random);
        plan.secondRun = drawRunLength(random);
    }
    plan.pauseIndex = random.among(10);
    plan.pause = idlePauses[static_cast<size_t>(plan.pauseIndex)];
    return plan;
}

ItemViewRecipe makeItemViewRecipe(ItemId id, bool flash, RandomSource& random) {
    ItemViewRecipe recipe;
    recipe.item = id;
    // Robots return here without a draw, and `flash` has no effect on them.
    if (isRobot(id)) {
        recipe.image = "e.png";
        recipe.robot = true;
        recipe.robotFace = imageNameForItem(id);
        return recipe;
    }
    recipe.image = imageNameForItem(id);
    if (flash)
        recipe.flashChild = flashChildFor(id);
    recipe.idle = planIdleAnimation(id, random);
    return recipe;
}

FlashKind flashKindFor(ItemId newId) {
    // Tested first because 15 would otherwise fall under the red range below 30.
    if (newId == BIG_BALL)
        return FlashKind::Yellow;
    if (newId < 8)
        return FlashKind::Green;
    if (newId < 30)
        return FlashKind::Red;
    return FlashKind::Boss;
}

FlashFrames flashFrames(FlashKind kind) {
    FlashFrames f;
    auto numbered = [&f](const char* stem, int n) {
        for (int i = 1; i <= n; ++i)
            f.frames.push_back(stem + std::to_string(i) + ".png");
    };
    switch (kind) {
    case FlashKind::Yellow:
        numbered("y", 5);
        break;
    case FlashKind::Green:
        numbered("g", 5);
        break;
    case FlashKind::Red:
        numbered("r", 5);
        break;
    case FlashKind::Boss:
        numbered("boss_", 8);
        f.frames.push_back("e.png");
        break;
    case FlashKind::Explosion:
        numbered("bz_", 6);
        // Six frames of 0.05 s fill 0.3 s, just as five of 0.075 s fill the default 0.375 s.
        f.frameTime = 0.05f;
        f.lifetime = 0.3f;
        break;
    }
    return f;
}

} // namespace rules

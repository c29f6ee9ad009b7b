/*
 * Checks how the profile functions change a settings store: the first-start defaults, gold grants,
 * the rating reward, the tutorial and hint flags, and a game's in-progress flag. The tests fill an
 * in-memory store, call the functions and read the keys back. The flush count shows that a change
 * is written out once, and that a start which changes nothing flushes nothing.
 */
#include <gtest/gtest.h>

#include <climits>

#include "rules/MemorySettings.h"
#include "rules/Profile.h"

namespace rules::test {
namespace {

TEST(Profile, FirstStartWritesItsDefaultsOnce) {
    MemorySettings settings;
    EXPECT_TRUE(writeFirstStartProfile(settings));
    EXPECT_EQ(settings.getIntegerForKey("versionNumber", 0), 1);
    EXPECT_EQ(settings.getIntegerForKey("gold", 0), 200);
    for (const char* key : {"shuffleLeft", "twoLeft", "bombLeft"})
        EXPECT_EQ(settings.getIntegerForKey(key, 0), 5) << key;
    for (const char* key : {"soundOn", "musicOn", "newbee"})
        EXPECT_TRUE(settings.getBoolForKey(key, false)) << key;
    // Asks for the key itself, since reading a stored 0 with a default of 0 would look the same as
    // a missing key.
    EXPECT_TRUE(settings.has("gameCount"));
    // The default is true, so a key that was never written fails here.
    EXPECT_FALSE(settings.getBoolForKey("alreadyComment", true));
    EXPECT_EQ(settings.flushCount(), 1);

    // A second start keeps what the player has.
    settings.setIntegerForKey("gold", 7);
    settings.setBoolForKey("soundOn", false);
    EXPECT_FALSE(writeFirstStartProfile(settings));
    EXPECT_EQ(settings.getIntegerForKey("gold", 0), 7);
    EXPECT_FALSE(settings.getBoolForKey("soundOn", true));
    // Still 1: the setters above do not flush by themselves, and neither does a start that finds a
    // profile.
    EXPECT_EQ(settings.flushCount(), 1);
}

TEST(Profile, GrantedGoldAndTheRatingRewardNeverWrap) {
    struct Case {
        int gold;
        int granted;
        int after;
    };
    // The sum holds at both ends of the int range, but not at zero: 10 - 30 leaves a debt of -20.
    const Case grants[] = {
        {200, 50, 250}, {INT_MAX - 1, 5, INT_MAX}, {INT_MIN + 1, -5, INT_MIN}, {10, -30, -20}};
    for (const Case& c : grants) {
        MemorySettings settings;
        settings.setIntegerForKey("gold", c.gold);
        grantGold(settings, c.granted);
        EXPECT_EQ(settings.getIntegerForKey("gold", 0), c.after) << c.gold << " + " << c.granted;
        EXPECT_EQ(settings.flushCount(), 1);
    }
    MemorySettings settings;
    // From 40 below the top, a reward of 40 or more must end exactly at INT_MAX.
    settings.setIntegerForKey("gold", INT_MAX - 40);
    payRatingReward(settings);
    EXPECT_EQ(settings.getIntegerForKey("gold", 0), INT_MAX);
    EXPECT_TRUE(settings.getBoolForKey("alreadyComment", false));
    MemorySettings fresh;
    payRatingReward(fresh);
    EXPECT_EQ(fresh.getIntegerForKey("gold", 0), RATING_REWARD);
}

TEST(Profile, ResetBringsBackTheTutorialAndEveryHint) {
    MemorySettings settings;
    settings.setBoolForKey("newbee", false);
    const char* hints[] = {"alreadyHaveRobot", "first100",        "firstBuyDazhao", "firstDazhao",
                           "firstBall",        "firstAlienMerge", "firstLarge"};
    for (const char* key : hints)
        settings.setBoolForKey(key, true);
    resetTutorialAndHints(settings);
    EXPECT_TRUE(settings.getBoolForKey("newbee", false));
    for (const char* key : hints)
        EXPECT_FALSE(settings.getBoolForKey(key, true)) << key;
    // Undoes the reset of the newbee flag; the two calls flush once each, hence 2.
    finishTutorial(settings);
    EXPECT_FALSE(settings.getBoolForKey("newbee", true));
    EXPECT_EQ(settings.flushCount(), 2);
}

TEST(Profile, AGivenUpGameIsNoLongerInProgress) {
    MemorySettings settings;
    settings.setBoolForKey("g1_ingame", true);
    // Game 3 is there to show that only the flag of the game given up is cleared.
    settings.setBoolForKey("g3_ingame", true);
    abandonGame(settings, 1);
    EXPECT_FALSE(settings.getBoolForKey("g1_ingame", true));
    EXPECT_TRUE(settings.getBoolForKey("g3_ingame", false));
    EXPECT_EQ(settings.flushCount(), 1);
}

} // namespace
} // namespace rules::test

/*
 * Changes the stored profile through the Settings it is given and keeps no state of its own. Gold
 * is changed by reading the stored sum, adding to it with goldAfterAward and writing it back. Each
 * function ends with one flush after its last write, except writeStartingPurse, which leaves that
 * to its caller.
 */
#include "rules/Profile.h"

#include "rules/Results.h"

namespace rules {

namespace {

// Every one-time hint's flag, in the order the reset writes them.
constexpr const char* kHintFlags[] = {"alreadyHaveRobot", "first100",        "firstBuyDazhao", "firstDazhao",
                                      "firstBall",        "firstAlienMerge", "firstLarge"};

} // namespace

void writeStartingPurse(Settings& settings) {
    settings.setIntegerForKey("gold", FIRST_START_GOLD);
    settings.setIntegerForKey("shuffleLeft", FIRST_START_TOOLS);
    settings.setIntegerForKey("twoLeft", FIRST_START_TOOLS);
    settings.setIntegerForKey("bombLeft", FIRST_START_TOOLS);
}

bool writeFirstStartProfile(Settings& settings) {
    // A missing key reads as 0 and so counts as a fresh profile; a stored number above 0 keeps the
    // player's purse and switches untouched.
    if (settings.getIntegerForKey("versionNumber", 0) > 0)
        return false;
    settings.setIntegerForKey("versionNumber", 1);
    writeStartingPurse(settings);
    settings.setBoolForKey("soundOn", true);
    settings.setBoolForKey("musicOn", true);
    settings.setBoolForKey("newbee", true);
    settings.setIntegerForKey("gameCount", 0);
    settings.setBoolForKey("alreadyComment", false);
    settings.flush();
    return true;
}

void grantGold(Settings& settings, int amount) {
    // A missing purse counts as 0, and a sum past INT_MAX is stored as INT_MAX.
    settings.setIntegerForKey("gold", goldAfterAward(settings.getIntegerForKey("gold", 0), amount));
    settings.flush();
}

void payRatingReward(Settings& settings) {
    settings.setIntegerForKey("gold", goldAfterAward(settings.getIntegerForKey("gold", 0), RATING_REWARD));
    settings.setBoolForKey("alreadyComment", true);
    settings.flush();
}

void resetTutorialAndHints(Settings& settings) {
    settings.setBoolForKey("newbee", true);
    for (const char* flag : kHintFlags)
        settings.setBoolForKey(flag, false);
    settings.flush();
}

void finishTutorial(Settings& settings) {
    settings.setBoolForKey("newbee", false);
    settings.flush();
}

void abandonGame(Settings& settings, int gameMode) {
    // Only this mode's flag changes; its other saved keys stay.
    settings.setBoolForKey(gameKey(gameMode, "ingame"), false);
    settings.flush();
}

} // namespace rules

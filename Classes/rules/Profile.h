#pragma once

// The player's profile outside a game: the first start's purse and switches, gold the host grants, the
// rating's reward, the tutorial and its one-time hints, and giving a game up. Each writes its keys and
// flushes; nothing else outside the rules writes these keys.

#include "rules/Settings.h"

namespace rules {

// The first start's purse: gold and five of each tool.
inline constexpr int FIRST_START_GOLD = 200;
inline constexpr int FIRST_START_TOOLS = 5;
// Gold for rating the game, paid once.
inline constexpr int RATING_REWARD = 100;

// Writes the purse alone ("gold", "shuffleLeft", "twoLeft", "bombLeft"), without a flush: what a fresh
// profile plays with, for tools that start games without a first start.
void writeStartingPurse(Settings& settings);
// The first-start defaults ("versionNumber" 1, the purse, sound and music on, the tutorial due, no game
// counted, not rated), flushed; nothing when "versionNumber" says they were written. True when written.
bool writeFirstStartProfile(Settings& settings);

// Gold the host granted (its redeem screen); the sum never wraps round.
void grantGold(Settings& settings, int amount);
// The player rated the game: the reward, and the prompt never again.
void payRatingReward(Settings& settings);

// The settings menu's reset: the tutorial runs again at the next game and every one-time hint shows again.
void resetTutorialAndHints(Settings& settings);
// The tutorial has ended.
void finishTutorial(Settings& settings);
// A game given up: it is no longer in progress, so the next board deals a new one.
void abandonGame(Settings& settings, int gameMode);

} // namespace rules

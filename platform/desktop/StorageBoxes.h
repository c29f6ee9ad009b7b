#pragma once

// What the message boxes about the data directory and the stored settings say, in the language the game
// speaks (Chinese or English).

#include <string>

namespace desktop {

// The data directory could not be locked (DIR, WHY), so the game does not start on it.
std::string lockRefusedText(const std::string& dir, const std::string& why, bool chinese);
// A save did not reach the disk (WHY); the progress is kept while the game runs.
std::string saveFailedText(const std::string& why, bool chinese);
// The stored settings could not be read: kept aside as KEPT_ASIDE and a new document started, or (empty)
// the game runs on defaults.
std::string settingsUnreadableText(const std::string& keptAside, bool chinese);

} // namespace desktop

// What a replay checks and prints of the running game: the state at a settings flush, the settings
// document, and the state object at the end.
#pragma once

#include "ReplayFormat.h"

#include <functional>
#include <string>

namespace replay {

// The game at a settings flush, with the kind of move that led there since the previous one.
class GameProbe {
public:
    Check atFlush(const std::string& settingsDocument);
    // Before each input the game is given: where a touch began and whether moves were rotations then.
    void sawInput(const Record& r);
    // Where keyboard play's last slide or rotation started (row * 6 + column, -1 for none): a key's move
    // touches no point the probe sees.
    std::function<int()> keyboardCell;

private:
    bool keyed_ = false; // the latest input was a key
    int inputMoveMode_ = 1;
    int touchedCell_ = -1;
    int stepSpend_ = 0;
    int shuffle_ = 0, bomb_ = 0, two_ = 0;
};

// The document indented as slidemerge-store dump prints it; the text itself when it is not XML.
std::string indentedSettings(const std::string& document);

} // namespace replay

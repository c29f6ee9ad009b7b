#pragma once

// The settings screen's language switch, a desktop addition: a button under the credits that turns the game
// to the other language at once (the title and the settings menu are built again) and keeps the choice in
// the data directory's desktop.txt, beside the volumes; the game's stored settings do not change. --lang
// still wins at a start.

#include <filesystem>

namespace desktop {

class LanguageSwitch {
public:
    static constexpr int kTag = 9301;     // its menu, on the settings menu's panel
    static constexpr int kItemTag = 9302; // its button

    explicit LanguageSwitch(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}
    // Once a frame: a settings menu (not the pause menu) that shows no switch gets one.
    void sync();
    // The switch's press: the other language, stored and shown.
    void turn();

private:
    std::filesystem::path dataDir_;
};

} // namespace desktop

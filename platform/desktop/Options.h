// Command-line options of the desktop game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct DesktopOptions {
    bool help = false;
    bool headless = false;
    bool demo = false;
    std::string dataDir;
    std::optional<std::uint32_t> seed;
    int width = 0, height = 0; // pixels; 0 = default
    std::string logFile;
    std::string script;
    std::string replay;  // a replay file to play (in the window, or headless as fast as it goes)
    bool record = false; // a headless script's touches, keys and frames recorded as a window session's
    std::string resources;
    std::string language;
    std::string renderer;                // "software", "gl" or empty (chosen by the driver)
    bool askGlDriver = false;            // print the accelerated renderer's GL driver name and end
    std::vector<std::string> messageBox; // kind, title, text: show that box and end
};

// Parses argv (without argv[0]). On a bad option returns nullopt and sets error.
std::optional<DesktopOptions> parseOptions(const std::vector<std::string>& args, std::string& error);
// The --help text, one option per line.
std::string optionsHelp();

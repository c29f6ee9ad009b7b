#pragma once

// S: the statistics over the running screen (games played, best, average and last scores, a bar chart of
// the recent games), and the replay list (R): the newest replays with their date, best score and length,
// each a button; pressing one (Enter on the ringed one) asks to watch it. S or R again, Escape or the back
// button close them.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GameHistory.h"

namespace desktop {

class StatsOverlay {
public:
    static constexpr int kTag = 1014;
    // Shows the figures, or closes the overlay when it is shown.
    static void toggle(const GameFigures& figures);
};

struct ReplayEntry {
    std::filesystem::path file;
    std::int64_t startedAt = 0; // wall-clock seconds
    int bestScore = 0;
    double seconds = 0;
    bool ended = true; // the session ended in order
};

class ReplayList {
public:
    static constexpr int kTag = 1015;
    static constexpr std::size_t kShown = 8;
    static constexpr int kFirstItemTag = 100; // the newest; the next ones count up

    // The newest replays of the directory (by name, which is the time), skipping the file being recorded.
    static std::vector<ReplayEntry> newest(const std::filesystem::path& replayDir,
                                           const std::filesystem::path& skip = {});
    // Shows the list, or closes it when it is shown.
    static void toggle(const std::vector<ReplayEntry>& entries,
                       std::function<void(const std::filesystem::path&)> watch);
};

} // namespace desktop

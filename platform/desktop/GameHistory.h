#pragma once

// The desktop's record of finished games, for the statistics: "history.txt" in the data directory, one line
// per game, oldest first: "SECONDS SCORE MOVES" (the end's UTC time in seconds since 1970, the score, the
// moves made). The game's own settings keep only the count of games and the high score.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

struct FinishedGame {
    std::int64_t endedAt = 0;
    int score = 0;
    int moves = 0;
    bool operator==(const FinishedGame&) const = default;
};

class GameHistory {
public:
    static constexpr const char* kFile = "history.txt";
    static constexpr std::size_t kKeep = 500; // the newest; about 12 KB

    explicit GameHistory(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}

    std::vector<FinishedGame> load() const;
    // Adds a game (atomically, the newest kKeep kept). False when it cannot be written.
    bool append(const FinishedGame& game) const;

    // Lines that are not three whole numbers (a score or moves below 0) are skipped.
    static std::vector<FinishedGame> parse(std::string_view text);
    static std::string text(const std::vector<FinishedGame>& games);

private:
    std::filesystem::path dataDir_;
};

// What the statistics show.
struct GameFigures {
    int played = 0; // the game's own count of finished games
    int best = 0;   // the game's high score, or a better one in the history
    std::optional<int> last;
    std::optional<int> average; // of the history's games, rounded
    std::size_t averaged = 0;   // how many
    std::vector<int> recent;    // the newest scores, oldest first, at most kRecent
    static constexpr std::size_t kRecent = 20;
};

GameFigures figuresOf(const std::vector<FinishedGame>& history, int gameCount, int highScore);

} // namespace desktop

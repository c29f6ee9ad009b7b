/*
 * Keeps finished games as lines of end time, score and moves, and works out the figures for the
 * statistics screen. Adding a game reads the whole file, appends at the end and writes everything
 * back, so the oldest game stands first and the latest last; figuresOf() relies on that order.
 */
#include "GameHistory.h"

#include "DesktopHost.h"
#include "ServicesLog.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace desktop {

std::vector<FinishedGame> GameHistory::parse(std::string_view text) {
    std::vector<FinishedGame> games;
    while (!text.empty()) {
        // Without a newline find() gives npos, which is cut to the text's size, so an unfinished
        // last line is read too.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        FinishedGame g;
        const char* p = line.data();
        const char* const e = line.data() + line.size();
        auto number = [&](auto& v) {
            while (p < e && *p == ' ')
                ++p;
            const auto r = std::from_chars(p, e, v);
            if (r.ec != std::errc() || r.ptr == p)
                return false;
            p = r.ptr;
            return true;
        };
        // One bad line is dropped and the rest kept: "5 120 30" counts, while "5 -1 30" and "5 120
        // 30 x" do not.
        if (number(g.endedAt) && number(g.score) && number(g.moves) && p == e && g.score >= 0 && g.moves >= 0)
            games.push_back(g);
    }
    return games;
}

std::string GameHistory::text(const std::vector<FinishedGame>& games) {
    std::string out;
    for (const FinishedGame& g : games)
        out +=
            std::to_string(g.endedAt) + " " + std::to_string(g.score) + " " + std::to_string(g.moves) + "\n";
    return out;
}

std::vector<FinishedGame> GameHistory::load() const {
    const DataFile file = readDataFile(dataDir_ / kFile);
    if (!file.text) {
        if (!file.missing)
            services::log("%s", file.why.c_str());
        return {};
    }
    return parse(*file.text);
}

bool GameHistory::append(const FinishedGame& game) const {
    std::vector<FinishedGame> games = load();
    games.push_back(game);
    // Drops the oldest games from the front until kKeep remain.
    if (games.size() > kKeep)
        games.erase(games.begin(), games.end() - static_cast<std::ptrdiff_t>(kKeep));
    return ensureDataDirectory(dataDir_) && writeFileAtomically(dataDir_ / kFile, text(games));
}

GameFigures figuresOf(const std::vector<FinishedGame>& history, int gameCount, int highScore) {
    GameFigures f;
    f.played = std::max(gameCount, 0);
    f.best = std::max(highScore, 0);
    long long sum = 0;
    for (const FinishedGame& g : history) {
        f.best = std::max(f.best, g.score);
        sum += g.score;
    }
    // With no history, last and average keep their defaults, and the division by zero is avoided.
    if (!history.empty()) {
        f.last = history.back().score;
        f.averaged = history.size();
        f.average = static_cast<int>(std::llround(double(sum) / double(history.size())));
    }
    // Starts at the first of the last kRecent games, or at 0 when there are fewer; the unsigned
    // subtraction would otherwise wrap.
    const std::size_t from =
        history.size() > GameFigures::kRecent ? history.size() - GameFigures::kRecent : 0;
    for (std::size_t i = from; i < history.size(); ++i)
        f.recent.push_back(history[i].score);
    return f;
}

} // namespace desktop

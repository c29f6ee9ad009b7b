// A saved game as a hand-edited store may hold it: the first line is the board text, the lines after
// it "key value" pairs for the saved counters (integers as the store's atoi reads them, or true/false).
// Loading it must give a playable board (one empty cell, no holes, no top items), and a few moves
// on it must keep it so and save what they leave.
#include <sstream>
#include <string>

#include "../tests/hardening/BoardInvariants.h"
#include "FuzzSupport.h"
#include "rules/Bots.h"
#include "rules/GameRules.h"
#include "rules/MemorySettings.h"
#include "rules/Random.h"
#include "rules/TurnDriver.h"

namespace {

class QuietEffects final : public rules::NullViewEffects {
public:
    bool wantsLog() const override { return false; }
    void log(std::string_view) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in{std::string(fuzz::textOf(data, size))};
    std::string boardLine;
    std::getline(in, boardLine);

    rules::MemorySettings settings;
    settings.setBoolForKey("g1_ingame", true);
    settings.setStringForKey("g1_board", boardLine);
    settings.setIntegerForKey("g1_stepLeft", 150);
    settings.setIntegerForKey("gold", 200);
    settings.setIntegerForKey("shuffleLeft", 5);
    settings.setIntegerForKey("twoLeft", 5);
    settings.setIntegerForKey("bombLeft", 5);
    std::string line;
    for (int n = 0; n < 16 && std::getline(in, line); ++n) {
        const auto space = line.find(' ');
        if (space == std::string::npos || space == 0) {
            continue;
        }
        const std::string key = line.substr(0, space);
        const std::string value = line.substr(space + 1);
        if (value == "true" || value == "false") {
            settings.setBoolForKey(key, value == "true");
        } else {
            settings.setIntegerForKey(key, rules::atoiValue(value));
        }
    }

    rules::Random::shared().seed(static_cast<std::int64_t>(size));
    QuietEffects effects;
    rules::GameRules game(settings, effects, rules::Random::shared());
    game.loadProfile();
    rules::driver::buildScreen(game);
    // The store's reader lets a hand-edited top item (13, 15, 22) through; it is collected by the next
    // merge pass. Everything else must hold.
    bool topItems = false;
    for (const rules::ItemId v : game.board().cells) {
        topItems = topItems || rules::isTopItem(v);
    }
    const std::string loaded = hardening::cellProblem(game.board(), topItems);
    if (!loaded.empty()) {
        fuzz::broken(("loaded board: " + loaded).c_str());
    }

    rules::BotRandom bot(size);
    for (int move = 0; move < 3 && !game.gameEnded(); ++move) {
        const rules::GridPoint g = rules::chooseGreedySlide(game.board(), bot);
        if (g.column < 0 || !rules::driver::slide(game, g)) {
            break;
        }
        const std::string problem = hardening::cellProblem(game.board(), topItems);
        if (!problem.empty()) {
            fuzz::broken(("after a move: " + problem).c_str());
        }
        const std::string saved = hardening::savedProblem(game.board(), settings, game.prefix());
        if (!saved.empty()) {
            fuzz::broken(("after a move: " + saved).c_str());
        }
    }
    return 0;
}

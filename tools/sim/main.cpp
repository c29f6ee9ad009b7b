// slidemerge-sim: plays whole games on the rule model with a simple bot and prints one JSON line
// per game and a summary.
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ReplayMoves.h"
#include "rules/Bots.h"
#include "rules/GameRules.h"
#include "rules/MemorySettings.h"
#include "rules/Profile.h"
#include "rules/TurnDriver.h"

namespace {

const char* const usage =
    "usage: slidemerge-sim [--strategy random|greedy] [--games N] [--seed S]\n"
    "  --strategy  random: any legal slide; greedy: the slide with the best immediate\n"
    "              reward (default greedy)\n"
    "  --games     number of games, 1..1000000 (default 10)\n"
    "  --seed      seed of the first game; game k uses seed S + k (default 1)\n"
    "       slidemerge-sim --replay FILE [--end-state]\n"
    "  --replay    the moves and score of a recorded session (the game's replays/), one\n"
    "              JSON line a move and a summary; --end-state: its final state object\n";

struct Options {
    bool greedy = true;
    long long games = 10;
    long long seed = 1;
};

bool parseInteger(const char* text, long long& out) {
    if (*text == '\0')
        return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    out = v;
    return true;
}

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "slidemerge-sim: %s\n%s", message.c_str(), usage);
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            std::exit(0);
        }
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        if (arg != "--strategy" && arg != "--games" && arg != "--seed")
            fail("unknown argument '" + arg + "'");
        if (!hasValue) {
            if (i + 1 >= argc)
                fail(arg + " needs a value");
            value = argv[++i];
        }
        if (arg == "--strategy") {
            if (value == "greedy")
                o.greedy = true;
            else if (value == "random")
                o.greedy = false;
            else
                fail("--strategy must be random or greedy, not '" + value + "'");
        } else if (arg == "--games") {
            if (!parseInteger(value.c_str(), o.games) || o.games < 1 || o.games > 1000000)
                fail("--games must be a whole number from 1 to 1000000, not '" + value + "'");
        } else {
            if (!parseInteger(value.c_str(), o.seed))
                fail("--seed must be a whole number, not '" + value + "'");
        }
    }
    return o;
}

// Counts the robots new items bring in (strip copies and the screen build are not drops).
class CountingEffects : public rules::NullViewEffects {
public:
    void buildItemView(rules::ViewId, const rules::ItemViewRecipe& recipe, rules::Point, int,
                       int tag) override {
        if (counting && tag == 0 && recipe.item == rules::ROBOT)
            ++robotsDropped;
    }
    bool counting = false;
    int robotsDropped = 0;
};

struct Result {
    int score = 0;
    int steps = 0;
    int collection = 0;
    int robots = 0;
    bool stuck = false;
};

Result play(long long seed, bool greedy) {
    using namespace rules;
    MemorySettings settings;
    CountingEffects fx;
    // The purse a first start writes.
    writeStartingPurse(settings);
    Random::shared().seed(seed);
    GameRules game(settings, fx, Random::shared());
    game.loadProfile();
    driver::buildScreen(game);
    fx.counting = true;
    BotRandom bot(static_cast<uint64_t>(seed));
    Result r;
    while (!game.gameEnded()) {
        const Board& b = game.board();
        const GridPoint g = greedy ? chooseGreedySlide(b, bot) : chooseRandomSlide(b, bot);
        if (g.column >= 0) {
            driver::slide(game, g);
            continue;
        }
        // Every line is under a bubble: shuffle while the tool and the gold last.
        if (!driver::shuffle(game)) {
            r.stuck = true;
            break;
        }
    }
    r.score = game.board().score;
    r.steps = game.board().stepSpend;
    r.collection = game.tallies().size() == 6 ? game.tallies()[5] : settings.getIntegerForKey("bigGot", 0);
    r.robots = fx.robotsDropped;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--replay") == 0) {
        if (argc == 3)
            return printReplayMoves(argv[2], false);
        if (argc == 4 && std::strcmp(argv[3], "--end-state") == 0)
            return printReplayMoves(argv[2], true);
        fail("--replay takes a file and optionally --end-state");
    }
    const Options o = parse(argc, argv);
    std::vector<int> scores;
    scores.reserve(static_cast<size_t>(o.games));
    for (long long k = 0; k < o.games; ++k) {
        const long long seed = o.seed + k;
        const Result r = play(seed, o.greedy);
        scores.push_back(r.score);
        std::printf("{\"game\":%lld,\"seed\":%lld,\"strategy\":\"%s\",\"score\":%d,\"steps\":%d,"
                    "\"collectionItems\":%d,\"robotsDropped\":%d%s}\n",
                    k + 1, seed, o.greedy ? "greedy" : "random", r.score, r.steps, r.collection, r.robots,
                    r.stuck ? ",\"stuck\":true" : "");
    }
    std::vector<int> sorted = scores;
    std::sort(sorted.begin(), sorted.end());
    double mean = 0;
    for (int s : scores)
        mean += s;
    mean /= static_cast<double>(scores.size());
    const size_t n = sorted.size();
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
    std::printf("{\"summary\":true,\"strategy\":\"%s\",\"games\":%lld,\"firstSeed\":%lld,\"mean\":%.2f,"
                "\"median\":%.1f,\"max\":%d}\n",
                o.greedy ? "greedy" : "random", o.games, o.seed, mean, median, sorted.back());
    return 0;
}

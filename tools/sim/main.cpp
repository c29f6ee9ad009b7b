// slidemerge-sim: plays whole games on the rule model with a bot and prints one JSON line per game
// and a summary. Games run on all cores; each game depends on its seed alone, so the output is the
// same for any number of threads.
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ReplayMoves.h"
#include "SimGames.h"
#include "rules/Planner.h"

namespace {

// Goes to standard output for --help and to standard error after a wrong argument. It repeats the
// defaults of Options and the ranges checked in parse, so a change there has to be made here too.
const char* const usage =
    "usage: slidemerge-sim [--strategy random|greedy|plan] [--games N] [--seed S] [--threads T]\n"
    "                      [plan settings]\n"
    "  --strategy  random: any legal slide; greedy: the slide with the best immediate\n"
    "              reward; plan: a look-ahead over sampled refills (default greedy)\n"
    "  --games     number of games, 1..1000000 (default 10)\n"
    "  --seed      seed of the first game; game k uses seed S + k (default 1)\n"
    "  --threads   games played at once, 1..256 (default: every core); the output is the same\n"
    "  --summary   print the summary line only\n"
    "  --timing    add the bot's decisions per second (one core's time) to the summary, the one\n"
    "              figure that varies from run to run\n"
    "  plan settings (default: the board's hint):\n"
    "  --strong        the stronger setting: tools and the bought power, more futures\n"
    "  --rollouts N    futures per candidate move, 1..1000\n"
    "  --depth N       greedy moves in each future, 0..100\n"
    "  --tools on|off  tools and the bought power as candidate moves\n"
    "  --shortlist N   candidates beyond the slides given futures, 1..100\n"
    "  --step-worth X  points a move left is worth at a future's end\n"
    "  --gold-worth X  points a coin left is worth at a future's end\n"
    "  --build-worth X share of its next merge's points an item on the board is worth\n"
    "  --gold-reserve N gold tools and the bought power leave for shuffles, 0..100000\n"
    "  --now-worth X   share of a slide's first-pass reward counted on top of its futures\n"
    "       slidemerge-sim --replay FILE [--end-state]\n"
    "  --replay    the moves and score of a recorded session (the game's replays/), one\n"
    "              JSON line a move and a summary; --end-state: its final state object\n";

using sim::Strategy;

// The values that hold when a flag is absent. A threads value of 0 means every core and can only
// come from this default, since --threads accepts nothing below 1.
struct Options {
    Strategy strategy = Strategy::Greedy;
    long long games = 10;
    long long seed = 1;
    int threads = 0;
    bool summaryOnly = false;
    bool timing = false;
    rules::PlanSettings plan = rules::hintPlanSettings();
};

// Accepts the text only if strtoll uses all of it: "12x" stops at the x and is refused, and a
// value beyond long long sets errno. Empty text is refused first, because strtoll would return 0
// with end already on the terminating NUL and look like success. On failure out keeps its value.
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

// Works as parseInteger does, with a range on top. The range test is negated as a whole so that
// "nan", which strtod accepts, is refused: each comparison with NaN is false. Infinity falls
// outside the bounds.
bool parseNumber(const char* text, double& out) {
    if (*text == '\0')
        return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (errno != 0 || *end != '\0' || !(v > -1e9 && v < 1e9))
        return false;
    out = v;
    return true;
}

// Never returns, so callers need no path after it; wholeIn can go straight on to its cast knowing
// the value is in range.
[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "slidemerge-sim: %s\n%s", message.c_str(), usage);
    std::exit(2);
}

// The cast to int loses nothing as long as the bounds fit an int; the widest range passed in this
// program ends at 1000000.
int wholeIn(const std::string& arg, const std::string& value, long long low, long long high) {
    long long v = 0;
    if (!parseInteger(value.c_str(), v) || v < low || v > high)
        fail(arg + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
             ", not '" + value + "'");
    return static_cast<int>(v);
}

// Values may follow a flag as the next argument or after an equals sign. Any mistake ends the
// program through fail, so the Options returned have passed all the checks. When a flag is
// repeated the later value stands.
Options parse(int argc, char** argv) {
    Options o;
    // --strong first, so that the flags after it may change its settings whatever their order.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--strong") == 0)
            o.plan = rules::strongPlanSettings();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        // Arguments are taken in order, so a mistake before --help is reported with status 2
        // before the help is reached.
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            std::exit(0);
        }
        // Already applied by the first loop; applying it again here would wipe out plan settings
        // given before it.
        if (arg == "--strong")
            continue;
        if (arg == "--summary") {
            o.summaryOnly = true;
            continue;
        }
        if (arg == "--timing") {
            o.timing = true;
            continue;
        }
        // Cuts at the first equals sign: "--seed=7" becomes "--seed" and "7". With "--seed=" the
        // value is empty but counts as given, so the next argument is not swallowed and the number
        // check refuses the empty text. Switches such as --summary were compared before the cut,
        // so "--summary=1" ends up as an unknown argument.
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        // The flags that take a value, checked before one is fetched, so that a misspelt last flag
        // is called unknown rather than short of a value. A new flag needs an entry here and a
        // branch below; with the entry alone its number would land in buildWorth, the final else.
        static const char* const known[] = {"--strategy",   "--games",      "--seed",        "--threads",
                                            "--rollouts",   "--depth",      "--tools",       "--shortlist",
                                            "--step-worth", "--gold-worth", "--build-worth", "--gold-reserve",
                                            "--now-worth"};
        if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return arg == k; }))
            fail("unknown argument '" + arg + "'");
        if (!hasValue) {
            if (i + 1 >= argc)
                fail(arg + " needs a value");
            // The next argument is taken whatever it looks like, so "--seed -5" works.
            value = argv[++i];
        }
        double number = 0;
        if (arg == "--strategy") {
            if (value == "greedy")
                o.strategy = Strategy::Greedy;
            else if (value == "random")
                o.strategy = Strategy::Random;
            else if (value == "plan")
                o.strategy = Strategy::Plan;
            else
                fail("--strategy must be random, greedy or plan, not '" + value + "'");
        } else if (arg == "--games") {
            // At least one game is required: main divides by this count and takes the median and
            // maximum of the scores, none of which works on an empty list.
            o.games = wholeIn(arg, value, 1, 1000000);
        } else if (arg == "--seed") {
            // Any long long will do, negative ones included, so there is no range to check.
            if (!parseInteger(value.c_str(), o.seed))
                fail("--seed must be a whole number, not '" + value + "'");
        } else if (arg == "--threads") {
            o.threads = wholeIn(arg, value, 1, 256);
        } else if (arg == "--rollouts") {
            o.plan.rollouts = wholeIn(arg, value, 1, 1000);
        } else if (arg == "--depth") {
            o.plan.depth = wholeIn(arg, value, 0, 100);
        } else if (arg == "--shortlist") {
            o.plan.shortlist = wholeIn(arg, value, 1, 100);
        } else if (arg == "--gold-reserve") {
            o.plan.goldReserve = wholeIn(arg, value, 0, 100000);
        } else if (arg == "--tools") {
            if (value != "on" && value != "off")
                fail("--tools must be on or off, not '" + value + "'");
            o.plan.tools = value == "on";
        } else if (!parseNumber(value.c_str(), number)) {
            // The flags left at this point all take a decimal number, so the parse itself is the
            // condition: a failure stops here, while success leaves the value in number and falls
            // through to the branch that stores it.
            fail(arg + " must be a number, not '" + value + "'");
        } else if (arg == "--step-worth") {
            o.plan.stepWorth = number;
        } else if (arg == "--now-worth") {
            o.plan.nowWorth = number;
        } else if (arg == "--gold-worth") {
            o.plan.goldWorth = number;
        } else {
            o.plan.buildWorth = number;
        }
    }
    return o;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty. An odd
// count gives the middle value, 5 for 9, 1, 5; an even one the mean of the middle two, 2.5 for 1
// and 4.
double medianOf(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

} // namespace

int main(int argc, char** argv) {
    // Replay mode is recognised only as the first argument and takes no simulation flags; anywhere
    // else parse refuses --replay as unknown.
    if (argc >= 2 && std::strcmp(argv[1], "--replay") == 0) {
        if (argc == 3)
            return printReplayMoves(argv[2], false);
        if (argc == 4 && std::strcmp(argv[3], "--end-state") == 0)
            return printReplayMoves(argv[2], true);
        fail("--replay takes a file and optionally --end-state");
    }
    const Options o = parse(argc, argv);
    const size_t games = static_cast<size_t>(o.games);
    // All games are finished before the first line is printed, and the results stand in seed
    // order, so thread timing cannot reorder the output.
    const std::vector<sim::GameResult> results = sim::playGames(o.seed, games, o.strategy, o.plan, o.threads);

    std::vector<int> scores;
    std::vector<int> lengths;
    double mean = 0, movesMean = 0, think = 0;
    long long decisions = 0, collection = 0;
    int highest = 0, stuck = 0;
    for (size_t k = 0; k < games; ++k) {
        const sim::GameResult& r = results[k];
        // The same sum playGames used for this slot, so the printed seed replays this very game
        // with --games 1.
        const long long seed = o.seed + static_cast<long long>(k);
        if (!o.summaryOnly)
            std::printf(
                "{\"game\":%zu,\"seed\":%lld,\"strategy\":\"%s\",\"score\":%d,\"steps\":%d,\"moves\":%d,"
                "\"collectionItems\":%d,\"highestLevel\":%d,\"toolsUsed\":%d,\"powerBought\":%d,"
                "\"robotsDropped\":%d%s}\n",
                k + 1, seed, sim::nameOf(o.strategy), r.score, r.steps, r.moves, r.collection, r.highestLevel,
                r.tools, r.powerBought, r.robots, r.stuck ? ",\"stuck\":true" : "");
        scores.push_back(r.score);
        lengths.push_back(r.moves);
        mean += r.score;
        movesMean += r.moves;
        // CPU seconds are added up over all games, whichever thread played them. Decisions divided
        // by this sum is therefore a rate for one core: 3000 decisions in 1.5 seconds give 2000,
        // however many threads ran.
        think += r.thinkSeconds;
        decisions += r.moves;
        collection += r.collection;
        highest = std::max(highest, r.highestLevel);
        stuck += r.stuck;
    }
    mean /= static_cast<double>(games);
    movesMean /= static_cast<double>(games);
    // The object is left open here so that the optional timing field can follow; the closing brace
    // is printed last.
    std::printf(
        "{\"summary\":true,\"strategy\":\"%s\",\"games\":%lld,\"firstSeed\":%lld,\"mean\":%.2f,"
        "\"median\":%.1f,\"max\":%d,\"highestLevel\":%d,\"collectionItems\":%lld,\"movesPerGame\":%.1f,"
        "\"medianMoves\":%.1f,\"stuck\":%d",
        sim::nameOf(o.strategy), o.games, o.seed, mean, medianOf(scores),
        *std::max_element(scores.begin(), scores.end()), highest, collection, movesMean, medianOf(lengths),
        stuck);
    // Decisions per second of one core's time.
    if (o.timing)
        std::printf(",\"decisionsPerSecond\":%.0f", think > 0 ? static_cast<double>(decisions) / think : 0.0);
    std::printf("}\n");
    return 0;
}

/*
 * Plays whole games on the rule model with a bot making the choices and no view behind the
 * effects. playGames hands out game numbers to its workers, and playGame carries one game from a
 * fresh purse to its end: a strategy picks a move, driver::play applies it, and CountingEffects
 * notes drops and merges on the way. A game's settings, effects and random streams are all local
 * to playGame, so workers share only the counter and the result vector, where each game has its
 * own slot.
 */
#include "SimGames.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#if SIM_THREADS
#include <thread>
#endif

#include "rules/Bots.h"
#include "rules/GameRules.h"
#include "rules/MemorySettings.h"
#include "rules/Profile.h"
#include "rules/TurnDriver.h"

namespace sim {

namespace {

// Counts the robots new items bring in (strip copies and the screen build are not drops) and the
// highest level merges reach.
class CountingEffects : public rules::NullViewEffects {
public:
    void buildItemView(rules::ViewId, const rules::ItemViewRecipe& recipe, rules::Point, int,
                       int tag) override {
        if (counting && tag == 0 && recipe.item == rules::ROBOT)
            ++robotsDropped;
    }
    // Merges count whatever the counting flag says. The + 1 turns A1..A8 into levels 1..8, which
    // relies on A1 being 0 and the ids having no gaps; 9 ranks above them all, so std::max never
    // lowers it again.
    void buildMergedItemView(rules::ViewId, const rules::ItemViewRecipe& recipe, rules::Point,
                             float) override {
        const rules::ItemId v = recipe.item;
        if (v >= rules::A1 && v <= rules::A8)
            highestLevel = std::max(highestLevel, v + 1);
        else if (rules::isCollectionItem(v))
            highestLevel = 9;
    }
    // Off while driver::buildScreen lays out the board; playGame turns it on before the first
    // move, so starting robots are left out.
    bool counting = false;
    int robotsDropped = 0;
    int highestLevel = 0;
};

// CPU time of the calling thread alone: waiting for a core or work on other threads does not add
// to it.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace

const char* nameOf(Strategy s) {
    return s == Strategy::Random ? "random" : s == Strategy::Greedy ? "greedy" : "plan";
}

GameResult playGame(long long seed, Strategy strategy, const rules::PlanSettings& plan) {
    using namespace rules;
    MemorySettings settings;
    CountingEffects fx;
    // The purse a first start writes.
    writeStartingPurse(settings);
    // The game's stream of its own, seeded as the game seeds it.
    Random random;
    // The stream is seeded before the rules can draw from it in buildScreen, so the starting board
    // depends on the seed too.
    random.seed(seed);
    GameRules game(settings, fx, random);
    game.loadProfile();
    driver::buildScreen(game);
    fx.counting = true;
    // The bot draws from a generator of its own, so its choices take nothing from the game's
    // stream. A negative seed wraps modulo 2^64 in the cast.
    BotRandom bot(static_cast<uint64_t>(seed));
    GameResult r;
    r.seed = seed;
    while (!game.gameEnded()) {
        const double start = threadSeconds();
        std::optional<Move> move;
        if (strategy == Strategy::Plan) {
            move = planMove(snapshot(game), plan, static_cast<uint64_t>(seed));
        } else {
            const Board& b = game.board();
            const GridPoint g =
                strategy == Strategy::Greedy ? chooseGreedySlide(b, bot) : chooseRandomSlide(b, bot);
            // Every line under a bubble: shuffle while the tool and the gold last.
            move = g.column >= 0 ? Move::slide(convertToIDX(g)) : Move::of(MoveKind::Shuffle);
        }
        r.thinkSeconds += threadSeconds() - start;
        // No move, or one the rules refuse, ends the game as stuck. That last try is not counted
        // in moves, though its thinking time has been added.
        if (!move || !driver::play(game, *move)) {
            r.stuck = true;
            break;
        }
        ++r.moves;
        r.tools +=
            move->kind == MoveKind::Shuffle || move->kind == MoveKind::Bomb || move->kind == MoveKind::Two;
        r.powerBought += move->kind == MoveKind::BuyPower;
    }
    r.score = game.board().score;
    r.steps = game.board().stepSpend;
    // Six tallies hold the collection count in the last; with any other number the stored setting
    // is used, or 0 if it was never written.
    r.collection = game.tallies().size() == 6 ? game.tallies()[5] : settings.getIntegerForKey("bigGot", 0);
    r.robots = fx.robotsDropped;
    r.highestLevel = fx.highestLevel;
    return r;
}

std::vector<GameResult> playGames(long long firstSeed, size_t games, Strategy strategy,
                                  const rules::PlanSettings& plan, int threads) {
    std::vector<GameResult> results(games);
    // Each index goes to exactly one worker because next++ is atomic. The vector has its full size
    // beforehand and never moves, so writing results[k] needs no lock.
    std::atomic<size_t> next{0};
    const auto worker = [&] {
        for (size_t k = next++; k < games; k = next++)
            results[k] = playGame(firstSeed + static_cast<long long>(k), strategy, plan);
    };
#if SIM_THREADS
    // hardware_concurrency may return 0 when the number is unknown, hence at least one.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // No more workers than games: 8 threads for 3 games gives 3.
    const size_t workers =
        std::min(games, static_cast<size_t>(threads > 0 ? static_cast<unsigned>(threads) : cores));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread is a worker as well; 4 workers mean 3 new threads.
    for (size_t t = 1; t < workers; ++t)
        pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool)
        t.join();
#else
    (void)threads;
    worker();
#endif
    return results;
}

} // namespace sim

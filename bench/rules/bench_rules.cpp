// The greedy bot through the synchronous driver: moves per second on one core.
#include <benchmark/benchmark.h>

#include <memory>

#include "rules/Bots.h"
#include "rules/GameRules.h"
#include "rules/MemorySettings.h"
#include "rules/TurnDriver.h"

namespace {

using namespace rules;

struct Session {
    MemorySettings settings;
    NullViewEffects fx;
    std::unique_ptr<GameRules> game;
    BotRandom bot{1};
    int64_t seed = 0;

    void newGame() {
        settings.clear();
        settings.setIntegerForKey("gold", 200);
        settings.setIntegerForKey("shuffleLeft", 5);
        Random::shared().seed(++seed);
        game = std::make_unique<GameRules>(settings, fx, Random::shared());
        game->loadProfile();
        driver::buildScreen(*game);
    }

    // One move of the greedy bot; a fresh game when the last one is over.
    void move() {
        if (!game || game->gameEnded())
            newGame();
        const GridPoint g = chooseGreedySlide(game->board(), bot);
        if (g.column < 0 ? !driver::shuffle(*game) : !driver::slide(*game, g))
            newGame();
    }
};

void GreedyMoves(benchmark::State& state) {
    Session s;
    for (auto _ : state) {
        s.move();
        benchmark::DoNotOptimize(s.game->board().score);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["moves_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(GreedyMoves)->MinTime(1.0);

// The bot's choice alone (ten immediate-reward evaluations at most).
void GreedyChoice(benchmark::State& state) {
    Session s;
    s.newGame();
    for (auto _ : state)
        benchmark::DoNotOptimize(chooseGreedySlide(s.game->board(), s.bot));
}
BENCHMARK(GreedyChoice);

} // namespace

BENCHMARK_MAIN();

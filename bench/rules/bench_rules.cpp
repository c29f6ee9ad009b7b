// The rule model's speed and the planner's strength. The greedy bot through the synchronous driver
// (moves per second on one core); the planner's decisions on positions of its own games (goal: at
// most 2 ms a decision at the hint's setting, none above the hint's 40 ms); and its mean score over
// the simulator's 200 seeds as a ratio to greedy's (goals: at least 10x at the hint's setting, 40x
// with the stronger one, which uses the tools and buys the power). Each goal is printed beside its
// benchmark.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "SimGames.h"
#include "rules/Bots.h"
#include "rules/GameRules.h"
#include "rules/MemorySettings.h"
#include "rules/Planner.h"
#include "rules/Profile.h"
#include "rules/TurnDriver.h"

namespace {

using namespace rules;

struct Session {
    MemorySettings settings;
    NullViewEffects fx;
    Random random;
    std::unique_ptr<GameRules> game;
    BotRandom bot{1};
    int64_t seed = 0;

    void newGame() {
        settings.clear();
        writeStartingPurse(settings);
        random.seed(++seed);
        game = std::make_unique<GameRules>(settings, fx, random);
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

// Positions a planning player meets: every seventh of three games of a quick planner.
const std::vector<GameState>& plannerPositions() {
    static const std::vector<GameState> positions = [] {
        std::vector<GameState> out;
        PlanSettings quick = hintPlanSettings();
        quick.rollouts = 2;
        quick.depth = 2;
        for (int seed = 1; seed <= 3; ++seed) {
            BotRandom random(static_cast<uint64_t>(seed));
            Random deal;
            deal.seed(seed);
            MemorySettings settings;
            NullViewEffects fx;
            writeStartingPurse(settings);
            GameRules game(settings, fx, deal);
            game.loadProfile();
            GameState s = snapshot(game);
            for (int k = 0; !s.ended; ++k) {
                if (k % 7 == 0)
                    out.push_back(s);
                const std::optional<Move> m = planMove(s, quick, 0);
                if (!m || !apply(s, *m, random))
                    break;
            }
        }
        return out;
    }();
    return positions;
}

void PlanDecision(benchmark::State& state, PlanSettings settings, double goalMs) {
    const auto& positions = plannerPositions();
    size_t next = 0;
    double slowest = 0, total = 0;
    for (auto _ : state) {
        const GameState& s = positions[next++ % positions.size()];
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(planMove(s, settings, 0));
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        slowest = std::max(slowest, ms);
        total += ms;
    }
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["ms_per_decision"] = mean;
    state.counters["slowest_ms"] = slowest;
    char label[160];
    if (goalMs > 0)
        std::snprintf(label, sizeof label,
                      "%.3f ms a decision (goal <= %.1f ms) %s, slowest %.1f ms (goal <= 40 ms) %s", mean,
                      goalMs, mean <= goalMs ? "ok" : "OVER", slowest, slowest <= 40 ? "ok" : "OVER");
    else
        std::snprintf(label, sizeof label, "%.3f ms a decision, slowest %.1f ms (no time goal)", mean,
                      slowest);
    state.SetLabel(label);
}
BENCHMARK_CAPTURE(PlanDecision, hint, hintPlanSettings(), 2.0)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlanDecision, strong, strongPlanSettings(), 0.0)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

double meanScore(const std::vector<sim::GameResult>& games) {
    double sum = 0;
    for (const auto& g : games)
        sum += g.score;
    return sum / static_cast<double>(games.size());
}

// 200 games from seed 1 on every core against the greedy bot's, as `slidemerge-sim --games 200 --seed 1`.
void PlanScore(benchmark::State& state, PlanSettings settings, double goalRatio, double goalMs) {
    double ratio = 0;
    for (auto _ : state) {
        const auto greedyGames = sim::playGames(1, 200, sim::Strategy::Greedy, settings, 0);
        const double greedy = meanScore(greedyGames);
        const auto planned = sim::playGames(1, 200, sim::Strategy::Plan, settings, 0);
        const double plan = meanScore(planned);
        double think = 0;
        long long decisions = 0;
        int beaten = 0;
        for (const auto& g : planned) {
            think += g.thinkSeconds;
            decisions += g.moves;
        }
        for (size_t k = 0; k < planned.size(); ++k)
            beaten += planned[k].score > greedyGames[k].score;
        ratio = plan / greedy;
        const double ms = 1000.0 * think / static_cast<double>(decisions);
        state.counters["mean"] = plan;
        state.counters["greedy_mean"] = greedy;
        state.counters["ratio"] = ratio;
        state.counters["ms_per_decision"] = ms;
        state.counters["seeds_beaten"] = beaten;
        char timing[96];
        if (goalMs > 0)
            std::snprintf(timing, sizeof timing, "%.3f ms a decision (goal <= %.1f ms) %s", ms, goalMs,
                          ms <= goalMs ? "ok" : "OVER");
        else
            std::snprintf(timing, sizeof timing, "%.3f ms a decision", ms);
        char label[240];
        std::snprintf(label, sizeof label,
                      "mean %.0f = %.1fx greedy's %.0f (goal >= %.0fx) %s, %s, beat greedy on %d of 200",
                      plan, ratio, greedy, goalRatio, ratio >= goalRatio ? "ok" : "UNDER", timing, beaten);
        state.SetLabel(label);
    }
}
BENCHMARK_CAPTURE(PlanScore, hint, hintPlanSettings(), 10.0, 2.0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(PlanScore, strong, strongPlanSettings(), 40.0, 0.0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();

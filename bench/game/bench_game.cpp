// The time a whole game costs: the corpus's 150-move game (seeded, 640 x 1136) replayed by the headless
// runner from the deal through the results and the collection back to the title, one fresh process per
// run. Its screenshots are left out: they time the PNG encoder, not the game. Goal: <= 0.12 s a game.
// With SLIDEMERGE_BASELINE naming another build's binary, that binary plays the same game too, interleaved
// run by run with this build's under the same load.
#include "GameProcess.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr double kGoalSeconds = 0.12;

struct Figures {
    std::vector<double> wall;
    double cpu = 0;
    int runs = 0;
};
Figures figures, baselineFigures;

// The corpus script without its screenshot and dump commands.
bool writeGameScript(const fs::path& to) {
    std::ifstream in(GAME_SCRIPT);
    std::ofstream out(to);
    std::string line;
    int slides = 0;
    while (std::getline(in, line)) {
        if (line.rfind("screenshot", 0) == 0 || line.rfind("dump-scene", 0) == 0) {
            continue;
        }
        slides += line.rfind("slide", 0) == 0 ? 1 : 0;
        out << line << '\n';
    }
    return slides > 0 && static_cast<bool>(out);
}

// One game by the binary, from no settings (as the corpus runs it); its wall time, or nullopt when it did
// not run to its end. Adds the run to the figures.
std::optional<double> playGame(const char* binary, const fs::path& dir, Figures& into) {
    fs::remove_all(dir / "data");
    std::vector<std::string> args = {binary,       "--headless",
                                     "--script",   (dir / "game.txt").string(),
                                     "--data-dir", (dir / "data").string(),
                                     "--log",      (dir / "log.txt").string(),
                                     "--seed",     "109",
                                     "--lang",     "en",
                                     "--size",     "640x1136"};
    const bench::Run run = bench::runQuiet(args);
    if (!run.ok) {
        return std::nullopt;
    }
    const double wall = run.wallSeconds;
    into.wall.push_back(wall);
    into.cpu += run.cpuSeconds;
    ++into.runs;
    return wall;
}

void BM_WholeGame(benchmark::State& state) {
    char pattern[] = "/tmp/slidemerge-game-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const fs::path dir = pattern;
    if (!writeGameScript(dir / "game.txt")) {
        state.SkipWithError("cannot read the corpus game");
        return;
    }
    for (auto _ : state) {
        const auto wall = playGame(SLIDEMERGE_BIN, dir, figures);
        if (!wall) {
            state.SkipWithError("the game did not run to its end");
            break;
        }
        state.SetIterationTime(*wall);
        if (bench::baselineBinary() && !playGame(bench::baselineBinary(), dir, baselineFigures)) {
            state.SkipWithError("the baseline build did not run the game to its end");
            break;
        }
    }
    fs::remove_all(dir);
    if (figures.runs > 0) {
        state.counters["cpu_s"] = figures.cpu / figures.runs;
    }
    if (baselineFigures.runs > 0) {
        state.counters["baseline_cpu_s"] = baselineFigures.cpu / baselineFigures.runs;
    }
}
BENCHMARK(BM_WholeGame)
    ->Name("whole_game_150_moves")
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto report = [](Figures& f, const char* which) {
        if (f.runs == 0) {
            return;
        }
        std::sort(f.wall.begin(), f.wall.end());
        const double median = f.wall[f.wall.size() / 2];
        std::printf("goal  whole 150-move game (headless%s): median %.3f s, CPU %.3f s (goal <= %.2f s) %s\n",
                    which, median, f.cpu / f.runs, kGoalSeconds, median <= kGoalSeconds ? "ok" : "OVER");
    };
    report(figures, "");
    report(baselineFigures, ", baseline build");
    return 0;
}

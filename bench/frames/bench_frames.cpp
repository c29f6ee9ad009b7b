// Frame cost (update and draw to the off-screen surface) of the title, the board at rest and the board
// during a cascade with particles, against the raw-SDL baseline: the same frame's SDL calls, recorded
// as the engine made them and made again without the engine. Goal: engine <= 1.15x the baseline.
//
// The cascade figures cover many cascades from slide to rest, so particle and plain frames come in the
// proportion a player sees.
//
// Also the start-up of a fresh headless process to its first drawn title frame (the runner's draw
// command: the surface holds the frame, no file written), and its peak memory. Goals: <= 150 ms, <= 80 MB.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>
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
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "DrawList.h"
#include "HelloWorldScene.h"
#include "MemoryHost.h"
#include "ModeSelect.h"
#include "ServicesLog.h"
#include "VantorUserDefault_android.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/headless/HeadlessBackend.h"

extern char** environ;

namespace {

// The game as main() starts it headless, once per process, at 640 x 960.
engine::HeadlessBackend& game() {
    static std::unique_ptr<engine::HeadlessBackend> backend = [] {
        benchgame::prepare({640, 960});
        auto b = engine::HeadlessBackend::create(640, 960);
        if (!b)
            benchgame::giveUp("bench_frames", "the game did not start");
        benchgame::start("bench_frames");
        b->advance(30);
        return b;
    }();
    return *backend;
}

SDL_Renderer* sdl() {
    return game().renderer().sdl();
}

void showTitle() {
    game(); // the search path and the store before the title loads anything
    engine::Director::instance().replaceScene(ModeSelect::scene());
    game().advance(60);
}

HelloWorld& showBoard() {
    game();
    return benchgame::boardAtRest(
        "bench_frames", [](int n) { game().advance(n); }, [] { game().frame(); });
}

void startCascade(HelloWorld& board) {
    benchgame::startCascade(board, [] { game().frame(); });
}

int countNodes(const engine::Node& node, const char* type) {
    int n = std::string(node.typeName()) == type ? 1 : 0;
    for (const auto& child : node.getChildren()) {
        n += countNodes(*child, type);
    }
    return n;
}

// A fresh process: launch, first-start check, title built and one frame drawn, then exit. Runs before
// anything else here is loaded: a child's peak memory counts the memory of the process that started it
// (the kernel keeps the high-water mark across exec), so the bench must still be small.
struct Startup {
    double worstMs = 0;
    double peakMb = 0;
} startup;

void BM_Startup(benchmark::State& state) {
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/slidemerge-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const fs::path dir = pattern;
    std::ofstream(dir / "script.txt") << "wait 0.0167\ndraw\n";
    std::vector<std::string> args = {SLIDEMERGE_BIN, "--headless",
                                     "--data-dir",   (dir / "data").string(),
                                     "--script",     (dir / "script.txt").string(),
                                     "--log",        (dir / "log.txt").string()};
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto launch = [&](double* ms, double* mb) {
        const auto t0 = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (::posix_spawn(&pid, SLIDEMERGE_BIN, &actions, nullptr, argv.data(), environ) != 0) {
            return false;
        }
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        *ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        *mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    double ms = 0;
    double mb = 0;
    launch(&ms, &mb); // the first run writes the first-start settings; later ones read them
    for (auto _ : state) {
        if (!launch(&ms, &mb)) {
            state.SkipWithError("the game did not run");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        startup.worstMs = std::max(startup.worstMs, ms);
        startup.peakMb = std::max(startup.peakMb, mb);
    }
    posix_spawn_file_actions_destroy(&actions);
    fs::remove_all(dir);
    state.counters["worst_ms"] = startup.worstMs;
    state.counters["peak_rss_MB"] = startup.peakMb;
}
BENCHMARK(BM_Startup)
    ->Name("startup_to_first_title_frame")
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// Each iteration times one engine frame (update and draw, its SDL calls recorded on the way), then the
// same calls made again with SDL alone. Interleaving the two keeps them under the same machine load.
// The benchmark's time is the engine frame; the counters give the baseline and the ratio.
struct FrameFigures {
    double engineSeconds = 0;
    double sdlSeconds = 0;
};
std::map<std::string, FrameFigures> figures;

template <typename Prepare>
void framesAgainstBaseline(benchmark::State& state, const char* name, Prepare beforeFrame) {
    using clock = std::chrono::steady_clock;
    std::vector<drawlist::Op> ops;
    double engineTotal = 0;
    double sdlTotal = 0;
    double draws = 0;
    for (auto _ : state) {
        beforeFrame();
        ops.clear();
        drawlist::startRecording(&ops);
        const auto t0 = clock::now();
        game().frame();
        const auto t1 = clock::now();
        drawlist::stopRecording();
        draws += drawlist::replay(sdl(), ops);
        const auto t2 = clock::now();
        const double engine = std::chrono::duration<double>(t1 - t0).count();
        engineTotal += engine;
        sdlTotal += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(engine);
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["sdl_baseline_us"] = sdlTotal / n * 1e6;
    state.counters["ratio"] = sdlTotal > 0 ? engineTotal / sdlTotal : 0;
    state.counters["draws_per_frame"] = draws / n;
    figures[name] = {engineTotal / n, sdlTotal / n};
}

void BM_Title(benchmark::State& state) {
    showTitle();
    framesAgainstBaseline(state, "title", [] {});
}
BENCHMARK(BM_Title)->Name("frame_title")->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BoardAtRest(benchmark::State& state) {
    showBoard();
    framesAgainstBaseline(state, "board at rest", [] {});
}
BENCHMARK(BM_BoardAtRest)->Name("frame_board_at_rest")->UseManualTime()->Unit(benchmark::kMicrosecond);

// The first cascade of a process loads what it shows (flash frames, fonts, particle images); the
// figures are for the cascades after it, and the first frame after that first slide is given apart.
HelloWorld& warmBoard(double* firstFrameMs) {
    HelloWorld& board = showBoard();
    startCascade(board);
    const auto t0 = std::chrono::steady_clock::now();
    game().frame();
    *firstFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    for (int i = 0; i < 3600 && !board.inspect().isIdle(); ++i) {
        game().frame();
    }
    return board;
}

// Each iteration is one whole cascade, from the slide to the board at rest; the figures are per frame.
constexpr int kCascades = 40;

void BM_BoardCascade(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    double first = 0;
    HelloWorld& board = warmBoard(&first);
    std::vector<drawlist::Op> ops;
    double engineTotal = 0;
    double sdlTotal = 0;
    double draws = 0;
    long frames = 0;
    long withParticles = 0;
    for (auto _ : state) {
        startCascade(board); // not timed: only the frames are
        double engineCascade = 0;
        for (int i = 0; i < 3600; ++i) {
            ops.clear();
            drawlist::startRecording(&ops);
            const auto t0 = clock::now();
            game().frame();
            const auto t1 = clock::now();
            drawlist::stopRecording();
            draws += drawlist::replay(sdl(), ops);
            const auto t2 = clock::now();
            engineCascade += std::chrono::duration<double>(t1 - t0).count();
            sdlTotal += std::chrono::duration<double>(t2 - t1).count();
            ++frames;
            withParticles +=
                countNodes(*engine::Director::instance().getRunningScene(), "ParticleSystem") > 0 ? 1 : 0;
            if (board.inspect().isIdle()) {
                break;
            }
        }
        engineTotal += engineCascade;
        state.SetIterationTime(engineCascade);
    }
    const double n = static_cast<double>(std::max(1L, frames));
    state.counters["engine_us_per_frame"] = engineTotal / n * 1e6;
    state.counters["sdl_baseline_us"] = sdlTotal / n * 1e6;
    state.counters["ratio"] = sdlTotal > 0 ? engineTotal / sdlTotal : 0;
    state.counters["draws_per_frame"] = draws / n;
    state.counters["frames_per_cascade"] =
        n / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["frames_with_particles"] = double(withParticles) / n;
    state.counters["first_cascade_frame_ms"] = first;
    figures["board during a cascade"] = {engineTotal / n, sdlTotal / n};
}
BENCHMARK(BM_BoardCascade)
    ->Name("frame_board_cascade")
    ->UseManualTime()
    ->Iterations(kCascades)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    IMG_Init(IMG_INIT_PNG); // as main() does
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [name, f] : figures) {
        const double ratio = f.sdlSeconds > 0 ? f.engineSeconds / f.sdlSeconds : 0;
        std::printf("ratio frame %-24s engine %.0f us / raw SDL %.0f us = %.3fx (goal <= 1.15x) %s\n",
                    name.c_str(), f.engineSeconds * 1e6, f.sdlSeconds * 1e6, ratio,
                    ratio <= 1.15 ? "ok" : "OVER");
    }
    if (startup.worstMs > 0) {
        std::printf(
            "goal  startup to first title frame: worst %.1f ms (goal <= 150 ms) %s; peak memory %.1f MB "
            "(goal <= 80 MB) %s\n",
            startup.worstMs, startup.worstMs <= 150 ? "ok" : "OVER", startup.peakMb,
            startup.peakMb <= 80 ? "ok" : "OVER");
    }
    return 0;
}

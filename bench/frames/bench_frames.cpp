// Frame cost (update and draw to the off-screen surface) of the title and the board during a cascade
// with particles, against the raw-SDL baseline: the same frame's SDL calls (the kept picture's copies
// included), recorded as the engine made them and made again without the engine. Goal: engine <= 1.15x
// the baseline. The board at rest has a goal of its own (below).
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
#include "GameProcess.h"
#include "HelloWorldScene.h"
#include "MemoryHost.h"
#include "ModeSelect.h"
#include "ServicesLog.h"
#include "VantorUserDefault_android.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SdlRenderer.h"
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
    bench::runQuiet(args); // the first run writes the first-start settings; later ones read them
    for (auto _ : state) {
        const bench::Run run = bench::runQuiet(args);
        if (!run.ok) {
            state.SkipWithError("the game did not run");
            break;
        }
        state.SetIterationTime(run.wallSeconds);
        startup.worstMs = std::max(startup.worstMs, run.wallSeconds * 1000.0);
        startup.peakMb = std::max(startup.peakMb, run.peakMb);
    }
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

// The board at rest, one frame really drawn (what the player pays when it must be shown again, after an
// exposure): its update and its drawing, which copies the kept picture of the calls it shares with the
// frame before. Against the best baselines: the same frame's every call made by SDL alone (drawing it
// whole, as it was drawn before the picture was kept), and the one opaque full-window copy that is the
// least a drawn frame can cost. Goal: <= 1.0 ms.
struct AtRest {
    double engineMs = 0;
    double everyCallMs = 0;
    double copyMs = 0;
} atRest;

void BM_BoardAtRest(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    showBoard();
    auto& d = engine::Director::instance();
    engine::SdlRenderer& renderer = game().renderer();
    // Every call of the frame, drawn straight into the renderer.
    std::vector<drawlist::Op> everyCall;
    drawlist::startRecording(&everyCall);
    renderer.clear({0, 0, 0, 255});
    d.getRunningScene()->visit(renderer, engine::Affine::identity());
    SDL_RenderFlush(sdl());
    drawlist::stopRecording();
    SDL_Surface* surface = game().surface();
    SDL_Texture* copy = SDL_CreateTexture(sdl(), surface->format->format, SDL_TEXTUREACCESS_STREAMING,
                                          surface->w, surface->h);
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_NONE);
    game().advance(2); // the picture is kept from the second frame at rest
    std::vector<drawlist::Op> ops;
    double engineTotal = 0;
    double sdlTotal = 0;
    double everyTotal = 0;
    double copyTotal = 0;
    double draws = 0;
    double fromPicture = 0;
    for (auto _ : state) {
        ops.clear();
        drawlist::startRecording(&ops);
        const auto t0 = clock::now();
        game().frame();
        const auto t1 = clock::now();
        drawlist::stopRecording();
        fromPicture += d.lastPictureOps() > 0 ? 1 : 0;
        draws += drawlist::replay(sdl(), ops);
        const auto t2 = clock::now();
        drawlist::replay(sdl(), everyCall);
        const auto t3 = clock::now();
        SDL_RenderCopy(sdl(), copy, nullptr, nullptr);
        SDL_RenderFlush(sdl());
        const auto t4 = clock::now();
        const double engine = std::chrono::duration<double>(t1 - t0).count();
        engineTotal += engine;
        sdlTotal += std::chrono::duration<double>(t2 - t1).count();
        everyTotal += std::chrono::duration<double>(t3 - t2).count();
        copyTotal += std::chrono::duration<double>(t4 - t3).count();
        state.SetIterationTime(engine);
    }
    SDL_DestroyTexture(copy);
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["sdl_same_calls_us"] = sdlTotal / n * 1e6;
    state.counters["sdl_every_call_us"] = everyTotal / n * 1e6;
    state.counters["one_copy_us"] = copyTotal / n * 1e6;
    state.counters["draws_per_frame"] = draws / n;
    state.counters["every_call_draws"] = drawlist::replay(sdl(), everyCall);
    state.counters["frames_from_picture"] = fromPicture / n;
    atRest = {engineTotal / n * 1e3, everyTotal / n * 1e3, copyTotal / n * 1e3};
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
    if (atRest.engineMs > 0) {
        std::printf(
            "goal  board at rest, one drawn frame: %.3f ms (goal <= 1.0 ms) %s; every call by raw SDL "
            "%.3f ms; one full-window copy %.3f ms\n",
            atRest.engineMs, atRest.engineMs <= 1.0 ? "ok" : "OVER", atRest.everyCallMs, atRest.copyMs);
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

// Frame cost of the board at rest and of the board during a cascade (with particles), drawn by the GL ES
// renderer on Mesa and by SDL's software renderer on the same machine, at 640 x 1136. Each iteration
// advances the game one frame (not timed: both renderers draw the same frame), then draws it with SDL
// (until SDL's queue is flushed) and with GL ES (until glFinish returns: GL draws behind the caller's back).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "AppDelegate.h"
#include "BenchGame.h"
#include "HelloWorldScene.h"
#include "ServicesLog.h"
#include "VantorUserDefault_android.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/gles/HeadlessGlesBackend.h"
#include "engine/headless/HeadlessBackend.h"

namespace {

struct Backends {
    std::unique_ptr<engine::HeadlessBackend> sdl;
    std::unique_ptr<engine::HeadlessGlesBackend> gles;
};

// The game as main() starts it headless, once per process, with both renderers.
Backends& game() {
    static Backends backends = [] {
        benchgame::prepare({640, 1136});
        Backends b;
        b.sdl = engine::HeadlessBackend::create(640, 1136);
        std::string error;
        b.gles = engine::HeadlessGlesBackend::create(640, 1136, &error);
        if (!b.sdl || !b.gles) {
            std::fprintf(stderr, "bench_gles: no renderer: %s\n", b.sdl ? error.c_str() : "SDL");
            std::exit(1);
        }
        benchgame::start("bench_gles");
        b.gles->setDrawEveryFrame(false);
        b.gles->advance(30);
        return b;
    }();
    return backends;
}

HelloWorld& showBoard() {
    game();
    return benchgame::boardAtRest(
        "bench_gles", [](int n) { game().gles->advance(n); }, [] { game().gles->advance(1); });
}

void startCascade(HelloWorld& board) {
    benchgame::startCascade(board, [] { game().gles->advance(1); });
}

struct Figures {
    double sdlSeconds = 0;
    double glesSeconds = 0;
    double updateSeconds = 0;
};
std::map<std::string, Figures> figures;

template <typename Prepare> void drawBoth(benchmark::State& state, const char* name, Prepare beforeFrame) {
    using clock = std::chrono::steady_clock;
    auto& d = engine::Director::instance();
    Backends& b = game();
    Figures total;
    for (auto _ : state) {
        beforeFrame();
        const auto t0 = clock::now();
        d.advanceFrame(engine::HeadlessBackend::kFrame);
        const auto t1 = clock::now();
        d.setRenderer(&b.sdl->renderer());
        d.render();
        SDL_RenderFlush(b.sdl->renderer().sdl());
        const auto t2 = clock::now();
        b.gles->install();
        d.render();
        b.gles->renderer().finish();
        const auto t3 = clock::now();
        const double gles = std::chrono::duration<double>(t3 - t2).count();
        total.updateSeconds += std::chrono::duration<double>(t1 - t0).count();
        total.sdlSeconds += std::chrono::duration<double>(t2 - t1).count();
        total.glesSeconds += gles;
        state.SetIterationTime(gles);
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["gles_draw_us"] = total.glesSeconds / n * 1e6;
    state.counters["sdl_draw_us"] = total.sdlSeconds / n * 1e6;
    state.counters["update_us"] = total.updateSeconds / n * 1e6;
    figures[name] = {total.sdlSeconds / n, total.glesSeconds / n, total.updateSeconds / n};
}

void BM_BoardAtRest(benchmark::State& state) {
    showBoard();
    drawBoth(state, "board at rest", [] {});
}
BENCHMARK(BM_BoardAtRest)->Name("gles_frame_board_at_rest")->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BoardCascade(benchmark::State& state) {
    HelloWorld& board = showBoard();
    // The first cascade loads what it shows; the figures are for the ones after it.
    startCascade(board);
    for (int i = 0; i < 3600 && !board.inspect().isIdle(); ++i)
        game().gles->advance(1);
    int cascades = 0;
    drawBoth(state, "board during a cascade", [&] {
        if (board.inspect().isIdle()) {
            startCascade(board); // not timed: only the frames are
            ++cascades;
        }
    });
    state.counters["cascades"] = cascades;
}
BENCHMARK(BM_BoardCascade)->Name("gles_frame_board_cascade")->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    IMG_Init(IMG_INIT_PNG); // as main() does
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [name, f] : figures)
        std::printf("frame %-24s GL ES on Mesa %.0f us | SDL software %.0f us  (draw only; update %.0f us)  "
                    "GL ES / SDL = %.2fx\n",
                    name.c_str(), f.glesSeconds * 1e6, f.sdlSeconds * 1e6, f.updateSeconds * 1e6,
                    f.sdlSeconds > 0 ? f.glesSeconds / f.sdlSeconds : 0);
    // The backends go before the director's statics.
    engine::Director::instance().reset();
    game().gles.reset();
    game().sdl.reset();
    return 0;
}

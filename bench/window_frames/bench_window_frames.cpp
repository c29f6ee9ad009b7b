// What a window's frames cost on the software renderer, each against its baseline in the same process.
//
// Idle board: a frame of the board at rest as the window makes it (update, record of the draw calls,
// comparison with the picture shown), against the same frame drawn again (from the kept picture of its
// unchanged calls). Goal: <= 1.67 ms, a tenth of a core at 60 frames a second.
//
// Large window (1280 x 2272, the title animating): a frame drawn at the logical size and copied scaled
// into the window once, against every draw scaled into the window. Goal: <= 17.2 ms (58 fps on one core).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "AppDelegate.h"
#include "BenchGame.h"
#include "HelloWorldScene.h"
#include "ModeSelect.h"
#include "ServicesLog.h"
#include "VantorUserDefault_android.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SdlRenderer.h"
#include "engine/Texture.h"
#include "engine/headless/HeadlessBackend.h"

namespace {

constexpr float kFrame = 1.0f / 60;

// The game as main() starts it headless, once per process, at 640 x 960.
engine::HeadlessBackend& game() {
    static std::unique_ptr<engine::HeadlessBackend> backend = [] {
        benchgame::prepare({640, 960});
        auto b = engine::HeadlessBackend::create(640, 960);
        if (!b)
            benchgame::giveUp("bench_window_frames", "the game did not start");
        benchgame::start("bench_window_frames");
        b->advance(30);
        return b;
    }();
    return *backend;
}

void showBoardAtRest() {
    game();
    benchgame::boardAtRest(
        "bench_window_frames", [](int n) { game().advance(n); }, [] { game().frame(); });
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Each iteration times one idle window frame, then one frame drawn again (the baseline), interleaved so
// both run under the same load.
void BM_IdleBoard(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    showBoardAtRest();
    auto& d = engine::Director::instance();
    d.invalidateFrame();
    d.drawFrameIfChanged(kFrame);
    double idle = 0, whole = 0, drawn = 0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        drawn += d.drawFrameIfChanged(kFrame) ? 1 : 0;
        const auto t1 = clock::now();
        d.drawFrame(kFrame);
        const auto t2 = clock::now();
        d.invalidateFrame();
        d.drawFrameIfChanged(0); // the picture shown again, outside the timing
        idle += seconds(t1 - t0);
        whole += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["drawn_again_us"] = whole / n * 1e6;
    state.counters["drawn_frames"] = drawn;
    state.counters["core_at_60fps_pct"] = idle / n * 60 * 100;
    std::printf(
        "idle board frame: %.3f ms (goal <= 1.67 ms, 10%% of a core at 60 fps); drawn again: %.3f ms; "
        "frames drawn again: %.0f\n",
        idle / n * 1e3, whole / n * 1e3, drawn);
}
BENCHMARK(BM_IdleBoard)
    ->Name("window_frame_idle_board")
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

// The window's software renderer at 1280 x 2272. Each path runs as a block: textures are uploaded once
// per renderer, so switching every frame would time the uploads.
void BM_LargeWindow(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    game();
    auto& d = engine::Director::instance();
    d.replaceScene(ModeSelect::scene());
    game().advance(60);
    SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, 1280, 2272, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = window ? SDL_CreateSoftwareRenderer(window) : nullptr;
    if (!sdl) {
        state.SkipWithError("no software renderer");
        return;
    }
    double scaledOnce = 0, scaledEach = 0;
    {
        engine::SdlRenderer renderer(sdl, d.getWinSize());
        d.setRenderer(&renderer);
        d.render(); // uploads
        for (auto _ : state) {
            const auto t0 = clock::now();
            d.advanceFrame(kFrame);
            renderer.beginFrame();
            d.render();
            renderer.endFrame(true);
            const double s = seconds(clock::now() - t0);
            scaledOnce += s;
            state.SetIterationTime(s);
        }
        for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
            const auto t0 = clock::now();
            d.advanceFrame(kFrame);
            d.render();
            scaledEach += seconds(clock::now() - t0);
        }
        d.setRenderer(&game().renderer());
        engine::Texture::releaseAllFor(sdl);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(window);
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["every_draw_scaled_us"] = scaledEach / n * 1e6;
    std::printf(
        "large window frame: %.2f ms (goal <= 17.2 ms, 58 fps on one core); every draw scaled: %.2f ms\n",
        scaledOnce / n * 1e3, scaledEach / n * 1e3);
}
BENCHMARK(BM_LargeWindow)
    ->Name("window_frame_large_title")
    ->UseManualTime()
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

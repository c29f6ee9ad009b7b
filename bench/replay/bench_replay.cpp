// What recording a window session costs the frame loop: the same frames of the game (the board at rest,
// and whole cascades from the slide's touches to rest, drawn), with and without the recorder seeing their
// input and time steps and writing the file, measured in pairs of frames one after the other. Goal:
// recorded / plain <= 1.02x, i.e. nothing measurable beside a frame; the recorder's own work per frame is
// also given, against 2 us (0.01% of a 60 Hz frame).
//
// Then a ten-minute session through the same recorder (36,000 frames of jittering time steps, the mouse
// moving a quarter of the time, a greedy slide made with the mouse every four seconds) and the size of its
// file. Goal: well under 1 MB (<= 512 KiB).
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "DesktopHost.h"
#include "DesktopProduct.h"
#include "ReplayRecorder.h"
#include "engine/headless/HeadlessBackend.h"
#include "rules/Bots.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Game {
    fs::path dir;
    std::unique_ptr<engine::HeadlessBackend> backend;
    std::shared_ptr<desktop::DesktopHost> host;
    std::unique_ptr<replay::ReplayRecorder> recorder;
    std::unique_ptr<desktop::DesktopProduct> product;
    bool recording = false;

    void frame(float dt) {
        if (recording)
            recorder->frame(dt);
        backend->frame(dt);
    }
    void touch(engine::WindowInput::Kind kind, engine::Vec2 p) {
        if (recording)
            recorder->input({kind, 0, p, engine::Key::Back});
        auto& t = engine::Director::instance().touchDispatcher();
        if (kind == engine::WindowInput::Kind::TouchBegan)
            t.touchBegan(0, p);
        else if (kind == engine::WindowInput::Kind::TouchMoved)
            t.touchMoved(0, p);
        else
            t.touchEnded(0, p);
    }
};

// The game as the window runs it, on a data directory of its own, with the recorder watching its host.
Game& game() {
    static Game g = [] {
        Game g;
        char templ[] = "/tmp/bench-replay-XXXXXX";
        if (!::mkdtemp(templ))
            benchgame::giveUp("bench_replay", "no temporary directory");
        g.dir = templ;
        benchgame::prepare({640, 960});
        g.host = std::make_shared<desktop::DesktopHost>(g.dir, "en");
        g.recorder = std::make_unique<replay::ReplayRecorder>(g.dir);
        host::installHost(g.recorder->watch(g.host));
        g.backend = engine::HeadlessBackend::create(640, 960);
        if (!g.backend)
            benchgame::giveUp("bench_replay", "no off-screen surface");
        g.product = std::make_unique<desktop::DesktopProduct>(g.host);
        benchgame::start("bench_replay");
        g.product->started();
        g.backend->advance(30);
        if (!g.recorder->begin({std::nullopt, 640, 960}, *g.product))
            benchgame::giveUp("bench_replay", "the recorder did not start");
        benchgame::boardAtRest(
            "bench_replay", [&](int n) { g.backend->advance(n); }, [&] { g.backend->advance(1); });
        return g;
    }();
    return g;
}

// Frames measured in pairs, one plain and one recorded, so that the machine's load falls on both alike.
struct Pairs {
    double plain = 0, recorded = 0;
    std::int64_t frames = 0;
};
std::map<std::string, Pairs>& results() {
    static std::map<std::string, Pairs> r;
    return r;
}

void Interleaved(benchmark::State& state, const std::string& name, bool cascade) {
    Game& g = game();
    HelloWorld& board = *HelloWorld::running();
    Pairs& p = results()[name];
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        for (const bool recorded : {false, true}) {
            g.recording = recorded;
            if (cascade && board.inspect().isIdle())
                benchgame::startCascade(board, [&] { g.frame(1.0f / 60); });
            const auto t0 = clock::now();
            g.frame(1.0f / 60);
            const double us = std::chrono::duration<double, std::micro>(clock::now() - t0).count();
            (recorded ? p.recorded : p.plain) += us;
        }
        ++p.frames;
    }
    g.recording = false;
    state.counters["plain_us"] = p.plain / double(p.frames);
    state.counters["recorded_us"] = p.recorded / double(p.frames);
    state.counters["ratio"] = p.recorded / p.plain;
}

void Recorder(benchmark::State& state) {
    Game& g = game();
    std::uint32_t jitter = 1;
    for (auto _ : state) {
        jitter = jitter * 1664525u + 1013904223u;
        float dt = 1.0f / 60 + float(jitter >> 20) * 1e-7f;
        g.recorder->frame(dt);
    }
    state.counters["goal_ns"] = 2000;
}

BENCHMARK_CAPTURE(Interleaved, board_at_rest, "board_at_rest", false)->MinTime(3.0);
BENCHMARK_CAPTURE(Interleaved, cascade, "cascade", true)->MinTime(6.0);
BENCHMARK(Recorder)->Name("recorder_frame_alone");

// Ten minutes at the window's pace through a fresh recorder; returns the file's size.
std::uintmax_t tenMinutes() {
    Game& g = game();
    g.recorder->ending();
    g.recorder->finish();
    // A second session on the same data directory: its own file.
    auto recorder = std::make_unique<replay::ReplayRecorder>(g.dir);
    host::installHost(recorder->watch(g.host));
    g.recorder.swap(recorder);
    sleep(1); // another second in the file name
    if (!g.recorder->begin({std::nullopt, 640, 960}, *g.product))
        benchgame::giveUp("bench_replay", "the second recorder did not start");
    g.recording = true;
    g.backend->setDrawEveryFrame(false); // the file is the same whether frames are drawn or not
    rules::BotRandom bot(7);
    std::uint32_t jitter = 1;
    for (int frame = 0; frame < 36000; ++frame) {
        jitter = jitter * 1664525u + 1013904223u;
        g.frame(1.0f / 60 + (float(jitter >> 16) / 65536.0f - 0.5f) * 0.004f);
        if (frame % 4 == 0 && (frame / 600) % 4 == 0) {
            SDL_Event e{};
            e.type = SDL_MOUSEMOTION;
            g.recorder->desktopEvent(e);
        }
        HelloWorld* board = HelloWorld::running();
        if (frame % 240 != 0 || !board || !board->inspect().isIdle() || board->inspect().rules().gameEnded())
            continue;
        const rules::Board& b = board->inspect().board();
        const rules::GridPoint p = rules::chooseGreedySlide(b, bot);
        if (p.column < 0)
            continue;
        const engine::Vec2 from = board->inspect().cellCentreInWindow(int(p.column), int(p.row));
        const engine::Vec2 to =
            board->inspect().cellCentreInWindow(int(b.emptyGrid.column), int(b.emptyGrid.row));
        g.touch(engine::WindowInput::Kind::TouchBegan, from);
        for (int k = 1; k <= 10; ++k) {
            g.touch(engine::WindowInput::Kind::TouchMoved, from + (to - from) * (0.06f * float(k)));
            g.frame(1.0f / 60);
        }
        g.touch(engine::WindowInput::Kind::TouchEnded, from + (to - from) * 0.6f);
    }
    g.recording = false;
    const fs::path path = g.recorder->path();
    g.recorder->ending();
    g.recorder->finish();
    std::error_code ec;
    return fs::file_size(path, ec);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [name, p] : results())
        if (p.frames > 0)
            std::printf("ratio %-16s recorded/plain = %.3fx (%.0f / %.0f us a frame, %lld pairs) (goal <= "
                        "1.02x) %s\n",
                        name.c_str(), p.recorded / p.plain, p.recorded / double(p.frames),
                        p.plain / double(p.frames), static_cast<long long>(p.frames),
                        p.recorded / p.plain <= 1.02 ? "ok" : "OVER");
    const std::uintmax_t bytes = tenMinutes();
    std::printf("ten-minute session's replay: %ju bytes (%.1f KiB) (goal <= 512 KiB) %s\n", bytes,
                double(bytes) / 1024, bytes <= 512u * 1024 ? "ok" : "OVER");
    std::error_code ec;
    fs::remove_all(game().dir, ec);
    return 0;
}

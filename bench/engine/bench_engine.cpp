// One frame (update + draw) of 400 animated sprites through the engine, against the same sprites moved
// and drawn with plain SDL calls, on the software renderer. "ratio" = engine time / raw time.
#include "engine/Engine.h"
#include "engine/headless/HeadlessBackend.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <vector>

using namespace engine;

namespace {

constexpr int kSprites = 400;
constexpr float kDt = 1.0f / 60;

// A 40 x 40 ball, used by both sides so that they draw the same pixels.
std::shared_ptr<Texture> ballTexture() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // Rows are stepped by pitch, the surface's real row length in bytes, which may exceed
            // 40 * 4.
            auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            // The centre of pixels 0..39 is 19.5, so d reaches 1 at a radius of 20 pixels; a
            // corner has d of about 1.38 and becomes transparent below.
            float d = std::hypot(float(x) - 19.5f, float(y) - 19.5f) / 20;
            p[0] = std::uint8_t(255 - 100 * d);
            p[1] = std::uint8_t(120 + 100 * d);
            p[2] = 80;
            p[3] = d < 1 ? 255 : 0;
        }
    return Texture::fromSurface(s, "ball");
}

// A grid of 20 columns by 20 rows, filled row by row: sprite 45 is column 5, row 2, at (175, 148).
// The last one, 399, is at (609, 896).
Vec2 home(int i) {
    return {20 + float(i % 20) * 31, 60 + float(i / 20) * 44};
}

// Every sprite sways sideways; every fourth also spins (as the robots of the board do).
struct Scene400 {
    std::unique_ptr<HeadlessBackend> backend;
    std::shared_ptr<Texture> texture;

    Scene400() {
        auto& d = Director::instance();
        // The director is one shared instance, so whatever an earlier benchmark set up is cleared
        // first.
        d.reset();
        d.setFrameSize({640, 960});
        backend = HeadlessBackend::create(640, 960);
        texture = ballTexture();
        auto scene = Scene::create();
        for (int i = 0; i < kSprites; ++i) {
            auto s = Sprite::createWithTexture(texture);
            s->setPosition(home(i));
            // Out 12 points and back in one second: the two moves cancel, so a sprite does not
            // drift however long the run is. Raw::frame computes the same path, so a change here
            // must be made there too.
            s->runAction(RepeatForever::create(
                Sequence::create({MoveBy::create(0.5f, {12, 0}), MoveBy::create(0.5f, {-12, 0})})));
            if (i % 4 == 0)
                s->runAction(RepeatForever::create(RotateBy::create(2, 360)));
            scene->addChild(s, i % 3);
        }
        d.runWithScene(scene);
    }
    ~Scene400() {
        // The director lets go before the backend it was running on is destroyed.
        Director::instance().reset();
        backend.reset();
    }
    void frame() { backend->frame(kDt); }
};

// The same work by hand: the same motion computed directly, the same draws.
struct Raw {
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    struct S {
        Vec2 pos;
        float rotation = 0;
        float t = 0;
        int z;
    };
    std::vector<S> sprites;
    std::vector<int> order;

    Raw() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 960, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        // Needed only until the texture is created, which copies the pixels; the ball may go at
        // the end of the constructor.
        auto ball = ballTexture();
        texture = SDL_CreateTextureFromSurface(renderer, ball->surface());
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        for (int i = 0; i < kSprites; ++i)
            sprites.push_back({home(i), 0, 0, i % 3});
        // Draw order by z, with index order kept within one z: 0, 3, 6, ... then 1, 4, ... then 2,
        // 5, .... It is built once because z does not change.
        for (int z = 0; z < 3; ++z)
            for (int i = 0; i < kSprites; ++i)
                if (sprites[std::size_t(i)].z == z)
                    order.push_back(i);
    }
    ~Raw() {
        // The renderer draws into the surface and owns the texture's backing, so they go in
        // reverse order of creation.
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    void frame() {
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            S& s = sprites[i];
            s.t = std::fmod(s.t + kDt, 1.0f);
            // A triangle wave from 0 to 1 and back: t = 0.25 and t = 0.75 both give 0.5, a sway of
            // 6 points.
            float sway = s.t < 0.5f ? s.t / 0.5f : (1 - s.t) / 0.5f;
            s.pos.x = home(int(i)).x + 12 * sway;
            // 180 degrees a second matches the engine's full turn in 2 seconds: 3 degrees a frame.
            if (i % 4 == 0)
                s.rotation = std::fmod(s.rotation + 180 * kDt, 360.0f);
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (int i : order) {
            const S& s = sprites[std::size_t(i)];
            // Positions are centres with y up, SDL wants the top-left corner with y down: (20, 60)
            // becomes (0, 880).
            SDL_FRect dst{s.pos.x - 20, 960 - s.pos.y - 20, 40, 40};
            if (s.rotation != 0)
                SDL_RenderCopyExF(renderer, texture, nullptr, &dst, s.rotation, nullptr, SDL_FLIP_NONE);
            else
                SDL_RenderCopyF(renderer, texture, nullptr, &dst);
        }
        // SDL may queue draw calls; flushing makes the pixels get drawn inside the timed frame.
        SDL_RenderFlush(renderer);
    }
};

void BM_EngineFrame(benchmark::State& state) {
    Scene400 scene;
    for (auto _ : state)
        scene.frame();
    state.counters["sprites"] = kSprites;
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

void BM_RawSdlFrame(benchmark::State& state) {
    Raw raw;
    for (auto _ : state)
        raw.frame();
    state.counters["sprites"] = kSprites;
}
BENCHMARK(BM_RawSdlFrame)->Unit(benchmark::kMicrosecond);

// Both in the same iterations, alternating, so machine noise hits them alike.
void BM_EngineOverRaw(benchmark::State& state) {
    Scene400 scene;
    Raw raw;
    using clock = std::chrono::steady_clock;
    double engineTime = 0, rawTime = 0;
    for (auto _ : state) {
        // The middle time stamp ends one side and starts the other, so no time between them is
        // lost.
        auto t0 = clock::now();
        scene.frame();
        auto t1 = clock::now();
        raw.frame();
        auto t2 = clock::now();
        engineTime += std::chrono::duration<double>(t1 - t0).count();
        rawTime += std::chrono::duration<double>(t2 - t1).count();
    }
    // Totals are divided by the iterations and turned into microseconds. The ratio is of the
    // totals, so one odd frame weighs little. The benchmark's own time column covers both frames
    // together.
    double n = double(state.iterations());
    state.counters["engine_us"] = engineTime / n * 1e6;
    state.counters["raw_us"] = rawTime / n * 1e6;
    state.counters["ratio"] = rawTime > 0 ? engineTime / rawTime : 0;
}
BENCHMARK(BM_EngineOverRaw)->Unit(benchmark::kMicrosecond)->MinTime(2);

// A pop-up veil: a tiny image scaled a thousandfold over the whole window, drawn once per frame.
void BM_StretchedVeilFrame(benchmark::State& state) {
    auto& d = Director::instance();
    d.reset();
    d.setFrameSize({640, 960});
    auto backend = HeadlessBackend::create(640, 960);
    auto scene = Scene::create();
    auto veil = Sprite::createWithTexture(ballTexture());
    veil->setPosition({320, 480});
    // The 40-pixel ball becomes 40000 points wide, so the window shows less than one source pixel
    // of its width, from the opaque middle. Opacity 160 makes the whole window blend.
    veil->setScale(1000);
    veil->setOpacity(160);
    scene->addChild(veil);
    d.runWithScene(scene);
    for (auto _ : state)
        backend->frame(kDt);
    // Done while the backend still exists; it is destroyed on return.
    d.reset();
}
BENCHMARK(BM_StretchedVeilFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

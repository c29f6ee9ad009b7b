// Shared fixture: a fresh director with an off-screen backend, and helpers to make textures in code.
#pragma once

#include "engine/Engine.h"
#include "engine/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

namespace enginetest {

inline std::shared_ptr<engine::Texture> solidTexture(int w, int h, engine::Color4B c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    return engine::Texture::fromSurface(s, "solid");
}

// Pixel (x, y) of the image, y = 0 the top row.
inline std::shared_ptr<engine::Texture> makeTexture(int w, int h,
                                                    const std::function<engine::Color4B(int, int)>& fn,
                                                    const std::string& name = "made") {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            engine::Color4B c = fn(x, y);
            auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return engine::Texture::fromSurface(s, name);
}

class EngineTest : public ::testing::Test {
protected:
    // Logical window = surface size, so one point is one pixel.
    void SetUp() override { start(640, 960); }
    void TearDown() override {
        director().reset();
        backend.reset();
    }

    void start(int w, int h) {
        director().reset();
        backend.reset();
        director().setFrameSize({float(w), float(h)});
        backend = engine::HeadlessBackend::create(w, h);
        ASSERT_TRUE(backend);
        scene = engine::Scene::create();
        director().runWithScene(scene);
    }

    static engine::Director& director() { return engine::Director::instance(); }
    void frames(int n) { backend->advance(n); }
    void frame(float dt) { backend->frame(dt); }
    engine::TouchDispatcher& touches() { return director().touchDispatcher(); }
    // Pixel at window point (x, y), origin bottom left.
    engine::Color4B pixelAt(float x, float y) {
        director().render();
        return backend->pixel(int(x), int(float(backend->heightPx()) - 1 - y));
    }

    std::unique_ptr<engine::HeadlessBackend> backend;
    engine::Scene::Ptr scene;
};

} // namespace enginetest

// A window frame whose picture did not change reaches neither the renderer nor the screen; one whose
// picture changed (a move, a new texture, a render texture's new content, a lost window) is drawn whole.
#include "EngineTest.h"
#include "engine/SdlRenderer.h"

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

using namespace engine;
using enginetest::EngineTest;

namespace {

class FrameTest : public EngineTest {
protected:
    void SetUp() override {
        start(100, 100);
        scene->addChild(LayerColor::create({0, 0, 40, 255}), -100);
        sprite = Sprite::createWithTexture(enginetest::solidTexture(10, 10, {255, 0, 0, 255}));
        sprite->setPosition(20, 20);
        scene->addChild(sprite);
    }
    // Frames shown (presented) among n, and draw calls the renderer received.
    struct Run {
        int shown = 0;
        std::uint64_t draws = 0;
    };
    Run run(int n) {
        Run r;
        const std::uint64_t before = backend->renderer().drawCalls();
        for (int i = 0; i < n; ++i)
            r.shown += director().drawFrameIfChanged(1.0f / 60) ? 1 : 0;
        r.draws = backend->renderer().drawCalls() - before;
        return r;
    }
    // Window point (x, y), origin bottom left, as the surface holds it now (no drawing of its own).
    Color4B shownAt(int x, int y) const { return backend->pixel(x, backend->heightPx() - 1 - y); }

    Sprite::Ptr sprite;
};

TEST_F(FrameTest, IdleSceneIsDrawnOnceAndAnimatedOneEveryFrame) {
    Run idle = run(30);
    EXPECT_EQ(idle.shown, 1);
    EXPECT_EQ(idle.draws, 2u); // the colour layer and the sprite, once

    sprite->runAction(MoveBy::create(0.5f, {30, 0}));
    Run moving = run(20);
    EXPECT_EQ(moving.shown, 20);
    EXPECT_EQ(moving.draws, 40u);

    run(30); // the move ends
    Run after = run(30);
    EXPECT_EQ(after.shown, 0);
    EXPECT_EQ(after.draws, 0u);
    EXPECT_EQ(shownAt(50, 20), (Color4B{255, 0, 0, 255})); // what was drawn last stays shown
}

TEST_F(FrameTest, EachKindOfChangeDrawsTheFrame) {
    run(2);
    const auto blue = enginetest::solidTexture(10, 10, {0, 0, 255, 255});
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"opacity", [&] { sprite->setOpacity(128); }},
        {"back to opaque", [&] { sprite->setOpacity(255); }},
        {"colour",
         [&] {
             sprite->setColor({0, 255, 0});
         }},
        {"scale", [&] { sprite->setScale(2); }},
        {"rotation", [&] { sprite->setRotation(30); }},
        {"hidden", [&] { sprite->setVisible(false); }},
        {"shown", [&] { sprite->setVisible(true); }},
        {"another texture of the same size", [&] { sprite->setTexture(blue); }},
        {"a node added",
         [&] {
             scene->addChild(LayerColor::create({9, 9, 9, 255}, 5, 5));
         }},
        {"the window lost its picture", [&] { director().invalidateFrame(); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        EXPECT_EQ(run(3).shown, 1) << what;
    }
}

TEST_F(FrameTest, RenderTextureWithNewContentIsANewPicture) {
    auto rt = RenderTexture::create(10, 10);
    ASSERT_TRUE(rt);
    rt->setPosition(70, 70);
    scene->addChild(rt);
    run(2);
    auto paint = [&](Color4B c) {
        rt->beginWithClear(c);
        rt->end();
    };
    paint({0, 255, 0, 255});
    EXPECT_EQ(run(3).shown, 1);
    EXPECT_EQ(shownAt(70, 70), (Color4B{0, 255, 0, 255}));
    paint({255, 255, 0, 255}); // same size, same place: only the content differs
    EXPECT_EQ(run(3).shown, 1);
    EXPECT_EQ(shownAt(70, 70), (Color4B{255, 255, 0, 255}));
}

TEST_F(FrameTest, ReplayedFrameEqualsTheDirectlyDrawnOne) {
    sprite->setRotation(17);
    sprite->setOpacity(100);
    scene->addChild(LayerColor::create({200, 100, 0, 90}, 30, 60));
    ASSERT_EQ(run(1).shown, 1);
    SDL_Surface* recorded = SDL_DuplicateSurface(backend->surface());
    director().render();
    SDL_Surface* direct = backend->surface();
    ASSERT_EQ(recorded->h * recorded->pitch, direct->h * direct->pitch);
    EXPECT_EQ(std::memcmp(recorded->pixels, direct->pixels, std::size_t(direct->h * direct->pitch)), 0);
    SDL_FreeSurface(recorded);
}

} // namespace

// A window larger than the logical size: the frame is drawn at the logical size and copied scaled once;
// the picture lands where drawing straight into the window puts it, and an undrawn frame copies nothing.
TEST_F(FrameTest, LargeWindowFrameIsTheLogicalPictureScaledOnce) {
    SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(window);
    ASSERT_TRUE(sdl);
    auto at = [&](int x, int y) {
        Uint8 r, g, b, a;
        SDL_GetRGBA(static_cast<Uint32*>(window->pixels)[y * window->w + x], window->format, &r, &g, &b, &a);
        return Color4B{r, g, b, a};
    };
    {
        SdlRenderer renderer(sdl, {100, 100});
        director().setRenderer(&renderer);
        SDL_FillRect(window, nullptr, 0);
        director().render(); // every draw scaled into the window
        const Color4B spriteDirect = at(40, 160), backDirect = at(150, 50);

        SDL_FillRect(window, nullptr, 0);
        renderer.beginFrame();
        director().render();
        renderer.endFrame(true);
        EXPECT_EQ(at(40, 160), spriteDirect);
        EXPECT_EQ(at(150, 50), backDirect);
        EXPECT_EQ(spriteDirect, (Color4B{255, 0, 0, 255}));

        SDL_FillRect(window, nullptr, 0);
        renderer.beginFrame();
        renderer.endFrame(false);
        EXPECT_EQ(at(150, 50), (Color4B{0, 0, 0, 0})) << "a frame not drawn is not copied";
        director().setRenderer(&backend->renderer());
        Texture::releaseAllFor(sdl);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(window);
}

// Frames that start with the calls of an earlier one copy its kept picture and draw only the rest; the
// pixels must be those of drawing every call, whatever changed where in the frame.
#include "EngineTest.h"
#include "engine/SdlRenderer.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace engine;
using enginetest::EngineTest;

namespace {

using Pixels = std::vector<std::uint8_t>;

Pixels pixelsOf(SdlRenderer& renderer, SDL_Surface* surface) {
    SDL_RenderFlush(renderer.sdl());
    const auto* p = static_cast<const std::uint8_t*>(surface->pixels);
    return Pixels(p, p + std::size_t(surface->h) * std::size_t(surface->pitch));
}

// Index of the first differing byte, or -1.
long firstDifference(const Pixels& a, const Pixels& b) {
    if (a.size() != b.size())
        return 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return long(i);
    return -1;
}

// Index of the first byte of a pixel outside damage (points, origin bottom left; a pixel it touches is
// inside, as a window presents whole pixels) that differs, or -1.
long changedOutside(const Pixels& before, const Pixels& after, const Rect& damage) {
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const float left = float(x), bottom = float(99 - y);
            if (left + 1 > damage.minX() && left < damage.maxX() && bottom + 1 > damage.minY() &&
                bottom < damage.maxY())
                continue;
            const std::size_t i = std::size_t(y * 100 + x) * 4;
            if (std::memcmp(&before[i], &after[i], 4) != 0)
                return long(i);
        }
    return -1;
}

// Layers that make a picture worth keeping (a translucent wash over the whole window), then draws of
// each kind, some inside a clip, one of a render texture, one added.
class FramePictureTest : public EngineTest {
protected:
    void SetUp() override {
        start(100, 100);
        build();
    }

    void build() {
        back = LayerColor::create({0, 0, 90, 200});
        scene->addChild(back, -100);
        wash = Sprite::createWithTexture(enginetest::makeTexture(100, 100, [](int x, int y) {
            return Color4B{Uint8(x * 2), Uint8(y * 2), 128, Uint8(x + y)};
        }));
        wash->setPosition(50, 50);
        scene->addChild(wash, -50);
        turned = Sprite::createWithTexture(enginetest::solidTexture(12, 8, {255, 0, 0, 255}));
        turned->setPosition(25, 70);
        turned->setRotation(17);
        turned->setOpacity(100);
        scene->addChild(turned, 1);

        clip = ClippingNode::create({40, 30});
        clip->setPosition(30, 20);
        scene->addChild(clip, 2);
        inside = Sprite::createWithTexture(enginetest::solidTexture(30, 30, {0, 255, 0, 180}));
        inside->setPosition(5, 5);
        clip->addChild(inside, 0);
        afterInside = Sprite::createWithTexture(enginetest::solidTexture(50, 10, {255, 255, 0, 255}));
        afterInside->setPosition(20, 25); // sticks out of the clip on three sides
        clip->addChild(afterInside, 1);

        glow = Sprite::createWithTexture(enginetest::solidTexture(20, 20, {90, 40, 10, 160}));
        glow->setBlendFunc(blend::additive);
        glow->setPosition(60, 60);
        scene->addChild(glow, 3);

        painted = RenderTexture::create(16, 16);
        painted->setPosition(80, 20);
        paint({200, 0, 200, 255});
        scene->addChild(painted, 4);

        top = Sprite::createWithTexture(enginetest::solidTexture(10, 10, {255, 255, 255, 128}));
        top->setPosition(85, 85);
        scene->addChild(top, 10);
    }

    void paint(Color4B c) {
        painted->beginWithClear(c);
        painted->end();
    }

    // The picture as drawing every call straight into the renderer makes i
    Pixels drawnDirectly() {
        SdlRenderer& r = backend->renderer();
        r.clear({0, 0, 0, 255});
        scene->visit(r, Affine::identity());
        return pixelsOf(r, backend->surface());
    }

    LayerColor::Ptr back;
    Sprite::Ptr wash, turned, inside, afterInside, glow, top, extra;
    ClippingNode::Ptr clip;
    RenderTexture::Ptr painted;
};

struct Sequence {
    const char* what;
    std::function<void(int)> change; // step 0, 1, 2
    bool pictureUsedWhileChanging;
};

TEST_F(FramePictureTest, EveryFrameEqualsTheDirectlyDrawnOne) {
    const std::vector<Sequence> sequences = {
        {"nothing changes", [](int) {}, true},
        {"the last draw moves", [this](int i) { top->setPosition(80 - i * 7, 85); }, true},
        {"the first draw changes",
         [this](int i) {
             back->setColor({Uint8(i * 60), 0, 90});
         },
         false},
        {"the second draw changes", [this](int i) { wash->setOpacity(Uint8(255 - i * 40)); }, true},
        {"a draw in the middle turns", [this](int i) { turned->setRotation(17 + i * 11.0f); }, true},
        {"a draw inside the clip moves (the cut falls inside it)",
         [this](int i) { inside->setPosition(5 + i * 3.0f, 5); }, true},
        {"the clip shrinks over draws that stay",
         [this](int i) {
             clip->setContentSize({40 - float(i) * 4, 30});
         },
         true},
        {"the clip moves", [this](int i) { clip->setPosition(30 + i * 4.5f, 20); }, true},
        {"the clip ends before the cut, a later draw moves",
         [this](int i) { glow->setPosition(60, 60 - i * 5.0f); }, true},
        {"a render texture is painted again",
         [this](int i) {
             paint({Uint8(i * 80), 255, 0, 255});
         },
         true},
        {"a draw is added, then removed",
         [this](int i) {
             if (i == 0) {
                 extra = Sprite::createWithTexture(enginetest::solidTexture(30, 30, {0, 200, 200, 90}));
                 extra->setPosition(40, 50);
                 scene->addChild(extra, 2);
             } else if (i == 1) {
                 scene->removeChild(extra.get());
             }
         },
         true},
        // The last frame drawn is the first one back at the old size: no picture of that size yet.
        {"the logical size changes and changes back",
         [this](int i) {
             director().setFrameSize(i == 1 ? Size{50, 100} : Size{100, 100});
             backend->syncLogicalSize();
         },
         false},
        {"the window loses its picture", [](int) { director().invalidateFrame(); }, true},
    };
    SdlRenderer& r = backend->renderer();
    for (const auto& [what, change, usedWhileChanging] : sequences) {
        SCOPED_TRACE(what);
        // A fresh scene per sequence, its first frames drawn.
        scene->removeAllChildren();
        build();
        director().render();
        director().render();
        // The change comes every frame: through the drawing path, then as window frames, which draw only
        // when the picture changed and tell where it did.
        Pixels before = pixelsOf(r, backend->surface());
        for (int step = 0; step < 6; ++step) {
            change(step);
            bool drawn = true;
            if (step < 2)
                director().render();
            else
                drawn = director().drawFrameIfChanged(0);
            const Pixels composed = pixelsOf(r, backend->surface());
            EXPECT_EQ(firstDifference(composed, drawnDirectly()), -1) << "step " << step;
            if (drawn && step > 2) {
                EXPECT_EQ(changedOutside(before, composed, director().lastFrameDamage()), -1)
                    << "step " << step;
            }
            before = composed;
        }
        EXPECT_EQ(director().lastPictureOps() > 0, usedWhileChanging);
        // Then no change: the next frames come whole from the picture.
        director().render();
        director().render();
        EXPECT_GT(director().lastPictureOps(), 0u);
        const Pixels composed = pixelsOf(r, backend->surface());
        EXPECT_EQ(firstDifference(composed, drawnDirectly()), -1) << "at rest";
    }
}

// A window frame in which one small sprite moved presents only around it.
TEST_F(FramePictureTest, AMovingSpriteDamagesOnlyWhereItWasAndIs) {
    director().drawFrameIfChanged(0);
    top->setPosition(80, 85);
    ASSERT_TRUE(director().drawFrameIfChanged(0));
    const Rect damage = director().lastFrameDamage();
    EXPECT_LE(damage.size.width * damage.size.height, 20 * 20);
    EXPECT_TRUE(damage.contains({76, 81}) && damage.contains({89, 89})) << "old and new place";
    director().invalidateFrame();
    EXPECT_TRUE(director().drawFrameIfChanged(0));
    EXPECT_EQ(director().lastFrameDamage(), (Rect{0, 0, 100, 100})) << "a window that lost its picture";
    EXPECT_FALSE(director().drawFrameIfChanged(0));
}

// The changing draw inside the clip is cut at; what is drawn after it must still be clipped.
TEST_F(FramePictureTest, TheClipInForceAtTheCutIsGivenBack) {
    for (int i = 0; i < 4; ++i) {
        inside->setPosition(5 + float(i), 5);
        director().render();
    }
    ASSERT_GT(director().lastPictureOps(), 0u);
    // Yellow sticks out of the clip (30..70 x 20..50) to the left; outside it the wash shows, not yellow.
    const Color4B outside = backend->pixel(25, 100 - 1 - 47);
    EXPECT_NE(outside, (Color4B{255, 255, 0, 255}));
    EXPECT_EQ(backend->pixel(45, 100 - 1 - 47), (Color4B{255, 255, 0, 255}));
}

// A window larger than the logical size draws into a frame texture of another format, scaled once into
// the window: the kept picture is of that texture and the window shows what drawing every call shows.
TEST_F(FramePictureTest, LargeWindowFramesEqualTheDirectlyDrawnOnes) {
    SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, 200, 240, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(window);
    ASSERT_TRUE(sdl);
    {
        SdlRenderer renderer(sdl, {100, 100});
        director().setRenderer(&renderer);
        bool used = false;
        for (int i = 0; i < 5; ++i) {
            turned->setRotation(17 + 9.0f * float(i));
            renderer.beginFrame();
            director().invalidateFrame();
            ASSERT_TRUE(director().drawFrameIfChanged(0));
            renderer.endFrame(true);
            used = used || director().lastPictureOps() > 0;
            const Pixels composed = pixelsOf(renderer, window);

            renderer.beginFrame();
            renderer.clear({0, 0, 0, 255});
            scene->visit(renderer, Affine::identity());
            renderer.endFrame(true);
            EXPECT_EQ(firstDifference(composed, pixelsOf(renderer, window)), -1) << "frame " << i;
        }
        EXPECT_TRUE(used);
        director().setRenderer(&backend->renderer());
        Texture::releaseAllFor(sdl);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(window);
}

} // namespace

namespace {

// The window's frame at exactly twice the logical size is scaled by hand: pixel for pixel what SDL's
// linear stretch makes, for any size (edges clamp) and channel order.
TEST(ScaleTwice, EqualsSdlsLinearStretch) {
    for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGBA32}) {
        for (const auto& [w, h] : {std::pair{1, 1}, {2, 3}, {7, 5}, {64, 1}, {33, 40}}) {
            SCOPED_TRACE(std::string(SDL_GetPixelFormatName(format)) + " " + std::to_string(w) + "x" +
                         std::to_string(h));
            SDL_Surface* from = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
            SDL_Surface* theirs = SDL_CreateRGBSurfaceWithFormat(0, 2 * w, 2 * h, 32, format);
            SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, 2 * w, 2 * h, 32, format);
            std::uint32_t seed = std::uint32_t(w * 31 + h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w * 4; ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    static_cast<std::uint8_t*>(from->pixels)[y * from->pitch + x] = std::uint8_t(seed >> 24);
                }
            SDL_Rect whole{0, 0, 2 * w, 2 * h};
            ASSERT_EQ(SDL_SoftStretchLinear(from, nullptr, theirs, &whole), 0);
            ASSERT_TRUE(SdlRenderer::scaleTwice(*from, *ours));
            for (int y = 0; y < 2 * h; ++y)
                EXPECT_EQ(std::memcmp(static_cast<std::uint8_t*>(theirs->pixels) + y * theirs->pitch,
                                      static_cast<std::uint8_t*>(ours->pixels) + y * ours->pitch,
                                      std::size_t(2 * w) * 4),
                          0)
                    << "row " << y;
            EXPECT_FALSE(SdlRenderer::scaleTwice(*theirs, *ours)) << "not twice the size";
            SDL_FreeSurface(from);
            SDL_FreeSurface(theirs);
            SDL_FreeSurface(ours);
        }
    }
}

// A window at exactly twice the logical size shows what SDL's own scaled copy of the frame shows (the
// renderer that is not told its surface cannot scale by hand), filtered as the window asks.
TEST_F(FramePictureTest, WindowAtTwiceTheSizeShowsWhatSdlsScaledCopyShows) {
    for (const char* quality : {"linear", "nearest"}) {
        SCOPED_TRACE(quality);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, quality);
        // The format the frame texture has when the renderer does not know its surface.
        SDL_Surface* byHand = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* bySdl = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* sdlA = SDL_CreateSoftwareRenderer(byHand);
        SDL_Renderer* sdlB = SDL_CreateSoftwareRenderer(bySdl);
        ASSERT_TRUE(sdlA && sdlB);
        {
            SdlRenderer a(sdlA, {100, 100}), b(sdlB, {100, 100});
            a.setSurface(byHand);
            for (int i = 0; i < 4; ++i) {
                turned->setRotation(17 + 13.0f * float(i));
                for (SdlRenderer* r : {&a, &b}) {
                    director().setRenderer(r);
                    r->beginFrame();
                    ASSERT_TRUE(director().drawFrameIfChanged(0));
                    r->endFrame(true, director().lastFrameReplacedAll());
                }
                EXPECT_EQ(firstDifference(pixelsOf(a, byHand), pixelsOf(b, bySdl)), -1) << "frame " << i;
            }
            director().setRenderer(&backend->renderer());
            Texture::releaseAllFor(sdlA);
            Texture::releaseAllFor(sdlB);
        }
        SDL_DestroyRenderer(sdlA);
        SDL_DestroyRenderer(sdlB);
        SDL_FreeSurface(byHand);
        SDL_FreeSurface(bySdl);
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, nullptr);
}

} // namespace

// Every drawing path of the engine on both renderers, at the window's size and letterboxed into other
// outputs: rotated, mirrored, tinted and faded sprites, additive blending, a turned colour layer, and
// render textures (the copy-and-erase cut and a plain one, each stored bottom row first).
#include "GlesGame.h"

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/gles/HeadlessGlesBackend.h"
#include "engine/headless/HeadlessBackend.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <filesystem>
#include <functional>

namespace glestest {
namespace {

using namespace engine;

// Builds a texture by calling fn for each pixel, with x to the right and y = 0 as the first row of
// the surface. SDL_PIXELFORMAT_RGBA32 names a byte order, so p[0] is red on little and big endian
// machines alike.
std::shared_ptr<Texture> image(int w, int h, const std::function<Color4B(int, int)>& fn) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color4B c = fn(x, y);
            // Rows are pitch bytes apart, which may be more than 4 * w, so the row offset can't be
            // worked out from the width.
            auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return Texture::fromSurface(s, "made");
}

// The render textures are drawn here, by whichever renderer is the director's.
void build(Scene& scene) {
    auto gradient = image(64, 64, [](int x, int y) {
        // At x or y = 63 the factor 4 gives 252, so no channel wraps. The last 16 rows have alpha
        // 140 instead of 255, so the picture has no symmetry that could hide a wrong flip or turn.
        return Color4B{std::uint8_t(4 * x), std::uint8_t(4 * y), std::uint8_t(255 - 4 * x),
                       std::uint8_t(y < 48 ? 255 : 140)};
    });
    scene.addChild(LayerColor::create({40, 50, 90, 255}), -1);
    auto band = LayerColor::create({250, 125, 100, 200}, 300, 60);
    band->setPosition(100, 700);
    band->setRotation(20);
    scene.addChild(band);
    const float rotations[] = {0, 30, -45, 90, 180};
    // Sprites stand at x = 80, 190, 300, 410 and 520. Flips and scale fall on turned sprites: X
    // flip at 30 degrees, Y flip at -45, scale 1.5 at 90.
    for (int i = 0; i < 5; ++i) {
        auto s = Sprite::createWithTexture(gradient);
        s->setPosition(80 + 110.0f * float(i), 900);
        s->setRotation(rotations[i]);
        s->setScale(i == 3 ? 1.5f : 1.0f);
        s->setFlipX(i == 1);
        s->setFlipY(i == 2);
        scene.addChild(s, i);
    }
    auto mirrored = Sprite::createWithTexture(gradient);
    mirrored->setPosition(200, 500);
    // Mirrors through a negative scale instead of setFlipX, together with tint and opacity on the
    // same sprite.
    mirrored->setScaleX(-2);
    mirrored->setColor({255, 80, 80});
    mirrored->setOpacity(160);
    scene.addChild(mirrored, 6);
    auto glow = Sprite::createWithTexture(image(48, 48, [](int, int) { return Color4B{90, 60, 200, 180}; }));
    glow->setBlendFunc(blend::additive);
    // Only 10 units from the mirrored sprite's centre, so the additive blend adds to a
    // translucent, tinted picture and not just to the background.
    glow->setPosition(210, 510);
    scene.addChild(glow, 7);

    // The cut: the picture copied in, then erased from three quarters of its height up.
    auto mask = Sprite::createWithTexture(gradient), cutter = Sprite::createWithTexture(gradient);
    auto cut = RenderTexture::create(64, 64);
    ASSERT_TRUE(cut);
    mask->setPosition(32, 32);
    // The centre is at 80, so the 64 high cutter spans 48 to 112 and only 48 to 64 lies inside the
    // target. What lands there is the cutter's lowest quarter, the gradient's rows of alpha 140.
    cutter->setPosition(32, 64 * 1.25f);
    mask->setBlendFunc(blend::copy);
    cutter->setBlendFunc(blend::erase);
    cut->begin();
    cut->draw(*mask);
    cut->draw(*cutter);
    cut->end();
    auto shown = Sprite::createWithTexture(cut->getTexture());
    // The texture holds its bottom row first, so a plain sprite needs the flip to show it upright.
    shown->setFlipY(true);
    shown->setPosition(450, 500);
    shown->setScale(2);
    scene.addChild(shown, 8);

    // A plain one, drawn into twice: the second drawing starts from the first.
    auto halves = image(40, 40, [](int, int y) {
        return y < 20 ? Color4B{255, 0, 0, 255} : Color4B{0, 0, 255, 255};
    });
    auto rt = RenderTexture::create(40, 40);
    ASSERT_TRUE(rt);
    auto s = Sprite::createWithTexture(halves);
    s->setPosition(20, 20);
    rt->begin();
    rt->draw(*s);
    rt->end();
    auto dot = Sprite::createWithTexture(image(10, 10, [](int, int) { return Color4B{0, 255, 0, 255}; }));
    // Covers 0 to 10 across and 30 to 40 up, one corner, so the red and blue of the first drawing
    // must survive around it.
    dot->setPosition(5, 35);
    rt->begin();
    rt->draw(*dot);
    rt->end();
    rt->setPosition(320, 250);
    rt->setScale(3);
    scene.addChild(rt, 9);
}

// The name ends up in the test's name and in the file names of saved pictures, so keep it to
// letters, digits and underscores.
struct Output {
    const char* name;
    int width, height;
};

void PrintTo(const Output& o, std::ostream* os) {
    *os << o.name;
}

// The scene drawn by each renderer from a fresh director, the last of `frames` frames compared.
void expectAgreement(const char* name, int width, int height, void (*make)(Scene&), int frames = 1) {
    auto& d = Director::instance();
    Picture pictures[2];
    {
        d.reset();
        auto sdl = HeadlessBackend::create(width, height);
        ASSERT_TRUE(sdl);
        auto scene = Scene::create();
        make(*scene);
        d.runWithScene(scene);
        sdl->advance(frames);
        pictures[0].surface.reset(SDL_DuplicateSurface(sdl->surface()));
        d.reset();
        std::string error;
        auto gles = HeadlessGlesBackend::create(width, height, &error);
        ASSERT_TRUE(gles) << error;
        scene = Scene::create();
        make(*scene);
        d.runWithScene(scene);
        gles->advance(frames);
        pictures[1].surface.reset(gles->readFrame());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "GL error while drawing";
        d.reset();
    }
    use(current()); // the environment's renderers again

    const Difference diff = compare(pictures[0], pictures[1]);
    std::printf("%s (%dx%d): %lld of %lld pixels (%.3f%%) differ by more than 8 levels; largest %d\n", name,
                width, height, diff.differing, diff.pixels, 100 * diff.fraction(), diff.largest);
    if (diff.fraction() > 0.01) {
        std::filesystem::create_directories(GLES_SHOTS_DIR);
        for (int i = 0; i < 2; ++i) {
            const std::string path =
                std::string(GLES_SHOTS_DIR) + "/drawing_" + name + "_" + nameOf(Which(i)) + ".png";
            pictures[i].save(path);
            std::printf("  saved %s\n", path.c_str());
        }
    }
    EXPECT_LE(diff.fraction(), 0.01);
}

class DrawingPaths : public ::testing::TestWithParam<Output> {};

TEST_P(DrawingPaths, AgreeWithSdl) {
    const Output out = GetParam();
    expectAgreement(out.name, out.width, out.height, build);
}

// Far more quads than one batch holds, in batches of every size: small ones (the blend mode changes every
// 300) that fill the vertex stream buffer a piece at a time until it is renewed, and a run longer than a
// batch. Every cell has its own colour, so a batch drawn from another's vertices shows. Three frames: the
// stream goes on from where the last frame left it.
void manyQuads(Scene& scene) {
    constexpr int kCell = 8, kColumns = kWidth / kCell;
    for (int i = 0; i < 6000; ++i) {
        const int col = i % kColumns, row = i / kColumns;
        const auto c = Color4B{std::uint8_t(col * 3), std::uint8_t(row * 2), std::uint8_t(i % 7 * 30), 255};
        auto cell = LayerColor::create(c, kCell - 1, kCell - 1);
        cell->setPosition(float(col * kCell), float(row * kCell));
        if (i < 3000 && i / 300 % 2)
            cell->setBlendFunc(blend::additive);
        scene.addChild(cell, i);
    }
}

TEST(StreamedQuads, BeyondOneBatchAndAcrossTheStreamBufferAgreeWithSdl) {
    expectAgreement("many_quads", kWidth, kHeight, manyQuads, 3);
}

// The half size keeps the window's proportions and tests scaling alone; the last two change one
// side only, so the scene no longer fills the output.
INSTANTIATE_TEST_SUITE_P(
    Outputs, DrawingPaths,
    ::testing::Values(Output{"window", kWidth, kHeight}, Output{"half", kWidth / 2, kHeight / 2},
                      Output{"pillarbox", 900, kHeight}, Output{"letterbox", kWidth, 1400}),
    [](const ::testing::TestParamInfo<Output>& info) { return std::string(info.param.name); });

} // namespace
} // namespace glestest

// What ends up on screen: glyph choice of character maps, draw order, the render-texture cut, and a
// small scene compared with a stored picture.
#include "EngineTest.h"

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace engine;
using enginetest::EngineTest;

namespace {

bool sameColour(Color4B a, Color4B b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

// Glyph strip of 12 cells of 10 x 20, cell i filled with a colour that encodes i.
Color4B cellColour(int i) {
    return {std::uint8_t(20 * i + 10), std::uint8_t(200 - 10 * i), 77, 255};
}

class RenderTest : public EngineTest {
protected:
    void SetUp() override {
        start(200, 200);
        scene->addChild(LayerColor::create({0, 0, 0, 255}), -100);
    }
};

TEST_F(RenderTest, CharMapUsesGlyphOfCharacterMinusFirstIncludingColonAndSemicolon) {
    director().textureCache().add(
        "digits", enginetest::makeTexture(120, 20, [](int x, int) { return cellColour(x / 10); }));
    auto label = LabelAtlas::create(":12;9", "digits", 10, 20, '0');
    EXPECT_EQ(label->glyphIndices(), (std::vector<int>{10, 1, 2, 11, 9}));
    EXPECT_EQ(label->getContentSize(), (Size{50, 20}));
    label->setAnchorPoint({0, 0});
    label->setPosition(20, 30);
    scene->addChild(label);
    const int expected[] = {10, 1, 2, 11, 9};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(sameColour(pixelAt(20 + 10.0f * float(i) + 5, 40), cellColour(expected[i])))
            << "glyph " << i;

    // Characters outside the strip draw nothing.
    label->setString("0<");
    EXPECT_EQ(label->glyphIndices(), (std::vector<int>{0, -1}));
    EXPECT_TRUE(sameColour(pixelAt(35, 40), {0, 0, 0, 255}));
}

TEST_F(RenderTest, CharMapStripOnSeveralRowsWrapsToTheNextRow) {
    director().textureCache().add("grid", enginetest::solidTexture(40, 40, {255, 255, 255, 255}));
    auto label = LabelAtlas::create("", "grid", 10, 20, '0');
    EXPECT_EQ(label->glyphRect(5), (Rect{10, 20, 10, 20}));
}

TEST_F(RenderTest, HigherZDrawsAboveAndEqualZInArrivalOrder) {
    auto square = [&](Color4B c) { return Sprite::createWithTexture(enginetest::solidTexture(40, 40, c)); };
    auto red = square({255, 0, 0, 255}), green = square({0, 255, 0, 255}), blue = square({0, 0, 255, 255});
    for (auto& s : {red, green, blue})
        s->setPosition(100, 100);
    scene->addChild(red, 1);
    scene->addChild(green, 0);
    scene->addChild(blue, 1); // same z as red, later: above it
    EXPECT_TRUE(sameColour(pixelAt(100, 100), {0, 0, 255, 255}));
    scene->reorderChild(red.get(), 1); // re-ordering counts as a new arrival
    EXPECT_TRUE(sameColour(pixelAt(100, 100), {255, 0, 0, 255}));
    red->removeFromParent();
    red->removeFromParent(); // a second removal does nothing
    blue->setVisible(false);
    EXPECT_TRUE(sameColour(pixelAt(100, 100), {0, 255, 0, 255}));

    // Children with negative z go below their parent; opacity does not pass to children.
    auto under = square({255, 255, 0, 255});
    under->setPosition(40, 20); // parent's centre, in the parent's own coordinates (40 x 40)
    green->addChild(under, -1);
    green->setOpacity(0);
    EXPECT_TRUE(sameColour(pixelAt(100, 100), {255, 255, 0, 255}));
    EXPECT_EQ(under->getOpacity(), 255);
}

TEST_F(RenderTest, TreeChangedWhileBeingDrawnTakesEffectAfterwards) {
    struct Meddler : Node {
        std::weak_ptr<Node> victim;
        Node* parent = nullptr;
        void draw(Renderer&, const Affine&) override {
            if (auto v = victim.lock()) {
                v->removeFromParent();
                parent->addChild(Sprite::createWithTexture(enginetest::solidTexture(8, 8, {0, 255, 0, 255})),
                                 5, 77);
            }
        }
    };
    auto meddler = makeNode<Meddler>();
    std::weak_ptr<Node> gone;
    {
        auto victim = Sprite::createWithTexture(enginetest::solidTexture(40, 40, {255, 0, 0, 255}));
        victim->setPosition(100, 100);
        scene->addChild(victim, 2); // drawn after the meddler
        meddler->victim = victim;
        gone = victim;
    }
    meddler->parent = scene.get();
    scene->addChild(meddler, 1);
    frames(1);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(scene->getChildrenCount(), 3u); // background, meddler, the new sprite
    ASSERT_TRUE(scene->getChildByTag(77));
    EXPECT_TRUE(sameColour(pixelAt(100, 100), {0, 0, 0, 255}));
}

TEST_F(RenderTest, MissingImageLogsOnceAndGivesAnEmptySprite) {
    LogCapture capture;
    auto a = Sprite::create("no_such_image.png");
    auto b = Sprite::create("no_such_image.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getContentSize(), (Size{0, 0}));
    scene->addChild(a);
    scene->addChild(b);
    frames(1);
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.contains("no_such_image.png"));
}

// Images from files are sized from the PNG header; their pixels are decoded when first drawn (on the
// drawing thread, or ahead on worker threads), and a file whose body is damaged logs once and draws nothing,
// at the size its header gave.
TEST_F(RenderTest, ImageFileIsDecodedOnFirstDrawAndADamagedOneDrawsNothing) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "lazy-images";
    std::filesystem::create_directories(dir);
    auto red = enginetest::solidTexture(30, 20, {255, 0, 0, 255});
    ASSERT_EQ(IMG_SavePNG(red->surface(), (dir / "red.png").c_str()), 0);
    std::ifstream whole(dir / "red.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    std::ofstream(dir / "damaged.png", std::ios::binary) << bytes.substr(0, 40);
    director().files().setSearchPaths({dir.string()});

    for (int threads : {0, 3}) {
        SCOPED_TRACE(threads);
        director().textureCache().clear();
        director().textureCache().decodeAhead(threads);
        LogCapture capture;
        auto good = Sprite::create("red.png");
        auto damaged = Sprite::create("damaged.png");
        ASSERT_TRUE(good && damaged);
        EXPECT_EQ(good->getContentSize(), (Size{30, 20}));
        EXPECT_EQ(damaged->getContentSize(), (Size{30, 20}));
        if (threads == 0) {
            EXPECT_FALSE(good->getTexture()->decoded());
        }
        good->setPosition(50, 50);
        damaged->setPosition(150, 150);
        scene->addChild(good);
        scene->addChild(damaged);
        EXPECT_TRUE(sameColour(pixelAt(50, 50), {255, 0, 0, 255}));
        EXPECT_TRUE(good->getTexture()->decoded());
        EXPECT_TRUE(sameColour(pixelAt(150, 150), {0, 0, 0, 255}));
        frames(2);
        EXPECT_EQ(capture.lines().size(), 1u);
        EXPECT_TRUE(capture.contains("damaged.png"));
        good->removeFromParent(true);
        damaged->removeFromParent(true);
    }
    // Decoding ahead, a texture dropped before anyone asked for its pixels frees what was decoded for it
    // (the sanitizer build's leak check sees it).
    director().textureCache().clear();
    director().textureCache().decodeAhead(2);
    EXPECT_TRUE(Sprite::create("red.png"));
    director().textureCache().clear();
    std::filesystem::remove_all(dir);
}

// The masked-bottle recipe: mask copied in (ONE, ZERO), cutter erasing (ZERO, ZERO) from fraction x height.
std::shared_ptr<Texture> cut(const std::shared_ptr<Texture>& image, float fraction) {
    auto mask = Sprite::createWithTexture(image), cutter = Sprite::createWithTexture(image);
    Size s = mask->getContentSize();
    auto rt = RenderTexture::create(int(s.width), int(s.height));
    if (!rt)
        return nullptr;
    mask->setPosition(s.width / 2, s.height / 2);
    cutter->setPosition(s.width / 2, s.height * fraction);
    mask->setBlendFunc(blend::copy);
    cutter->setBlendFunc(blend::erase);
    rt->begin();
    rt->draw(*mask);
    rt->draw(*cutter);
    rt->end();
    return rt->getTexture();
}

// Widths in cells: a CJK character 2, anything else 1.
float cells(const std::string& text) {
    float w = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80)
            continue;
        w += c >= 0xE0 ? 2 : 1;
    }
    return w;
}

TEST(LabelLines, BreaksByTheCjkRulesAndKeepsLatinWordsWhole) {
    const struct {
        const char* text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        // Closing punctuation never starts a line: the character before it goes down with it.
        {"好玩吗？喜欢就去评分！", 10, {"好玩吗？喜", "欢就去评", "分！"}},
        {"去评分！", 6, {"去评", "分！"}},
        // A Latin word inside Chinese stays whole, on the next line when it does not fit.
        {"请到Google商店评分", 10, {"请到Google", "商店评分"}},
        {"去Google Play评分", 10, {"去Google", "Play评分"}},
        // Opening punctuation stays with what follows.
        {"点击「继续」按钮", 8, {"点击「继", "续」按钮"}},
        // English breaks at spaces only; a word too long for the box goes by characters.
        {"Rate the game now", 9, {"Rate the", "game now"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        // Newlines always break.
        {"one\ntwo", 20, {"one", "two"}},
        {"", 5, {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LabelTTF::breakLines(c.text, c.width, cells), c.lines) << c.text;
}

TEST_F(RenderTest, ClippingNodeDrawsChildrenInsideItsRectangleAndNestedOnesInTheOverlap) {
    auto square = [&](float size, Color4B c) {
        return Sprite::createWithTexture(enginetest::solidTexture(int(size), int(size), c));
    };
    auto outer = ClippingNode::create({60, 50}); // window (20,30)-(80,80)
    outer->setPosition(20, 30);
    scene->addChild(outer);
    auto red = square(200, {255, 0, 0, 255});
    red->setPosition(30, 25);
    outer->addChild(red);
    auto inner = ClippingNode::create({100, 100}); // window (60,70)-(160,170), overlap (60,70)-(80,80)
    inner->setPosition(40, 40);
    outer->addChild(inner, 1);
    auto green = square(200, {0, 255, 0, 255});
    green->setPosition(50, 50);
    inner->addChild(green);
    auto blue = square(20, {0, 0, 255, 255}); // a later sibling: no clip left over
    blue->setPosition(150, 150);
    scene->addChild(blue);

    const struct {
        float x, y;
        Color4B colour;
    } cases[] = {
        {25, 35, {255, 0, 0, 255}},   {78, 78, {0, 255, 0, 255}}, {50, 75, {255, 0, 0, 255}},
        {10, 35, {0, 0, 0, 255}},     {90, 35, {0, 0, 0, 255}},   {25, 85, {0, 0, 0, 255}},
        {25, 25, {0, 0, 0, 255}},     {85, 75, {0, 0, 0, 255}},   {70, 90, {0, 0, 0, 255}},
        {150, 150, {0, 0, 255, 255}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(sameColour(pixelAt(c.x, c.y), c.colour)) << c.x << "," << c.y;
    EXPECT_FALSE(director().renderer()->clip().has_value());

    // Scaled and moved, the clip follows the node's box on screen.
    outer->setScale(2);
    EXPECT_TRUE(sameColour(pixelAt(130, 100), {255, 0, 0, 255}));
    EXPECT_TRUE(sameColour(pixelAt(130, 120), {0, 255, 0, 255}));
    EXPECT_TRUE(sameColour(pixelAt(145, 100), {0, 0, 0, 255}));
}

TEST_F(RenderTest, RenderTextureCutAtHalfIsClearAndAtOneAndAHalfIntact) {
    // Half-transparent pixels too, so the copy must keep alpha as it is.
    auto image = enginetest::makeTexture(30, 60, [](int x, int y) {
        return Color4B{std::uint8_t(4 * x), std::uint8_t(4 * y), 99, std::uint8_t(y < 30 ? 255 : 128)};
    });
    auto none = cut(image, 0.5f);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->pixelWidth(), 30);
    EXPECT_EQ(none->pixelHeight(), 60);
    int opaque = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 30; ++x)
            opaque += none->pixel(x, y).a != 0;
    EXPECT_EQ(opaque, 0);

    auto all = cut(image, 1.5f);
    ASSERT_TRUE(all);
    // Stored upside down: texture row y is image row 59 - y.
    int differing = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 30; ++x)
            differing += !sameColour(all->pixel(x, y), image->pixel(x, 59 - y), 1);
    EXPECT_EQ(differing, 0);

    // A render texture made while a clip is on keeps its own (none) and gives the clip back.
    Renderer* renderer = director().renderer();
    renderer->setClip(Rect{0, 0, 5, 5});
    auto clipped = cut(image, 1.5f);
    ASSERT_TRUE(clipped);
    differing = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 30; ++x)
            differing += !sameColour(clipped->pixel(x, y), image->pixel(x, 59 - y), 1);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(renderer->clip(), (std::optional<Rect>{Rect{0, 0, 5, 5}}));
    renderer->setClip(std::nullopt);

    // At 1.0 the bottom half stays; shown flipped, it sits at the bottom of the sprite.
    auto half = cut(image, 1.0f);
    auto shown = Sprite::createWithTexture(half);
    shown->setFlipY(true);
    shown->setPosition(100, 100); // spans y 70..130
    scene->addChild(shown);
    EXPECT_TRUE(sameColour(pixelAt(100, 120), {0, 0, 0, 255})); // top half erased
    // Bottom half: image row 49 (alpha 128) over black.
    Color4B src = image->pixel(16, 49);
    auto over = [](std::uint8_t c) { return std::uint8_t(c * 128 / 255); };
    EXPECT_TRUE(sameColour(pixelAt(101, 80), {over(src.r), over(src.g), over(src.b), 255}, 3));
}

TEST_F(RenderTest, RenderTextureSpriteShowsTheRightWayUp) {
    auto image = enginetest::makeTexture(20, 20, [](int, int y) {
        return y < 10 ? Color4B{255, 0, 0, 255} : Color4B{0, 0, 255, 255}; // red top, blue bottom
    });
    auto rt = RenderTexture::create(20, 20);
    auto s = Sprite::createWithTexture(image);
    s->setPosition(10, 10);
    rt->begin();
    rt->draw(*s);
    rt->end();
    rt->setPosition(100, 100);
    scene->addChild(rt);
    EXPECT_TRUE(sameColour(pixelAt(100, 105), {255, 0, 0, 255}));
    EXPECT_TRUE(sameColour(pixelAt(100, 94), {0, 0, 255, 255}));
}

// The renderer keeps an image's target and read-back buffer for the next image of its size: nothing of
// one image may show in the next, drawn without a clear.
TEST_F(RenderTest, RenderTextureStartsTransparentAfterAnotherOfItsSize) {
    const Color4B red{255, 0, 0, 255}, blue{0, 0, 255, 255}, clear{0, 0, 0, 0};
    auto full = Sprite::createWithTexture(enginetest::makeTexture(20, 20, [&](int, int) { return red; }));
    full->setPosition(10, 10);
    auto first = RenderTexture::create(20, 20);
    first->begin();
    first->draw(*full);
    first->end();
    ASSERT_EQ(first->getTexture()->pixel(7, 7), red);
    auto corner = Sprite::createWithTexture(enginetest::makeTexture(4, 4, [&](int, int) { return blue; }));
    corner->setPosition(2, 2);
    auto second = RenderTexture::create(20, 20);
    second->begin();
    second->draw(*corner);
    second->end();
    int blues = 0, others = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const Color4B c = second->getTexture()->pixel(x, y);
            blues += c == blue;
            others += c != blue && c != clear;
        }
    EXPECT_EQ(blues, 16);
    EXPECT_EQ(others, 0);
}

// A picture drawn later is drawn once, when its pixels are first asked for or before the next frame is drawn
// (never in the middle of one), and not at all when it is dropped before that.
TEST_F(RenderTest, RenderTextureDrawnLaterOnlyWhenItsPixelsAreNeeded) {
    const Color4B red{255, 0, 0, 255};
    auto full = Sprite::createWithTexture(enginetest::makeTexture(20, 20, [&](int, int) { return red; }));
    full->setPosition(10, 10);
    int draws = 0;
    const auto paint = [&](RenderTexture& target) {
        ++draws;
        target.draw(*full);
    };

    auto asked = RenderTexture::drawLater(20, 20, paint);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->pixelWidth(), 20);
    EXPECT_FALSE(asked->decoded());
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(asked->pixel(3, 3), red);
    EXPECT_EQ(asked->pixel(19, 19), red);
    EXPECT_EQ(draws, 1);

    auto shown = Sprite::createWithTexture(RenderTexture::drawLater(20, 20, paint));
    shown->setPosition(100, 100);
    scene->addChild(shown);
    auto dropped = RenderTexture::drawLater(20, 20, paint);
    dropped.reset();
    EXPECT_EQ(draws, 1);
    frames(1);
    EXPECT_EQ(draws, 2);
    EXPECT_TRUE(sameColour(pixelAt(100, 100), red));
    Texture::drawPending();
    EXPECT_EQ(draws, 2);

    LogCapture capture;
    EXPECT_EQ(RenderTexture::drawLater(0, 20, paint), nullptr);
    EXPECT_TRUE(capture.contains("0x20 refused"));
}

// A scene touching most drawing paths: colour layers, tint, opacity, rotation, scale, flips, char map.
void buildReferenceScene(Scene& scene) {
    auto gradient = enginetest::makeTexture(32, 32, [](int x, int y) {
        return Color4B{std::uint8_t(8 * x), std::uint8_t(8 * y), std::uint8_t(255 - 8 * x), 255};
    });
    scene.addChild(LayerColor::create({40, 50, 90, 255}), -1);
    auto band = LayerColor::create({250, 125, 100, 255}, 160, 30);
    band->setPosition(20, 150);
    scene.addChild(band);
    const float rotations[] = {0, 30, -45, 90};
    for (int i = 0; i < 4; ++i) {
        auto s = Sprite::createWithTexture(gradient);
        s->setPosition(30 + 46.0f * float(i), 110);
        s->setRotation(rotations[i]);
        s->setScale(i == 3 ? 0.6f : 1.0f);
        s->setFlipX(i == 1);
        s->setFlipY(i == 2);
        scene.addChild(s, i);
    }
    auto tinted = Sprite::createWithTexture(gradient);
    tinted->setPosition(60, 50);
    tinted->setScaleX(2);
    tinted->setColor({255, 80, 80});
    tinted->setOpacity(160);
    scene.addChild(tinted, 5);
    Director::instance().textureCache().add(
        "ref_digits", enginetest::makeTexture(120, 20, [](int x, int y) {
            int cell = x / 10, cx = x % 10;
            bool ink =
                (cx >= 2 && cx <= 7 && (y < 3 || y > 16)) || ((cx < 2 || cx > 7) && (y + cell) % 5 != 0);
            return ink ? Color4B{255, 255, 255, 255} : Color4B{0, 0, 0, 0};
        }));
    auto digits = LabelAtlas::create("12:34;", "ref_digits", 10, 20, '0');
    digits->setPosition(120, 40);
    digits->setColor({120, 255, 160});
    scene.addChild(digits, 6);
}

TEST_F(RenderTest, SmallScreenshotMatchesTheStoredPicture) {
    buildReferenceScene(*scene);
    frames(1);
    const std::string reference = std::string(ENGINE_TEST_DATA) + "/reference_scene.png";
    if (std::getenv("SLIDEMERGE_UPDATE_REFERENCE")) {
        ASSERT_TRUE(backend->savePng(reference));
        GTEST_SKIP() << "reference picture written";
    }
    SDL_Surface* loaded = IMG_Load(reference.c_str());
    ASSERT_TRUE(loaded) << reference;
    auto stored = Texture::fromSurface(loaded, "reference");
    ASSERT_EQ(stored->pixelWidth(), backend->widthPx());
    ASSERT_EQ(stored->pixelHeight(), backend->heightPx());
    // Tolerance for rounding in the rasteriser: few pixels may differ, none by much on average.
    int far = 0;
    long long total = 0;
    for (int y = 0; y < stored->pixelHeight(); ++y)
        for (int x = 0; x < stored->pixelWidth(); ++x) {
            Color4B a = stored->pixel(x, y), b = backend->pixel(x, y);
            int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            total += d;
            far += d > 24;
        }
    int pixels = stored->pixelWidth() * stored->pixelHeight();
    EXPECT_LE(far, pixels / 200) << "pixels far off";
    EXPECT_LT(double(total) / pixels, 1.5) << "mean difference";
}

} // namespace

// A process that ends with a scene still running (std::exit from a call-back, a host that quits) takes its
// textures down with the director's statics; that must not touch freed memory.
TEST_F(RenderTest, ExitWithTexturesStillOnTheRunningScene) {
    EXPECT_EXIT(
        {
            scene->addChild(Sprite::createWithTexture(enginetest::solidTexture(4, 4, {255, 0, 0, 255})));
            scene.reset(); // the director's running scene is the last owner
            frames(1);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

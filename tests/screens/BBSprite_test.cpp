#include "BBSprite.h"
#include "DrawnScreenFixture.h"
#include "engine/RenderTexture.h"

#include <SDL.h>

namespace {

// An opaque red image of the given size.
std::shared_ptr<engine::Texture> solid(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    return engine::Texture::fromSurface(s, "solid");
}

class BBSpriteTest : public DrawnScreenTest {
protected:
    BBSprite::Ptr make(float fraction, float maskScale = 1) {
        auto image = solid(40, 80);
        auto mask = engine::Sprite::createWithTexture(image);
        mask->setScale(maskScale);
        return BBSprite::creatWithMaskSprite(engine::Sprite::createWithTexture(image), mask, fraction);
    }

    // Rows of the made texture, counted from the bottom of the image, that are opaque.
    static int opaqueRowsFromBottom(const engine::Texture& t) {
        int rows = 0;
        for (int y = 0; y < t.pixelHeight(); ++y) {
            if (t.pixel(t.pixelWidth() / 2, y).a == 255) {
                ++rows;
            }
        }
        return rows;
    }
};

TEST_F(BBSpriteTest, FractionSetsTheCut) {
    struct Case {
        float fraction;
        int opaqueRows; // of 80
    };
    for (Case c : {Case{0.5f, 0}, Case{0.75f, 20}, Case{1.0f, 40}, Case{1.25f, 60}, Case{1.5f, 80}}) {
        SCOPED_TRACE(c.fraction);
        auto sprite = make(c.fraction);
        ASSERT_NE(sprite, nullptr);
        const auto& t = *sprite->getTexture();
        EXPECT_EQ(t.pixelWidth(), 40);
        EXPECT_EQ(t.pixelHeight(), 80);
        EXPECT_EQ(opaqueRowsFromBottom(t), c.opaqueRows);
        // What is left is the bottom of the image; everything above the cut is fully transparent.
        for (int y = 0; y < 80; ++y) {
            const engine::Color4B p = t.pixel(20, y);
            if (y < c.opaqueRows) {
                EXPECT_EQ(p, (engine::Color4B{255, 0, 0, 255})) << y;
            } else {
                EXPECT_EQ(p.a, 0) << y;
            }
        }
        EXPECT_FLOAT_EQ(sprite->getFraction(), c.fraction);
    }
}

TEST_F(BBSpriteTest, ShowsTheBottomPartRightWayUpOnScreen) {
    auto sprite = make(1.0f);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isFlipY());
    auto scene = engine::Scene::create();
    sprite->setPosition(100, 200); // spans y 160..240 in points, the window is 1 pixel per point
    scene->addChild(sprite);
    run(scene);
    engine::Director::instance().render();
    const int h = backend().heightPx();
    EXPECT_EQ(backend().pixel(100, h - 170), (engine::Color4B{255, 0, 0, 255}));
    EXPECT_EQ(backend().pixel(100, h - 195).r, 255);
    EXPECT_EQ(backend().pixel(100, h - 205).r, 0);
    EXPECT_EQ(backend().pixel(100, h - 235).r, 0);
}

TEST_F(BBSpriteTest, MaskScaleSetsTheSizeAndKeepsBothSprites) {
    auto image = solid(40, 80);
    auto cutter = engine::Sprite::createWithTexture(image);
    auto mask = engine::Sprite::createWithTexture(image);
    mask->setScale(1.5f);
    auto sprite = BBSprite::creatWithMaskSprite(cutter, mask, 1.5f);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture()->pixelWidth(), 60);
    EXPECT_EQ(sprite->getTexture()->pixelHeight(), 120);
    EXPECT_EQ(sprite->getContentSize(), (engine::Size{60, 120}));
    EXPECT_EQ(sprite->getCutter(), cutter);
    EXPECT_EQ(sprite->getMask(), mask);
    // The cutter's height is not scaled: centred 120 points up it still spans 80..160 and erases the top
    // 40 rows of the scaled mask.
    EXPECT_EQ(opaqueRowsFromBottom(*sprite->getTexture()), 80);
}

TEST_F(BBSpriteTest, NoTextureGivesNull) {
    auto empty = engine::Sprite::create();
    EXPECT_EQ(BBSprite::creatWithMaskSprite(empty, engine::Sprite::create(), 1.0f), nullptr);
    EXPECT_EQ(BBSprite::creatWithMaskSprite(nullptr, nullptr, 1.0f), nullptr);
}

TEST_F(BBSpriteTest, TheBottleMeterOfTheBoard) {
    // As the board draws its meter: the same bottle image as cutter and mask.
    auto cutter = engine::Sprite::create("bottle_base.png");
    auto mask = engine::Sprite::create("bottle_base.png");
    ASSERT_NE(mask->getTexture(), nullptr);
    const engine::Size size = mask->getContentSize();
    auto sprite = BBSprite::creatWithMaskSprite(cutter, mask, 0.5f);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), (engine::Size{float(int(size.width)), float(int(size.height))}));
    const auto& t = *sprite->getTexture();
    for (int y = 0; y < t.pixelHeight(); y += 3) {
        for (int x = 0; x < t.pixelWidth(); x += 3) {
            ASSERT_EQ(t.pixel(x, y).a, 0) << x << "," << y;
        }
    }
}

} // namespace

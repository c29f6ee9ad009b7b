// A GL ES context lost mid-game, as a device loses it when the application goes to the background: the
// renderer builds its shaders and uploads every texture again, the next frame is the frame before the
// loss, the game's state is untouched, and the game goes on drawing what it would have drawn anyway.
#include "GlesGame.h"

#include "HelloWorldScene.h"
#include "engine/Texture.h"

#include <cstdio>

namespace glestest {
namespace {

int liveTextures() {
    int n = 0;
    engine::Texture::forEachLive([&](engine::Texture&) { ++n; });
    return n;
}

class ContextLoss : public ::testing::TestWithParam<LossReport> {};

TEST_P(ContextLoss, MidCascadeTheNextFrameIsTheLastAndTheGameGoesOn) {
    Context ctx;
    // Without a loss, on the SDL renderer: where the cascade ends.
    use(Which::Sdl);
    freshGame();
    startCascade(ctx);
    advance(20);
    ASSERT_FALSE(HelloWorld::running()->inspect().isIdle()) << "the cascade should still run";
    advance(600);
    const Picture settledWithout = draw();
    const std::string stateWithout = stateText();

    use(Which::Gles);
    freshGame();
    startCascade(ctx);
    advance(20);
    ASSERT_FALSE(HelloWorld::running()->inspect().isIdle());
    const Picture before = draw();
    const std::string state = stateText();
    const std::uint64_t uploads = glesUploads();

    std::string error;
    ASSERT_TRUE(loseGlesContext(GetParam(), &error)) << error;
    EXPECT_EQ(glesUploads() - uploads, std::uint64_t(liveTextures())) << "every live texture uploaded again";
    const Picture after = draw();
    EXPECT_EQ(stateText(), state);
    const Difference d = compare(before, after);
    std::printf("after the loss: %lld of %lld pixels (%.3f%%) differ by more than 8 levels; largest %d\n",
                d.differing, d.pixels, 100 * d.fraction(), d.largest);
    EXPECT_LE(d.fraction(), 0.01);

    // The cascade runs on in the new context, render textures (the power meter's bottle) included.
    advance(600);
    EXPECT_TRUE(HelloWorld::running()->inspect().isIdle());
    EXPECT_EQ(stateText(), stateWithout);
    const Difference settled = compare(settledWithout, draw());
    std::printf("settled after the loss against no loss: %.3f%% differ; largest %d\n",
                100 * settled.fraction(), settled.largest);
    EXPECT_LE(settled.fraction(), 0.01);
    use(Which::Sdl);
}

// Told before the old context goes, or only once the new one is current (the director's reloadGraphics, as
// the host's surface view reports a new surface).
INSTANTIATE_TEST_SUITE_P(Reported, ContextLoss, ::testing::Values(LossReport::Before, LossReport::After),
                         [](const ::testing::TestParamInfo<LossReport>& info) {
                             return std::string(info.param == LossReport::Before
                                                    ? "BeforeTheNewContext"
                                                    : "OnceTheNewContextIsCurrent");
                         });

} // namespace
} // namespace glestest

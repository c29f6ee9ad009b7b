// The same scenes drawn by the GL ES renderer on Mesa and by the SDL software renderer agree: at most 1% of
// the pixels differ by more than 8 levels in any channel. Each renderer plays the scene from a fresh
// director with the same seed, so each makes its own render textures; both games must end in one state.
#include "GlesGame.h"

#include <cstdio>
#include <filesystem>
#include <set>

namespace glestest {
namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

struct SceneCase {
    const char* name;
    void (*build)(Context&);
};

// Test names from the scene, not its bytes.
void PrintTo(const SceneCase& c, std::ostream* os) {
    *os << c.name;
}

const SceneCase kScenes[] = {{"title", titleScene},
                             {"board_at_rest", boardAtRest},
                             {"power_running", powerRunning},
                             {"results_panel", resultsPanel}};

// A blank or nearly blank frame agrees with anything: both must show a real screen.
std::size_t colours(const Picture& p) {
    std::set<std::uint32_t> seen;
    for (int y = 0; y < p.surface->h; y += 3)
        for (int x = 0; x < p.surface->w; x += 3) {
            const std::uint8_t* c = p.at(x, y);
            seen.insert(std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2]);
        }
    return seen.size();
}

class RenderersAgree : public ::testing::TestWithParam<SceneCase> {};

TEST_P(RenderersAgree, OnTheScene) {
    const SceneCase& scene = GetParam();
    Context ctx;
    Picture pictures[2];
    std::string states[2];
    for (Which w : {Which::Sdl, Which::Gles}) {
        use(w);
        freshGame();
        scene.build(ctx);
        pictures[int(w)] = draw();
        states[int(w)] = stateText();
        ASSERT_TRUE(pictures[int(w)].surface) << nameOf(w);
        EXPECT_EQ(pictures[int(w)].surface->w, kWidth);
        EXPECT_EQ(pictures[int(w)].surface->h, kHeight);
        EXPECT_GT(colours(pictures[int(w)]), 100u) << nameOf(w) << " drew next to nothing";
    }
    use(Which::Sdl);
    EXPECT_EQ(states[0], states[1]) << "the two runs did not play the same game";

    const Difference d = compare(pictures[0], pictures[1]);
    std::printf("%s: %lld of %lld pixels (%.3f%%) differ by more than 8 levels; largest difference %d\n",
                scene.name, d.differing, d.pixels, 100 * d.fraction(), d.largest);
    if (d.fraction() > 0.01) {
        std::filesystem::create_directories(GLES_SHOTS_DIR);
        for (Which w : {Which::Sdl, Which::Gles}) {
            const std::string path =
                std::string(GLES_SHOTS_DIR) + "/" + scene.name + "_" + nameOf(w) + ".png";
            pictures[int(w)].save(path);
            std::printf("  saved %s\n", path.c_str());
        }
    }
    EXPECT_LE(d.fraction(), 0.01) << scene.name;
}

INSTANTIATE_TEST_SUITE_P(Scenes, RenderersAgree, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<SceneCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace glestest

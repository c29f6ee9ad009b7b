// The engine side of the renderer natives without a JVM (so under the sanitizers too): the game started on
// the GL ES context current at the first surface, played into a game, and the context lost and made again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AppDelegate.h"
#include "HelloWorldScene.h"
#include "HelloWorldScene_state.h"
#include "HostCalls.h"
#include "MemoryHost.h"
#include "ModeSelect.h"
#include "engine/Director.h"
#include "engine/Embed.h"
#include "engine/Menu.h"
#include "engine/Texture.h"
#include "engine/gles/EglPbuffer.h"
#include "engine/gles/GlesRenderer.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 960;

// Pixels where any channel differs by more than 8 levels.
long long differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    long long n = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > 8) {
                ++n;
                break;
            }
    return n;
}

long long unlikeFirst(const std::vector<std::uint8_t>& a) {
    long long n = 0;
    for (std::size_t i = 4; i + 3 < a.size(); i += 4)
        if (a[i] != a[0] || a[i + 1] != a[1] || a[i + 2] != a[2])
            ++n;
    return n;
}

std::string boardText() {
    const HelloWorld* board = HelloWorld::running();
    if (!board)
        return "no board";
    const auto& b = board->inspect().board();
    std::string text = std::to_string(b.score) + "/" + std::to_string(b.stepLeft) + ":";
    for (auto cell : b.cells)
        text += std::to_string(int(cell)) + ",";
    return text;
}

void frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i)
        engine::embed::drawFrame(dt);
}

int liveTextures() {
    int n = 0;
    engine::Texture::forEachLive([&](engine::Texture&) { ++n; });
    return n;
}

TEST(Embed, TheGameDrawsOnTheHostsContextAndOutlivesItsLoss) {
    host::installHost(std::make_shared<support::MemoryHost>("embed-test"));
    engine::EglPbuffer egl;
    const std::string error = egl.create(kWidth, kHeight);
    ASSERT_EQ(error, "");

    // As the library's first surface: the view, the assets, the application.
    ASSERT_TRUE(engine::embed::surfaceCreated(kWidth, kHeight));
    ASSERT_NE(engine::embed::renderer(), nullptr);
    auto& d = engine::Director::instance();
    d.setFrameSize({float(kWidth), float(kHeight)});
    d.setContentScaleFactor(1);
    d.files().setSearchPaths(AppDelegate::resourceSearchPaths("", ""));
    ASSERT_TRUE(engine::embed::runApplication(std::make_unique<AppDelegate>()));
    frames(30);

    // Into a game through the title's play button, touched in surface pixels.
    ModeSelect* title = nullptr;
    for (const auto& child : d.getRunningScene()->getChildren())
        if (auto* t = dynamic_cast<ModeSelect*>(child.get()))
            title = t;
    ASSERT_NE(title, nullptr);
    auto* play = dynamic_cast<engine::MenuItem*>(title->button(ModeSelect::kTagPlay));
    ASSERT_NE(play, nullptr);
    const engine::Rect r = play->rect();
    const engine::Vec2 at = engine::embed::pointToPixel(play->getParent()->convertToWorldSpace(
        {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2}));
    engine::embed::touchBegan(0, at.x, at.y);
    engine::embed::touchEnded(0, at.x, at.y);
    frames(90);
    ASSERT_NE(HelloWorld::running(), nullptr) << "the play button at " << at.x << "," << at.y;

    frames(1);
    const auto before = egl.readPixels();
    const std::string board = boardText();
    ASSERT_GT(unlikeFirst(before), kWidth * kHeight / 10) << "the frame shows the game";

    // The surface goes with its context; a new one is current when the host says so.
    const std::uint64_t uploads = engine::embed::renderer()->uploads();
    egl.destroy();
    ASSERT_EQ(egl.create(kWidth, kHeight), "");
    EXPECT_FALSE(engine::embed::surfaceCreated(kWidth, kHeight));
    EXPECT_EQ(engine::embed::renderer()->uploads() - uploads, std::uint64_t(liveTextures()))
        << "every live texture uploaded again";
    frames(1, 0);
    const auto after = egl.readPixels();
    const long long differ = differing(before, after);
    std::printf("after the loss: %lld of %d pixels differ by more than 8 levels\n", differ, kWidth * kHeight);
    EXPECT_LE(differ, kWidth * kHeight / 100);
    EXPECT_EQ(boardText(), board);

    frames(60);
    EXPECT_GT(unlikeFirst(egl.readPixels()), kWidth * kHeight / 10) << "the game draws on";
    engine::embed::shutdown();
    EXPECT_FALSE(engine::embed::started());
    EXPECT_EQ(engine::embed::renderer(), nullptr);
}

} // namespace

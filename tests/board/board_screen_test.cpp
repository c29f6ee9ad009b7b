// The board screen's build, HUD labels, back and menu keys, the end of the game.
#include "BoardTest.h"

#include "GameOver.h"
#include "engine/Label.h"

namespace boardtest {
namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

using ScreenTest = BoardTest;

TEST_F(ScreenTest, NewDealBuildsTheWholeScreen) {
    HelloWorld* b = board();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getTag(), HelloWorld::kTag);
    const engine::Json s = state();
    EXPECT_EQ(s["screen"].asString(), "board");
    EXPECT_EQ(s["cells"].size(), 36u);
    EXPECT_EQ(s["stepLeft"].asInt(), 150);
    EXPECT_TRUE(s["touchEnabled"].asBool());
    EXPECT_EQ(b->boardImage()->getPosition(), (engine::Vec2{320, 1136 / 2 - 56}));
    shot("board_at_rest");
}

} // namespace
} // namespace boardtest

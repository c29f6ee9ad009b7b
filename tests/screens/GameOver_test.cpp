#include "StandInScreenFixture.h"

#include "AppDelegate.h"
#include "GalleryLayer.h"
#include "GameManager.h"
#include "GameOver.h"

#include "engine/Action.h"
#include "engine/Particles.h"

#include <array>
#include <climits>

namespace {

// Opens the results on the board stand-in the way the board does at the end of a game: built at scale 0 at
// z-order 10000, the counts handed over and the entrance started by a timer armed after the panel's own.
GameOver* openResults(TouchProbe& board, std::array<int, 6> counts) {
    auto results = GameOver::create();
    EXPECT_NE(results, nullptr);
    results->setScale(0);
    board.addChild(results, GameOver::kZOrderOnBoard);
    GameOver* r = results.get();
    // The panel's own tally also starts at about one second, so the counts can arrive just after
    // it has begun and the rows must read them later than that. The callback holds a plain
    // pointer, so the panel must still exist when it fires; the earliest removal in these tests is
    // at 1.5 s.
    board.scheduleOnce(
        [r, counts] {
            for (int c : counts)
                r->appendCount(c);
            // The entrance grows the panel from 0 to full size between 1 s and 2 s, before the
            // first row sounds.
            r->runAction(engine::EaseBounceOut(engine::ScaleTo::create(1, 1)));
        },
        1.0f);
    // The board's child list owns the panel from here on; a test that removes it must take its own
    // shared pointer first.
    return r;
}

class ResultsTest : public StandInScreenTest {};

TEST_F(ResultsTest, TimelineRowsEveryThirdOfASecondThenGoldThenRecord) {
    auto& board = runBoardScene();
    settings().setIntegerForKey("g1_score", 300);
    GameOver* results = openResults(board, {1, 2, 3, 4, 5, 6});

    // Sounds are a running total: one for each of the six rows, the seventh with the gold and the
    // eighth with the record mark.
    struct Checkpoint {
        float at; // seconds since the panel was opened
        int goldSounds;
        bool tallyStarted;
        bool continueShown;
        bool finished;
    };
    // Halfway between the steps, so a frame of rounding either way does not matter.
    const Checkpoint checkpoints[] = {
        {0.95f, 0, false, false, false}, {1.15f, 0, true, false, false}, {2.15f, 0, true, false, false},
        {2.45f, 1, true, false, false},  {2.75f, 2, true, false, false}, {3.05f, 3, true, false, false},
        {3.35f, 4, true, false, false},  {3.65f, 5, true, false, false}, {3.95f, 6, true, false, false},
        {4.25f, 7, true, true, false},   {4.65f, 8, true, true, true},
    };
    float now = 0;
    for (const auto& c : checkpoints) {
        // Times in the table are absolute, so just the difference is run: from 0.95 to 1.15 that
        // is 0.2 s.
        seconds(c.at - now);
        now = c.at;
        SCOPED_TRACE(testing::Message() << "t = " << c.at);
        EXPECT_EQ(soundCount("18_sound.mp3"), c.goldSounds);
        EXPECT_EQ(results->isTallyStarted(), c.tallyStarted);
        EXPECT_EQ(results->isContinueShown(), c.continueShown);
        EXPECT_EQ(results->isTallyFinished(), c.finished);
        // Gold is paid with the gold step, not before.
        EXPECT_EQ(settings().getIntegerForKey("gold", -1), c.continueShown ? results->getAward() : 0);
    }
    // A row pays its count times 4, 8, 16, 32, 64 or 128. The third row is 3 * 16 = 48; all six
    // add up to 1284, and the award doubles that to 2568.
    EXPECT_EQ(results->getRowGold(), (std::array<int, 6>{4, 16, 48, 128, 320, 768}));
    EXPECT_EQ(results->getAward(), 2 * (4 + 16 + 48 + 128 + 320 + 768));
    EXPECT_FLOAT_EQ(results->getScale(), 1.0f);
    EXPECT_EQ(settings().getIntegerForKey("gameCount", -1), 1);
}

TEST_F(ResultsTest, GoldAwardIsTwiceTheTalliedRows) {
    struct Case {
        std::array<int, 6> counts;
        int startGold;
        std::array<int, 6> rowGold;
        int award;
    };
    // In the second case the last two rows give 2 * 64 = 128 and 1 * 128 = 128, so the award is 2
    // * 256 = 512 on top of the 100 already stored.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0}, 37, {0, 0, 0, 0, 0, 0}, 0},
        {{0, 0, 0, 0, 2, 1}, 100, {0, 0, 0, 0, 128, 128}, 512},
        {{3, 0, 0, 0, 0, 0}, 0, {12, 0, 0, 0, 0, 0}, 24},
        {{0, 0, 0, 0, 0, 9}, 5, {0, 0, 0, 0, 0, 1152}, 2304},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "award " << c.award);
        // Starts a fresh game for this case, so sounds and stored values do not carry over.
        // GoogleTest also calls SetUp and TearDown around the whole body, so the fixture has to
        // accept being started and stopped repeatedly.
        SetUp();
        settings().setIntegerForKey("gold", c.startGold);
        auto& board = runBoardScene();
        GameOver* results = openResults(board, c.counts);
        seconds(4.7f);
        EXPECT_EQ(results->getCounts(), std::vector<int>(c.counts.begin(), c.counts.end()));
        EXPECT_EQ(results->getRowGold(), c.rowGold);
        EXPECT_EQ(results->getAward(), c.award);
        EXPECT_EQ(settings().getIntegerForKey("gold", -1), c.startGold + c.award);
        // Even an award of nothing leads on to the collection.
        EXPECT_TRUE(results->isContinueShown());
        TearDown();
    }
}

// Adding 512 to a balance 100 below INT_MAX would overflow a signed int, which is undefined
// behaviour. The stored values stop at INT_MAX instead, while the award itself is still reported
// in full.
TEST_F(ResultsTest, StoredGoldAndGameCountHoldAtTheTopOfTheIntRange) {
    settings().setIntegerForKey("gold", INT_MAX - 100);
    settings().setIntegerForKey("gameCount", INT_MAX);
    auto& board = runBoardScene();
    GameOver* results = openResults(board, {0, 0, 0, 0, 2, 1});
    seconds(4.7f);
    EXPECT_EQ(results->getAward(), 512);
    EXPECT_EQ(settings().getIntegerForKey("gold", -1), INT_MAX);
    EXPECT_EQ(settings().getIntegerForKey("gameCount", -1), INT_MAX);
}

TEST_F(ResultsTest, CountsHandedOverBeforeTheTallyStartAreUsedToo) {
    // Covers the opposite order to openResults: the counts are in place before the panel joins the
    // scene, and no board timer takes part.
    auto& board = runBoardScene();
    auto results = GameOver::create();
    for (int c : {0, 0, 0, 0, 2, 1})
        results->appendCount(c);
    results->appendCount(99); // a seventh count is not a row
    board.addChild(results, GameOver::kZOrderOnBoard);
    seconds(4.7f);
    EXPECT_EQ(results->getCounts().size(), 6u);
    EXPECT_EQ(results->getAward(), 512);
}

TEST_F(ResultsTest, HighScoreIsWrittenWhenTheScoreBeatsItAndATieIsARecordButZeroIsNone) {
    struct Case {
        int score;
        int storedHigh;
        int highAfter;
        bool recordMark;
    };
    const Case cases[] = {
        {0, 0, 0, false},      // first game of the mode, nothing scored: it beats nothing
        {7, 0, 7, true},       // first game of the mode, anything scored
        {50, 100, 100, false}, // below
        {100, 100, 100, true}, // a tie counts
        {150, 100, 150, true}, // beaten: written at once
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "score " << c.score << " high " << c.storedHigh);
        SetUp();
        settings().setIntegerForKey("g1_score", c.score);
        settings().setIntegerForKey("g1_hiscore", c.storedHigh);
        auto& board = runBoardScene();
        GameOver* results = openResults(board, {0, 0, 0, 0, 0, 0});
        // Written when the panel is built, before any tally step.
        EXPECT_EQ(settings().getIntegerForKey("g1_hiscore", -1), c.highAfter);
        EXPECT_EQ(results->getHighScore(), c.highAfter);
        seconds(4.3f);
        EXPECT_EQ(soundCount("18_sound.mp3"), 7);
        seconds(0.4f);
        // The record step adds its own sound only with the mark.
        EXPECT_EQ(soundCount("18_sound.mp3"), c.recordMark ? 8 : 7);
        engine::Sprite* mark = findSprite(results, "en_nrecord.png");
        EXPECT_EQ(mark != nullptr, c.recordMark);
        if (mark) {
            // Its own sparkles (and the rows' and the gold's) burst behind it, not over it.
            bool markDrawn = false;
            for (const auto& node : mark->getParent()->childrenInDrawOrder()) {
                markDrawn = markDrawn || node.get() == mark;
                if (dynamic_cast<engine::ParticleSystem*>(node.get())) {
                    EXPECT_FALSE(markDrawn) << "a sparkle is drawn over the record mark";
                }
            }
        }
        TearDown();
    }
}

TEST_F(ResultsTest, RatingPromptFromTheSecondFinishedGameUntilRated) {
    struct Case {
        int gamesBefore;
        bool alreadyRated;
        bool english;
        bool prompted;
    };
    // `gamesBefore` is the stored count before this game is added: with 1 stored, this is the
    // second finished game and the prompt is due unless the player has rated.
    const Case cases[] = {
        {0, false, true, false}, // the first finished game never asks
        {1, false, true, true},  {1, true, true, false}, {6, false, true, true}, {1, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "games " << c.gamesBefore << " rated " << c.alreadyRated);
        SetUp();
        setEnglish(c.english);
        settings().setIntegerForKey("gameCount", c.gamesBefore);
        settings().setBoolForKey("alreadyComment", c.alreadyRated);
        auto& board = runBoardScene();
        openResults(board, {0, 0, 0, 0, 0, 0});
        seconds(4.3f);
        EXPECT_TRUE(hostCalls().argumentsOf("c2d_android_comment").empty()) << "asked before the record step";
        seconds(0.4f);
        EXPECT_EQ(settings().getIntegerForKey("gameCount", -1), c.gamesBefore + 1);
        // Holds one entry for each recorded call, so its size is the number of prompts; the size
        // is asserted before entry 0 is read.
        const auto prompts = hostCalls().argumentsOf("c2d_android_comment");
        ASSERT_EQ(prompts.size(), c.prompted ? 1u : 0u);
        if (c.prompted && c.english) {
            EXPECT_EQ(prompts[0], "Do you like this game? Rate it on Google Play, you will get 100 coins!");
        }
        if (c.prompted && !c.english) {
            EXPECT_NE(prompts[0].find("Google Play"), std::string::npos);
            EXPECT_NE(prompts[0].find("100"), std::string::npos);
        }
        TearDown();
    }
}

TEST_F(ResultsTest, PanelSwallowsTouchesAndContinueOpensTheAfterGameCollection) {
    auto& board = runBoardScene();
    GameOver* results = openResults(board, {0, 0, 0, 0, 0, 0});
    // This tap lands while the panel is still at scale 0, and it must be swallowed all the same.
    tap({320, 560});
    seconds(4.3f);
    tap({20, 20});
    EXPECT_EQ(board.began, 0) << "a touch got past the results panel";
    ASSERT_TRUE(results->primaryButtonInWindow().has_value());

    clearSounds();
    const auto p = *results->primaryButtonInWindow();
    tap({p.x, p.y});
    EXPECT_EQ(soundCount("1_sound.mp3"), 1);
    // The collection opens as a child of the panel and not of the board, which is why the panel's
    // children are searched.
    GalleryLayer* gallery = nullptr;
    for (const auto& child : results->getChildren())
        if (auto* g = dynamic_cast<GalleryLayer*>(child.get()))
            gallery = g;
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->getZOrder(), 0);
    EXPECT_TRUE(gallery->isAfterGame());
    EXPECT_TRUE(GameManager::sharedGameManager()->popups.empty())
        << "the after-game collection is not pushed";

    // Continue came before the record step; that still runs underneath.
    seconds(0.5f);
    EXPECT_TRUE(results->isTallyFinished());
    EXPECT_EQ(settings().getIntegerForKey("gameCount", -1), 1);
    EXPECT_EQ(board.began, 0);
}

TEST_F(ResultsTest, LeavingForTheTitleBeforeTheRecordStepStillCountsTheGame) {
    // With one game already counted, this one is the second, so leaving early must also bring up
    // the rating prompt.
    settings().setIntegerForKey("gameCount", 1);
    auto& board = runBoardScene();
    GameOver* results = openResults(board, {0, 0, 0, 0, 0, 0});
    // Falls between the gold step, which shows the continue button, and the record step, which
    // counts the game.
    seconds(4.2f);
    ASSERT_TRUE(results->isContinueShown());
    ASSERT_FALSE(results->isTallyFinished());
    const auto p = *results->primaryButtonInWindow();
    tap({p.x, p.y});
    GalleryLayer* gallery = nullptr;
    for (const auto& child : results->getChildren())
        if (auto* g = dynamic_cast<GalleryLayer*>(child.get()))
            gallery = g;
    ASSERT_NE(gallery, nullptr);
    tap(gallery->backButton());
    frames(1);
    EXPECT_EQ(settings().getIntegerForKey("gameCount", -1), 2);
    EXPECT_EQ(hostCalls().argumentsOf("c2d_android_comment").size(), 1u);
    // The new title scene is running; nothing is counted twice later.
    seconds(1.0f);
    EXPECT_EQ(settings().getIntegerForKey("gameCount", -1), 2);
}

TEST_F(ResultsTest, LeavingOrClosingDuringTheTallyStoresWhatTheWholeTallyStores) {
    // Second finished game: the whole tally pays 2 x (2 x 64 + 128) = 512 and offers the rating prompt.
    constexpr std::array<int, 6> kCounts{0, 0, 0, 0, 2, 1};
    constexpr int kGold = 100 + 512;
    struct Case {
        float at;     // seconds since the panel was opened
        bool closing; // the process ends (no prompt) rather than the panel being left
    };
    // The three times fall before the first row sound, between two rows, and after the gold is
    // paid but before the game is counted. In the last one the early finish must add the missing
    // part without paying the gold again.
    const Case cases[] = {{1.5f, true},  {3.0f, true},  {4.3f, true},
                          {1.5f, false}, {3.0f, false}, {4.3f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.at << (c.closing ? ", closing" : ", leaving"));
        // One game serves all the cases here, so the recorded calls and the two stored values are
        // reset by hand.
        hostCalls().calls.clear();
        settings().setIntegerForKey("gold", 100);
        settings().setIntegerForKey("gameCount", 1);
        auto& board = runBoardScene();
        GameOver* results = openResults(board, kCounts);
        seconds(c.at);
        ASSERT_FALSE(results->areStoresComplete());
        // Keeps the panel alive after removeFromParent, so its getters can still be read.
        auto keep = results->sharedPtr();
        if (c.closing)
            AppDelegate::applicationWillTerminate();
        else
            results->removeFromParent();
        EXPECT_TRUE(results->areStoresComplete());
        EXPECT_EQ(results->getAward(), 512);
        EXPECT_EQ(settings().getIntegerForKey("gold", -1), kGold);
        EXPECT_EQ(settings().getIntegerForKey("gameCount", -1), 2);
        // Both exits store the same values; the prompt appears just when the panel is left, not
        // when the process ends.
        EXPECT_EQ(hostCalls().argumentsOf("c2d_android_comment").size(), c.closing ? 0u : 1u);
        // The rest of the timeline, or a second request, pays and counts nothing twice.
        AppDelegate::applicationWillTerminate();
        seconds(4.0f);
        // This reports the timeline and not the stores: after the closing call the panel is still
        // in the scene and runs to its end, while a removed panel no longer advances.
        EXPECT_EQ(results->isTallyFinished(), c.closing);
        EXPECT_EQ(settings().getIntegerForKey("gold", -1), kGold);
        EXPECT_EQ(settings().getIntegerForKey("gameCount", -1), 2);
    }
}

TEST_F(ResultsTest, TheOpeningScreensHooksAreAskedAtTheirMoment) {
    // The gold display is refreshed once, at the gold step; the hand-over is asked for only when the panel
    // must complete before the counts came, and what it hands over is what is paid.
    struct Case {
        float at;
        int goldChanged;
        int handOvers;
        int gold;
    };
    const Case cases[] = {{0.5f, 0, 1, 100 + 2 * 64}, {6.0f, 1, 0, 100 + 2 * 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        settings().setIntegerForKey("gold", 100);
        auto& board = runBoardScene();
        GameOver* results = openResults(board, {1, 0, 0, 0, 0, 0});
        int goldChanged = 0, handOvers = 0;
        results->setHooks({[&] { ++goldChanged; },
                           [&] {
                               ++handOvers;
                               for (int count : {0, 0, 0, 0, 1, 0})
                                   results->appendCount(count);
                           }});
        seconds(c.at);
        results->completeNow(false);
        EXPECT_EQ(goldChanged, c.goldChanged);
        EXPECT_EQ(handOvers, c.handOvers);
        EXPECT_EQ(settings().getIntegerForKey("gold", -1), c.gold);
        results->setHooks({});
    }
}

TEST_F(ResultsTest, PanelShownOnItsOwnTalliesZeros) {
    engine::Director::instance().runWithScene(GameOver::scene());
    // No counts are handed over here, and six seconds is well past the record step.
    seconds(6.0f);
    auto scene = engine::Director::instance().getRunningScene();
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    auto* results = dynamic_cast<GameOver*>(scene->getChildren()[0].get());
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->isTallyFinished());
    EXPECT_EQ(results->getAward(), 0);
}

} // namespace

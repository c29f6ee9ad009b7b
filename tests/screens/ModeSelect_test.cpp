/*
 * Checks the title screen by running it in the headless engine and reading what it leaves behind.
 * The fixture opens the title through a scene and gets the layer back as that scene's first child.
 * Input goes in as taps and keys, and the results are read from the popup stack, the recorded
 * audio and host calls, and the positions of the sprites. Layout tests build the layer without
 * running it, while the scrolling tests call its update directly with chosen time steps. A scene
 * replacement shows only after the next frame, so tests that leave the title step one frame before
 * they look.
 */
#include "AlertLayer.h"
#include "DrawnScreenFixture.h"
#include "GalleryLayer.h"
#include "HelloWorldScene.h"
#include "HelpLayer.h"
#include "MenuLayer.h"
#include "ModeSelect.h"
#include "engine/Log.h"

#include <cmath>

using engine::Vec2;

namespace {

class TitleTest : public DrawnScreenTest {
protected:
    // The returned pointer does not own the layer. It is good only while the scene holding it
    // lives, so a test that opens the title again must use the new pointer.
    ModeSelect* openTitle() {
        run(ModeSelect::scene());
        return title();
    }
    // Relies on the title being the first child of its scene. Gives null when no scene runs or
    // when the first child is another type, for example once the board has replaced the title.
    ModeSelect* title() {
        auto scene = runningScene();
        return scene ? dynamic_cast<ModeSelect*>(scene->getChildren().front().get()) : nullptr;
    }
    void back() { engine::Director::instance().keypadDispatcher().dispatch(engine::Key::Back); }
    int musicStarts() {
        int n = 0;
        for (const auto& c : audio().calls()) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test: a call text that merely contains the name later on is not counted.
            n += c.rfind("playBackgroundMusic", 0) == 0 ? 1 : 0;
        }
        return n;
    }
};

// Expected picture, anchor and starting points of one scrolling strip. The number of points is
// also the number of copies the strip must have.
struct StripStart {
    const char* image;
    Vec2 anchor;
    std::vector<Vec2> at; // a y of -1 is the window height
};

// Where the strips start in the large layout, the one every device gets.
const StripStart kStarts[ModeSelect::kStripCount] = {
    {"start_top1.png", {0.5f, 1}, {{320, -1}, {1088, -1}}},
    {"start_bottom1.png", {0.5f, 0}, {{320, 0}, {1088, 0}}},
    {"start_dot.png", {0.5f, 0.5f}, {{384, 512}, {-224, 512}, {992, 512}}},
    {"start_1.png", {0.5f, 0.5f}, {{384, 220}, {-304, 220}, {1072, 220}}},
    {"start_2.png", {0.5f, 0.5f}, {{384, 168}, {-192, 168}, {960, 168}}},
    {"start_top.png", {0.5f, 1}, {{384, 1024}, {1152, 1024}}},
    {"start_bottom.png", {0.5f, 0}, {{384, 0}, {1152, 0}}},
};

TEST_F(TitleTest, LayoutForBothWindowHeights) {
    for (int height : {1136, 960}) {
        SCOPED_TRACE(height);
        startEngine(height);
        // Set to the opposite of what is expected, so the check after create proves that building
        // the title turns the large layout on.
        gm()->hdLayout = false;
        auto layer = ModeSelect::create(); // built, not yet run: no frame has moved the strips
        ASSERT_NE(layer, nullptr);
        EXPECT_TRUE(gm()->hdLayout);
        const float h = float(height);
        auto order = layer->getChildren();
        EXPECT_EQ(imageOf(order.front().get()), "start_bg.png");
        EXPECT_EQ(order.front()->getPosition(), Vec2(320, h / 2));
        std::size_t next = 1;
        for (int s = 0; s < ModeSelect::kStripCount; ++s) {
            const auto& sprites = layer->stripSprites(s);
            ASSERT_EQ(sprites.size(), kStarts[s].at.size()) << s;
            for (std::size_t i = 0; i < sprites.size(); ++i) {
                Vec2 at = kStarts[s].at[i];
                // Only the first strip uses the marker. The sixth strip, start_top.png, starts at
                // a fixed 1024 in both windows and reaches the window height only once update
                // runs, which is why this test must not run a frame.
                if (at.y < 0) {
                    at.y = h;
                }
                EXPECT_EQ(imageOf(sprites[i]), kStarts[s].image);
                EXPECT_EQ(sprites[i]->getPosition(), at) << s << "/" << i;
                EXPECT_EQ(sprites[i]->getAnchorPoint(), kStarts[s].anchor) << s;
                EXPECT_EQ(sprites[i]->getZOrder(), 0);
                // Children in the order of the list, so later strips draw above earlier ones.
                EXPECT_EQ(order[next++].get(), sprites[i]);
            }
        }
        EXPECT_EQ(order[next++].get(), layer->logo());
        EXPECT_EQ(imageOf(layer->logo()), "en_main_logo.png");
        EXPECT_EQ(layer->logo()->getPosition(), Vec2(320, h / 2));
        EXPECT_EQ(imageOf(order[next].get()), "start_copyright.png");
        EXPECT_EQ(order[next]->getPosition(), Vec2(320, 32));
        EXPECT_EQ(order.size(), next + 1);
    }
}

// The language is set before each create, because the pictures are compared on a freshly built
// layer. Nothing is run here, so the layout is seen as built.
TEST_F(TitleTest, LogoButtonsAndCaptions) {
    for (bool english : {true, false}) {
        gm()->isEnglish = english;
        const std::string lang = english ? "en_" : "cn_";
        auto layer = ModeSelect::create();
        EXPECT_EQ(imageOf(layer->logo()), lang + "main_logo.png");
        struct Case {
            ModeSelect::ButtonTag tag;
            Vec2 at;
            const char* normal;
            const char* pressed;
            std::string caption;
            Vec2 captionAt;
        };
        const Case cases[] = {
            {ModeSelect::kTagPlay,
             {296, 260},
             "start_play1.png",
             "start_play2.png",
             lang + "start_play.png",
             {144, 48}},
            {ModeSelect::kTagGallery,
             {296, 152},
             "start_gallery_1.png",
             "start_gallery_2.png",
             lang + "start_gallery.png",
             {120, 48}},
            {ModeSelect::kTagSettings, {246, 44}, "setting_1.png", "setting_2.png", "", {}},
            {ModeSelect::kTagHelp, {346, 44}, "help_btn1.png", "help_btn2.png", "", {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.normal);
            auto* item = dynamic_cast<engine::MenuItemSprite*>(layer->button(c.tag));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->getPosition(), c.at);
            // The items sit in a node that is itself a child of the logo, so the expected
            // positions are not window coordinates: moving the logo moves the buttons with it.
            EXPECT_EQ(item->getParent()->getParent(), layer->logo());
            EXPECT_EQ(imageOf(item->getNormalImage().get()), c.normal);
            EXPECT_EQ(imageOf(item->getSelectedImage().get()), c.pressed);
            EXPECT_EQ(captionOf(item), c.caption);
            for (const auto& child : item->getChildren()) {
                // The caption is recognised by its z order of 1 among the item's children. Its
                // position is relative to the button, not to the logo.
                if (child->getZOrder() == 1) {
                    EXPECT_EQ(child->getPosition(), c.captionAt);
                }
            }
        }
    }
}

// Switches the layout flag on one living layer, so it also shows that update reads the flag on
// each call instead of keeping the value from when the layer was built.
TEST_F(TitleTest, StripsScrollAtTheirSpeedsAndFollowTheWindowHeight) {
    ModeSelect* layer = openTitle();
    // speed per second in each layout, and the y each strip is held at
    const float speedLarge[] = {40, 40, 40, 60, 80, 120, 120};
    const float speedSmall[] = {20, 20, 20, 30, 40, 60, 60};
    const float yLarge[] = {1136, 0, 512, 220, 168, 1136, 0};
    const float ySmall[] = {1136, 0, 240, 110, 84, 1136, 0};
    for (bool hd : {true, false}) {
        gm()->hdLayout = hd;
        for (int s = 0; s < ModeSelect::kStripCount; ++s) {
            for (engine::Sprite* sprite : layer->stripSprites(s)) {
                // A y of 7 matches no expected height, so the y check passes only if update writes
                // it. An x of 500 is far from the wrap thresholds: in a quarter second the fastest
                // strip moves 30, to 470, and nothing wraps.
                sprite->setPosition(500, 7);
            }
        }
        layer->update(0.25f);
        for (int s = 0; s < ModeSelect::kStripCount; ++s) {
            SCOPED_TRACE(testing::Message() << "strip " << s << (hd ? " large" : " small"));
            for (engine::Sprite* sprite : layer->stripSprites(s)) {
                EXPECT_FLOAT_EQ(sprite->getPositionX(), 500 - 0.25f * (hd ? speedLarge[s] : speedSmall[s]));
                EXPECT_FLOAT_EQ(sprite->getPositionY(), hd ? yLarge[s] : ySmall[s]);
            }
        }
    }
}

// A strip that ends up left of its threshold is moved right by one wrap distance, once per update.
// Strip 0 at 40 a second goes from -380 to -400 in half a second, passes -384 and lands on 1136.
// After a 60 s step strip 5 is at -7100 and one wrap leaves it at -5564, still off to the left.
TEST_F(TitleTest, ALongFrameWrapsBySingleWrapDistance) {
    ModeSelect* layer = openTitle();
    struct Case {
        int strip;
        float x, dt, expected;
    };
    // threshold -384 / wrap 1536 (A), -304 / 1824 (C), -344 / 2064 (D), -288 / 1728 (E), -384 / 1536 (G)
    const Case cases[] = {
        {0, -380, 0.5f, -400 + 1536}, {0, -380, 0.1f, -384},      // exactly on the threshold: no wrap
        {2, -300, 1.0f, -340 + 1824}, {3, 0, 10.0f, -600 + 2064}, // a 10 s stall still wraps once
        {4, -200, 2.0f, -360 + 1728}, {6, -380, 0.05f, -386 + 1536}, {5, 100, 60.0f, 100 - 7200 + 1536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "strip " << c.strip << " x " << c.x << " dt " << c.dt);
        engine::Sprite* sprite = layer->stripSprites(c.strip).front();
        // Each case places just the first copy and sets it afresh, so earlier cases do not affect
        // it. The speeds are those of the large layout, which building the title has switched on.
        sprite->setPosition(c.x, 0);
        layer->update(c.dt);
        EXPECT_FLOAT_EQ(sprite->getPositionX(), c.expected);
    }
}

// Wrapping keeps the copies evenly spaced because the wrap distance is the number of copies times
// their spacing: 2 x 768 = 1536 for the first strip and 3 x 608 = 1824 for the third. Changing one
// without the other opens a gap or an overlap.
TEST_F(TitleTest, StripsKeepTheirSpacingOverTime) {
    ModeSelect* layer = openTitle();
    // 40 s of frames, without drawing them.
    for (int i = 0; i < 60 * 40; ++i) {
        // 2400 small steps. Even at the slowest speed, 40 a second, a strip travels 1600, enough
        // for its leftmost copy to wrap.
        layer->update(1.0f / 60);
    }
    const float spacing[] = {768, 768, 608, 688, 576, 768, 768};
    for (int s = 0; s < ModeSelect::kStripCount; ++s) {
        auto xs = std::vector<float>();
        for (engine::Sprite* sprite : layer->stripSprites(s)) {
            xs.push_back(sprite->getPositionX());
        }
        // A wrapped copy jumps from the left end to the right end, so the list order no longer
        // follows the screen order. Sorting restores it before neighbours are compared, and the
        // tolerance absorbs rounding gathered over the many steps.
        std::sort(xs.begin(), xs.end());
        for (std::size_t i = 1; i < xs.size(); ++i) {
            EXPECT_NEAR(xs[i] - xs[i - 1], spacing[s], 0.05f) << "strip " << s;
        }
    }
}

TEST_F(TitleTest, BuildingStartsMusicAsksForTheAdAndClearsThePopups) {
    // A leftover entry from an earlier screen, put there before the title is built so that its
    // removal can be seen.
    gm()->popups.push_back(engine::Layer::create());
    openTitle();
    EXPECT_TRUE(gm()->popups.empty());
    EXPECT_EQ(host().count("c2d_show_popupad"), 1);
    EXPECT_EQ(musicStarts(), 1);
    EXPECT_EQ(audio().currentMusic(), "bgm.mp3");
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.3f);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());

    // Back on the title while it plays: the music goes on, the ad is asked for again.
    engine::Director::instance().replaceScene(ModeSelect::scene());
    // Lets the director carry out the replacement. The count of music starts must stay at 1,
    // because the title starts music only when none is playing.
    frames(1);
    EXPECT_EQ(musicStarts(), 1);
    EXPECT_EQ(host().count("c2d_show_popupad"), 2);

    // After a finished game stopped it, the title starts it again.
    audio().stopBackgroundMusic();
    engine::Director::instance().replaceScene(ModeSelect::scene());
    frames(1);
    EXPECT_EQ(musicStarts(), 2);
}

TEST_F(TitleTest, NoMusicWhenSwitchedOff) {
    // Must be stored before the title opens, since building the title is what decides whether the
    // music starts.
    store()->setBoolForKey("musicOn", false);
    openTitle();
    EXPECT_EQ(musicStarts(), 0);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
}

TEST_F(TitleTest, BackWithNothingOpenAsksToQuitAndASecondBackClosesIt) {
    openTitle();
    engine::LogCapture log;
    back();
    EXPECT_TRUE(log.contains("Android- KeyBackClicked!"));
    ASSERT_EQ(gm()->popups.size(), 1u);
    auto* alert = dynamic_cast<AlertLayer*>(gm()->popups.back());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->kind, AlertQuit);
    // The quit question hangs on the scene itself and not on the title layer, unlike the menu,
    // gallery and help, whose parent is the title.
    EXPECT_EQ(alert->getParent(), runningScene().get());
    back();
    EXPECT_TRUE(gm()->popups.empty());
    EXPECT_EQ(runningScene()->getChildByTag(AlertLayer::kTag), nullptr);
    // One click sound for opening the question and one for closing it. Closing it with the back
    // key must not count as agreeing to quit.
    EXPECT_EQ(clicks(), 2);
    EXPECT_EQ(host().count("c2d_exit"), 0);
}

TEST_F(TitleTest, QuitOkEndsTheApplicationAndKeepsItsStackEntry) {
    openTitle();
    back();
    auto* alert = dynamic_cast<AlertLayer*>(gm()->popups.back());
    ASSERT_NE(alert, nullptr);
    // Forgets the host calls made while the title opened, so the count below covers only the tap
    // on OK.
    host().calls.clear();
    tapAt(*alert->primaryButtonInWindow());
    EXPECT_EQ(host().count("c2d_exit"), 1);
    EXPECT_EQ(clicks(), 2);
    EXPECT_EQ(runningScene()->getChildByTag(AlertLayer::kTag), nullptr);
    // OK takes the alert off the scene but does not pop the stack, so the entry is still there
    // although nothing is shown.
    ASSERT_EQ(gm()->popups.size(), 1u);
    // The stale entry stays usable: closing it again is harmless.
    EXPECT_TRUE(gm()->closeTopPopup());
    EXPECT_TRUE(gm()->popups.empty());
}

TEST_F(TitleTest, EachBackClosesOnlyTheTopPopup) {
    ModeSelect* layer = openTitle();
    tap(centreOf(layer->button(ModeSelect::kTagSettings)));
    auto* menu = dynamic_cast<MenuLayer*>(gm()->popups.back());
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isPauseVariant());
    EXPECT_EQ(menu->getParent(), layer);
    EXPECT_EQ(menu->getZOrder(), ModeSelect::kPopupZOrder);
    // Holds a reference of its own, because the second back removes the menu from its parent and
    // the last check still reads it.
    const auto keep = menu->sharedPtr();
    // The reset button puts a confirmation on top of the settings menu, which gives the two-entry
    // stack this test needs.
    tap(centreOf(menu->resetButton()));
    ASSERT_EQ(gm()->popups.size(), 2u);
    back();
    ASSERT_EQ(gm()->popups.size(), 1u);
    EXPECT_EQ(gm()->popups.back(), menu);
    EXPECT_EQ(runningScene()->getChildByTag(AlertLayer::kTag), nullptr);
    back();
    EXPECT_TRUE(gm()->popups.empty());
    EXPECT_EQ(menu->getParent(), nullptr);
}

TEST_F(TitleTest, GalleryAndHelpOpenOverTheTitle) {
    ModeSelect* layer = openTitle();
    tap(centreOf(layer->button(ModeSelect::kTagGallery)));
    ASSERT_EQ(gm()->popups.size(), 1u);
    auto* gallery = dynamic_cast<GalleryLayer*>(gm()->popups.back());
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->getParent(), layer);
    EXPECT_EQ(gallery->getZOrder(), ModeSelect::kPopupZOrder);
    back();
    tap(centreOf(layer->button(ModeSelect::kTagHelp)));
    ASSERT_EQ(gm()->popups.size(), 1u);
    auto* help = dynamic_cast<HelpLayer*>(gm()->popups.back());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getParent(), layer);
    // Two button taps and the back key between them, one click each.
    EXPECT_EQ(clicks(), 3);
}

TEST_F(TitleTest, PlayAlwaysStartsModeOne) {
    store()->setBoolForKey("newbee", false);
    for (int before : {0, 1, 7}) {
        ModeSelect* layer = openTitle();
        // Set after the title has opened, so it is the tap on play that must overwrite the old
        // mode, whether it was 0, 1 or 7.
        gm()->gameMode = before;
        tap(centreOf(layer->button(ModeSelect::kTagPlay)));
        EXPECT_EQ(gm()->gameMode, 1);
        frames(1);
        EXPECT_NE(runningScene()->getChildByTag<HelloWorld>(HelloWorld::kTag), nullptr) << before;
    }
}

TEST_F(TitleTest, PlayWithAnotherButtonInTheSameFrameLeavesTheBoardWithNoPopUp) {
    store()->setBoolForKey("newbee", false);
    for (auto other : {ModeSelect::kTagGallery, ModeSelect::kTagSettings, ModeSelect::kTagHelp}) {
        ModeSelect* layer = openTitle();
        // Two taps before the next frame: the board has not replaced the title yet.
        tap(centreOf(layer->button(ModeSelect::kTagPlay)));
        // The title still takes touches here, so this tap may open a popup over a screen that is
        // about to go. Were its entry to survive the change, the back key on the board would close
        // that instead of opening the pause menu.
        tap(centreOf(layer->button(other)));
        frames(1);
        ASSERT_NE(runningScene()->getChildByTag<HelloWorld>(HelloWorld::kTag), nullptr) << other;
        EXPECT_TRUE(gm()->popups.empty()) << other;
        back(); // the first back key on the board opens the pause menu
        ASSERT_EQ(gm()->popups.size(), 1u) << other;
        EXPECT_NE(dynamic_cast<MenuLayer*>(gm()->popups.back()), nullptr) << other;
        gm()->popups.clear();
    }
}

TEST_F(TitleTest, ScrollingStripsShowNoSeamWhereTwoCopiesMeet) {
    // Where one copy of a strip ends the next begins: the columns at the join look like their neighbours.
    for (const char* name : {"start_bottom.png", "start_bottom1.png", "start_top.png", "start_top1.png"}) {
        auto texture = engine::Director::instance().textureCache().load(name);
        ASSERT_NE(texture, nullptr) << name;
        const int w = texture->pixelWidth(), h = texture->pixelHeight();
        // Mean darkness of a pixel column, weighted by alpha: 765 for opaque black, 0 for opaque
        // white or full transparency, and 384 for black at alpha 128.
        auto darkness = [&](int x) {
            long sum = 0;
            for (int y = 0; y < h; ++y) {
                const engine::Color4B c = texture->pixel(x, y);
                sum += (255 * 3 - (c.r + c.g + c.b)) * c.a / 255;
            }
            return sum / h;
        };
        for (int x : {0, w - 1}) {
            // Compares each edge column with one three pixels further in. Only an edge that is
            // darker by more than 20 fails; a lighter one passes.
            const int inside = x == 0 ? 3 : w - 4;
            EXPECT_LE(darkness(x), darkness(inside) + 20) << name << " column " << x;
        }
    }
}

TEST_F(TitleTest, MenuKeyOnlyLogs) {
    openTitle();
    engine::LogCapture log;
    engine::Director::instance().keypadDispatcher().dispatch(engine::Key::Menu);
    EXPECT_TRUE(log.contains("Android- keyMenuClicked!"));
    EXPECT_TRUE(gm()->popups.empty());
    EXPECT_EQ(clicks(), 0);
}

} // namespace

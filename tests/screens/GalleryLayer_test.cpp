#include "StandInScreenFixture.h"

#include "GalleryLayer.h"
#include "GameManager.h"
#include "ModeSelect.h"

#include "engine/Log.h"

namespace {

class GalleryTest : public StandInScreenTest {
protected:
    PopupStack& popups() { return GameManager::sharedGameManager()->popups; }

    // Opened as the title screen opens it: added at z-order 10000 and pushed.
    GalleryLayer* openOver(engine::Node& parent) {
        auto gallery = GalleryLayer::create();
        EXPECT_NE(gallery, nullptr);
        parent.addChild(gallery, 10000);
        popups().push_back(gallery.get());
        frames(1);
        // The local pointer ends here and the parent's child list keeps the layer alive, so a
        // caller must not use the returned pointer once the layer has been closed.
        return gallery.get();
    }

    // Looks at direct children and returns the first match; the closing tests take null as proof
    // that a layer is gone.
    template <class T> static T* childOfType(engine::Node* parent) {
        for (const auto& c : parent->getChildren())
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
};

TEST_F(GalleryTest, ShowsTheFirstBigOnesPicturesAtMostNine) {
    struct Case {
        int bigOnes;
        int shown;
    };
    // Nine is the cap, so a stored 12 still shows 9, and a negative value such as -3 counts as
    // nothing collected.
    const Case cases[] = {{0, 0}, {1, 1}, {4, 4}, {9, 9}, {12, 9}, {-3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "bigOnes " << c.bigOnes);
        settings().setIntegerForKey("bigOnes", c.bigOnes);
        auto gallery = GalleryLayer::create();
        ASSERT_NE(gallery, nullptr);
        EXPECT_EQ(gallery->pictureCount(), c.shown);
        for (int sid = 1; sid <= 9; ++sid) {
            engine::MenuItem* picture = gallery->pictureButton(sid);
            ASSERT_EQ(picture != nullptr, sid <= c.shown) << "sid " << sid;
            if (!picture)
                continue;
            // Three to a row, rows going down: picture 5 gives i = 4, column 1 and row 1, so x =
            // 192 * 2 = 384 and y = 816 - 224 = 592.
            const int i = sid - 1;
            EXPECT_EQ(picture->getTag(), sid);
            EXPECT_EQ(picture->getPosition(),
                      engine::Vec2(192.0f * float(i % 3 + 1), 816.0f - 224.0f * float(i / 3)));
        }
        // Title, the three name strips and the back button are there whatever was collected.
        auto* bg = gallery->getBackground();
        EXPECT_NE(findSprite(bg, "en_title_gallery.png"), nullptr);
        for (const char* strip : {"en_gallery_name1.png", "en_gallery_name2.png", "en_gallery_name3.png"})
            EXPECT_EQ(countSprites(bg, strip), 1) << strip;
        ASSERT_NE(gallery->backButton(), nullptr);
        // Pictures carry tags 1 to 9, so a tag of zero or less keeps this button apart from them.
        EXPECT_LE(gallery->backButton()->getTag(), 0);
        EXPECT_EQ(gallery->backButton()->getPosition(), engine::Vec2(384, 172));
    }
}

TEST_F(GalleryTest, ChineseImagesWhenNotEnglish) {
    setEnglish(false);
    auto gallery = GalleryLayer::create();
    auto* bg = gallery->getBackground();
    EXPECT_NE(findSprite(bg, "cn_title_gallery.png"), nullptr);
    EXPECT_NE(findSprite(bg, "cn_gallery_back.png"), nullptr);
    EXPECT_EQ(findSprite(bg, "en_gallery_back.png"), nullptr);
}

TEST_F(GalleryTest, BackPopsAndRemovesTheCollection) {
    auto& title = runBoardScene();
    GalleryLayer* gallery = openOver(title);
    ASSERT_EQ(popups().size(), 1u);
    clearSounds();
    tap(gallery->backButton());
    EXPECT_TRUE(popups().empty());
    // Looked up through the parent, since `gallery` may already be destroyed.
    EXPECT_EQ(childOfType<GalleryLayer>(&title), nullptr);
    EXPECT_EQ(soundCount("1_sound.mp3"), 1);
    EXPECT_EQ(title.began, 0);
}

TEST_F(GalleryTest, SwallowsTouchesItsButtonsDoNotTake) {
    auto& title = runBoardScene();
    openOver(title);
    for (engine::Vec2 p : {engine::Vec2{5, 5}, engine::Vec2{320, 568}, engine::Vec2{635, 1130}})
        tap(p);
    EXPECT_EQ(title.began, 0);
    // Still one entry: none of the taps opened a detail or closed the collection.
    EXPECT_EQ(popups().size(), 1u);
}

TEST_F(GalleryTest, AfterGameBackLeavesForANewTitleScreenWithNoPopups) {
    auto& board = runBoardScene();
    auto gallery = GalleryLayer::create();
    board.addChild(gallery, 0);
    // In this mode the back button replaces the whole scene with a title screen instead of closing
    // one popup.
    gallery->setAfterGame(true);
    // Whatever was left on the stack goes.
    popups().push_back(&board);
    frames(1);
    auto before = engine::Director::instance().getRunningScene();
    tap(gallery->backButton());
    frames(1);
    auto scene = engine::Director::instance().getRunningScene();
    ASSERT_NE(scene, before);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<ModeSelect*>(scene->getChildren()[0].get()), nullptr);
    // The collection was not pushed here, so an empty stack means the leftover entry was cleared
    // too.
    EXPECT_TRUE(popups().empty());
}

TEST_F(GalleryTest, PictureOpensItsDetailAndClosingReturnsToTheCollection) {
    // Five collected pictures make both 3 and 1 available, so the later tap on picture 1 does
    // nothing because it is covered and not because the button is missing.
    settings().setIntegerForKey("bigOnes", 5);
    auto& title = runBoardScene();
    GalleryLayer* gallery = openOver(title);
    // The capture has to exist before the tap, as the line is logged while the detail opens.
    engine::LogCapture log;
    tap(gallery->pictureButton(3));

    auto* detail = childOfType<DetailLayer>(gallery);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getZOrder(), 0);
    EXPECT_EQ(detail->getSid(), 3);
    EXPECT_EQ(detail->popupName(), "detail:3");
    EXPECT_TRUE(log.contains("sid : 3"));
    ASSERT_EQ(popups().size(), 2u);
    EXPECT_EQ(popups().back(), detail);

    // The detail covers the collection: its pictures no longer react.
    tap(gallery->pictureButton(1));
    EXPECT_EQ(popups().size(), 2u);

    tap(detail->closeButton());
    EXPECT_EQ(childOfType<DetailLayer>(gallery), nullptr);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups().back(), gallery);
    EXPECT_EQ(title.began, 0);
}

TEST_F(GalleryTest, DetailOpenedByTheBoardShowsItsEntryAndClosesByItsButton) {
    auto& board = runBoardScene();
    // As the board opens it for the entry taken when the item was made.
    auto detail = DetailLayer::create();
    ASSERT_NE(detail, nullptr);
    popups().push_back(detail.get());
    detail->setup(7);
    board.addChild(detail, 10000);
    frames(1);

    auto* veil = findSprite(detail.get(), "black.png");
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(veil->getOpacity(), 128);
    EXPECT_FLOAT_EQ(veil->getScale(), 1000);
    EXPECT_EQ(veil->getPosition(), engine::Vec2(320, 568));
    struct Placed {
        const char* image;
        engine::Vec2 at;
    };
    for (const Placed& p : {Placed{"gellerypop_bg.png", {320, 232}}, Placed{"galleryb7.png", {392, 592}},
                            Placed{"en_gd7.png", {320, 312}}}) {
        auto* s = findSprite(detail.get(), p.image);
        ASSERT_NE(s, nullptr) << p.image;
        EXPECT_EQ(s->getParent(), detail.get()) << p.image;
        EXPECT_EQ(s->getPosition(), p.at) << p.image;
    }
    ASSERT_NE(detail->closeButton(), nullptr);
    EXPECT_EQ(detail->closeButton()->getTag(), 0);
    EXPECT_EQ(detail->closeButton()->getPosition(), engine::Vec2(320, 140));
    EXPECT_NE(findSprite(detail->closeButton(), "en_gallerypop_text.png"), nullptr);
    const auto primary = detail->primaryButtonInWindow();
    ASSERT_TRUE(primary.has_value());
    EXPECT_NEAR(primary->x, 320, 0.5);
    EXPECT_NEAR(primary->y, 140, 0.5);

    // The same point is tapped again after closing; 0 touches now and 1 then shows that the popup
    // was what held them back.
    tap({600, 1000});
    EXPECT_EQ(board.began, 0);
    clearSounds();
    tap({primary->x, primary->y});
    EXPECT_EQ(soundCount("1_sound.mp3"), 1);
    EXPECT_TRUE(popups().empty());
    // `detail` still owns the layer, so its parent can be asked for after closing.
    EXPECT_EQ(detail->getParent(), nullptr);
    tap({600, 1000});
    EXPECT_EQ(board.began, 1) << "the board is back once the detail is closed";
}

} // namespace

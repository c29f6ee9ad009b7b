/*
 * Checks the three-page help popup: its layout, page turning, language, closing and touch
 * handling. The tests open it on a fresh scene, press buttons at their centres and read the result
 * at once, since a tap in this fixture does not step a frame. The language must be chosen before
 * opening, as the images are picked from it.
 */
#include "DrawnScreenFixture.h"
#include "HelpLayer.h"

using engine::Vec2;

namespace {

class HelpTest : public DrawnScreenTest {
protected:
    HelpLayer* open() {
        auto scene = engine::Scene::create();
        auto help = HelpLayer::create();
        scene->addChild(help, 10000);
        // Pushed as well as added to the scene, so that closing can be checked on both the stack
        // and the tree.
        gm()->popups.push_back(help);
        run(scene);
        return help.get();
    }

    // A hidden arrow stays in place with opacity 0. The enabled flag is checked too, because an
    // invisible arrow that is still enabled could take taps.
    void expectArrows(HelpLayer* help, bool left, bool right) {
        EXPECT_EQ(help->leftArrow()->getNormalImage()->getOpacity(), left ? 255 : 0);
        EXPECT_EQ(help->leftArrow()->isEnabled(), left);
        EXPECT_EQ(help->rightArrow()->getNormalImage()->getOpacity(), right ? 255 : 0);
        EXPECT_EQ(help->rightArrow()->isEnabled(), right);
    }
    void expectPage(HelpLayer* help, int page, const std::string& lang = "en_") {
        EXPECT_EQ(help->page(), page);
        EXPECT_EQ(imageOf(help->pageSprite()), lang + "help_" + std::to_string(page) + ".png");
        EXPECT_EQ(help->pageSprite()->getPosition(), Vec2(304, 488));
        // Only one page is shown at a time.
        int pages = 0;
        // Counts the page sprite and its siblings, so an old page left behind after a turn would
        // give 2. Arrow image names also contain "help_", so an arrow image placed directly on the
        // panel would be counted as well.
        for (const auto& c : help->pageSprite()->getParent()->getChildren()) {
            pages += imageOf(c.get()).find("help_") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(pages, 1);
    }
    // Taps the button's centre whether or not it is visible, which lets the tests press hidden
    // arrows.
    void press(engine::MenuItem* item) { tap(centreOf(item)); }
};

TEST_F(HelpTest, BuildsOnPageOneWithTheLeftArrowHidden) {
    HelpLayer* help = open();
    expectPage(help, 1);
    expectArrows(help, false, true);
    EXPECT_EQ(help->backButton()->getPosition(), Vec2(304, 104));
    EXPECT_EQ(imageOf(help->backButton()->getNormalImage().get()), "setting_back_bg1.png");
    EXPECT_EQ(imageOf(help->backButton()->getSelectedImage().get()), "setting_back_bg2.png");
    EXPECT_EQ(captionOf(help->backButton()), "en_gallery_back.png");
    EXPECT_EQ(help->leftArrow()->getPosition(), Vec2(108, 104));
    EXPECT_EQ(imageOf(help->leftArrow()->getNormalImage().get()), "help_arrow1.png");
    EXPECT_EQ(help->rightArrow()->getPosition(), Vec2(500, 104));
    EXPECT_EQ(imageOf(help->rightArrow()->getNormalImage().get()), "help_arrow12.png");
    EXPECT_EQ(imageOf(help->rightArrow()->getSelectedImage().get()), "help_arrow22.png");
    auto* panel = help->pageSprite()->getParent();
    EXPECT_EQ(imageOf(panel), "shop_bg.png");
    EXPECT_EQ(panel->getPosition(), Vec2(320, 568));
    EXPECT_EQ(help->popupName(), "help");
}

TEST_F(HelpTest, ArrowsTurnPagesAndHideAtTheEnds) {
    HelpLayer* help = open();
    // Hidden arrows do not react: no click, no page change.
    press(help->leftArrow());
    expectPage(help, 1);
    EXPECT_EQ(clicks(), 0);

    press(help->rightArrow());
    expectPage(help, 2);
    expectArrows(help, true, true);
    press(help->rightArrow());
    expectPage(help, 3);
    expectArrows(help, true, false);
    // The right arrow is hidden on page 3, so this press does nothing.
    press(help->rightArrow());
    expectPage(help, 3);
    press(help->leftArrow());
    expectPage(help, 2);
    expectArrows(help, true, true);
    // Four presses came after the first check, but the one on the hidden right arrow made no
    // click.
    EXPECT_EQ(clicks(), 3);
    press(help->leftArrow());
    expectPage(help, 1);
    expectArrows(help, false, true);
}

TEST_F(HelpTest, ChinesePagesAreTheCnImages) {
    gm()->isEnglish = false;
    HelpLayer* help = open();
    expectPage(help, 1, "cn_");
    EXPECT_EQ(captionOf(help->backButton()), "cn_gallery_back.png");
    press(help->rightArrow());
    expectPage(help, 2, "cn_");
    press(help->rightArrow());
    expectPage(help, 3, "cn_");
}

TEST_F(HelpTest, BackClosesFromAnyPage) {
    HelpLayer* help = open();
    press(help->rightArrow());
    const int before = clicks();
    // The reported primary button is the back button, so this tap closes the popup and `help` is
    // not used afterwards.
    tapAt(*help->primaryButtonInWindow());
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_TRUE(gm()->popups.empty());
    EXPECT_TRUE(runningScene()->getChildren().empty());
}

TEST_F(HelpTest, SwallowsTouchesOffItsButtons) {
    HelpLayer* help = open();
    int below = 0;
    // This listener counts touches that get past the popup.
    engine::Director::instance().touchDispatcher().addStandard(
        {[&](const engine::TouchSet&) { ++below; }, {}, {}, {}});
    tap({10, 10});
    tap({320, 568});
    EXPECT_EQ(below, 0);
    // Still page 1, so neither tap hit an arrow.
    EXPECT_EQ(help->page(), 1);
}

} // namespace

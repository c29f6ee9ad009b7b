// Writes PNGs of the results panel, the collection in its forms, the detail pop-up and each tutorial step, in
// both languages, for looking at: screens_b_shots <output directory>.
#include "ScreenFixture.h"

#include "GalleryLayer.h"
#include "GameManager.h"
#include "GameOver.h"
#include "newbeeLayer.h"

#include "engine/Action.h"
#include "engine/Sprite.h"
#include "engine/headless/HeadlessBackend.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

std::string outDir;
// Null until freshBoardScene creates it; run, shot and tap all go through it, so a scene must come
// first.
std::unique_ptr<engine::HeadlessBackend> backend;

void run(float seconds) {
    backend->advance(static_cast<int>(std::lround(seconds * 60)));
}

void shot(const std::string& name) {
    backend->frame();
    const std::string path = outDir + "/" + name + ".png";
    // A picture that cannot be written is reported and the run goes on to the next one.
    if (!backend->savePng(path))
        std::fprintf(stderr, "could not write %s\n", path.c_str());
    else
        std::printf("%s\n", path.c_str());
}

// A fresh engine with a scene that looks like the board screen underneath the pop-ups.
engine::Node& freshBoardScene() {
    auto& d = engine::Director::instance();
    d.reset();
    d.setFrameSize({640, 1136});
    backend = engine::HeadlessBackend::create(640, 1136);
    d.files().clearSearchPaths();
    d.files().addSearchPath(SLIDEMERGE_RESOURCES_DIR);
    GameManager::sharedGameManager()->popups.clear();

    auto scene = engine::Scene::create();
    auto board = engine::Layer::create();
    scene->addChild(board);
    auto colour = engine::LayerColor::create({100, 224, 250, 255});
    board->addChild(colour, -1);
    auto bg = engine::Sprite::create("main_bg.png");
    bg->setPosition(320, 568);
    board->addChild(bg);
    auto boardImage = engine::Sprite::create("624.png");
    // The tutorial is given this same point as its boardCenter; move the two together.
    boardImage->setPosition(320, 512);
    board->addChild(boardImage, 500);
    d.runWithScene(scene);
    run(1.0f / 60);
    // Refers to a layer that the running scene keeps alive, so it is good only until the next call
    // resets the director.
    return *board;
}

GameOver* openResults(engine::Node& board) {
    auto results = GameOver::create();
    results->setScale(0);
    board.addChild(results, GameOver::kZOrderOnBoard);
    GameOver* r = results.get();
    // The panel stays at scale 0 for the first second, then gets its six counts and grows to full
    // size over another second. The callback holds a plain pointer, which relies on the board
    // keeping the panel as its child.
    board.scheduleOnce(
        [r] {
            for (int c : {3, 2, 1, 1, 2, 1})
                r->appendCount(c);
            r->runAction(engine::EaseBounceOut(engine::ScaleTo::create(1, 1)));
        },
        1.0f);
    return r;
}

void tap(engine::Vec2 p) {
    auto& td = engine::Director::instance().touchDispatcher();
    td.touchBegan(0, p);
    td.touchEnded(0, p);
    run(1.0f / 60);
}

void shootLanguage(bool english) {
    const std::string lang = english ? "en" : "cn";
    auto& gm = *GameManager::sharedGameManager();
    auto* s = VantorUserDefault_android::sharedUserDefault();
    // Set before any screen is built, so each one is created in the language being shot.
    gm.isEnglish = english;

    // Results: mid-tally (three rows shown) and done.
    s->setIntegerForKey("g1_score", 1234);
    // Both values are written again on each language pass, so the second starts from 1234 against
    // 1000 whatever the first left stored.
    s->setIntegerForKey("g1_hiscore", 1000);
    {
        auto& board = freshBoardScene();
        GameOver* results = openResults(board);
        // Times add up from the opening: 1.5 s is halfway through the growth that starts at 1 s, 3
        // s is one second after it ends, and 5 s is the finished panel.
        run(1.5f);
        shot("results_entrance_" + lang);
        run(1.5f);
        shot("results_mid_tally_" + lang);
        run(2.0f);
        shot("results_done_" + lang);
        // Continue: the collection in its after-game form on the results.
        const auto p = results->primaryButtonInWindow();
        // Without a button the tap is skipped, yet the next picture is still saved and shows
        // whatever is on screen.
        if (p)
            tap({p->x, p->y});
        run(0.2f);
        shot("gallery_after_game_" + lang);
    }

    for (int bigOnes : {0, 4, 12}) {
        s->setIntegerForKey("bigOnes", bigOnes);
        auto& board = freshBoardScene();
        auto gallery = GalleryLayer::create();
        board.addChild(gallery, 10000);
        // The gallery is added by hand here, so it is also put on the pop-up stack by hand;
        // freshBoardScene empties that stack before the next scene.
        gm.popups.push_back(gallery.get());
        run(0.1f);
        shot("gallery_" + std::to_string(bigOnes) + "_" + lang);
        // One detail picture is enough, so only the last of the three collections is tapped.
        if (bigOnes == 12) {
            engine::Node* picture = gallery->pictureButton(3);
            const engine::Size size = picture->getContentSize();
            tap(picture->convertToWorldSpace({size.width / 2, size.height / 2}));
            run(0.1f);
            shot("detail_from_gallery_3_" + lang);
        }
    }

    {
        auto& board = freshBoardScene();
        auto detail = DetailLayer::create();
        gm.popups.push_back(detail.get());
        detail->setup(9);
        board.addChild(detail, 10000);
        run(0.1f);
        shot("detail_from_board_9_" + lang);
    }

    {
        auto& board = freshBoardScene();
        auto tutorial = newbeeLayer::create();
        // Given before the tutorial joins the board, so the position is known by the time it
        // enters the scene.
        tutorial->boardCenter = {320, 512};
        board.addChild(tutorial, newbeeLayer::kZOrderOnBoard, newbeeLayer::kTag);
        run(0.1f);
        shot("tutorial_0_intro_" + lang);
        if (auto ok = tutorial->okButtonInWindow())
            tap({ok->x, ok->y});
        run(1.2f);
        shot("tutorial_1_left_row2_" + lang);
        // The board here is only a picture that cannot be played, so the later steps are called
        // directly, in order, on the same tutorial.
        tutorial->step2();
        run(1.2f);
        shot("tutorial_2_down_col4_" + lang);
        tutorial->step3();
        run(1.2f);
        shot("tutorial_3_right_row0_" + lang);
        tutorial->step4();
        run(0.1f);
        shot("tutorial_4_closing_" + lang);
    }
}

} // namespace

int main(int argc, char** argv) {
    outDir = argc > 1 ? argv[1] : "screens_b_shots";
    std::filesystem::create_directories(outDir);
    // Installed before the game manager and the settings are first used, so this tool's settings
    // are kept in memory.
    host::installHost(std::make_shared<MemoryHost>());
    auto* gm = GameManager::sharedGameManager();
    gm->detectDevice();
    gm->gameMode = 1;
    VantorUserDefault_android::sharedUserDefault()->setBoolForKey("soundOn", false);
    // Each pass saves up to 14 pictures, and the language suffix keeps the second from overwriting
    // the first.
    shootLanguage(true);
    shootLanguage(false);
    GameManager::sharedGameManager()->popups.clear();
    engine::Director::instance().reset();
    // Released last, after the director has been reset, instead of being left to the destruction
    // of globals at exit.
    backend.reset();
    return 0;
}

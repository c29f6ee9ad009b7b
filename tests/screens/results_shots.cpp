// Writes PNGs of the results panel, the collection in its forms, the detail pop-up and each tutorial step, in
// both languages, on the real board, for looking at: screens_results_shots <output directory>.
#include "StandInScreenFixture.h"

#include "BoardScriptCommands.h"
#include "GalleryLayer.h"
#include "GameManager.h"
#include "GameOver.h"
#include "HelloWorldScene.h"
#include "ModeSelect.h"
#include "newbeeLayer.h"

#include "engine/headless/HeadlessBackend.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

// Set once by main and read by shot for every path. A trailing slash isn't needed, as shot puts
// one in.
std::string outDir;
// Made in main and released there after the director is reset. The helpers use it unchecked, so
// none of them may run before main has created it.
std::unique_ptr<engine::HeadlessBackend> backend;

// Lets board script commands run from C++ strings instead of a script: frames come from the
// headless backend, while touches and keys go straight to the director's dispatchers. It has no
// lines to count, hence the constant 0 in line().
class ShotContext : public engine::ScriptContext {
public:
    void advanceFrames(int n) override { backend->advance(n); }
    void touchDown(engine::Vec2 p, int id) override {
        engine::Director::instance().touchDispatcher().touchBegan(id, p);
    }
    void touchMove(engine::Vec2 p, int id) override {
        engine::Director::instance().touchDispatcher().touchMoved(id, p);
    }
    void touchUp(engine::Vec2 p, int id) override {
        engine::Director::instance().touchDispatcher().touchEnded(id, p);
    }
    void key(engine::Key k) override { engine::Director::instance().keypadDispatcher().dispatch(k); }
    bool saveScreenshot(const std::string& path) override {
        // Drawn afresh, so the picture shows the present state even if no frame has run since the
        // last touch or command.
        engine::Director::instance().render();
        return backend->savePng(path);
    }
    int line() const override { return 0; }
};
ShotContext ctx;

void run(float seconds) {
    // Rounded rather than cut, so a product just under a whole number loses no frame: 1.2 gives 72
    // frames, 1.0f / 60 gives 1.
    backend->advance(static_cast<int>(std::lround(seconds * 60)));
}

// Splits the line at white space, so a list such as the one for set-cells must be a single word. A
// failed command is only reported on stderr; the run goes on, and the shots after it may show
// another state than their names say.
void command(const std::string& line) {
    std::istringstream in(line);
    engine::ScriptArgs words;
    for (std::string w; in >> w;)
        words.push_back(w);
    auto reply = BoardScriptCommands::run(words, ctx);
    if (reply.failed())
        std::fprintf(stderr, "%s: %s\n", line.c_str(), reply.error.c_str());
}

void shot(const std::string& name) {
    const std::string path = outDir + "/" + name + ".png";
    if (!ctx.saveScreenshot(path))
        std::fprintf(stderr, "could not write %s\n", path.c_str());
    else
        std::printf("%s\n", path.c_str());
}

void tap(engine::Vec2 p) {
    ctx.touchDown(p, 0);
    ctx.touchUp(p, 0);
    // One frame, so that what the touch set off is under way before the caller goes on.
    run(1.0f / 60);
}

engine::Vec2 centre(engine::Node* node) {
    const engine::Size s = node->getContentSize();
    return node->convertToWorldSpace({s.width / 2, s.height / 2});
}

void shootLanguage(bool english) {
    const std::string lang = english ? "en" : "cn";
    auto& gm = *GameManager::sharedGameManager();
    auto* s = VantorUserDefault_android::sharedUserDefault();
    gm.isEnglish = english;

    // The tutorial on the tutorial board, made step by step with real slides.
    s->setBoolForKey("newbee", true);
    s->flush();
    command("start board");
    run(0.2f);
    shot("tutorial_0_intro_" + lang);
    command("close-popup");
    // The hand is near full opacity a second into its loop, so 1.2 seconds catches it in view.
    run(1.2f);
    shot("tutorial_1_left_row2_" + lang);
    // The slides name the column and row the tutorial asks for in steps 1 to 3: (4, 2), (4, 0) and
    // (0, 0). Its filter keeps touches on other cells from the board.
    command("slide 4 2");
    run(1.2f);
    shot("tutorial_2_down_col4_" + lang);
    command("slide 4 0");
    run(1.2f);
    shot("tutorial_3_right_row0_" + lang);
    command("slide 0 0");
    run(0.2f);
    shot("tutorial_4_closing_" + lang);
    command("close-popup");

    // The last move of a game: three a4, two a5, one a6, one a7 and two a8 left, one large item made.
    s->setIntegerForKey("g1_hiscore", 1000);
    s->setIntegerForKey("bigOnes", 5);
    s->flush();
    command("start board");
    // 36 values for the 6 x 6 board. The value v is the item a(v + 1): 3 occurs three times for
    // a4, 7 twice for a8. The closing -1 leaves the last cell, column 5 row 5, free for the slide
    // below.
    command(
        "set-cells 3,3,30,4,31,3,32,4,33,5,34,6,30,7,31,7,32,33,34,30,31,32,33,34,30,31,32,33,34,30,31,32,33,"
        "34,30,-1");
    // Above the 1000 stored as g1_hiscore, so the game ends on a better score than the stored one.
    command("set-field score 1234");
    command("set-field stepLeft 1");
    s->setIntegerForKey("bigGot", 1);
    // Slides the item at column 5, row 4 into the free cell under it. y grows upwards, so -60 is
    // down; with cells of 104 points, 60 takes the finger past the edge, 52 from the centre.
    ctx.touchDown(HelloWorld::running()->inspect().cellCentreInWindow(5, 4), 0);
    ctx.touchMove(HelloWorld::running()->inspect().cellCentreInWindow(5, 4) + engine::Vec2{0, -60}, 0);
    ctx.touchUp(HelloWorld::running()->inspect().cellCentreInWindow(5, 4) + engine::Vec2{0, -60}, 0);
    // The waits add up: the three results shots come 1.6, 3.0 and 5.0 seconds after the slide.
    // Changing one wait moves the shots behind it too.
    run(1.6f);
    shot("results_entrance_" + lang);
    run(1.4f);
    shot("results_mid_tally_" + lang);
    run(2.0f);
    shot("results_done_" + lang);
    command("close-popup");
    run(0.2f);
    shot("gallery_after_game_" + lang);
    // After a game the collection is looked for among the children of the results panel. Without a
    // board or a panel, only the detail shot is left out.
    if (auto* results =
            HelloWorld::running() ? HelloWorld::running()->inspect().view().resultsPanel() : nullptr) {
        for (const auto& child : results->getChildren())
            if (auto* gallery = dynamic_cast<GalleryLayer*>(child.get());
                gallery && gallery->pictureButton(2))
                tap(centre(gallery->pictureButton(2)));
        run(0.2f);
        shot("detail_after_game_2_" + lang);
        command("close-popup");
    }
    command("close-popup");
    run(0.2f);
    shot("title_after_game_" + lang);

    // The collection opened from the title, with 0, 4 and 12 items made.
    for (int bigOnes : {0, 4, 12}) {
        s->setIntegerForKey("bigOnes", bigOnes);
        command("start title");
        auto scene = engine::Director::instance().getRunningScene();
        auto* title = dynamic_cast<ModeSelect*>(scene->getChildren().front().get());
        if (!title)
            continue;
        tap(centre(title->button(ModeSelect::kTagGallery)));
        run(0.2f);
        shot("gallery_" + std::to_string(bigOnes) + "_" + lang);
        if (bigOnes == 12) {
            // Opened from the title, the collection is taken from the top of the pop-up stack, not
            // from a results panel.
            auto* gallery = dynamic_cast<GalleryLayer*>(gm.popups.back());
            if (gallery && gallery->pictureButton(3))
                tap(centre(gallery->pictureButton(3)));
            run(0.2f);
            shot("detail_from_gallery_3_" + lang);
        }
    }

    // The detail the board opens for an item just made.
    s->setBoolForKey("newbee", false);
    command("start board");
    // Called directly, so no merge has to be played first; newbee is false by now, which keeps the
    // tutorial off the board.
    HelloWorld::running()->playAnimate(9);
    run(0.2f);
    shot("detail_from_board_9_" + lang);
}

} // namespace

int main(int argc, char** argv) {
    outDir = argc > 1 ? argv[1] : "screens_results_shots";
    std::filesystem::create_directories(outDir);
    // Comes before the first use of the game manager and the store, because the store binds to the
    // host it finds then.
    testsupport::GameFixture::host();
    auto& d = engine::Director::instance();
    d.setFrameSize({640, 1136});
    backend = engine::HeadlessBackend::create(640, 1136);
    if (!backend)
        return 1;
    backend->syncLogicalSize();
    d.files().addSearchPath(SLIDEMERGE_RESOURCES_DIR);
    auto* gm = GameManager::sharedGameManager();
    gm->detectDevice();
    gm->gameMode = 1;
    BoardScriptCommands::install(d.scriptHooks());
    auto* s = VantorUserDefault_android::sharedUserDefault();
    s->setBoolForKey("soundOn", false);
    for (const char* flag : {"firstBall", "firstAlienMerge", "firstLarge", "first100", "firstDazhao",
                             "firstBuyDazhao", "alreadyHaveRobot"})
        s->setBoolForKey(flag, true);
    shootLanguage(true);
    // Runs on the store the first language left behind, which is why shootLanguage writes newbee,
    // g1_hiscore and bigOnes itself before the parts that need them.
    shootLanguage(false);
    // The stack holds plain pointers to layers, so it is emptied before the director lets go of
    // the scene; the backend goes last.
    gm->popups.clear();
    d.reset();
    backend.reset();
    return 0;
}

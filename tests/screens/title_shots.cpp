// Not a test: writes PNGs of the title, every alert, both menus and the help pages for looking at.
//   screens_title_shots <output directory>
#include "AlertLayer.h"
#include "DrawnScreenFixture.h"
#include "GameManager.h"
#include "HelloWorldScene.h"
#include "HelpLayer.h"
#include "MenuLayer.h"
#include "ModeSelect.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>

namespace {

std::string outDir;
// Replaced by each start(), so no pointer to it may be kept from one picture to the next.
std::unique_ptr<engine::HeadlessBackend> backend;

// Tears everything down and builds it again, so that no picture inherits a scene or pop-up from
// the one before. The language is not touched here: callers set isEnglish afterwards and before
// they build a scene.
void start(int height) {
    testsupport::GameFixture::host();
    auto& d = engine::Director::instance();
    d.reset();
    backend.reset();
    d.setFrameSize({640, float(height)});
    backend = engine::HeadlessBackend::create(640, height);
    // Emptied first, so repeated starts don't pile up copies of the same path.
    d.files().clearSearchPaths();
    d.files().addSearchPath(SLIDEMERGE_RESOURCES_DIR);
    auto* gm = GameManager::sharedGameManager();
    // Entries left from the last picture point to layers of the scene just dropped.
    gm->popups.clear();
    gm->gameMode = 1;
    gm->setAlertPresenter(&AlertLayer::present);
}

void save(const std::string& name) {
    // Callers save right after a callback or a page turn, so the scene is drawn again here first.
    engine::Director::instance().render();
    const std::string path = outDir + "/" + name + ".png";
    if (!backend->savePng(path)) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
    }
    std::printf("%s\n", path.c_str());
}

void title(int height, bool english, float seconds) {
    start(height);
    GameManager::sharedGameManager()->isEnglish = english;
    engine::Director::instance().runWithScene(ModeSelect::scene());
    // The extra frame lets the scene enter even when seconds is 0; 7.5 seconds makes 451 frames.
    backend->advance(int(seconds * 60) + 1);
}

// One PNG of several shots side by side at a third of their size, so a whole set can be looked at at once.
void sheet(const std::string& name, const std::vector<std::string>& shots, int columns) {
    // Whole-number division: a cell is 213 x 378 pixels.
    const int cellW = 640 / 3, cellH = 1136 / 3;
    // Rounded up so a part-filled last row still gets its space: 14 alerts in 7 columns give (14 +
    // 6) / 7 = 2 rows.
    const int rows = (int(shots.size()) + columns - 1) / columns;
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, columns * cellW, rows * cellH, 32, SDL_PIXELFORMAT_RGBA32);
    // The grey stays visible where a picture is missing or doesn't fill its cell.
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 40, 40, 40, 255));
    for (std::size_t i = 0; i < shots.size(); ++i) {
        SDL_Surface* shot = IMG_Load((outDir + "/" + shots[i] + ".png").c_str());
        // A PNG that can't be loaded leaves its cell empty. The others keep their places, since
        // the position comes from i alone.
        if (shot == nullptr) {
            continue;
        }
        // The smaller ratio fits both sides without distortion. A shot 1136 high is bound by the
        // cell's height; one of 960 is bound by its width and ends up about 319 high, with grey
        // below.
        const float scale = std::min(float(cellW) / float(shot->w), float(cellH) / float(shot->h));
        // Read from left to right, i % columns picks the column and i / columns the row: with 7
        // columns, i = 9 lands at x = 2 * 213 = 426, y = 378.
        SDL_Rect to{int(i) % columns * cellW, int(i) / columns * cellH, int(float(shot->w) * scale),
                    int(float(shot->h) * scale)};
        SDL_BlitScaled(shot, nullptr, out, &to);
        SDL_FreeSurface(shot);
    }
    IMG_SavePNG(out, (outDir + "/" + name + ".png").c_str());
    SDL_FreeSurface(out);
}

// Looks the title up anew on each call, because title() replaces the scene. Null when the scene's
// first child is not a ModeSelect.
ModeSelect* runningTitle() {
    return dynamic_cast<ModeSelect*>(
        engine::Director::instance().getRunningScene()->getChildren().front().get());
}

} // namespace

int main(int argc, char** argv) {
    outDir = argc > 1 ? argv[1] : ".";
    std::filesystem::create_directories(outDir);
    testsupport::GameFixture::host(); // before the store binds to a host
    auto* store = VantorUserDefault_android::sharedUserDefault();
    // Keeps the tutorial from lying over the board in the pause menu pictures.
    store->setBoolForKey("newbee", false);
    store->setBoolForKey("soundOn", true);
    store->setBoolForKey("musicOn", false);

    for (int height : {1136, 960}) {
        for (bool english : {true, false}) {
            title(height, english, 0);
            save("title_" + std::to_string(height) + (english ? "_en" : "_cn"));
        }
        title(height, true, 7.5f);
        save("title_" + std::to_string(height) + "_scrolled");
    }

    // The order here is the order on the alert sheets, two rows of seven. File names carry the
    // kind's number, so the saving loop and the sheet loop must both go through this list.
    const int kinds[] = {AlertNoGold,      AlertEndGame, AlertSoldOut, AlertNoEnergy, AlertRobot,
                         AlertFirstDazhao, AlertBall,    AlertAlien,   AlertLarge,    Alert100,
                         AlertBuyDazhao,   AlertNoTwo,   AlertReset,   AlertQuit};
    for (bool english : {true, false}) {
        for (int kind : kinds) {
            // A fresh title for each kind, so alerts never stack up.
            title(1136, english, 0);
            GameManager::sharedGameManager()->alert(kind);
            backend->advance(1);
            save("alert_" + std::to_string(kind) + (english ? "_en" : "_cn"));
        }
    }

    for (bool english : {true, false}) {
        const std::string lang = english ? "_en" : "_cn";
        title(1136, english, 0);
        // Settings and help share this callback, which is handed the button that was pressed.
        runningTitle()->menuBackCallback(runningTitle()->button(ModeSelect::kTagSettings));
        backend->advance(1);
        save("menu_settings" + lang);

        start(1136);
        GameManager::sharedGameManager()->isEnglish = english;
        engine::Director::instance().runWithScene(HelloWorld::scene());
        backend->advance(2);
        auto board =
            engine::Director::instance().getRunningScene()->getChildByTag<HelloWorld>(HelloWorld::kTag);
        // With no board found the pause picture is skipped, and its cell on the sheet stays grey
        // unless an earlier run left the file.
        if (board != nullptr) {
            board->onClickMenu(nullptr);
            backend->advance(1);
            save("menu_pause" + lang);
        }

        title(1136, english, 0);
        runningTitle()->menuBackCallback(runningTitle()->button(ModeSelect::kTagHelp));
        backend->advance(1);
        auto* help = dynamic_cast<HelpLayer*>(GameManager::sharedGameManager()->popups.back());
        // Each page is saved before the arrow turns to the next, and the last page is not turned.
        // The sheet below names pages 1 to 3, so a further page would get a PNG but no cell there.
        for (int page = 1; page <= HelpLayer::kPageCount; ++page) {
            save("help_" + std::to_string(page) + lang);
            if (help != nullptr && page < HelpLayer::kPageCount) {
                help->on_click(help->rightArrow());
            }
        }
    }
    // The sheets come last because they read the saved PNGs back from outDir.
    for (const char* lang : {"_en", "_cn"}) {
        std::vector<std::string> alerts;
        for (int kind : kinds) {
            alerts.push_back("alert_" + std::to_string(kind) + lang);
        }
        sheet(std::string("sheet_alerts") + lang, alerts, 7);
        sheet(std::string("sheet_menus_help") + lang,
              {std::string("menu_settings") + lang, std::string("menu_pause") + lang,
               std::string("help_1") + lang, std::string("help_2") + lang, std::string("help_3") + lang},
              5);
    }
    sheet("sheet_titles",
          {"title_1136_en", "title_1136_cn", "title_1136_scrolled", "title_960_en", "title_960_cn",
           "title_960_scrolled"},
          6);
    GameManager::sharedGameManager()->popups.clear();
    engine::Director::instance().reset();
    backend.reset();
    return 0;
}

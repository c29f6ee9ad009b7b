// Not a test by itself: draws the title screen on the headless backend, as the screens' tests do, and
// writes the frame as a PNG, so that the native and the wasm32 builds can be compared picture to picture.
//   web_title_frame OUTPUT.png|- [en|zh-cn]       (-: the PNG on standard output)
#include "AlertLayer.h"
#include "GameFixture.h"
#include "GameManager.h"
#include "ModeSelect.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: web_title_frame OUTPUT.png|- [en|zh-cn]\n");
        return 2;
    }
    testsupport::GameFixture::host();
    auto& d = engine::Director::instance();
    d.reset();
    d.setFrameSize({640, 1136});
    auto backend = engine::HeadlessBackend::create(640, 1136);
    if (!backend) {
        std::fprintf(stderr, "web_title_frame: no surface: %s\n", SDL_GetError());
        return 1;
    }
    d.files().clearSearchPaths();
    d.files().addSearchPath(SLIDEMERGE_RESOURCES_DIR);
    auto* gm = GameManager::sharedGameManager();
    gm->popups.clear();
    gm->gameMode = 1;
    gm->setAlertPresenter(&AlertLayer::present);
    gm->isEnglish = !(argc == 3 && std::strcmp(argv[2], "zh-cn") == 0);
    d.runWithScene(ModeSelect::scene());
    // Two seconds: the title's entrance has ended.
    backend->advance(121);
    d.render();
    const bool toStdout = std::strcmp(argv[1], "-") == 0;
    SDL_RWops* out = toStdout ? SDL_RWFromFP(stdout, SDL_FALSE) : SDL_RWFromFile(argv[1], "wb");
    if (!out || IMG_SavePNG_RW(backend->surface(), out, 1) != 0) {
        std::fprintf(stderr, "web_title_frame: cannot write %s: %s\n", argv[1], SDL_GetError());
        return 1;
    }
    std::fflush(stdout);
    backend.reset();
    d.reset();
    return 0;
}

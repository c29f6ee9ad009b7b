// Not a test by itself: a frame of the game (the title, or a board at rest dealt from a fixed seed) for the
// browser's GL test, drawn the same way by two programs built from this file.
// Native, a command: on the headless backend (the software renderer), written as a PNG:
//   web_gl_frame title|board en|zh-cn OUTPUT.png
// wasm32, a module the test page drives (no main; the page calls its exports): on the GL ES renderer, on
// the page's WebGL context, which is current before the module starts. Numbers are its arguments and
// results, 0 meaning done:
//   gl_frame_start(scene 0 title | 1 board, language 0 en | 1 zh-cn, width, height)  plays the scene up
//   gl_frame_draw()                                                                 draws it (again)
//   gl_frame_lost(), gl_frame_restored()         the page's webglcontextlost and webglcontextrestored
#include "AlertLayer.h"
#include "GameFixture.h"
#include "GameManager.h"
#include "HelloWorldScene.h"
#include "ModeSelect.h"
#include "rules/Random.h"

#include <cstdio>
#include <cstring>
#include <string>

#if defined(__wasm__)
#include "engine/gles/GlesRenderer.h"
#else
#include <SDL_image.h>
#endif

namespace {

constexpr int kBoardSeed = 4242;

// The director on a fresh start, its frame the window's; the game's settings as a returning player's
// (no tutorial, no first-time hints) and the scene entered and played for two seconds, by the renderer
// given to `frames`.
template <class Frames> void play(bool board, bool english, Frames&& frames) {
    testsupport::GameFixture::host();
    auto* store = VantorUserDefault_android::sharedUserDefault();
    store->setBoolForKey("newbee", false);
    for (const char* flag : {"firstBall", "firstAlienMerge", "firstLarge", "first100", "firstDazhao",
                             "firstBuyDazhao", "alreadyHaveRobot"})
        store->setBoolForKey(flag, true);
    store->setBoolForKey("g1_ingame", false);
    store->flush();
    auto& d = engine::Director::instance();
    d.files().clearSearchPaths();
    d.files().addSearchPath(SLIDEMERGE_RESOURCES_DIR);
    auto* gm = GameManager::sharedGameManager();
    gm->popups.clear();
    gm->gameMode = 1;
    gm->setAlertPresenter(&AlertLayer::present);
    gm->isEnglish = english;
    gm->detectDevice();
    rules::Random::shared().setRunSeed(kBoardSeed);
    d.runWithScene(board ? HelloWorld::scene() : ModeSelect::scene());
    // Two seconds: the title's entrance and the board's deal have ended.
    frames(121);
}

} // namespace

#if defined(__wasm__)

namespace {

std::unique_ptr<engine::GlesRenderer> renderer;

} // namespace

#define EXPORT(name) extern "C" __attribute__((export_name(#name)))

EXPORT(gl_frame_start) int glFrameStart(int scene, int language, int width, int height) {
    auto& d = engine::Director::instance();
    d.reset();
    d.setRenderer(nullptr);
    renderer.reset();
    d.setFrameSize({float(width), float(height)});
    std::string error;
    renderer = engine::GlesRenderer::create(d.getWinSize(), width, height,
                                            engine::GlesRenderer::Filter::Linear, &error);
    if (!renderer) {
        std::fprintf(stderr, "gl_frame: %s\n", error.c_str());
        return 1;
    }
    d.setRenderer(renderer.get());
    play(scene == 1, language == 0, [&](int n) {
        for (int i = 0; i < n; ++i)
            d.advanceFrame(engine::HeadlessBackend::kFrame);
    });
    return 0;
}

EXPORT(gl_frame_draw) int glFrameDraw() {
    if (!renderer)
        return 1;
    engine::Director::instance().render();
    renderer->finish();
    return 0;
}

EXPORT(gl_frame_lost) int glFrameLost() {
    if (!renderer)
        return 1;
    renderer->contextLost();
    return 0;
}

EXPORT(gl_frame_restored) int glFrameRestored() {
    std::string error;
    if (!renderer || !renderer->contextRecreated(&error)) {
        std::fprintf(stderr, "gl_frame: after the lost context: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

#else

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "title") && std::strcmp(argv[1], "board"))) {
        std::fprintf(stderr, "usage: web_gl_frame title|board en|zh-cn OUTPUT.png\n");
        return 2;
    }
    auto& d = engine::Director::instance();
    d.reset();
    d.setFrameSize({640, 1136});
    auto backend = engine::HeadlessBackend::create(640, 1136);
    if (!backend) {
        std::fprintf(stderr, "web_gl_frame: no surface: %s\n", SDL_GetError());
        return 1;
    }
    backend->setDrawEveryFrame(false);
    play(std::strcmp(argv[1], "board") == 0, std::strcmp(argv[2], "zh-cn") != 0,
         [&](int n) { backend->advance(n); });
    d.render();
    SDL_RenderFlush(backend->renderer().sdl());
    if (IMG_SavePNG(backend->surface(), argv[3]) != 0) {
        std::fprintf(stderr, "web_gl_frame: cannot write %s: %s\n", argv[3], SDL_GetError());
        return 1;
    }
    backend.reset();
    d.reset();
    return 0;
}

#endif

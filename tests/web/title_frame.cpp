// Not a test by itself: draws the title screen (or a board at rest) on the headless backend, as the
// screens' tests do, and writes the frame as a PNG, so that the native and the wasm32 builds can be
// compared picture to picture.
//   web_title_frame OUTPUT.png|- [en|zh-cn [title|board]]       (-: the PNG on standard output)
#include "FrameScenes.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    webframes::Scene scene = webframes::Scene::Title;
    if (argc < 2 || argc > 4 || (argc == 4 && !webframes::sceneNamed(argv[3], scene))) {
        std::fprintf(stderr, "usage: web_title_frame OUTPUT.png|- [en|zh-cn [title|board]]\n");
        return 2;
    }
    auto& d = engine::Director::instance();
    d.reset();
    d.setFrameSize({webframes::kWidth, webframes::kHeight});
    auto backend = engine::HeadlessBackend::create(webframes::kWidth, webframes::kHeight);
    if (!backend) {
        std::fprintf(stderr, "web_title_frame: no surface: %s\n", SDL_GetError());
        return 1;
    }
    // Frames only update, as the GL ES renderer's frames on WebGL do; the picture is drawn at the end.
    backend->setDrawEveryFrame(false);
    const bool english = !(argc >= 3 && std::strcmp(argv[2], "zh-cn") == 0);
    webframes::play(scene, english, [&](int n) { backend->advance(n); });
    d.render();
    SDL_RenderFlush(backend->renderer().sdl());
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

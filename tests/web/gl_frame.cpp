// Not a test by itself: the frames of FrameScenes.h on the GL ES renderer, as a wasm32 module a page
// drives on its WebGL context (current before the module starts). No main: the page calls _initialize,
// then these exports; numbers are their arguments, 0 their answer when done.
//   gl_frame_start(scene 0 title | 1 board, language 0 en | 1 zh-cn)   plays the scene
//   gl_frame_draw()                                                      draws it (again)
//   gl_frame_lost(), gl_frame_restored()      the page's webglcontextlost and webglcontextrestored
#include "FrameScenes.h"

#include "engine/gles/GlesRenderer.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::unique_ptr<engine::GlesRenderer> renderer;

} // namespace

#define EXPORT(name) extern "C" __attribute__((export_name(#name)))

EXPORT(gl_frame_start) int glFrameStart(int scene, int language) {
    auto& d = engine::Director::instance();
    d.reset();
    d.setRenderer(nullptr);
    renderer.reset();
    d.setFrameSize({webframes::kWidth, webframes::kHeight});
    std::string error;
    renderer = engine::GlesRenderer::create(d.getWinSize(), webframes::kWidth, webframes::kHeight,
                                            engine::GlesRenderer::Filter::Linear, &error);
    if (!renderer) {
        std::fprintf(stderr, "gl_frame: %s\n", error.c_str());
        return 1;
    }
    d.setRenderer(renderer.get());
    webframes::play(scene == 1 ? webframes::Scene::Board : webframes::Scene::Title, language == 0,
                    [&](int n) {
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

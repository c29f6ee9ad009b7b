// The game as the page runs it: the functions the JS host (site/host.js) calls. The page owns the frame
// loop (requestAnimationFrame), the input events, the storage and the audio; everything here runs on its
// one thread, as the engine's renderer thread runs the game on the phone.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "AppDelegate.h"
#include "GameManager.h"
#include "HelloWorldScene.h"
#include "HelloWorldScene_state.h"
#include "LogicalWindow.h"
#include "ModeSelect.h"
#include "VantorUserDefault_android.h"
#include "WebAudio.h"
#include "WebDisplay.h"
#include "WebHost.h"
#include "engine/Director.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Menu.h"

#define WEB_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace {

// The page's surface, within what a canvas and the layout can take (the desktop's --size bounds).
constexpr int kMinSurfacePx = 64;
constexpr int kMaxSurfacePx = 8192;

std::unique_ptr<web::WebDisplay>& display() {
    static std::unique_ptr<web::WebDisplay> d;
    return d;
}

// The display when it is the software one (its picture is the page's to copy), else null.
web::SoftwareDisplay* software() {
    return dynamic_cast<web::SoftwareDisplay*>(display().get());
}

web::GlesDisplay* gles() {
    return dynamic_cast<web::GlesDisplay*>(display().get());
}

std::string text(const char* data, int length) {
    return data != nullptr && length > 0 ? std::string(data, static_cast<std::size_t>(length))
                                         : std::string();
}

engine::Json pixelJson(engine::Vec2 point) {
    const engine::Vec2 px = display()->pointToPixel(point);
    engine::Json j = engine::Json::array();
    j.push(px.x);
    j.push(px.y);
    return j;
}

ModeSelect* runningTitle() {
    auto scene = engine::Director::instance().getRunningScene();
    if (!scene)
        return nullptr;
    for (const auto& child : scene->getChildren())
        if (auto* title = dynamic_cast<ModeSelect*>(child.get()))
            return title;
    return nullptr;
}

void describeScreen(engine::Json& state) {
    if (const HelloWorld* board = HelloWorld::running()) {
        const BoardInspector inspect = board->inspect();
        const rules::Board& b = inspect.board();
        state.set("screen", inspect.rules().gameEnded() ? "results" : "board");
        engine::Json cells = engine::Json::array(), centres = engine::Json::array();
        for (int i = 0; i < 36; ++i) {
            cells.push(static_cast<int>(b.cells[static_cast<std::size_t>(i)]));
            centres.push(pixelJson(inspect.cellCentreInWindow(i % 6, i / 6)));
        }
        state.set("cells", cells);
        state.set("cellsPx", centres);
        engine::Json empty = engine::Json::array();
        empty.push(static_cast<int>(b.emptyGrid.column));
        empty.push(static_cast<int>(b.emptyGrid.row));
        state.set("emptyGrid", empty);
        state.set("score", b.score);
        state.set("stepLeft", b.stepLeft);
        state.set("idle", inspect.isIdle() && inspect.turns().pending() == 0);
        state.set("resultsFinished", inspect.view().resultsFinished());
        return;
    }
    if (const ModeSelect* title = runningTitle()) {
        state.set("screen", "title");
        auto* play = dynamic_cast<engine::MenuItem*>(title->button(ModeSelect::kTagPlay));
        if (play != nullptr && play->getParent() != nullptr) {
            const engine::Rect r = play->rect();
            state.set("playPx", pixelJson(play->getParent()->convertToWorldSpace(
                                    {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2})));
        }
        return;
    }
    state.set("screen", "other");
}

} // namespace

WEB_EXPORT("web_alloc") void* web_alloc(int size) {
    return std::malloc(static_cast<std::size_t>(size > 0 ? size : 1));
}

WEB_EXPORT("web_free") void web_free(void* p) {
    std::free(p);
}

// Starts the game on a surface of widthPx x heightPx: the logical window from its aspect, the host with the
// stored settings (settingsLength < 0: none stored), the device identity and the browser's language; drawn
// with GL ES on the canvas's WebGL context (current) when webgl is 1, else by the software renderer into
// web_pixels. 1 when the title runs.
WEB_EXPORT("web_start")
int web_start(int widthPx, int heightPx, const char* settings, int settingsLength, const char* id,
              int idLength, const char* language, int languageLength, int webgl) {
    if (display())
        return 0;
    const int w = std::clamp(widthPx, kMinSurfacePx, kMaxSurfacePx);
    const int h = std::clamp(heightPx, kMinSurfacePx, kMaxSurfacePx);
    // First: the delegate points the services' log at the engine's before any of them writes a line.
    auto app = std::make_unique<AppDelegate>();
    const LogicalWindow window = computeLogicalWindow(w, h);
    engine::log("%d,%d,%f,%d", w, h, static_cast<double>(window.scale), window.height);
    auto& d = engine::Director::instance();
    d.setFrameSize({static_cast<float>(LogicalWindow::kWidth), static_cast<float>(window.height)});
    d.setContentScaleFactor(window.scale);
    if (webgl == 1)
        display() = web::GlesDisplay::create(w, h);
    else
        display() = web::SoftwareDisplay::create(w, h);
    if (!display()) {
        engine::log("web: no surface of %dx%d", w, h);
        return 0;
    }
    d.setAudio(std::make_unique<web::WebAudio>());
    d.files().setSearchPaths({"/assets"});
    std::optional<std::string> stored;
    if (settingsLength >= 0)
        stored = text(settings, settingsLength);
    host::installHost(std::make_shared<web::WebHost>(std::move(stored), text(id, idLength),
                                                     text(language, languageLength)));
    if (!d.runApplication(std::move(app))) {
        engine::log("the application did not start");
        return 0;
    }
    return 1;
}

// One frame of dt seconds (the page's time since the last one, at most a quarter of a second); 1 when a
// new picture is drawn (on WebGL) or in web_pixels, of which web_damage tells the changed part.
WEB_EXPORT("web_frame") int web_frame(float dt) {
    if (!display())
        return 0;
    return display()->frame(std::clamp(dt, 0.0f, 0.25f)) ? 1 : 0;
}

WEB_EXPORT("web_pixels") const std::uint8_t* web_pixels() {
    return software() ? software()->pixels() : nullptr;
}

WEB_EXPORT("web_width") int web_width() {
    return display() ? display()->widthPx() : 0;
}

WEB_EXPORT("web_height") int web_height() {
    return display() ? display()->heightPx() : 0;
}

// The canvas's backing store is now widthPx x heightPx (the window resized, or moved to a screen of another
// density); the logical window keeps its shape. 1 when the next frame draws at that size.
WEB_EXPORT("web_resize") int web_resize(int widthPx, int heightPx) {
    if (!display())
        return 0;
    const int w = std::clamp(widthPx, kMinSurfacePx, kMaxSurfacePx);
    const int h = std::clamp(heightPx, kMinSurfacePx, kMaxSurfacePx);
    if (!display()->resize(w, h)) {
        engine::log("web: no surface of %dx%d", w, h);
        return 0;
    }
    return 1;
}

// x, y, width, height (pixels) of the last new picture's change.
WEB_EXPORT("web_damage") const int* web_damage() {
    return software() ? software()->damage().data() : nullptr;
}

// The page's webglcontextlost: the renderer forgets every name of the context. Drawing goes on doing
// nothing until web_gl_restored (the page's webglcontextrestored), after which the next frame draws it
// all; 0 there when the renderer could not be built again.
WEB_EXPORT("web_gl_lost") void web_gl_lost() {
    if (gles())
        gles()->contextLost();
}

WEB_EXPORT("web_gl_restored") int web_gl_restored() {
    return gles() && gles()->contextRestored() ? 1 : 0;
}

// A touch or the mouse: phase 0 began, 1 moved, 2 ended, 3 cancelled; surface pixels, origin top left.
WEB_EXPORT("web_touch") void web_touch(int phase, int id, float xPx, float yPx) {
    if (!display())
        return;
    auto& touches = engine::Director::instance().touchDispatcher();
    const engine::Vec2 p = display()->pixelToPoint(xPx, yPx);
    switch (phase) {
    case 0:
        touches.touchBegan(id, p);
        break;
    case 1:
        touches.touchMoved(id, p);
        break;
    case 2:
        touches.touchEnded(id, p);
        break;
    default:
        touches.touchCancelled(id, p);
        break;
    }
}

// 0 the back key, 1 the menu key.
WEB_EXPORT("web_key") void web_key(int key) {
    if (display())
        engine::Director::instance().keypadDispatcher().dispatch(key == 1 ? engine::Key::Menu
                                                                          : engine::Key::Back);
}

// The page hidden (1) or shown again (0): the application's background and foreground.
WEB_EXPORT("web_background") void web_background(int hidden) {
    if (!display())
        return;
    if (hidden)
        engine::Director::instance().enterBackground();
    else
        engine::Director::instance().enterForeground();
}

WEB_EXPORT("web_ended") int web_ended() {
    return engine::Director::instance().isEndRequested() ? 1 : 0;
}

// A one-line JSON picture of the running game for the page's diagnostics and tests: the screen, the board's
// cells with their centres in surface pixels, the title's play button, the surface's size. Valid until the
// next call.
WEB_EXPORT("web_state") const char* web_state() {
    static std::string json;
    engine::Json state = engine::Json::object();
    if (!display()) {
        state.set("started", false);
    } else {
        auto& d = engine::Director::instance();
        state.set("started", true);
        state.set("frames", static_cast<unsigned long long>(d.frameCount()));
        state.set("winHeight", static_cast<int>(d.getWinSize().height));
        engine::Json surface = engine::Json::array();
        surface.push(display()->widthPx());
        surface.push(display()->heightPx());
        state.set("surfacePx", surface);
        state.set("english", GameManager::sharedGameManager()->isEnglish);
        state.set("popups", static_cast<int>(GameManager::sharedGameManager()->popups.size()));
        state.set("musicPlaying", d.audio().isBackgroundMusicPlaying());
        describeScreen(state);
    }
    json = state.dump();
    return json.c_str();
}

// The library's native entry points: the load entry, the renderer's natives that drive the engine, and the
// host's two incoming calls.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <jni.h>
#include <memory>
#include <string>

#include "AppDelegate.h"
#include "GameManager.h"
#include "HelloWorldScene.h"
#include "HelloWorldScene_state.h"
#include "HostInbox.h"
#include "JniHost.h"
#include "LogicalWindow.h"
#include "ModeSelect.h"
#include "PlatformLog.h"
#include "ServicesLog.h"
#include "VantorUserDefault_android.h"
#include "engine/Director.h"
#include "engine/Embed.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/gles/GlesRenderer.h"

namespace {

// Android's key codes for the two keys the game takes.
constexpr jint kKeycodeBack = 4;
constexpr jint kKeycodeMenu = 82;

// SLIDEMERGE_RESOURCES names the assets' directory when they are not where the build or install put them.
std::string resourcesOption() {
    const char* dir = std::getenv("SLIDEMERGE_RESOURCES");
    return dir != nullptr ? dir : "";
}

// The directory holding this library: installed assets are found relative to it.
std::string libraryDir() {
    Dl_info info{};
    static const int anchor = 0;
    if (dladdr(&anchor, &info) == 0 || info.dli_fname == nullptr) {
        return ".";
    }
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

// The same bounds as the desktop's --size: the view's size must stay within what a GL surface and the
// layout can take (a host reporting 1 by 2147483647 is not one).
constexpr jint kMinSurfacePx = 64;
constexpr jint kMaxSurfacePx = 8192;

void surfaceCreated(jint reportedW, jint reportedH) {
    const jint w = std::clamp(reportedW, kMinSurfacePx, kMaxSurfacePx);
    const jint h = std::clamp(reportedH, kMinSurfacePx, kMaxSurfacePx);
    if (w != reportedW || h != reportedH) {
        engine::log("surface %dx%d outside 64 to 8192 pixels each; using %dx%d", static_cast<int>(reportedW),
                    static_cast<int>(reportedH), static_cast<int>(w), static_cast<int>(h));
    }
    const LogicalWindow window = computeLogicalWindow(w, h);
    auto* renderer = engine::embed::renderer();
    const std::uint64_t uploadsBefore = renderer != nullptr ? renderer->uploads() : 0;
    if (!engine::embed::surfaceCreated(w, h)) {
        // The context was lost and a new one is current: the renderer made its shaders and textures again
        // in it; the game stays as it is and hears of it.
        renderer = engine::embed::renderer();
        const std::uint64_t uploaded = renderer != nullptr ? renderer->uploads() - uploadsBefore : 0;
        engine::log("surface created again (%dx%d): %llu textures uploaded; event_come_to_foreground posted",
                    static_cast<int>(w), static_cast<int>(h), static_cast<unsigned long long>(uploaded));
        engine::Director::instance().notifications().post("event_come_to_foreground");
        return;
    }
    engine::log("%d,%d,%f,%d", static_cast<int>(w), static_cast<int>(h), static_cast<double>(window.scale),
                window.height);
    auto& director = engine::Director::instance();
    director.setFrameSize({static_cast<float>(LogicalWindow::kWidth), static_cast<float>(window.height)});
    director.setContentScaleFactor(window.scale);
    engine::embed::syncLogicalSize();
    director.files().setSearchPaths(AppDelegate::resourceSearchPaths(resourcesOption(), libraryDir()));
    engine::embed::runApplication(std::make_unique<AppDelegate>());
}

std::string jsonBool(bool b) {
    return b ? "true" : "false";
}

std::string jsonText(const std::string& text) {
    return "\"" + text + "\"";
}

ModeSelect* runningTitle() {
    auto scene = engine::Director::instance().getRunningScene();
    if (!scene) {
        return nullptr;
    }
    for (const auto& child : scene->getChildren()) {
        if (auto* title = dynamic_cast<ModeSelect*>(child.get())) {
            return title;
        }
    }
    return nullptr;
}

// What is on the screen: the board's numbers and cells, or where the title's play button is (surface
// pixels, so a host or a test can touch it).
std::string screenJson() {
    if (const HelloWorld* board = HelloWorld::running()) {
        const rules::Board& b = board->inspect().board();
        std::string cells;
        for (const auto cell : b.cells) {
            cells += (cells.empty() ? "" : ",") + std::to_string(static_cast<int>(cell));
        }
        return ",\"screen\":\"board\",\"score\":" + std::to_string(b.score) +
               ",\"stepLeft\":" + std::to_string(b.stepLeft) + ",\"cells\":" + jsonText(cells);
    }
    if (const ModeSelect* title = runningTitle()) {
        std::string json = ",\"screen\":\"title\"";
        auto* play = dynamic_cast<engine::MenuItem*>(title->button(ModeSelect::kTagPlay));
        if (play != nullptr && play->getParent() != nullptr) {
            const engine::Rect r = play->rect();
            const engine::Vec2 centre = engine::embed::pointToPixel(play->getParent()->convertToWorldSpace(
                {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2}));
            json += ",\"playButtonPx\":" + jsonText(std::to_string(static_cast<int>(centre.x)) + "," +
                                                    std::to_string(static_cast<int>(centre.y)));
        }
        return json;
    }
    return ",\"screen\":\"other\"";
}

} // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) != JNI_OK) {
        return JNI_ERR;
    }
    engine::Log::setSink(platformlog::write);
    services::setLogSink([](std::string_view line) { engine::Log::write(line); });
    host::installHost(JniHost::create(vm, env));
    return JNI_VERSION_1_4;
}

// --- the engine's renderer (org.slidemerge.engine.GameRenderer), all on the rendering thread ---------------

JNIEXPORT void JNICALL Java_org_slidemerge_engine_GameRenderer_nativeInit(JNIEnv*, jclass, jint w, jint h) {
    surfaceCreated(w, h);
}

JNIEXPORT void JNICALL Java_org_slidemerge_engine_GameRenderer_nativeRender(JNIEnv*, jclass) {
    engine::embed::drawFrame();
}

JNIEXPORT void JNICALL Java_org_slidemerge_engine_GameRenderer_nativeStep(JNIEnv*, jclass, jfloat dt) {
    engine::embed::drawFrame(dt);
}

JNIEXPORT void JNICALL Java_org_slidemerge_engine_GameRenderer_nativeTouchesBegin(JNIEnv*, jclass, jint id,
                                                                                  jfloat x, jfloat y) {
    engine::embed::touchBegan(id, x, y);
}

JNIEXPORT void JNICALL Java_org_slidemerge_engine_GameRenderer_nativeTouchesMove(JNIEnv*, jclass, jint id,
                                                                                 jfloat x, jfloat y) {
    engine::embed::touchMoved(id, x, y);
}

JNIEXPORT void JNICALL Java_org_slidemerge_engine_GameRenderer_nativeTouchesEnd(JNIEnv*, jclass, jint id,
                                                                                jfloat x, jfloat y) {
    engine::embed::touchEnded(id, x, y);
}

JNIEXPORT void JNICALL Java_org_slidemerge_engine_GameRenderer_nativeTouchesCancel(JNIEnv*, jclass, jint id,
                                                                                   jfloat x, jfloat y) {
    engine::embed::touchCancelled(id, x, y);
}

JNIEXPORT jboolean JNICALL Java_org_slidemerge_engine_GameRenderer_nativeKeyDown(JNIEnv*, jclass,
                                                                                 jint keyCode) {
    if (keyCode == kKeycodeBack) {
        engine::embed::keyBack();
        return JNI_TRUE;
    }
    if (keyCode == kKeycodeMenu) {
        engine::embed::keyMenu();
        return JNI_TRUE;
    }
    return JNI_FALSE;
}

JNIEXPORT void JNICALL Java_org_slidemerge_engine_GameRenderer_nativeOnPause(JNIEnv*, jclass) {
    engine::embed::pause();
}

JNIEXPORT void JNICALL Java_org_slidemerge_engine_GameRenderer_nativeOnResume(JNIEnv*, jclass) {
    engine::embed::resume();
}

JNIEXPORT jboolean JNICALL Java_org_slidemerge_engine_GameRenderer_nativeIsEndRequested(JNIEnv*, jclass) {
    return engine::Director::instance().isEndRequested() ? JNI_TRUE : JNI_FALSE;
}

// A one-line JSON picture of the running game for the host's diagnostics and tests. Before the first
// surface (or after the shutdown) there is no game to describe, and asking creates none.
JNIEXPORT jstring JNICALL Java_org_slidemerge_engine_GameRenderer_nativeState(JNIEnv* env, jclass) {
    if (!engine::embed::started()) {
        return env->NewStringUTF("{\"started\":false}");
    }
    auto& director = engine::Director::instance();
    auto* gm = GameManager::sharedGameManager();
    auto* settings = VantorUserDefault_android::sharedUserDefault();
    const engine::Size win = director.getWinSize();
    std::string json = "{\"started\":true,\"frames\":" + std::to_string(director.frameCount());
    json += ",\"winWidth\":" + std::to_string(static_cast<int>(win.width));
    json += ",\"winHeight\":" + std::to_string(static_cast<int>(win.height));
    json += ",\"animating\":" + jsonBool(director.isAnimating());
    json += ",\"english\":" + jsonBool(gm->isEnglish);
    json += ",\"hdLayout\":" + jsonBool(gm->hdLayout);
    json += ",\"tallLayout\":" + jsonBool(gm->tallLayout);
    json += ",\"popups\":" + std::to_string(gm->popups.size());
    json += ",\"settingsDocument\":" + jsonBool(settings->hasDocument());
    json += ",\"gold\":" + std::to_string(settings->getIntegerForKey("gold", 0));
    json += ",\"alreadyComment\":" + jsonBool(settings->getBoolForKey("alreadyComment", false));
    json += ",\"musicPlaying\":" + jsonBool(director.audio().isBackgroundMusicPlaying());
    json += ",\"pendingHostCalls\":" + std::to_string(HostInbox::shared().pending());
    json += ",\"drawing\":" + jsonBool(engine::embed::renderer() != nullptr);
    json += screenJson();
    json += "}";
    return JniHost::newString(env, json);
}

JNIEXPORT void JNICALL Java_org_slidemerge_engine_GameRenderer_nativeShutdown(JNIEnv*, jclass) {
    engine::embed::shutdown();
}

// --- the host's incoming calls (com.vantor.Layer), from any thread
// --------------------------------------------

JNIEXPORT void JNICALL Java_com_vantor_Layer_redeemcoin(JNIEnv*, jobject, jint amount) {
    HostInbox::shared().postRedeemCoin(amount);
}

JNIEXPORT void JNICALL Java_com_vantor_Layer_comment(JNIEnv*, jobject) {
    HostInbox::shared().postComment();
}

} // extern "C"

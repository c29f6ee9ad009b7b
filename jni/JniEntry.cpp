// The library's native entry points: the load entry, the renderer's natives that drive the engine, and the
// host's two incoming calls.
#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <jni.h>
#include <memory>
#include <string>

#include "AppDelegate.h"
#include "GameManager.h"
#include "HostInbox.h"
#include "JniHost.h"
#include "LogicalWindow.h"
#include "ServicesLog.h"
#include "VantorUserDefault_android.h"
#include "engine/Director.h"
#include "engine/Embed.h"
#include "engine/Log.h"
#include "engine/headless/HeadlessBackend.h"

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

// The same bounds as the desktop's --size. The surface's pixels are allocated and drawn every frame: a host
// reporting 1 by 2147483647 would ask for gigabytes and seconds a frame.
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
    if (!engine::embed::surfaceCreated(w, h)) {
        // The drawing context was rebuilt: the engine has forgotten its textures; the game stays as it is.
        engine::Director::instance().notifications().post("event_come_to_foreground");
        return;
    }
    engine::log("%d,%d,%f,%d", static_cast<int>(w), static_cast<int>(h), static_cast<double>(window.scale),
                window.height);
    auto& director = engine::Director::instance();
    director.setFrameSize({static_cast<float>(LogicalWindow::kWidth), static_cast<float>(window.height)});
    director.setContentScaleFactor(window.scale);
    if (auto* backend = engine::embed::backend()) {
        backend->syncLogicalSize();
    }
    director.files().setSearchPaths(AppDelegate::resourceSearchPaths(resourcesOption(), libraryDir()));
    engine::embed::runApplication(std::make_unique<AppDelegate>());
}

std::string jsonBool(bool b) {
    return b ? "true" : "false";
}

} // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) != JNI_OK) {
        return JNI_ERR;
    }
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

// A one-line JSON picture of the running game for the host's diagnostics and tests.
JNIEXPORT jstring JNICALL Java_org_slidemerge_engine_GameRenderer_nativeState(JNIEnv* env, jclass) {
    auto& director = engine::Director::instance();
    auto* gm = GameManager::sharedGameManager();
    auto* settings = VantorUserDefault_android::sharedUserDefault();
    const engine::Size win = director.getWinSize();
    std::string json = "{\"frames\":" + std::to_string(director.frameCount());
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
    json += "}";
    return env->NewStringUTF(json.c_str());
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

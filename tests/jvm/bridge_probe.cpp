// A small JNI library for the bridge test: every Vantor_android method through the real JniHost, from the
// calling Java thread and from a native thread the VM did not start.
#include <jni.h>
#include <string>
#include <thread>
#include <vector>

#include "JniHost.h"
#include "ServicesLog.h"
#include "Vantor_android.h"

namespace {

std::string runAll() {
    std::vector<std::string> lines;
    services::setLogSink([&lines](std::string_view line) { lines.emplace_back("log " + std::string(line)); });
    Vantor_android bridge;
    auto result = [&lines](const char* name, const std::string& value) {
        lines.push_back(std::string("result ") + name + "=" + value);
    };
    bridge.c2d_exit_game();
    bridge.c2d_moregames();
    // A character outside the BMP: the VM must get it as a surrogate pair.
    bridge.c2d_alert("first", "中文 \U0001F600");
    bridge.c2d_open_ad();
    bridge.c2d_close_ad();
    bridge.c2d_open_ow();
    result("c2d_operator", std::to_string(bridge.c2d_operator()));
    bridge.c2d_screenshot();
    bridge.c2d_comment("rate 中文 \U0001F600");
    result("c2d_get_game_version", bridge.c2d_get_game_version());
    result("c2d_get_game_code", bridge.c2d_get_game_code());
    result("c2d_get_game_language", bridge.c2d_get_game_language());
    result("c2d_get_umeng_channel", bridge.c2d_get_umeng_channel());
    bridge.c2d_write_preferences("probe text");
    result("c2d_read_preferences", bridge.c2d_read_preferences());
    result("c2d_get_only_id", bridge.c2d_get_only_id());
    bridge.c2d_redeem();
    bridge.c2d_show_popupad();
    services::setLogSink({});
    std::string out;
    for (const auto& l : lines) {
        out += l + "\n";
    }
    return out;
}

} // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) != JNI_OK) {
        return JNI_ERR;
    }
    host::installHost(JniHost::create(vm, env));
    return JNI_VERSION_1_4;
}

JNIEXPORT jstring JNICALL Java_BridgeProbe_runHere(JNIEnv* env, jclass) {
    return JniHost::newString(env, runAll());
}

JNIEXPORT jstring JNICALL Java_BridgeProbe_runOnNativeThread(JNIEnv* env, jclass) {
    std::string out;
    std::thread([&out] { out = runAll(); }).join();
    return JniHost::newString(env, out);
}

} // extern "C"

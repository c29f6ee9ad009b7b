#pragma once

#include <jni.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "HostCalls.h"

// Host calls through the Java native interface: static methods of "com/vantor/Vantor". The VM is kept
// from the library's load; each call takes the env of its own thread (attaching a thread the VM did not
// start), resolves the class through the class loader captured at load (FindClass on such a thread would
// only see the system loader), looks the method up anew and releases every local reference it made.
class JniHost final : public host::HostCalls {
public:
    static constexpr const char* kHostClass = "com.vantor.Vantor";

    // Called on the loading thread: captures the class loader that loaded the library's classes.
    static std::shared_ptr<JniHost> create(JavaVM* vm, JNIEnv* env);
    ~JniHost() override;

    JavaVM* vm() const { return vm_; }

    // The env of the calling thread; attaches it (as a daemon, detached when the thread ends) if needed.
    JNIEnv* env() const;

    // Each stands for the host method of the same name in HostCalls.h, called with the signature shown there.
    std::optional<std::string> readPreferences(host::Charset charset) override {
        return callString("c2d_read_preferences", charset);
    }
    std::optional<std::string> onlyId(host::Charset charset) override {
        return callString("c2d_get_only_id", charset);
    }
    std::optional<std::string> gameLanguage() override {
        return callString("c2d_get_game_language", host::Charset::Utf8);
    }
    std::optional<std::string> gameVersion() override {
        return callString("c2d_get_game_version", host::Charset::Utf8);
    }
    std::optional<std::string> gameCode() override {
        return callString("c2d_get_game_code", host::Charset::Utf8);
    }
    std::optional<std::string> umengChannel() override {
        return callString("c2d_get_umeng_channel", host::Charset::Utf8);
    }
    bool writePreferences(const std::string& text) override {
        return callVoidString("c2d_write_preferences", text);
    }
    bool comment(const std::string& prompt) override { return callVoidString("c2d_android_comment", prompt); }
    bool messageBox(const std::string& first, const std::string& second) override {
        return callVoidStringString("c2d_msgbox", first, second);
    }
    bool exitGame() override { return callVoid("c2d_exit"); }
    bool redeem() override { return callVoid("c2d_redeem"); }
    bool showPopupAd() override { return callVoid("c2d_show_popupad"); }
    bool openAd() override { return callVoid("c2d_open_ad"); }
    bool closeAd() override { return callVoid("c2d_close_ad"); }
    bool openOfferWall() override { return callVoid("c2d_open_ow"); }
    bool moreGames() override { return callVoid("c2d_moregames"); }
    bool screenshot() override { return callVoid("c2d_screenshot"); }
    std::optional<int> operatorCode() override { return callInt("c2d_operator"); }

    // A Java string of the game's UTF-8 text (handed to the VM as modified UTF-8); null with an exception
    // pending when the VM has no memory for it.
    static jstring newString(JNIEnv* env, std::string_view utf8);

    // The host string's bytes in the charset ("utf-8" or "GB2312"); "" for a null string.
    static std::string stringBytes(JNIEnv* env, jstring text, const char* charset);

private:
    class StaticCall;

    // One static method by name: "()Ljava/lang/String;", "()V", "(Ljava/lang/String;)V",
    // "(Ljava/lang/String;Ljava/lang/String;)V", "()I". nullopt or false: the host has no such method.
    std::optional<std::string> callString(const char* method, host::Charset charset);
    bool callVoid(const char* method);
    bool callVoidString(const char* method, const std::string& argument);
    bool callVoidStringString(const char* method, const std::string& first, const std::string& second);
    std::optional<int> callInt(const char* method);

    JniHost(JavaVM* vm, jobject loader, jmethodID loadClass);

    // Local reference to the host class, or null (exception cleared).
    jclass hostClass(JNIEnv* env) const;
    // The static method, or null with the lookup's exception cleared.
    jmethodID staticMethod(JNIEnv* env, jclass cls, const char* name, const char* signature) const;

    JavaVM* vm_;
    jobject loader_;      // global reference; null: the system class loader is asked
    jmethodID loadClass_; // ClassLoader.loadClass(String)
};

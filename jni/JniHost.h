#pragma once

#include <jni.h>
#include <memory>
#include <optional>
#include <string>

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

    std::optional<std::string> callString(const char* method, host::Charset charset) override;
    bool callVoid(const char* method) override;
    bool callVoidString(const char* method, const std::string& argument) override;
    bool callVoidStringString(const char* method, const std::string& first,
                              const std::string& second) override;
    std::optional<int> callInt(const char* method) override;

    // The host string's bytes in the charset ("utf-8" or "GB2312"); "" for a null string.
    static std::string stringBytes(JNIEnv* env, jstring text, const char* charset);

private:
    class StaticCall;

    JniHost(JavaVM* vm, jobject loader, jmethodID loadClass);

    // Local reference to the host class, or null (exception cleared).
    jclass hostClass(JNIEnv* env) const;
    // The static method, or null with the lookup's exception cleared.
    jmethodID staticMethod(JNIEnv* env, jclass cls, const char* name, const char* signature) const;

    JavaVM* vm_;
    jobject loader_;      // global reference; null: the system class loader is asked
    jmethodID loadClass_; // ClassLoader.loadClass(String)
};

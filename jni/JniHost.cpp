/*
 * Calls static methods of one Java host class from native code and converts text in both
 * directions. The host object keeps a class loader and its loadClass method, so a call works from
 * a thread whose own loader cannot see the host class. Each call builds a StaticCall, which gets
 * the thread's env (attaching it if needed), pushes a local frame, loads the class and looks up
 * the method. An absent class or method comes back as nullopt or false, while a method that exists
 * but throws is logged and yields an empty string, zero or true.
 */
#include "JniHost.h"

#include <optional>

#include "JniAttach.h"
#include "ModifiedUtf8.h"
#include "ServicesLog.h"

namespace {

// Pops the local frame pushed for one host call, so every local reference of the call goes with it.
class LocalFrame {
public:
    // A failed push leaves an OutOfMemoryError pending, cleared here so that later JNI calls stay
    // legal. The destructor then pops nothing, since a pop would take a frame belonging to the
    // caller.
    LocalFrame(JNIEnv* env, jint capacity) : env_(env), pushed_(env->PushLocalFrame(capacity) == 0) {
        if (!pushed_) {
            env_->ExceptionClear();
        }
    }
    ~LocalFrame() {
        if (pushed_) {
            env_->PopLocalFrame(nullptr);
        }
    }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    bool ok() const { return pushed_; }

private:
    JNIEnv* env_;
    bool pushed_;
};

// Detaches a thread this library attached, when that thread ends.
struct ThreadDetacher {
    // Stays null until env() attaches the thread, so a thread the VM already knew is not detached
    // from under its Java callers.
    JavaVM* vm = nullptr;
    ~ThreadDetacher() {
        if (vm != nullptr) {
            vm->DetachCurrentThread();
        }
    }
};

// A Java exception thrown by the host method itself: the method exists, its result is the fallback.
bool clearThrown(JNIEnv* env, const char* method) {
    if (!env->ExceptionCheck()) {
        return false;
    }
    // Most JNI functions must not run while an exception is pending, so this comes before anything
    // else uses the env.
    env->ExceptionClear();
    services::log("%s threw an exception", method);
    return true;
}

const char* charsetName(host::Charset charset) {
    return charset == host::Charset::Gb2312 ? "GB2312" : "utf-8";
}

} // namespace

// NewStringUTF takes modified UTF-8, where a character of four UTF-8 bytes is written as two
// surrogates of three bytes each. The result is a local reference, or null with an exception
// pending, which the caller must clear.
jstring JniHost::newString(JNIEnv* env, std::string_view utf8) {
    return env->NewStringUTF(jnitext::toModifiedUtf8(utf8).c_str());
}

// Must run on a thread attached to the VM, with an env where FindClass sees the application's
// classes, as during JNI_OnLoad. Classes are tried in order until one gives a loader; a null
// loader moves on to the next name.
std::shared_ptr<JniHost> JniHost::create(JavaVM* vm, JNIEnv* env) {
    jobject loader = nullptr;
    jmethodID loadClass = nullptr;
    // The loader of whichever of our classes this library's loader can see.
    for (const char* name : {"com/vantor/Layer", "com/vantor/Vantor", "org/slidemerge/engine/GameRenderer"}) {
        jclass cls = env->FindClass(name);
        if (cls == nullptr) {
            env->ExceptionClear();
            continue;
        }
        jclass classClass = env->FindClass("java/lang/Class");
        jmethodID getLoader = env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
        jobject local = env->CallObjectMethod(cls, getLoader);
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        }
        if (local != nullptr) {
            // A local reference would end with the current native call; the global one lives until
            // the destructor deletes it and may be used from any thread.
            loader = env->NewGlobalRef(local);
            env->DeleteLocalRef(local);
        }
        env->DeleteLocalRef(classClass);
        env->DeleteLocalRef(cls);
        if (loader != nullptr) {
            break;
        }
    }
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    // None of the three classes gave a loader, so the system loader stands in. If that is null
    // too, hostClass() returns null and every host call reports a missing method.
    if (loader == nullptr) {
        jmethodID system =
            env->GetStaticMethodID(loaderClass, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
        jobject local = env->CallStaticObjectMethod(loaderClass, system);
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        }
        if (local != nullptr) {
            loader = env->NewGlobalRef(local);
            env->DeleteLocalRef(local);
        }
    }
    env->DeleteLocalRef(loaderClass);
    return std::shared_ptr<JniHost>(new JniHost(vm, loader, loadClass));
}

JniHost::JniHost(JavaVM* vm, jobject loader, jmethodID loadClass)
    : vm_(vm), loader_(loader), loadClass_(loadClass) {}

JniHost::~JniHost() {
    if (loader_ != nullptr) {
        JNIEnv* e = nullptr;
        if (vm_->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_4) == JNI_OK) {
            e->DeleteGlobalRef(loader_);
        }
    }
}

// Returns null when the thread has no usable env. Attaching as a daemon keeps the VM's shutdown
// from waiting for this thread.
JNIEnv* JniHost::env() const {
    JNIEnv* e = nullptr;
    const jint got = vm_->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_4);
    if (got == JNI_OK) {
        return e;
    }
    if (got != JNI_EDETACHED) {
        return nullptr;
    }
    if (jniattach::attachCurrentThreadAsDaemon(vm_, &e) != JNI_OK) {
        return nullptr;
    }
    // Constructed only when a thread first gets this far, that is after this code attached it; its
    // destructor runs as that thread ends.
    thread_local ThreadDetacher detacher;
    detacher.vm = vm_;
    return e;
}

// Returns a local reference owned by the caller's frame, or null with no exception pending.
// loadClass wants the dotted class name, unlike the slashed form FindClass takes.
jclass JniHost::hostClass(JNIEnv* e) const {
    if (loader_ == nullptr || loadClass_ == nullptr) {
        return nullptr;
    }
    jstring name = e->NewStringUTF(kHostClass);
    if (name == nullptr) {
        e->ExceptionClear();
        return nullptr;
    }
    auto cls = static_cast<jclass>(e->CallObjectMethod(loader_, loadClass_, name));
    e->DeleteLocalRef(name);
    if (e->ExceptionCheck()) {
        e->ExceptionClear();
        return nullptr;
    }
    return cls;
}

// The lookup also initialises the class if needed, so a failing static initialiser ends up as null
// here, just like an absent method.
jmethodID JniHost::staticMethod(JNIEnv* e, jclass cls, const char* name, const char* signature) const {
    if (cls == nullptr) {
        return nullptr;
    }
    jmethodID id = e->GetStaticMethodID(cls, name, signature);
    if (id == nullptr) {
        // NoSuchMethodError is pending; the caller logs the missing line.
        e->ExceptionClear();
    }
    return id;
}

// Java does the encoding through String.getBytes(charset), and the resulting array is copied out.
// A null string gives empty text.
std::string JniHost::stringBytes(JNIEnv* e, jstring text, const char* charset) {
    if (text == nullptr) {
        return {};
    }
    jclass stringClass = e->GetObjectClass(text);
    jmethodID getBytes = e->GetMethodID(stringClass, "getBytes", "(Ljava/lang/String;)[B");
    e->DeleteLocalRef(stringClass);
    jstring name = e->NewStringUTF(charset);
    auto bytes = static_cast<jbyteArray>(
        getBytes != nullptr && name != nullptr ? e->CallObjectMethod(text, getBytes, name) : nullptr);
    if (name != nullptr) {
        e->DeleteLocalRef(name);
    }
    std::string out;
    if (e->ExceptionCheck() || bytes == nullptr) {
        // An unknown charset: take the modified UTF-8 the VM has anyway.
        e->ExceptionClear();
        const char* chars = e->GetStringUTFChars(text, nullptr);
        if (chars != nullptr) {
            out = jnitext::fromModifiedUtf8(chars);
            e->ReleaseStringUTFChars(text, chars);
        }
        return out;
    }
    const jsize n = e->GetArrayLength(bytes);
    out.resize(static_cast<std::size_t>(n));
    if (n > 0) {
        e->GetByteArrayRegion(bytes, 0, n, reinterpret_cast<jbyte*>(out.data()));
    }
    e->DeleteLocalRef(bytes);
    // The C side reads it as a NUL-terminated text.
    if (const auto nul = out.find('\0'); nul != std::string::npos) {
        // Bytes "ab", NUL, "cd" come back as "ab".
        out.resize(nul);
    }
    return out;
}

// One call of a host method: the calling thread's env inside a frame of local references, the host class
// and the static method looked up anew. ok() is false when any of them is missing; the frame, with every
// local reference the call made, goes when the call does.
class JniHost::StaticCall {
public:
    // Each step needs the one before it, and a failure leaves id null, the only thing ok() tests.
    // Callers must check ok() before touching env, which may itself be null.
    StaticCall(const JniHost& host, const char* method, const char* signature, jint capacity = 8)
        : env(host.env()) {
        if (env == nullptr) {
            return;
        }
        frame_.emplace(env, capacity);
        if (!frame_->ok()) {
            return;
        }
        cls = host.hostClass(env);
        id = host.staticMethod(env, cls, method, signature);
    }
    bool ok() const { return id != nullptr; }

    JNIEnv* const env;
    jclass cls = nullptr;
    jmethodID id = nullptr;

private:
    // Optional because a frame can be pushed only once env is known to be non-null. Its
    // destruction invalidates cls and any reply or argument string, so results must be copied out
    // first.
    std::optional<LocalFrame> frame_;
};

// nullopt means the method could not be reached; an empty string means it threw, returned null or
// returned no text. The larger frame leaves room for the reply and the references stringBytes()
// makes.
std::optional<std::string> JniHost::callString(const char* method, host::Charset charset) {
    StaticCall call(*this, method, "()Ljava/lang/String;", 16);
    if (!call.ok()) {
        return std::nullopt;
    }
    auto reply = static_cast<jstring>(call.env->CallStaticObjectMethod(call.cls, call.id));
    if (clearThrown(call.env, method)) {
        return std::string();
    }
    return stringBytes(call.env, reply, charsetName(charset));
}

bool JniHost::callVoid(const char* method) {
    StaticCall call(*this, method, "()V");
    if (!call.ok()) {
        return false;
    }
    call.env->CallStaticVoidMethod(call.cls, call.id);
    clearThrown(call.env, method);
    return true;
}

bool JniHost::callVoidString(const char* method, const std::string& argument) {
    StaticCall call(*this, method, "(Ljava/lang/String;)V");
    if (!call.ok()) {
        return false;
    }
    jstring text = newString(call.env, argument);
    // The method was found, so the answer stays true even though it is not called; false is kept
    // for a missing method.
    if (text == nullptr) {
        call.env->ExceptionClear();
        services::log("%s: the text could not be handed over", method);
        return true;
    }
    call.env->CallStaticVoidMethod(call.cls, call.id, text);
    clearThrown(call.env, method);
    return true;
}

bool JniHost::callVoidStringString(const char* method, const std::string& first, const std::string& second) {
    StaticCall call(*this, method, "(Ljava/lang/String;Ljava/lang/String;)V");
    if (!call.ok()) {
        return false;
    }
    jstring a = newString(call.env, first);
    jstring b = newString(call.env, second);
    if (a == nullptr || b == nullptr) {
        call.env->ExceptionClear();
        services::log("%s: the texts could not be handed over", method);
        return true;
    }
    call.env->CallStaticVoidMethod(call.cls, call.id, a, b);
    clearThrown(call.env, method);
    return true;
}

// Zero is also the result when the method throws, so only nullopt tells the caller that the method
// is missing.
std::optional<int> JniHost::callInt(const char* method) {
    StaticCall call(*this, method, "()I");
    if (!call.ok()) {
        return std::nullopt;
    }
    const jint value = call.env->CallStaticIntMethod(call.cls, call.id);
    if (clearThrown(call.env, method)) {
        return 0;
    }
    return static_cast<int>(value);
}

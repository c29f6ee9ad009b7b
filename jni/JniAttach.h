// AttachCurrentThreadAsDaemon's out-parameter is void** in the JDK's jni.h and JNIEnv** in the NDK's: the
// member's own type says which, so the same source builds against either without a cast only one accepts.
#pragma once

#include <jni.h>
#include <type_traits>

namespace jniattach {

template <typename Vm, typename Out>
jint attachAsDaemon(Vm& vm, jint (Vm::*attach)(Out, void*), JNIEnv** env) {
    if constexpr (std::is_same_v<Out, JNIEnv**>) {
        return (vm.*attach)(env, nullptr);
    } else {
        static_assert(std::is_same_v<Out, void**>, "AttachCurrentThreadAsDaemon takes JNIEnv** or void**");
        void* raw = nullptr;
        const jint result = (vm.*attach)(&raw, nullptr);
        *env = static_cast<JNIEnv*>(raw);
        return result;
    }
}

// The calling thread attached to the VM as a daemon; its env in *env.
inline jint attachCurrentThreadAsDaemon(JavaVM* vm, JNIEnv** env) {
    return attachAsDaemon(*vm, &JavaVM::AttachCurrentThreadAsDaemon, env);
}

} // namespace jniattach

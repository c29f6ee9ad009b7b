// The JVM tests' stand-in for the host's GL surface view, for Java (EglContext): one context at a time, as
// a host has one GL view.
#include <jni.h>

#include "engine/gles/EglPbuffer.h"

namespace {

engine::EglPbuffer& egl() {
    static engine::EglPbuffer e;
    return e;
}

} // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_EglContext_create(JNIEnv* env, jclass, jint width, jint height) {
    const std::string error = egl().create(width, height);
    return error.empty() ? nullptr : env->NewStringUTF(error.c_str());
}

JNIEXPORT void JNICALL Java_EglContext_destroy(JNIEnv*, jclass) {
    egl().destroy();
}

// The default frame buffer as RGBA rows, bottom row first (GL's order); null without a current context.
JNIEXPORT jbyteArray JNICALL Java_EglContext_readPixels(JNIEnv* env, jclass) {
    const std::vector<std::uint8_t> pixels = egl().readPixels();
    if (pixels.empty())
        return nullptr;
    jbyteArray out = env->NewByteArray(jsize(pixels.size()));
    if (out != nullptr)
        env->SetByteArrayRegion(out, 0, jsize(pixels.size()), reinterpret_cast<const jbyte*>(pixels.data()));
    return out;
}

} // extern "C"

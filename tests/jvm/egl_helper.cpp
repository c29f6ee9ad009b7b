// The JVM tests' stand-in for the host's GL surface view: an EGL pbuffer context on Mesa's surfaceless
// platform (no display server), made current on the calling thread, destroyed on request (a lost context),
// and the frame read back. One context at a time, as a host has one GL view.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <jni.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
    int width = 0, height = 0;
};

Egl& egl() {
    static Egl e;
    return e;
}

std::string eglError(const char* what) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04x)", what, unsigned(eglGetError()));
    return text;
}

EGLDisplay openDisplay() {
    const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (ext && std::strstr(ext, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (d != EGL_NO_DISPLAY)
                return d;
        }
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

// "" when a new context of width x height is current.
std::string create(int width, int height) {
    Egl& e = egl();
    if (e.context != EGL_NO_CONTEXT)
        return "a context exists already";
    if (e.display == EGL_NO_DISPLAY) {
        EGLDisplay d = openDisplay();
        EGLint major = 0, minor = 0;
        if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor))
            return eglError("eglInitialize");
        const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT,
                                     EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_ES2_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_ALPHA_SIZE,
                                     8,
                                     EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(d, attributes, &e.config, 1, &count) || count < 1)
            return "no EGL config with an RGBA8 pbuffer for GL ES 2";
        e.display = d;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    e.context = eglCreateContext(e.display, e.config, EGL_NO_CONTEXT, contextAttributes);
    if (e.context == EGL_NO_CONTEXT)
        return eglError("eglCreateContext");
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    e.surface = eglCreatePbufferSurface(e.display, e.config, surfaceAttributes);
    if (e.surface == EGL_NO_SURFACE)
        return eglError("eglCreatePbufferSurface");
    if (!eglMakeCurrent(e.display, e.surface, e.surface, e.context))
        return eglError("eglMakeCurrent");
    e.width = width;
    e.height = height;
    return "";
}

void destroy() {
    Egl& e = egl();
    if (e.display == EGL_NO_DISPLAY)
        return;
    eglMakeCurrent(e.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (e.surface != EGL_NO_SURFACE)
        eglDestroySurface(e.display, e.surface);
    if (e.context != EGL_NO_CONTEXT)
        eglDestroyContext(e.display, e.context);
    e.surface = EGL_NO_SURFACE;
    e.context = EGL_NO_CONTEXT;
}

} // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_EglContext_create(JNIEnv* env, jclass, jint width, jint height) {
    const std::string error = create(width, height);
    if (error.empty())
        return nullptr;
    destroy();
    return env->NewStringUTF(error.c_str());
}

JNIEXPORT void JNICALL Java_EglContext_destroy(JNIEnv*, jclass) {
    destroy();
}

// The default frame buffer as RGBA rows, bottom row first (GL's order); null without a context.
JNIEXPORT jbyteArray JNICALL Java_EglContext_readPixels(JNIEnv* env, jclass) {
    const Egl& e = egl();
    if (e.context == EGL_NO_CONTEXT || eglGetCurrentContext() != e.context)
        return nullptr;
    std::vector<std::uint8_t> pixels(std::size_t(e.width) * std::size_t(e.height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, e.width, e.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR)
        return nullptr;
    jbyteArray out = env->NewByteArray(jsize(pixels.size()));
    if (out != nullptr)
        env->SetByteArrayRegion(out, 0, jsize(pixels.size()), reinterpret_cast<const jbyte*>(pixels.data()));
    return out;
}

} // extern "C"

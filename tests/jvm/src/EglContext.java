/**
 * A GL ES 2 context on an EGL pbuffer (Mesa, no display server), current on the calling thread: what the
 * host's GL surface view gives its renderer thread. One at a time.
 */
final class EglContext {
    static {
        System.loadLibrary("eglhelper");
    }

    private EglContext() {}

    /** Makes a width x height context current on this thread; null, or why it could not. */
    static native String create(int width, int height);

    /** Destroys the context and its surface with every GL name in them (a lost context). */
    static native void destroy();

    /** The frame drawn into the context, RGBA rows bottom row first; null without a current context. */
    static native byte[] readPixels();
}

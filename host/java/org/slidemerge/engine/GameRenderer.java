package org.slidemerge.engine;

/**
 * The engine's renderer: the host's rendering thread calls these, and that thread is the game's thread.
 * The game draws with OpenGL ES 2.0 into the context current on that thread (a GLSurfaceView's, or any
 * EGL context the host made). Call nativeInit every time the drawing surface is created, with its context
 * current: the first time starts the game, a later time (a new context: the old one and everything in it
 * is gone) makes the game's shaders and textures again in the new one. Then one frame per vsync, which
 * the host's buffer swap shows; touches in surface pixels (origin top left), Android key codes (4 back,
 * 82 menu). nativeState may be asked at any time; before the first surface it describes no game.
 */
public final class GameRenderer {
    static {
        System.loadLibrary("slidemerge");
    }

    private GameRenderer() {}

    public static native void nativeInit(int widthPx, int heightPx);

    /** One frame with the real time since the previous frame. */
    public static native void nativeRender();

    /** One frame of dt seconds (headless runs and tests). */
    public static native void nativeStep(float dt);

    public static native void nativeTouchesBegin(int id, float x, float y);

    public static native void nativeTouchesMove(int id, float x, float y);

    public static native void nativeTouchesEnd(int id, float x, float y);

    public static native void nativeTouchesCancel(int id, float x, float y);

    /** True when the game takes the key. */
    public static native boolean nativeKeyDown(int keyCode);

    public static native void nativeOnPause();

    public static native void nativeOnResume();

    /** The game asked to end (its director's end). */
    public static native boolean nativeIsEndRequested();

    /** A one-line JSON picture of the running game (frames, language, layout, gold, ...). */
    public static native String nativeState();

    public static native void nativeShutdown();

    /**
     * Runs the game on the calling thread at 60 frames per second until it or the host (stop) asks to end.
     * The caller has made a GL ES 2 context current on this thread and swaps nothing: for hosts without a
     * display (the frames are drawn and left in the context).
     */
    public static void runLoop(int widthPx, int heightPx, java.util.function.BooleanSupplier stop) {
        nativeInit(widthPx, heightPx);
        while (!nativeIsEndRequested() && !stop.getAsBoolean()) {
            long start = System.nanoTime();
            nativeRender();
            long left = 16_666_667L - (System.nanoTime() - start);
            if (left > 0) {
                try {
                    Thread.sleep(left / 1_000_000L, (int) (left % 1_000_000L));
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                    break;
                }
            }
        }
        nativeShutdown();
    }
}

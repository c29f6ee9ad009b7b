package org.slidemerge.engine;

/**
 * The engine's renderer: the host's rendering thread calls these, and that thread is the game's thread.
 * Call nativeInit every time the drawing surface is created, then one frame per vsync; touches in surface
 * pixels (origin top left), Android key codes (4 back, 82 menu).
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

    /** Runs the game on the calling thread at 60 frames per second until it or the host (stop) asks to end. */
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

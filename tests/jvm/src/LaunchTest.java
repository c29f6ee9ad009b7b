import java.io.IOException;
import java.io.OutputStream;
import java.lang.reflect.Field;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

import org.slidemerge.engine.GameRenderer;

/**
 * Launches the real library in this JVM through the engine's Java renderer, on a rendering thread of its
 * own ("GLThread"), the way the host does, and checks one scenario. Exit code 0 when it holds.
 *
 * usage: LaunchTest SCENARIO [key=value ...]  where the expectations are given as key=value pairs
 * matched against the game's state (e.g. english=false gold=200) and the host's recorded calls.
 */
public final class LaunchTest {
    private static final ExecutorService gl = Executors.newSingleThreadExecutor(r -> new Thread(r, "GLThread"));
    private static int failures = 0;

    private static <T> T onGl(Callable<T> c) throws Exception {
        Future<T> f = gl.submit(c);
        return f.get();
    }

    private static void frames(int n) throws Exception {
        onGl(() -> {
            for (int i = 0; i < n; i++) {
                GameRenderer.nativeStep(1f / 60);
            }
            return null;
        });
    }

    private static String state() throws Exception {
        return onGl(GameRenderer::nativeState);
    }

    private static String field(String json, String key) {
        Matcher m = Pattern.compile("\"" + key + "\":(\"[^\"]*\"|[^,}]*)").matcher(json);
        return m.find() ? m.group(1) : null;
    }

    private static void expect(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) {
            failures++;
        }
    }

    private static void expectState(String json, String key, String value) {
        String actual = field(json, key);
        expect(value.equals(actual), key + " = " + value + " (state " + json + ")");
    }

    @SuppressWarnings("unchecked")
    private static List<String> hostCalls() {
        try {
            Class<?> host = Class.forName("com.vantor.Vantor");
            Field f = host.getField("calls");
            synchronized (f.get(null)) {
                return new ArrayList<>((List<String>) f.get(null));
            }
        } catch (ReflectiveOperationException e) {
            return new ArrayList<>();
        }
    }

    private static long count(List<String> calls, String prefix) {
        return calls.stream().filter(c -> c.startsWith(prefix)).count();
    }

    /** The GL surface the host's view would give: a context current on the GL thread, or the test ends. */
    private static void makeContext(int w, int h) {
        String error = EglContext.create(w, h);
        if (error != null) {
            System.out.println("FAIL no EGL context: " + error);
            System.exit(1);
        }
    }

    /** The state without its frame count, which every frame moves on. */
    private static String withoutFrames(String json) {
        return json.replaceAll("\"frames\":[0-9]+,", "");
    }

    /** Pixels where any channel differs by more than 8 levels. */
    private static int differing(byte[] a, byte[] b) {
        int n = 0;
        for (int i = 0; i < a.length; i += 4) {
            for (int c = 0; c < 4; c++) {
                if (Math.abs((a[i + c] & 0xff) - (b[i + c] & 0xff)) > 8) {
                    n++;
                    break;
                }
            }
        }
        return n;
    }

    /** Pixels unlike the first one: a drawn frame has plenty, a blank one none. */
    private static int unlikeFirst(byte[] a) {
        int n = 0;
        for (int i = 4; i < a.length; i += 4) {
            if (a[i] != a[0] || a[i + 1] != a[1] || a[i + 2] != a[2]) {
                n++;
            }
        }
        return n;
    }

    /** Saves the frame as a PPM (rows bottom first as GL gives them, so written in reverse). */
    private static void save(byte[] rgba, int w, int h, String name) throws IOException {
        String dir = System.getProperty("slidemerge.shotsDir");
        if (dir == null || dir.isEmpty()) {
            return;
        }
        Path path = Paths.get(dir, name + ".ppm");
        Files.createDirectories(path.getParent());
        try (OutputStream out = Files.newOutputStream(path)) {
            out.write(("P6\n" + w + " " + h + "\n255\n").getBytes(java.nio.charset.StandardCharsets.US_ASCII));
            for (int y = h - 1; y >= 0; y--) {
                for (int x = 0; x < w; x++) {
                    int i = (y * w + x) * 4;
                    out.write(rgba, i, 3);
                }
            }
        }
        System.out.println("saved " + path);
    }

    private static void tap(String pixels) throws Exception {
        String[] xy = pixels.replace("\"", "").split(",");
        float x = Float.parseFloat(xy[0]), y = Float.parseFloat(xy[1]);
        onGl(() -> {
            GameRenderer.nativeTouchesBegin(0, x, y);
            GameRenderer.nativeTouchesEnd(0, x, y);
            return null;
        });
    }

    public static void main(String[] args) throws Exception {
        String scenario = args[0];
        int width = 640, height = 960;
        for (int i = 1; i < args.length; i++) {
            if (args[i].startsWith("size=")) {
                String[] wh = args[i].substring(5).split("x");
                width = Integer.parseInt(wh[0]);
                height = Integer.parseInt(wh[1]);
            }
        }
        final int w = width, h = height;
        // Asked before the surface exists, the library answers without starting anything of the game.
        String early = state();
        expect(early.equals("{\"started\":false}"), "state before the first surface: " + early);
        expect(hostCalls().isEmpty(), "no host call before the first surface: " + hostCalls());
        onGl(() -> {
            // The surface's real size; the size reported may be nonsense (the bounds case).
            makeContext(Math.max(1, Math.min(w, 8192)), Math.max(1, Math.min(h, 8192)));
            GameRenderer.nativeInit(w, h);
            return null;
        });
        frames(3);
        String s = state();
        System.out.println("state " + s);
        expect(Integer.parseInt(field(s, "frames")) >= 3, "frames run");
        expectState(s, "drawing", "true");
        expectState(s, "hdLayout", "true");
        expectState(s, "tallLayout", "true");

        for (int i = 1; i < args.length; i++) {
            String[] kv = args[i].split("=", 2);
            if (kv[0].startsWith("writes")) {
                expect(count(hostCalls(), "c2d_write_preferences") == Long.parseLong(kv[1]),
                        "host writes = " + kv[1] + " (calls " + hostCalls() + ")");
            } else if (!kv[0].equals("size")) {
                expectState(s, kv[0], kv[1]);
            }
        }

        switch (scenario) {
            case "launch":
                break;
            case "incoming": {
                int goldBefore = Integer.parseInt(field(s, "gold"));
                // From a thread the game did not start; nothing changes until the game's next frame.
                Thread t = new Thread(() -> {
                    com.vantor.Layer layer = new com.vantor.Layer();
                    layer.redeemcoin(50);
                    layer.comment();
                    layer.redeemcoin(-20);
                }, "HostThread");
                t.start();
                t.join();
                String queued = state();
                expectState(queued, "gold", Integer.toString(goldBefore));
                expectState(queued, "pendingHostCalls", "3");
                int writesBefore = (int) count(hostCalls(), "c2d_write_preferences");
                frames(1);
                String after = state();
                expectState(after, "gold", Integer.toString(goldBefore + 130));
                expectState(after, "alreadyComment", "true");
                expectState(after, "pendingHostCalls", "0");
                List<String> calls = hostCalls();
                List<String> writes = new ArrayList<>();
                for (String c : calls) {
                    if (c.startsWith("c2d_write_preferences")) {
                        writes.add(c);
                    }
                }
                expect(writes.size() == writesBefore + 3, "one flush per incoming call: " + writes);
                expect(writes.stream().allMatch(c -> c.endsWith("@GLThread")), "every flush on the game's thread: "
                        + writes);
                break;
            }
            case "background": {
                onGl(() -> {
                    GameRenderer.nativeOnPause();
                    return null;
                });
                String paused = state();
                expectState(paused, "animating", "false");
                int framesBefore = Integer.parseInt(field(paused, "frames"));
                frames(5);
                expect(Integer.parseInt(field(state(), "frames")) == framesBefore, "no frames in the background");
                onGl(() -> {
                    GameRenderer.nativeOnResume();
                    return null;
                });
                frames(2);
                String resumed = state();
                expectState(resumed, "animating", "true");
                // The title's music was on before the background and plays again after it.
                expectState(s, "musicPlaying", "true");
                expectState(resumed, "musicPlaying", "true");
                expect(Integer.parseInt(field(resumed, "frames")) == framesBefore + 2, "frames again after resume");
                // A rebuilt surface restores the engine and keeps the game.
                onGl(() -> {
                    GameRenderer.nativeInit(w, h);
                    return null;
                });
                frames(1);
                expectState(state(), "winHeight", field(resumed, "winHeight"));
                break;
            }
            case "context_loss": {
                // Into a game from the title, as a player starts one.
                expectState(s, "screen", "\"title\"");
                tap(field(s, "playButtonPx"));
                frames(90);
                expectState(state(), "screen", "\"board\"");
                byte[][] frame = new byte[2][];
                String[] states = new String[2];
                onGl(() -> {
                    GameRenderer.nativeStep(1f / 60);
                    frame[0] = EglContext.readPixels();
                    states[0] = GameRenderer.nativeState();
                    // The surface goes with its context and every GL name in it; a new one comes.
                    EglContext.destroy();
                    makeContext(w, h);
                    GameRenderer.nativeInit(w, h);
                    // The next frame, with no time passing: the picture before the loss.
                    GameRenderer.nativeStep(0f);
                    frame[1] = EglContext.readPixels();
                    states[1] = GameRenderer.nativeState();
                    return null;
                });
                expect(frame[0] != null && frame[1] != null, "frames read back");
                if (frame[0] == null || frame[1] == null) {
                    break;
                }
                int pixels = w * h;
                expect(unlikeFirst(frame[0]) > pixels / 10, "the frame before the loss shows the game");
                int differ = differing(frame[0], frame[1]);
                System.out.printf("after the loss: %d of %d pixels (%.3f%%) differ by more than 8 levels%n", differ,
                        pixels, 100.0 * differ / pixels);
                boolean same = differ <= pixels / 100;
                expect(same, "the next frame is the frame before the loss");
                if (!same) {
                    save(frame[0], w, h, "context_loss_before");
                    save(frame[1], w, h, "context_loss_after");
                }
                expect(withoutFrames(states[1]).equals(withoutFrames(states[0])),
                        "the game's state is unchanged: " + states[0] + " / " + states[1]);
                // The game goes on drawing in the new context.
                frames(60);
                String later = state();
                expectState(later, "screen", "\"board\"");
                byte[] on = onGl(EglContext::readPixels);
                expect(on != null && unlikeFirst(on) > pixels / 10, "the game draws on after the loss");
                break;
            }
            default:
                expect(false, "unknown scenario " + scenario);
        }

        onGl(() -> {
            GameRenderer.nativeShutdown();
            EglContext.destroy();
            return null;
        });
        expect(state().equals("{\"started\":false}"), "state after the shutdown describes no game");
        gl.shutdown();
        System.out.println(failures == 0 ? "PASSED " + scenario : "FAILED " + scenario + " (" + failures + ")");
        System.exit(failures == 0 ? 0 : 1);
    }
}

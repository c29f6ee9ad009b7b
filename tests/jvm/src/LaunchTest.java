import java.lang.reflect.Field;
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
        onGl(() -> {
            GameRenderer.nativeInit(w, h);
            return null;
        });
        frames(3);
        String s = state();
        System.out.println("state " + s);
        expect(Integer.parseInt(field(s, "frames")) >= 3, "frames run");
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
            default:
                expect(false, "unknown scenario " + scenario);
        }

        onGl(() -> {
            GameRenderer.nativeShutdown();
            return null;
        });
        gl.shutdown();
        System.out.println(failures == 0 ? "PASSED " + scenario : "FAILED " + scenario + " (" + failures + ")");
        System.exit(failures == 0 ? 0 : 1);
    }
}

import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * Every outgoing host call through the real JNI bridge, against the host on the class path, once from this
 * thread and once from a native thread the VM did not start (where plain FindClass would fail).
 * usage: BridgeProbe full|partial|none
 */
public final class BridgeProbe {
    static {
        System.loadLibrary("bridgeprobe");
    }

    static native String runHere();

    static native String runOnNativeThread();

    private static int failures = 0;

    private static void expect(List<String> lines, String line, String where) {
        boolean ok = lines.contains(line);
        System.out.println((ok ? "ok   " : "FAIL ") + where + ": " + line);
        if (!ok) {
            failures++;
        }
    }

    private static void expectAbsent(List<String> lines, String line, String where) {
        boolean ok = !lines.contains(line);
        System.out.println((ok ? "ok   " : "FAIL ") + where + ": no " + line);
        if (!ok) {
            failures++;
        }
    }

    public static void main(String[] args) throws Exception {
        String host = args[0];
        // What the host prints, as Java strings (not through the console's encoding).
        PrintStream console = System.err;
        ByteArrayOutputStream printed = new ByteArrayOutputStream();
        System.setErr(new PrintStream(printed, true, StandardCharsets.UTF_8));
        String[][] runs = {{"java thread", runHere()}, {"native thread", runOnNativeThread()}};
        System.setErr(console);
        String hostText = printed.toString(StandardCharsets.UTF_8);
        console.print(hostText);
        for (String[] run : runs) {
            List<String> lines = new ArrayList<>(Arrays.asList(run[1].split("\n")));
            String where = host + " / " + run[0];
            expect(lines, "log try to take operator info", where);
            expect(lines, "log c2d_get_game_version", where);
            switch (host) {
                case "full":
                    expect(lines, "result c2d_get_game_version=1.0.0", where);
                    expect(lines, "result c2d_get_umeng_channel=jvm", where);
                    expect(lines, "result c2d_get_game_language=zh-cn", where);
                    expect(lines, "result c2d_operator=0", where);
                    expect(lines, "result c2d_read_preferences=probe text", where);
                    for (String l : lines) {
                        if (l.contains("此函数不存在") || l.contains("not found")) {
                            expect(lines, "nothing missing, but " + l, where);
                        }
                    }
                    break;
                case "partial":
                    // Present methods answer; a wrong signature counts as missing.
                    expect(lines, "result c2d_read_preferences=probe text", where);
                    expect(lines, "log c2d_get_game_version 此函数不存在", where);
                    expect(lines, "result c2d_get_game_version=", where);
                    expect(lines, "log c2d_operator not found", where);
                    expect(lines, "result c2d_operator=0", where);
                    expect(lines, "log c2d_msgbox not found", where);
                    expectAbsent(lines, "log c2d_write_preferences 此函数不存在", where);
                    break;
                case "none":
                    for (String missing : new String[] {"c2d_exit 此函数不存在", "c2d_moregames not found",
                            "c2d_msgbox not found", "c2d_open_ad 此函数不存在", "c2d_close_ad 此函数不存在",
                            "c2d_open_ow 此函数不存在", "c2d_operator not found", "c2d_screenshot not found",
                            "c2d_android_comment not found", "c2d_get_game_version 此函数不存在",
                            "c2d_get_game_code 此函数不存在", "c2d_get_game_language 此函数不存在",
                            "c2d_get_umeng_channel 此函数不存在", "c2d_read_preferences 此函数不存在",
                            "c2d_write_preferences 此函数不存在", "c2d_get_only_id 此函数不存在",
                            "c2d_redeem 此函数不存在", "c2d_show_popupad not found"}) {
                        expect(lines, "log " + missing, where);
                    }
                    expect(lines, "result c2d_operator=0", where);
                    expect(lines, "result c2d_get_game_language=", where);
                    break;
                default:
                    expect(lines, "known host " + host, where);
            }
        }
        if (host.equals("full")) {
            // Texts with a character outside the BMP arrive whole, from both threads.
            String emoji = "\uD83D\uDE00";
            for (String text : new String[] {"Vantor: first: 中文 " + emoji, "\"rate 中文 " + emoji + " [y/N]\""}) {
                int seen = hostText.split(java.util.regex.Pattern.quote(text), -1).length - 1;
                System.out.println((seen == 2 ? "ok   " : "FAIL ") + "the host got " + text + " twice (" + seen + ")");
                if (seen != 2) {
                    failures++;
                }
            }
            // Calls from the native thread reached the host class (found through the captured loader).
            Class<?> vantor = Class.forName("com.vantor.Vantor");
            @SuppressWarnings("unchecked")
            List<String> calls = (List<String>) vantor.getField("calls").get(null);
            System.out.println("host calls: " + calls);
            boolean native_ = calls.stream().anyMatch(c -> c.startsWith("c2d_get_game_version@") && !c.endsWith("@main"));
            System.out.println((native_ ? "ok   " : "FAIL ") + "a call arrived from the native thread");
            if (!native_) {
                failures++;
            }
        }
        System.out.println(failures == 0 ? "PASSED" : "FAILED (" + failures + ")");
        System.exit(failures == 0 ? 0 : 1);
    }
}

package com.vantor;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Locale;
import java.util.OptionalInt;

/**
 * The host methods the game calls (static, looked up by name on every call). This desktop JVM host keeps the
 * settings text and the device identity in a data directory laid out like the native desktop host's (see
 * HostFiles), reports the system locale, and asks its questions on the console.
 *
 * System properties: slidemerge.dataDir (default $XDG_DATA_HOME/slidemerge), slidemerge.lang (overrides the
 * locale), slidemerge.version, slidemerge.code, slidemerge.channel.
 */
public final class Vantor {
    private Vantor() {}

    /** Every call as "method@thread", for diagnostics and tests. */
    public static final List<String> calls = Collections.synchronizedList(new ArrayList<>());

    /** Set by c2d_exit; the renderer loop ends when it sees it. */
    public static volatile boolean exitRequested = false;

    private static void record(String method) {
        calls.add(method + "@" + Thread.currentThread().getName());
    }

    static Path dataDir() {
        String dir = System.getProperty("slidemerge.dataDir");
        if (dir != null && !dir.isEmpty()) {
            return Paths.get(dir);
        }
        String xdg = System.getenv("XDG_DATA_HOME");
        if (xdg != null && xdg.startsWith("/")) {
            return Paths.get(xdg, "slidemerge");
        }
        return Paths.get(System.getProperty("user.home"), ".local", "share", "slidemerge");
    }

    private static HostFiles files;

    private static synchronized HostFiles files() {
        if (files == null) {
            files = new HostFiles(dataDir(), System.err::println);
        }
        return files;
    }

    public static String c2d_read_preferences() {
        record("c2d_read_preferences");
        return files().readSettings();
    }

    public static void c2d_write_preferences(String text) {
        record("c2d_write_preferences");
        files().writeSettings(text);
    }

    public static String c2d_get_only_id() {
        record("c2d_get_only_id");
        return files().identity();
    }

    public static String c2d_get_game_language() {
        record("c2d_get_game_language");
        String forced = System.getProperty("slidemerge.lang");
        if (forced != null && !forced.isEmpty()) {
            return forced;
        }
        Locale locale = Locale.getDefault();
        String language = locale.getLanguage().toLowerCase(Locale.ROOT);
        String country = locale.getCountry().toLowerCase(Locale.ROOT);
        return country.isEmpty() ? language : language + "-" + country;
    }

    public static String c2d_get_game_version() {
        record("c2d_get_game_version");
        return System.getProperty("slidemerge.version", "1.0.0");
    }

    public static String c2d_get_game_code() {
        record("c2d_get_game_code");
        return System.getProperty("slidemerge.code", "1");
    }

    public static String c2d_get_umeng_channel() {
        record("c2d_get_umeng_channel");
        return System.getProperty("slidemerge.channel", "jvm");
    }

    public static void c2d_exit() {
        record("c2d_exit");
        exitRequested = true;
    }

    /** The rating prompt: a yes on the console reports the rating (off the game's thread). */
    public static void c2d_android_comment(String prompt) {
        record("c2d_android_comment");
        ask(prompt + " [y/N] ", answer -> {
            if (answer.trim().equalsIgnoreCase("y")) {
                new Layer().comment();
            }
        });
    }

    /** The most gold one redemption grants, as on the desktop. */
    static final int MAX_REDEEM_GOLD = 1_000_000;

    /** A typed amount of gold: decimal digits, 1 to MAX_REDEEM_GOLD; anything else grants nothing. */
    static OptionalInt redeemAmount(String typed) {
        String t = typed.trim();
        if (t.isEmpty() || t.length() > 7 || !t.chars().allMatch(c -> c >= '0' && c <= '9')) {
            return OptionalInt.empty();
        }
        int amount = Integer.parseInt(t);
        return amount >= 1 && amount <= MAX_REDEEM_GOLD ? OptionalInt.of(amount) : OptionalInt.empty();
    }

    /** The redeem screen: an amount of gold typed on the console is granted, within the bound. */
    public static void c2d_redeem() {
        record("c2d_redeem");
        ask("Redeem: gold amount (1 to " + MAX_REDEEM_GOLD + ")? ", answer -> {
            OptionalInt amount = redeemAmount(answer);
            if (amount.isPresent()) {
                new Layer().redeemcoin(amount.getAsInt());
            } else {
                System.err.println("Vantor: no amount redeemed");
            }
        });
    }

    interface Answer {
        void take(String line);
    }

    private static void ask(String question, Answer answer) {
        if (System.console() == null) {
            System.err.println("Vantor: no console for \"" + question.trim() + "\"");
            return;
        }
        Thread t = new Thread(() -> {
            System.out.print(question);
            System.out.flush();
            try {
                String line = new BufferedReader(new InputStreamReader(System.in)).readLine();
                if (line != null) {
                    answer.take(line);
                }
            } catch (IOException e) {
                System.err.println("Vantor: " + e);
            }
        }, "VantorPrompt");
        t.setDaemon(true);
        t.start();
    }

    public static void c2d_show_popupad() {
        record("c2d_show_popupad");
    }

    public static void c2d_open_ad() {
        record("c2d_open_ad");
    }

    public static void c2d_close_ad() {
        record("c2d_close_ad");
    }

    public static void c2d_open_ow() {
        record("c2d_open_ow");
    }

    public static void c2d_moregames() {
        record("c2d_moregames");
    }

    public static void c2d_screenshot() {
        record("c2d_screenshot");
    }

    public static int c2d_operator() {
        record("c2d_operator");
        return 0;
    }

    public static void c2d_msgbox(String first, String second) {
        record("c2d_msgbox");
        System.err.println("Vantor: " + first + ": " + second);
    }
}

package com.vantor;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.security.SecureRandom;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Locale;

/**
 * The host methods the game calls (static, looked up by name on every call). This desktop JVM host keeps the
 * settings text and the device identity in a data directory laid out like the native desktop host's, reports
 * the system locale, and asks its questions on the console.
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

    /** Temporary file, forced to disk, renamed over the target, directory forced: old or new, never half. */
    static void writeAtomically(Path target, String text) throws IOException {
        Files.createDirectories(target.getParent());
        Path temp = target.resolveSibling(target.getFileName() + ".tmp");
        try (FileChannel ch = FileChannel.open(temp, StandardOpenOption.CREATE, StandardOpenOption.WRITE,
                StandardOpenOption.TRUNCATE_EXISTING)) {
            ByteBuffer bytes = ByteBuffer.wrap(text.getBytes(StandardCharsets.UTF_8));
            while (bytes.hasRemaining()) {
                ch.write(bytes);
            }
            ch.force(true);
        }
        Files.move(temp, target, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
        try (FileChannel dir = FileChannel.open(target.getParent(), StandardOpenOption.READ)) {
            dir.force(true);
        } catch (IOException ignored) {
            // Some file systems cannot sync a directory; the rename itself is still atomic.
        }
    }

    public static String c2d_read_preferences() {
        record("c2d_read_preferences");
        try {
            return new String(Files.readAllBytes(dataDir().resolve("settings.txt")), StandardCharsets.UTF_8);
        } catch (NoSuchFileException e) {
            return "none";
        } catch (IOException e) {
            // Not "none": that would start afresh over whatever is still stored.
            System.err.println("Vantor: cannot read the settings: " + e);
            return "";
        }
    }

    public static void c2d_write_preferences(String text) {
        record("c2d_write_preferences");
        try {
            writeAtomically(dataDir().resolve("settings.txt"), text);
        } catch (IOException e) {
            System.err.println("Vantor: settings not stored: " + e);
        }
    }

    private static String sessionId;

    public static synchronized String c2d_get_only_id() {
        record("c2d_get_only_id");
        Path file = dataDir().resolve("device-id");
        try {
            String id = new String(Files.readAllBytes(file), StandardCharsets.UTF_8).trim();
            if (!id.isEmpty()) {
                return id;
            }
        } catch (IOException e) {
            // Made below.
        }
        if (sessionId == null) {
            byte[] raw = new byte[16];
            new SecureRandom().nextBytes(raw);
            StringBuilder hex = new StringBuilder();
            for (byte b : raw) {
                hex.append(String.format("%02x", b & 0xff));
            }
            sessionId = hex.toString();
        }
        try {
            writeAtomically(file, sessionId);
        } catch (IOException e) {
            System.err.println("Vantor: device identity not stored: " + e);
        }
        return sessionId;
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

    /** The redeem screen: an amount of gold typed on the console is granted. */
    public static void c2d_redeem() {
        record("c2d_redeem");
        ask("Redeem: gold amount? ", answer -> {
            try {
                new Layer().redeemcoin(Integer.parseInt(answer.trim()));
            } catch (NumberFormatException e) {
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

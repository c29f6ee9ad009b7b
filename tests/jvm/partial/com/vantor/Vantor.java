package com.vantor;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/** A host that keeps the settings in memory only and lacks the identity, language and advertising methods. */
public final class Vantor {
    private Vantor() {}

    public static final List<String> calls = Collections.synchronizedList(new ArrayList<>());
    private static String stored = "none";

    public static String c2d_read_preferences() {
        calls.add("c2d_read_preferences@" + Thread.currentThread().getName());
        return stored;
    }

    public static void c2d_write_preferences(String text) {
        calls.add("c2d_write_preferences@" + Thread.currentThread().getName());
        stored = text;
    }

    /** The wrong signature counts as missing. */
    public static int c2d_get_game_version() {
        return 3;
    }
}

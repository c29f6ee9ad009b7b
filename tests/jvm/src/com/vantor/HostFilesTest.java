package com.vantor;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.Map;
import java.util.OptionalInt;
import java.util.TreeMap;
import java.util.stream.Stream;

/**
 * The Java host's data directory under faults, in a real temporary directory. The tests run as root, and
 * permissions do not stop root, so every unreadable file here is unreadable for another reason: a
 * directory or a FIFO where a file is expected, a symbolic link (a loop, or out of the directory), a path
 * through a regular file (ENOTDIR), or a file over the size cap. Exit code 0 when every case holds.
 */
public final class HostFilesTest {
    private static int failures = 0;

    private static void expect(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) {
            failures++;
        }
    }

    interface Setup {
        void make(Path root, Path data) throws Exception;
    }

    enum Saves { YES, NO }

    static final class Case {
        final String name;
        final Setup setup;
        final Saves saves;
        final String readsAs; // the settings text read back; null: not checked

        Case(String name, Setup setup, Saves saves, String readsAs) {
            this.name = name;
            this.setup = setup;
            this.saves = saves;
            this.readsAs = readsAs;
        }
    }

    private static void write(Path file, String text) throws IOException {
        Files.write(file, text.getBytes(StandardCharsets.UTF_8));
    }

    private static void mkfifo(Path path) throws Exception {
        Process p = new ProcessBuilder("mkfifo", path.toString()).inheritIO().start();
        if (p.waitFor() != 0) {
            throw new IOException("mkfifo " + path);
        }
    }

    private static final String ID = "0123456789abcdef0123456789abcdef";
    private static final String SECRET = "outside-file-4711";

    static List<Case> cases() {
        List<Case> c = new ArrayList<>();
        c.add(new Case("first run in a new directory", (root, data) -> {}, Saves.YES, "none"));
        c.add(new Case("identity and settings stored", (root, data) -> {
            Files.createDirectories(data);
            write(data.resolve("device-id"), ID + "\n");
            write(data.resolve("settings.txt"), "stored text");
        }, Saves.YES, "stored text"));
        c.add(new Case("empty identity file is replaced", (root, data) -> {
            Files.createDirectories(data);
            write(data.resolve("device-id"), "");
        }, Saves.YES, "none"));
        c.add(new Case("identity is a directory", (root, data) -> {
            Files.createDirectories(data.resolve("device-id"));
            write(data.resolve("settings.txt"), "stored text");
        }, Saves.NO, "stored text"));
        c.add(new Case("identity is a FIFO", (root, data) -> {
            Files.createDirectories(data);
            mkfifo(data.resolve("device-id"));
        }, Saves.NO, null));
        c.add(new Case("identity is a symlink loop", (root, data) -> {
            Files.createDirectories(data);
            Files.createSymbolicLink(data.resolve("device-id"), Paths.get("device-id"));
        }, Saves.NO, null));
        c.add(new Case("identity links out of the directory", (root, data) -> {
            Files.createDirectories(data);
            write(root.resolve("outside"), SECRET);
            Files.createSymbolicLink(data.resolve("device-id"), root.resolve("outside"));
        }, Saves.NO, null));
        c.add(new Case("identity over 4 MiB is kept", (root, data) -> {
            Files.createDirectories(data);
            write(data.resolve("device-id"), "x".repeat((4 << 20) + 1));
        }, Saves.NO, null));
        c.add(new Case("data directory path runs through a file (ENOTDIR)", (root, data) -> {
            write(data.getParent(), "a file, not a directory");
        }, Saves.NO, null));
        c.add(new Case("data directory is a regular file", (root, data) -> {
            Files.createDirectories(data.getParent());
            write(data, "a file, not a directory");
        }, Saves.NO, null));
        c.add(new Case("settings over 4 MiB are kept", (root, data) -> {
            Files.createDirectories(data);
            write(data.resolve("device-id"), ID);
            write(data.resolve("settings.txt"), "y".repeat((4 << 20) + 1));
        }, Saves.NO, ""));
        c.add(new Case("settings are a directory", (root, data) -> {
            Files.createDirectories(data.resolve("settings.txt"));
            write(data.resolve("device-id"), ID);
        }, Saves.NO, ""));
        c.add(new Case("settings are a FIFO", (root, data) -> {
            Files.createDirectories(data);
            write(data.resolve("device-id"), ID);
            mkfifo(data.resolve("settings.txt"));
        }, Saves.NO, ""));
        c.add(new Case("settings link out of the directory", (root, data) -> {
            Files.createDirectories(data);
            write(data.resolve("device-id"), ID);
            write(root.resolve("outside"), SECRET);
            Files.createSymbolicLink(data.resolve("settings.txt"), root.resolve("outside"));
        }, Saves.NO, ""));
        // The old fixed temporary name: a link planted there must not be written through.
        c.add(new Case("planted link at the old temporary name", (root, data) -> {
            Files.createDirectories(data);
            write(data.resolve("device-id"), ID);
            write(root.resolve("outside"), SECRET);
            Files.createSymbolicLink(data.resolve("settings.txt.tmp"), root.resolve("outside"));
            Files.createSymbolicLink(data.resolve("device-id.tmp"), root.resolve("outside"));
        }, Saves.YES, "none"));
        return c;
    }

    /** Every entry below root, with its content for regular files and its target for links. */
    static Map<String, String> snapshot(Path root) throws IOException {
        Map<String, String> m = new TreeMap<>();
        try (Stream<Path> all = Files.walk(root)) {
            for (Path p : (Iterable<Path>) all::iterator) {
                String key = root.relativize(p).toString();
                if (Files.isSymbolicLink(p)) {
                    m.put(key, "link " + Files.readSymbolicLink(p));
                } else if (Files.isRegularFile(p, LinkOption.NOFOLLOW_LINKS)) {
                    byte[] bytes = Files.readAllBytes(p);
                    m.put(key, bytes.length > 64 ? "file of " + bytes.length + " bytes"
                            : new String(bytes, StandardCharsets.UTF_8));
                } else {
                    m.put(key, Files.isDirectory(p, LinkOption.NOFOLLOW_LINKS) ? "dir" : "other");
                }
            }
        }
        return m;
    }

    static void removeAll(Path root) throws IOException {
        try (Stream<Path> all = Files.walk(root)) {
            all.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
        }
    }

    static void run(Case c) throws Exception {
        Path root = Files.createTempDirectory("slidemerge-host-");
        try {
            Path data = root.resolve("home").resolve("data");
            c.setup.make(root, data);
            Map<String, String> before = snapshot(root);
            List<String> log = new ArrayList<>();
            HostFiles files = new HostFiles(data, log::add);

            // The calls the store makes on a first run, twice over: read, identity, write, read, identity.
            String read = files.readSettings();
            String id = files.identity();
            files.writeSettings("new text");
            files.readSettings();
            expect(files.identity().equals(id), c.name + ": one identity for the whole run");
            expect(!id.isEmpty() && !id.contains(SECRET), c.name + ": identity " + id.substring(0,
                    Math.min(id.length(), 40)));
            if (c.readsAs != null) {
                expect(read.equals(c.readsAs), c.name + ": settings read as \"" + c.readsAs + "\"");
            }
            expect(!read.contains(SECRET), c.name + ": nothing read through a link");

            Map<String, String> after = snapshot(root);
            long noSaving = log.stream().filter(l -> l.endsWith("this run saves nothing")).count();
            if (c.saves == Saves.YES) {
                expect(noSaving == 0, c.name + ": saves (log " + log + ")");
                expect("new text".equals(after.get("home/data/settings.txt")), c.name + ": settings written");
                expect(after.get("home/data/device-id").trim().equals(id), c.name + ": identity stored");
                String mode = PosixFilePermissions.toString(Files.getPosixFilePermissions(data));
                expect(mode.equals("rwx------") || before.containsKey("home/data"),
                        c.name + ": data directory owner-only (" + mode + ")");
            } else {
                expect(noSaving == 1, c.name + ": says once that it saves nothing (log " + log + ")");
                // The lock file is the one thing a run may add.
                after.remove("home/data/instance.lock");
                expect(after.equals(before), c.name + ": no file changed (" + before + " -> " + after + ")");
            }
            expect(after.keySet().stream().noneMatch(k -> k.endsWith(".tmp") && !before.containsKey(k)),
                    c.name + ": no temporary file left (" + after.keySet() + ")");
            expect(!after.containsValue(SECRET) || before.containsValue(SECRET),
                    c.name + ": nothing written through a link");
            expect(SECRET.equals(after.getOrDefault("outside", SECRET)), c.name + ": outside file untouched");
        } finally {
            removeAll(root);
        }
    }

    /** A second copy on the same directory keeps its hands off while the first holds the lock. */
    static void secondCopy() throws Exception {
        Path root = Files.createTempDirectory("slidemerge-host-");
        try {
            Path data = root.resolve("data");
            HostFiles first = new HostFiles(data, line -> {});
            String id = first.identity();
            first.writeSettings("first");
            List<String> log = new ArrayList<>();
            HostFiles second = new HostFiles(data, log::add);
            expect(second.identity().equals(id), "second copy: reads the stored identity");
            second.writeSettings("second");
            expect(second.readSettings().equals("first"), "second copy: writes nothing");
            expect(log.size() == 1 && log.get(0).contains("another copy"), "second copy: says so once " + log);
            first.writeSettings("first again");
            expect(first.readSettings().equals("first again"), "first copy: still saves");
        } finally {
            removeAll(root);
        }
    }

    static void redeemBounds() {
        Object[][] rows = {
            {"1", 1}, {"1000000", 1000000}, {" 250 ", 250}, {"0", null}, {"-5", null}, {"1000001", null},
            {"2147483647", null}, {"99999999999", null}, {"12abc", null}, {"", null}, {"+7", null}, {"1e3", null},
        };
        for (Object[] row : rows) {
            OptionalInt got = Vantor.redeemAmount((String) row[0]);
            boolean ok = row[1] == null ? got.isEmpty() : got.isPresent() && got.getAsInt() == (Integer) row[1];
            expect(ok, "redeem \"" + row[0] + "\" grants " + row[1]);
        }
    }

    public static void main(String[] args) throws Exception {
        for (Case c : cases()) {
            run(c);
        }
        secondCopy();
        redeemBounds();
        System.out.println(failures == 0 ? "PASSED" : "FAILED (" + failures + ")");
        System.exit(failures == 0 ? 0 : 1);
    }
}

package com.vantor;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.channels.FileLock;
import java.nio.channels.OverlappingFileLockException;
import java.nio.channels.SeekableByteChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.PosixFilePermissions;
import java.security.SecureRandom;
import java.util.Set;
import java.util.function.Consumer;

/**
 * The host's files in its data directory: the settings text, the device identity and the lock that keeps
 * one copy of the game per directory. Whatever cannot be read as ours is kept as it is: the run goes on
 * without saving and says why once, so a damaged or foreign file is never replaced by the defaults.
 */
final class HostFiles {
    static final String SETTINGS = "settings.txt";
    static final String IDENTITY = "device-id";
    static final String LOCK = "instance.lock";
    /** Far above anything the game writes; a larger file is not ours. */
    static final long MAX_READ = 4L << 20;

    private static final SecureRandom random = new SecureRandom();

    private final Path dir;
    private final Consumer<String> log;
    private boolean started;
    private FileChannel lockChannel; // held, with its lock, for as long as this object lives
    private String noSavingReason;   // set: this run changes no file
    private String identity;
    private boolean identityStored;

    HostFiles(Path dir, Consumer<String> log) {
        this.dir = dir;
        this.log = log;
    }

    /** The settings text; "none" when there is none; "" when it exists but cannot be read. */
    synchronized String readSettings() {
        start();
        try {
            return new String(readCapped(dir.resolve(SETTINGS)), StandardCharsets.UTF_8);
        } catch (NoSuchFileException e) {
            return "none";
        } catch (IOException e) {
            // Not "none": that would start afresh over whatever is still stored.
            runWithoutSaving("the settings cannot be read (" + e.getMessage() + ")");
            return "";
        }
    }

    synchronized void writeSettings(String text) {
        identity();
        if (noSavingReason != null || !identityStored) {
            return;
        }
        try {
            writeAtomically(dir.resolve(SETTINGS), text);
        } catch (IOException e) {
            log.accept("Vantor: settings not stored: " + e);
        }
    }

    /** The same identity for the whole run; a new one is made only when no identity file exists. */
    synchronized String identity() {
        start();
        if (identity != null) {
            return identity;
        }
        Path file = dir.resolve(IDENTITY);
        boolean replace = false;
        try {
            String stored = new String(readCapped(file), StandardCharsets.UTF_8).trim();
            if (!stored.isEmpty()) {
                identity = stored;
                identityStored = true;
                return identity;
            }
            // An empty file (made by hand, or by a copy that died) holds no identity: replaced, as the
            // desktop host does.
            replace = true;
        } catch (NoSuchFileException e) {
            // The first run in this directory.
        } catch (IOException e) {
            identity = freshIdentity();
            runWithoutSaving("the device identity cannot be read (" + e.getMessage() + ")");
            return identity;
        }
        identity = freshIdentity();
        if (noSavingReason == null) {
            try {
                if (replace) {
                    writeAtomically(file, identity);
                } else {
                    writeNew(file, identity);
                }
                identityStored = true;
            } catch (IOException e) {
                runWithoutSaving("the device identity cannot be stored (" + e + ")");
            }
        }
        return identity;
    }

    private void start() {
        if (started) {
            return;
        }
        started = true;
        try {
            Files.createDirectories(dir, PosixFilePermissions.asFileAttribute(
                    PosixFilePermissions.fromString("rwx------")));
            lockChannel = FileChannel.open(dir.resolve(LOCK),
                    Set.of(StandardOpenOption.CREATE, StandardOpenOption.WRITE, LinkOption.NOFOLLOW_LINKS),
                    PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rw-------")));
            FileLock lock;
            try {
                lock = lockChannel.tryLock();
            } catch (OverlappingFileLockException e) {
                lock = null; // this JVM holds it already, for another copy of the game
            }
            if (lock == null) {
                lockChannel.close();
                lockChannel = null;
                runWithoutSaving("another copy of the game is using " + dir);
            }
        } catch (IOException e) {
            runWithoutSaving("the data directory " + dir + " cannot be used (" + e + ")");
        }
    }

    private void runWithoutSaving(String reason) {
        if (noSavingReason == null) {
            noSavingReason = reason;
            log.accept("Vantor: " + reason + "; this run saves nothing");
        }
    }

    private static String freshIdentity() {
        byte[] raw = new byte[16];
        random.nextBytes(raw);
        StringBuilder hex = new StringBuilder();
        for (byte b : raw) {
            hex.append(String.format("%02x", b & 0xff));
        }
        return hex.toString();
    }

    /**
     * A regular file's bytes, at most MAX_READ of them. Anything else (a directory, a FIFO, a device, a
     * symbolic link) is refused before it is opened: opening a FIFO would wait for a writer forever.
     */
    static byte[] readCapped(Path file) throws IOException {
        BasicFileAttributes attributes =
                Files.readAttributes(file, BasicFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
        if (!attributes.isRegularFile()) {
            throw new FileSystemException(file.toString(), null, "not a regular file");
        }
        if (attributes.size() > MAX_READ) {
            throw new FileSystemException(file.toString(), null, "larger than " + MAX_READ + " bytes");
        }
        try (SeekableByteChannel ch = Files.newByteChannel(file,
                Set.of(StandardOpenOption.READ, LinkOption.NOFOLLOW_LINKS))) {
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            ByteBuffer buffer = ByteBuffer.allocate(65536);
            while (ch.read(buffer) >= 0) {
                if (out.size() + buffer.position() > MAX_READ) {
                    throw new FileSystemException(file.toString(), null, "larger than " + MAX_READ + " bytes");
                }
                out.write(buffer.array(), 0, buffer.position());
                buffer.clear();
            }
            return out.toByteArray();
        }
    }

    /** A temporary file of a name no one else has, created here, never through a link; deleted on failure. */
    private static Path writeTemp(Path target, String text) throws IOException {
        for (int attempt = 0; ; attempt++) {
            Path temp = target.resolveSibling(target.getFileName() + "." + freshIdentity() + ".tmp");
            FileChannel ch;
            try {
                ch = FileChannel.open(temp,
                        Set.of(StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE,
                                LinkOption.NOFOLLOW_LINKS),
                        PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rw-------")));
            } catch (FileAlreadyExistsException e) {
                if (attempt < 8) {
                    continue;
                }
                throw e;
            }
            try (FileChannel c = ch) {
                ByteBuffer bytes = ByteBuffer.wrap(text.getBytes(StandardCharsets.UTF_8));
                while (bytes.hasRemaining()) {
                    c.write(bytes);
                }
                c.force(true);
            } catch (IOException e) {
                Files.deleteIfExists(temp);
                throw e;
            }
            return temp;
        }
    }

    /** Old or new, never half: the temporary file renamed over the target (a link there is replaced). */
    static void writeAtomically(Path target, String text) throws IOException {
        Path temp = writeTemp(target, text);
        try {
            Files.move(temp, target, StandardCopyOption.ATOMIC_MOVE);
        } catch (IOException e) {
            Files.deleteIfExists(temp);
            throw e;
        }
        syncDirectory(target.getParent());
    }

    /** Like writeAtomically, but only where nothing is yet: the first identity stays. */
    private static void writeNew(Path target, String text) throws IOException {
        Path temp = writeTemp(target, text);
        try {
            Files.createLink(target, temp);
        } finally {
            Files.deleteIfExists(temp);
        }
        syncDirectory(target.getParent());
    }

    private static void syncDirectory(Path dir) {
        try (FileChannel ch = FileChannel.open(dir, StandardOpenOption.READ)) {
            ch.force(true);
        } catch (IOException ignored) {
            // Some file systems cannot sync a directory; the rename itself is still atomic.
        }
    }
}

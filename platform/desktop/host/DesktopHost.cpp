#include "DesktopHost.h"
#include "Fd.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "HostInbox.h"
#include "ServicesLog.h"

#ifndef SLIDEMERGE_CHANNEL
#error "SLIDEMERGE_CHANNEL must come from the build"
#endif

namespace desktop {

namespace fs = std::filesystem;

namespace {

bool fail(std::string* error, const std::string& what) {
    if (error != nullptr) {
        *error = what + ": " + std::strerror(errno);
    }
    return false;
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool syncDirectory(const fs::path& dir) {
    Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

std::string randomHex(std::size_t bytes);

std::string randomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    std::size_t got = 0;
    while (got < bytes) {
        const ssize_t n = ::getrandom(raw.data() + got, bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // No kernel randomness at all: fall back on what varies between machines and runs.
            std::random_device device;
            for (; got < bytes; ++got) {
                raw[got] = static_cast<char>(device());
            }
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const char c : raw) {
        hex.push_back(kHex[(static_cast<unsigned char>(c) >> 4) & 0xf]);
        hex.push_back(kHex[static_cast<unsigned char>(c) & 0xf]);
    }
    return hex;
}

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

} // namespace

bool writeFileAtomically(const fs::path& target, std::string_view text, std::string* error,
                         const std::function<void()>& beforeRename, DirectorySync directorySync) {
    fs::path dir = target.parent_path();
    if (dir.empty()) {
        dir = ".";
    }
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        if (error != nullptr) {
            *error = "not replacing " + target.string() + ": not a regular file";
        }
        return false;
    }
    // A name of its own: two writers never share a temporary file, and nothing planted under a guessable
    // name (a link above all) is ever opened.
    fs::path temp;
    Fd fd(-1);
    for (int attempt = 0; attempt < 16 && fd.get() < 0; ++attempt) {
        temp = target;
        temp += "." + randomHex(6) + ".tmp";
        fd.reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.get() < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd.get() < 0) {
        return fail(error, "cannot create " + temp.string());
    }
    const auto discard = [&](const std::string& what) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail(error, what);
    };
    if (!writeAll(fd.get(), text)) {
        return discard("cannot write " + temp.string());
    }
    if (::fsync(fd.get()) != 0) {
        return discard("cannot sync " + temp.string());
    }
    if (::close(fd.release()) != 0) {
        return discard("cannot close " + temp.string());
    }
    if (beforeRename) {
        beforeRename();
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        return discard("cannot replace " + target.string());
    }
    if (directorySync == DirectorySync::Now && !syncDirectory(dir)) {
        return fail(error, "cannot sync " + dir.string());
    }
    return true;
}

DataFile readDataFile(const fs::path& path, std::size_t maxBytes, Links links) {
    DataFile file;
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer for ever.
    Fd fd(
        ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0)));
    if (fd.get() < 0) {
        if (errno == ELOOP && links == Links::Refuse) {
            file.why = "cannot read " + path.string() + ": a symbolic link, left alone";
            return file;
        }
        file.missing = errno == ENOENT;
        file.why = "cannot read " + path.string() + ": " + std::strerror(errno);
        return file;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        file.why = "cannot read " + path.string() + ": " + std::strerror(errno);
        return file;
    }
    if (!S_ISREG(st.st_mode)) {
        file.why = "cannot read " + path.string() + ": not a regular file";
        return file;
    }
    const auto tooLarge = [&] {
        file.tooLarge = true;
        file.why = "cannot read " + path.string() + ": larger than " + std::to_string(maxBytes) + " bytes";
        return file;
    };
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        return tooLarge();
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            file.why = "cannot read " + path.string() + ": " + std::strerror(errno);
            return file;
        }
        if (n == 0) {
            break;
        }
        // The file may grow while it is read.
        if (text.size() + static_cast<std::size_t>(n) > maxBytes) {
            return tooLarge();
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    file.text = std::move(text);
    return file;
}

bool ensureDataDirectory(const fs::path& dir, std::string* error) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return true;
    }
    // Component by component, each one made 0700: the data is the player's alone, whatever the umask.
    fs::path sofar;
    for (const auto& part : dir) {
        sofar /= part;
        if (::mkdir(sofar.c_str(), 0700) == 0 || errno == EEXIST) {
            continue;
        }
        if (error != nullptr) {
            *error = "cannot create " + sofar.string() + ": " + std::strerror(errno);
        }
        return false;
    }
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (error != nullptr) {
            *error = "cannot create " + dir.string() + ": not a directory";
        }
        return false;
    }
    return true;
}

std::optional<DataDirLock> DataDirLock::acquire(const fs::path& dir, bool* busy, std::string* why) {
    *busy = false;
    std::string error;
    if (!ensureDataDirectory(dir, &error)) {
        *why = error;
        return std::nullopt;
    }
    const fs::path path = dir / kFile;
    // Never through a link, never truncated: the file only carries the lock. On a read-only directory an
    // existing lock file is still locked, read only.
    Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (fd.get() < 0 && (errno == EROFS || errno == EACCES)) {
        fd.reset(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    }
    if (fd.get() < 0) {
        *why = "cannot open " + path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        *busy = errno == EWOULDBLOCK;
        *why = "cannot lock " + path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return DataDirLock(fd.release());
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void DataDirLock::removeStaleTemporaries(const fs::path& dir) const {
    // Exactly the names writeFileAtomically and deviceId make: FILE.<12 hex digits>.tmp.
    const auto ours = [](const std::string& name) {
        for (const char* file : {DesktopHost::kSettingsFile, DesktopHost::kDeviceIdFile, "window.txt",
                                 "desktop.txt", "redeem-codes.txt"}) {
            const std::string prefix = std::string(file) + ".";
            if (name.size() != prefix.size() + 12 + 4 || name.rfind(prefix, 0) != 0 ||
                name.compare(name.size() - 4, 4, ".tmp") != 0) {
                continue;
            }
            const std::string hex = name.substr(prefix.size(), 12);
            return hex.find_first_not_of("0123456789abcdef") == std::string::npos;
        }
        return false;
    };
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (ours(it->path().filename().string()) && it->symlink_status(ec).type() == fs::file_type::regular) {
            ::unlink(it->path().c_str());
        }
    }
}

std::string mapLocaleTag(std::string_view locale) {
    const auto cut = locale.find_first_of(".@");
    const std::string_view tag = cut == std::string_view::npos ? locale : locale.substr(0, cut);
    if (tag == "zh_CN") {
        return "zh-cn";
    }
    if (tag == "zh_TW") {
        return "zh-tw";
    }
    if (tag == "zh_HK") {
        return "zh-hk";
    }
    return std::string(tag);
}

std::string languageFromEnvironment(const std::function<const char*(const char*)>& getEnv) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getEnv(name);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        std::string_view v(value);
        if (std::string_view(name) == "LANGUAGE") {
            // A priority list; its first non-empty entry is the wish.
            const auto first = v.find_first_not_of(':');
            if (first == std::string_view::npos) {
                continue;
            }
            v = v.substr(first);
            v = v.substr(0, v.find(':'));
        }
        std::string mapped = mapLocaleTag(v);
        if (!mapped.empty()) {
            return mapped;
        }
    }
    return "en";
}

fs::path DesktopHost::defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        return fs::path(xdg) / "slidemerge";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return fs::path(home) / ".local" / "share" / "slidemerge";
    }
    return fs::path(".slidemerge");
}

DesktopHost::DesktopHost(fs::path dataDir, std::string language)
    : dataDir_(std::move(dataDir)),
      language_(language.empty() ? languageFromEnvironment([](const char* n) { return std::getenv(n); })
                                 : std::move(language)) {}

DesktopHost::~DesktopHost() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (writer_.joinable()) {
        writer_.join();
    }
    reportWriteFailure();
}

std::shared_ptr<DesktopHost> DesktopHost::install(const fs::path& dataDir, const std::string& language) {
    auto desktopHost = std::make_shared<DesktopHost>(dataDir.empty() ? defaultDataDir() : dataDir, language);
    host::installHost(desktopHost);
    return desktopHost;
}

std::optional<std::string> DesktopHost::readSettings() const {
    {
        // What this run handed over is what the host keeps, written or not yet.
        std::lock_guard lock(mutex_);
        if (latest_) {
            return latest_;
        }
    }
    DataFile file = readDataFile(dataDir_ / kSettingsFile);
    settingsReadAsFile_ = file.text.has_value() || file.tooLarge;
    if (file.missing) {
        return std::nullopt;
    }
    if (!file.text) {
        // Not "none": that would start afresh and overwrite what may still be there.
        services::log("%s", file.why.c_str());
        return std::string();
    }
    return file.text;
}

bool DesktopHost::writeSettings(std::string_view text) {
    if (sessionOnly_) {
        return false; // said once, when the identity failed
    }
    std::string error;
    if (!ensureDataDirectory(dataDir_, &error) ||
        !writeFileAtomically(dataDir_ / kSettingsFile, text, &error)) {
        services::log("settings not stored: %s", error.c_str());
        return false;
    }
    return true;
}

void DesktopHost::saveSettings(std::string text) {
    reportWriteFailure();
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        latest_ = text;
        ++handed_;
        if (sessionOnly_) {
            settled_ =
                handed_; // nothing of this run is stored: nobody waits for it (said once, at the start)
            storedThrough_ = handed_;
            return;
        }
        // A text already waiting means the writer has been woken for it: the flushes of one move come in
        // dozens, and each wake-up is a system call.
        wake = !pending_;
        pending_ = std::move(text); // an older text still waiting is never written now
        pendingTicket_ = handed_;
        if (!writer_.joinable()) {
            writer_ = std::thread([this] { writerLoop(); });
        }
    }
    if (wake) {
        wake_.notify_one();
    }
}

void DesktopHost::waitForWrites() {
    {
        std::unique_lock lock(mutex_);
        if (pending_) {
            urgent_ = true;
            wake_.notify_one();
        }
        // Until the writer has let go of every name it made: the directory may go next (a replay's scratch).
        idle_.wait(lock, [this] { return !pending_ && !writing_ && !tidying_; });
    }
    reportWriteFailure();
}

std::uint64_t DesktopHost::savesHanded() const {
    std::lock_guard lock(mutex_);
    return handed_;
}

void DesktopHost::waitForSave(std::uint64_t ticket) {
    std::unique_lock lock(mutex_);
    if (settled_ >= ticket) {
        return;
    }
    // The text waiting (if any) is the newest, so at least as new as the ticket's.
    if (pending_) {
        urgent_ = true;
        wake_.notify_one();
    }
    idle_.wait(lock, [&] { return settled_ >= ticket; });
}

void DesktopHost::writerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stop_ || directoryUnsynced_; });
        if (!pending_) {
            if (!directoryUnsynced_) {
                return; // stopping, and everything is written
            }
            // After the waiters were let go: the rename is what a kill can see, this is for a power loss.
            // A newer text already waiting is renamed first and this one sync covers both.
            directoryUnsynced_ = false;
            lock.unlock();
            const bool synced = syncDirectory(dataDir_);
            lock.lock();
            if (!synced) {
                failure_ = "cannot sync " + dataDir_.string();
            }
            continue;
        }
        // The rest of the burst replaces this text; one write stores the last.
        wake_.wait_for(lock, kGatherTime, [this] { return urgent_ || stop_; });
        urgent_ = false;
        std::string text = std::move(*pending_);
        pending_.reset();
        const std::uint64_t ticket = pendingTicket_;
        // Flushes often hand over the text already on disk (a setting set to what it was): nothing to write.
        if (stored_ == text) {
            settled_ = ticket;
            storedThrough_ = ticket;
            idle_.notify_all();
            continue;
        }
        writing_ = true;
        lock.unlock();
        std::string error;
        const fs::path target = dataDir_ / kSettingsFile;
        // The rename would free the older document's file while the waiters wait; a second name for it,
        // under a temporary name the next start clears after a kill, puts that after they are let go.
        fs::path older;
        const auto keepOlder = [&] {
            older = target;
            older += "." + randomHex(6) + ".tmp";
            if (::link(target.c_str(), older.c_str()) != 0) {
                older.clear();
            }
        };
        const bool stored = ensureDataDirectory(dataDir_, &error) &&
                            writeFileAtomically(target, text, &error, keepOlder, DirectorySync::Later);
        lock.lock();
        writing_ = false;
        settled_ = ticket;
        if (stored) {
            stored_ = std::move(text);
            directoryUnsynced_ = true;
            storedThrough_ = ticket;
        } else {
            stored_.reset();
            lastFailure_ = error;
            if (firstFailure_.empty()) {
                firstFailure_ = error;
            }
            failure_ = std::move(error);
        }
        if (!older.empty()) {
            tidying_ = true;
            idle_.notify_all();
            lock.unlock();
            ::unlink(older.c_str());
            lock.lock();
            tidying_ = false;
        }
        idle_.notify_all();
    }
}

void DesktopHost::reportWriteFailure() {
    std::string failure;
    {
        std::lock_guard lock(mutex_);
        failure = std::exchange(failure_, {});
    }
    // Logged here, on the caller's thread: the log belongs to the game's thread.
    if (!failure.empty()) {
        services::log("settings not stored: %s", failure.c_str());
        if (onWriteFailure && !std::exchange(failureTold_, true)) {
            onWriteFailure(failure);
        }
    }
}

std::string DesktopHost::saveFailure(std::uint64_t ticket) const {
    std::lock_guard lock(mutex_);
    return storedThrough_ >= ticket ? std::string() : lastFailure_;
}

std::string DesktopHost::firstFailure() const {
    std::lock_guard lock(mutex_);
    return firstFailure_;
}

std::optional<std::string> DesktopHost::storedDeviceId() const {
    const DataFile file = readDataFile(dataDir_ / kDeviceIdFile, 4096);
    if (!file.text) {
        return std::nullopt;
    }
    std::string id = trimmed(*file.text);
    if (id.empty()) {
        return std::nullopt;
    }
    return id;
}

std::string DesktopHost::sessionOnly(const std::string& why) {
    services::log("device identity %s; the settings of this run are kept in memory only", why.c_str());
    {
        std::lock_guard lock(mutex_);
        sessionOnly_ = true;
    }
    identity_ = randomHex(16);
    return *identity_;
}

std::string DesktopHost::deviceId() {
    if (identity_) {
        return *identity_;
    }
    const fs::path target = dataDir_ / kDeviceIdFile;
    const DataFile file = readDataFile(target, 4096);
    if (file.text) {
        if (std::string id = trimmed(*file.text); !id.empty()) {
            identity_ = std::move(id);
            return *identity_;
        }
    } else if (!file.missing) {
        // It is there but cannot be read now (permissions, a FIFO...): a new identity would make every stored
        // setting undecipherable for ever.
        return sessionOnly("unreadable (" + file.why + ")");
    }
    std::string error;
    if (!ensureDataDirectory(dataDir_, &error)) {
        return sessionOnly("not stored (" + error + ")");
    }
    const std::string fresh = randomHex(16);
    if (!file.text) {
        // Written aside and linked into place: the link fails if another process made one meanwhile, and
        // the identity in place is never half written. The aside name goes in every case.
        fs::path temp = target;
        temp += "." + randomHex(6) + ".tmp";
        Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.get() < 0) {
            return sessionOnly("not stored (cannot create " + temp.string() + ": " + std::strerror(errno) +
                               ")");
        }
        const bool written =
            writeAll(fd.get(), fresh) && ::fsync(fd.get()) == 0 && ::close(fd.release()) == 0;
        const int writeErrno = errno;
        const bool linked = written && ::link(temp.c_str(), target.c_str()) == 0;
        const int linkErrno = errno;
        ::unlink(temp.c_str());
        if (!written) {
            return sessionOnly("not stored (cannot write " + temp.string() + ": " +
                               std::strerror(writeErrno) + ")");
        }
        if (!linked && linkErrno != EEXIST) {
            return sessionOnly("not stored (cannot link " + target.string() + ": " +
                               std::strerror(linkErrno) + ")");
        }
    } else {
        // An empty identity file (made by hand) is replaced: nothing can be stored under it.
        if (!writeFileAtomically(target, fresh, &error)) {
            return sessionOnly("not stored (" + error + ")");
        }
    }
    syncDirectory(dataDir_);
    // What is in place now is the identity: ours, or the one another process stored first.
    if (auto id = storedDeviceId()) {
        identity_ = std::move(id);
        return *identity_;
    }
    return sessionOnly("not stored (cannot read back " + target.string() + ")");
}

void DesktopHost::answerRating() {
    HostInbox::shared().postComment();
}

void DesktopHost::answerRedeem(int amount) {
    HostInbox::shared().postRedeemCoin(amount);
}

std::optional<std::string> DesktopHost::readPreferences(host::Charset) {
    return readSettings().value_or("none");
}

std::optional<std::string> DesktopHost::onlyId(host::Charset) {
    return deviceId();
}

std::optional<std::string> DesktopHost::gameLanguage() {
    return language_;
}

std::optional<std::string> DesktopHost::gameVersion() {
    return SLIDEMERGE_VERSION_NAME;
}

std::optional<std::string> DesktopHost::gameCode() {
    return SLIDEMERGE_VERSION_CODE;
}

std::optional<std::string> DesktopHost::umengChannel() {
    return SLIDEMERGE_CHANNEL;
}

std::optional<std::string> DesktopHost::keepUnreadableSettingsAside() {
    {
        std::lock_guard lock(mutex_);
        if (sessionOnly_ || latest_ || !settingsReadAsFile_) {
            return std::nullopt;
        }
    }
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const fs::path target = dataDir_ / kSettingsFile;
    // A second name first, never over another kept file; then the old name goes.
    for (int n = 1; n < 100; ++n) {
        const std::string name =
            std::string("settings.damaged-") + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".txt";
        if (::link(target.c_str(), (dataDir_ / name).c_str()) == 0) {
            if (::unlink(target.c_str()) != 0) {
                ::unlink((dataDir_ / name).c_str());
                break;
            }
            syncDirectory(dataDir_);
            settingsReadAsFile_ = false;
            return name;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    services::log("cannot keep %s aside: %s", target.c_str(), std::strerror(errno));
    return std::nullopt;
}

bool DesktopHost::writePreferences(const std::string& text) {
    saveSettings(text);
    return true;
}

bool DesktopHost::comment(const std::string& prompt) {
    if (onRatingPrompt) {
        onRatingPrompt(prompt);
    } else {
        services::log("desktop host: rating prompt \"%s\"", prompt.c_str());
    }
    return true;
}

bool DesktopHost::messageBox(const std::string& first, const std::string& second) {
    services::log("desktop host: message \"%s\" \"%s\"", first.c_str(), second.c_str());
    return true;
}

bool DesktopHost::exitGame() {
    if (onExit) {
        onExit();
    } else {
        services::log("desktop host: exit requested");
    }
    return true;
}

bool DesktopHost::redeem() {
    if (onRedeemScreen) {
        onRedeemScreen();
    } else {
        services::log("desktop host: redeem screen requested");
    }
    return true;
}

bool DesktopHost::doesNothing(const char* method) {
    services::log("desktop host: %s does nothing here", method);
    return true;
}

} // namespace desktop

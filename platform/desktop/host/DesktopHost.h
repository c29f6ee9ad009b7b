#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "HostCalls.h"

// The desktop's answer to the host's Java side: the settings text and the device identity live in the data
// directory, the language comes from the environment, the versions from the build. Advertising does nothing.
namespace desktop {

// Writes the file so that a crash at any moment leaves either the old or the new text: a temporary file of
// its own name in the same directory (created exclusively, never through a link), fsync, rename over the
// target, fsync of the directory (unless the caller does it later: the data is synced before the rename,
// so a power loss before that leaves the complete older text). A target that is there but is not a regular
// file (a link, a FIFO, a device) is left alone: the write fails. beforeRename runs after the temporary file
// is synced (a seam for crash tests). false with errno-based text in error on failure; no temporary file
// is left then.
enum class DirectorySync { Now, Later };
bool writeFileAtomically(const std::filesystem::path& target, std::string_view text,
                         std::string* error = nullptr, const std::function<void()>& beforeRename = {},
                         DirectorySync directorySync = DirectorySync::Now);

// The data files are about a kilobyte; anything far larger is not one of ours.
inline constexpr std::size_t kMaxDataFileBytes = 4u << 20;

struct DataFile {
    std::optional<std::string> text; // the whole file; nullopt when it could not be read
    bool missing = false;            // it does not exist (ENOENT): the only failure that means "never stored"
    bool tooLarge = false;           // a regular file, larger than asked for
    std::string why;                 // why it could not be read, for a log line
};

// Reads a regular file whole without ever blocking: a FIFO, a device, a directory or a file larger than
// maxBytes is unreadable, and so is a symbolic link unless links are followed (a data file never is one:
// what the link points at is not the game's to overwrite).
enum class Links { Follow, Refuse };
DataFile readDataFile(const std::filesystem::path& path, std::size_t maxBytes = kMaxDataFileBytes,
                      Links links = Links::Refuse);

// Creates the directory and any missing parents, private to the user (0700).
bool ensureDataDirectory(const std::filesystem::path& dir, std::string* error = nullptr);

// One copy of the game per data directory: an exclusive lock on its lock file, which the kernel drops when
// the process ends however it ends.
class DataDirLock {
public:
    static constexpr const char* kFile = "lock";

    // The lock, or nullopt with the reason in why; busy tells that another process holds it.
    static std::optional<DataDirLock> acquire(const std::filesystem::path& dir, bool* busy, std::string* why);

    DataDirLock(DataDirLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    DataDirLock& operator=(DataDirLock&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    DataDirLock(const DataDirLock&) = delete;
    ~DataDirLock();

    // Removes the temporary files of writes that a kill interrupted. Only the holder of the lock may: no
    // other copy is writing then.
    void removeStaleTemporaries(const std::filesystem::path& dir) const;

private:
    explicit DataDirLock(int fd) : fd_(fd) {}
    int fd_;
};

// zh_CN -> "zh-cn", zh_TW -> "zh-tw", zh_HK -> "zh-hk" (any codeset or modifier); anything else as given,
// without its codeset and modifier.
std::string mapLocaleTag(std::string_view locale);

// The first of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES, LANG that is set and not empty, mapped;
// "en" when none is.
std::string languageFromEnvironment(const std::function<const char*(const char*)>& getEnv);

class DesktopHost final : public host::HostCalls {
public:
    static constexpr const char* kSettingsFile = "settings.txt";
    static constexpr const char* kDeviceIdFile = "device-id";

    // $XDG_DATA_HOME/slidemerge, or ~/.local/share/slidemerge.
    static std::filesystem::path defaultDataDir();

    // An empty language means: from the environment. The directory is created when first written.
    explicit DesktopHost(std::filesystem::path dataDir, std::string language = {});
    // Writes what is still pending.
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Makes a host for this data directory (empty: the default one) and installs it as the process's host.
    static std::shared_ptr<DesktopHost> install(const std::filesystem::path& dataDir,
                                                const std::string& language);

    const std::filesystem::path& dataDir() const { return dataDir_; }
    const std::string& language() const { return language_; }

    // The stored settings text, or the last one handed to saveSettings by this host; nullopt when nothing was
    // ever stored. "" when the file is there but cannot be read.
    std::optional<std::string> readSettings() const;
    // Stores the text now, on the calling thread.
    bool writeSettings(std::string_view text);
    // The game's flush: hands the text to the writer thread and returns. The writer stores the newest text
    // it has been given, a moment (kGatherTime) after the first one it has not stored: the flushes of one
    // move come in a burst, and older texts still waiting are dropped.
    void saveSettings(std::string text);
    // Returns when everything handed to saveSettings is stored (or failed) and the writer has no file of its
    // own left in the directory; what waits is written at once.
    void waitForWrites();
    // How many texts saveSettings has been handed so far: a ticket for what the caller has saved by now.
    std::uint64_t savesHanded() const;
    // Returns when the text of that ticket, or a newer one, is stored (or failed): other threads may go on
    // saving meanwhile. What waits is written at once.
    void waitForSave(std::uint64_t ticket);
    // Logs, on the calling thread (the game's: the log is its), the writer's last failure not yet logged, and
    // tells onWriteFailure the first time.
    void reportWriteFailure();
    // Why the text of that ticket (or a newer one) is not on disk, once its wait is over; empty when it is.
    std::string saveFailure(std::uint64_t ticket) const;
    // The first failure of this run, empty for none.
    std::string firstFailure() const;
    std::function<void(const std::string& why)> onWriteFailure;
    static constexpr std::chrono::milliseconds kGatherTime{5};

    // The device identity, made (random) and stored when there is none, the same ever after. When the
    // stored one cannot be read, or a new one cannot be stored, this run uses one of its own and stores
    // no settings.
    std::string deviceId();
    // The stored identity without making one.
    std::optional<std::string> storedDeviceId() const;
    // False once the identity turned out unreadable or unstorable: nothing of this run is stored.
    bool savesSettings() const { return !sessionOnly_; }

    // What the window (or the headless runner) does for the host's screens. Unset: the call only logs.
    std::function<void()> onExit;
    std::function<void(const std::string& prompt)> onRatingPrompt;
    std::function<void()> onRedeemScreen;

    // The answers of those screens: they reach the game on its thread at the next frame.
    static void answerRating();
    static void answerRedeem(int amount);

    // The host methods. The texts are bytes already: the charset changes nothing here.
    std::optional<std::string> readPreferences(host::Charset) override; // "none" when nothing was stored
    std::optional<std::string> onlyId(host::Charset) override;          // deviceId()
    std::optional<std::string> gameLanguage() override;
    std::optional<std::string> gameVersion() override;
    std::optional<std::string> gameCode() override;
    std::optional<std::string> umengChannel() override;
    bool writePreferences(const std::string& text) override; // saveSettings
    // settings.txt as read, whole and regular, renamed settings.damaged-YYYYMMDD-HHMMSS.txt (UTC); never when
    // the identity could not be read or the file could not be read as it is.
    std::optional<std::string> keepUnreadableSettingsAside() override;
    bool comment(const std::string& prompt) override; // onRatingPrompt
    bool messageBox(const std::string& first, const std::string& second) override;
    bool exitGame() override; // onExit
    bool redeem() override;   // onRedeemScreen
    // The advertising and the rest: nothing to show on the desktop, so they only log.
    bool showPopupAd() override { return doesNothing("c2d_show_popupad"); }
    bool openAd() override { return doesNothing("c2d_open_ad"); }
    bool closeAd() override { return doesNothing("c2d_close_ad"); }
    bool openOfferWall() override { return doesNothing("c2d_open_ow"); }
    bool moreGames() override { return doesNothing("c2d_moregames"); }
    bool screenshot() override { return doesNothing("c2d_screenshot"); }
    std::optional<int> operatorCode() override { return 0; }

private:
    static bool doesNothing(const char* method);
    void writerLoop();
    std::string sessionOnly(const std::string& why);

    std::filesystem::path dataDir_;
    std::string language_;
    std::optional<std::string> identity_; // once known: the stored one, or this run's own
    bool sessionOnly_ = false;
    mutable bool settingsReadAsFile_ = false; // the last read took settings.txt whole (or found it too large)

    // The writer thread and what it shares with the game's thread.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<std::string> latest_;  // the last text handed over
    std::optional<std::string> pending_; // not yet taken by the writer
    std::optional<std::string> stored_;  // what the writer last put on disk
    std::uint64_t handed_ = 0;           // texts handed to saveSettings
    std::uint64_t pendingTicket_ = 0;    // the count that pending_ completes
    std::uint64_t settled_ = 0;          // texts up to this count are stored, replaced or failed
    bool writing_ = false;
    bool tidying_ = false;           // the writer removes the older document's second name
    bool directoryUnsynced_ = false; // a rename the writer has not made durable yet
    bool urgent_ = false;            // someone waits for the writes
    bool stop_ = false;
    std::string failure_;     // the writer's last failure, logged on the game's thread
    std::string lastFailure_; // kept: what the replies of unstored tickets say
    std::string firstFailure_;
    std::uint64_t storedThrough_ = 0; // tickets up to this count are on disk (or need no write)
    bool failureTold_ = false;
    std::thread writer_;
};

} // namespace desktop

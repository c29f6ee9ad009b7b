// The desktop host's data directory when something in it is wrong: a second copy of the game, an identity
// that cannot be read or stored, FIFOs, devices and huge files where the data files should be, planted
// links. Each row plants its fault on a real directory, runs a session the way the game does (lock, store
// loaded, a change flushed, window size and a gift code looked up) and checks what changed on disk and
// what was logged.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DesktopHost.h"
#include "LogCapture.h"
#include "VantorUserDefault_android.h"
#include "WindowState.h"
#include "dialogs/RedeemCodes.h"

using testsupport::LogCapture;

namespace fs = std::filesystem;
using desktop::DataDirLock;
using desktop::DesktopHost;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry under root, not following links: kind, permissions and content (size and time for big files).
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) {
            continue;
        }
        std::string what = std::to_string(st.st_mode);
        if (S_ISLNK(st.st_mode)) {
            what += " -> " + fs::read_symlink(p).string();
        } else if (S_ISREG(st.st_mode)) {
            what += st.st_size <= (1 << 20) ? " " + slurp(p)
                                            : " " + std::to_string(st.st_size) + " bytes at " +
                                                  std::to_string(st.st_mtim.tv_nsec);
        }
        // A file kept aside is named for the moment it was: the moment is left out.
        entries[std::regex_replace(p.lexically_relative(root).string(), std::regex(R"(damaged-\d{8}-\d{6})"),
                                   "damaged-DATE")] = what;
    }
    return entries;
}

std::set<std::string> changes(const std::map<std::string, std::string>& before,
                              const std::map<std::string, std::string>& after) {
    std::set<std::string> changed;
    for (const auto& [name, what] : after) {
        const auto it = before.find(name);
        if (it == before.end() || it->second != what) {
            changed.insert(name);
        }
    }
    for (const auto& [name, what] : before) {
        if (after.count(name) == 0) {
            changed.insert(name + " (gone)");
        }
    }
    return changed;
}

// What main() and the game do with the data directory in one run. False: another copy holds it.
bool session(const fs::path& data, int gold) {
    bool busy = false;
    std::string why;
    auto lock = DataDirLock::acquire(data, &busy, &why);
    if (busy) {
        return false;
    }
    if (lock) {
        lock->removeStaleTemporaries(data);
    }
    auto host = std::make_shared<DesktopHost>(data, "en");
    {
        VantorUserDefault_android store(host);
        store.setIntegerForKey("gold", gold);
        store.flush();
    }
    host->waitForWrites();
    desktop::WindowState(data).load();
    desktop::RedeemCodes(data).redeem("GIFT");
    return true;
}

int storedGold(const fs::path& data) {
    LogCapture quiet;
    VantorUserDefault_android store(std::make_shared<DesktopHost>(data, "en"));
    return store.getIntegerForKey("gold", -1);
}

void fifo(const fs::path& p) {
    fs::remove_all(p);
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0) << p;
}

void link(const fs::path& p, const fs::path& to) {
    fs::remove_all(p);
    fs::create_symlink(to, p);
}

const std::set<std::string> kFresh = {"data", "data/lock", "data/settings.txt", "data/device-id"};
const std::set<std::string> kSettings = {"data/settings.txt"};
const std::set<std::string> kNothing = {};
const std::set<std::string> kKeptAside = {"data/settings.txt", "data/settings.damaged-DATE.txt"};

struct Row {
    const char* name;
    bool earlierStore; // a good store (gold 100) is there before the fault is planted
    std::function<void(const fs::path& root, const fs::path& data)> plant;
    std::set<std::string> changed; // what the session may change, relative to root
    int logLines;                  // host lines (they name the data directory)
    mode_t umask = 022;
};

class DesktopStorageFault : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/slidemerge-storage-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

} // namespace

TEST_F(DesktopStorageFault, EachFaultLeavesTheStoreSoundAndSaysSoOnce) {
    std::optional<DataDirLock> otherCopy;
    const Row rows[] = {
        {"FreshDirectory", false, {}, kFresh, 0},
        {"FreshDirectoryUnderUmask000IsTheUsersAlone", false, {}, kFresh, 0, 000},
        {"EarlierStore", true, {}, kSettings, 0},
        {"AnotherCopyHoldsTheDirectory", true,
         [&](const fs::path&, const fs::path& data) {
             bool busy = false;
             std::string why;
             otherCopy = DataDirLock::acquire(data, &busy, &why);
             ASSERT_TRUE(otherCopy) << why;
         },
         kNothing, 0},
        // Root reads any file whatever its mode, so the unreadable identity is a link to itself: ELOOP, which
        // stops root too. A new identity would make the stored settings undecipherable for ever.
        {"IdentityUnreadable", true,
         [](const fs::path&, const fs::path& data) { link(data / "device-id", "device-id"); }, kNothing, 1},
        {"IdentityIsADirectory", true,
         [](const fs::path&, const fs::path& data) {
             fs::remove(data / "device-id");
             fs::create_directory(data / "device-id");
         },
         kNothing, 1},
        // The name is taken by a dangling link: nothing can be read there and no identity can be linked in.
        {"IdentityCannotBeStored",
         false,
         [](const fs::path&, const fs::path& data) {
             desktop::ensureDataDirectory(data);
             link(data / "device-id", "nowhere/device-id");
         },
         {"data/lock"},
         1},
        {"SettingsAreAFifo", true, [](const fs::path&, const fs::path& data) { fifo(data / "settings.txt"); },
         kNothing, 1},
        {"IdentityIsAFifo", true, [](const fs::path&, const fs::path& data) { fifo(data / "device-id"); },
         kNothing, 1},
        {"WindowSizeIsAFifo", true, [](const fs::path&, const fs::path& data) { fifo(data / "window.txt"); },
         kSettings, 1},
        {"GiftCodesAreAFifo", true,
         [](const fs::path&, const fs::path& data) { fifo(data / "redeem-codes.txt"); }, kSettings, 1},
        {"SettingsAreDevZero", true,
         [](const fs::path&, const fs::path& data) { link(data / "settings.txt", "/dev/zero"); }, kNothing,
         1},
        // A regular file that is no settings document is kept aside as it was and the game starts afresh,
        // saving again; what is no regular file, or is a link, is left alone and nothing is saved.
        {"SettingsOf3GB", true,
         [](const fs::path&, const fs::path& data) {
             ASSERT_EQ(::truncate((data / "settings.txt").c_str(), 3LL << 30), 0);
         },
         kKeptAside, 1},
        {"SettingsDamaged", true,
         [](const fs::path&, const fs::path& data) {
             std::string text = slurp(data / "settings.txt");
             text[text.size() / 2] ^= 0x08;
             std::ofstream(data / "settings.txt", std::ios::binary | std::ios::trunc) << text;
         },
         kKeptAside, 0},
        {"SettingsEmpty", true,
         [](const fs::path&, const fs::path& data) { std::ofstream(data / "settings.txt", std::ios::trunc); },
         kKeptAside, 0},
        {"IdentityLostBesideSettings",
         true,
         [](const fs::path&, const fs::path& data) { fs::remove(data / "device-id"); },
         {"data/settings.txt", "data/settings.damaged-DATE.txt", "data/device-id"},
         0},
        {"SettingsAreALink", true,
         [](const fs::path& root, const fs::path& data) {
             fs::rename(data / "settings.txt", root / "elsewhere.txt");
             link(data / "settings.txt", root / "elsewhere.txt");
         },
         kNothing, 1},
        {"SettingsAreADanglingLink", true,
         [](const fs::path& root, const fs::path& data) {
             link(data / "settings.txt", root / "nowhere.txt");
         },
         kNothing, 1},
        // A write killed before its rename leaves its temporary file; the next copy to hold the lock clears
        // it.
        {"LeftoverOfAKilledWrite",
         true,
         [](const fs::path&, const fs::path& data) {
             std::ofstream(data / "settings.txt.0123456789ab.tmp") << "half a docu";
         },
         {"data/settings.txt", "data/settings.txt.0123456789ab.tmp (gone)"},
         0},
        {"PlantedTemporaryLink", true,
         [](const fs::path& root, const fs::path& data) {
             std::ofstream(root / "victim") << "victim";
             link(data / "settings.txt.tmp", root / "victim");
         },
         kSettings, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path here = root / row.name;
        const fs::path data = here / "data";
        fs::create_directories(here);
        if (row.earlierStore) {
            {
                LogCapture quiet;
                ASSERT_TRUE(session(data, 100));
            }
            ASSERT_EQ(storedGold(data), 100);
        }
        if (row.plant) {
            row.plant(here, data);
        }
        const auto before = snapshot(here);
        const mode_t oldMask = ::umask(row.umask);
        bool ran = false;
        std::vector<std::string> hostLines;
        {
            LogCapture log;
            ran = session(data, 777);
            for (const auto& line : log.lines) {
                if (line.find(data.string()) != std::string::npos) {
                    hostLines.push_back(line);
                }
            }
        }
        ::umask(oldMask);
        otherCopy.reset();
        const auto after = snapshot(here);

        EXPECT_EQ(ran, std::string(row.name) != "AnotherCopyHoldsTheDirectory");
        EXPECT_EQ(changes(before, after), row.changed);
        EXPECT_EQ(hostLines.size(), static_cast<std::size_t>(row.logLines))
            << ::testing::PrintToString(hostLines);
        if (row.changed.count("data/settings.txt") != 0) {
            EXPECT_EQ(storedGold(data), 777) << "the session's change is what the next run reads";
        }
        if (row.changed.count("data/settings.damaged-DATE.txt") != 0) {
            const auto kept = std::find_if(before.begin(), before.end(),
                                           [](const auto& e) { return e.first == "data/settings.txt"; });
            ASSERT_NE(kept, before.end());
            EXPECT_EQ(after.at("data/settings.damaged-DATE.txt"), kept->second) << "kept aside as it was";
        }
        // Whatever the session made is the player's alone.
        for (const auto& name : row.changed) {
            // What went, and what was kept aside with the mode it had.
            if (name.find(" (gone)") != std::string::npos || name.find("DATE") != std::string::npos) {
                continue;
            }
            struct stat st {};
            ASSERT_EQ(::lstat((here / name).c_str(), &st), 0) << name;
            EXPECT_EQ(st.st_mode & 0777, S_ISDIR(st.st_mode) ? 0700u : 0600u) << name;
        }
    }
}

// Two writers of one file never share a temporary file: the file always holds one whole text, and no
// temporary file is left.
TEST_F(DesktopStorageFault, ConcurrentWritersNeverMixTheirTexts) {
    const fs::path target = root / "settings.txt";
    const std::string texts[2] = {std::string(6000, 'a'), std::string(3000, 'b')};
    ASSERT_TRUE(desktop::writeFileAtomically(target, texts[0]));
    std::atomic<bool> failed = false;
    std::vector<std::thread> writers;
    for (const std::string& text : texts) {
        writers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                failed = failed || !desktop::writeFileAtomically(target, text);
            }
        });
    }
    int mixed = 0;
    for (int i = 0; i < 400; ++i) {
        const std::string now = slurp(target);
        mixed += now == texts[0] || now == texts[1] ? 0 : 1;
    }
    for (auto& w : writers) {
        w.join();
    }
    EXPECT_FALSE(failed);
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(snapshot(root).size(), 1u) << "a temporary file was left";
}

// The game's flushes come faster than the disk: the writer keeps the newest, never an older one after it,
// and a new host on the directory reads the last text once the writes are done.
TEST_F(DesktopStorageFault, TheNewestFlushIsTheOneStored) {
    DesktopHost host(root / "data", "en");
    int seen = -1;
    int backwards = 0;
    for (int i = 0; i < 300; ++i) {
        host.writePreferences("text " + std::to_string(i));
        EXPECT_EQ(host.readSettings(), "text " + std::to_string(i)) << "the host answers what it was given";
        const std::string now = slurp(root / "data" / "settings.txt");
        if (now.rfind("text ", 0) == 0) {
            const int n = std::stoi(now.substr(5));
            backwards += n < seen ? 1 : 0;
            seen = n;
        }
    }
    EXPECT_EQ(backwards, 0) << "an older text was written after a newer one";
    host.waitForWrites();
    EXPECT_EQ(slurp(root / "data" / "settings.txt"), "text 299");
    EXPECT_EQ(DesktopHost(root / "data", "en").readSettings(), "text 299");
}

// A script's reply waits for what the game had handed over when it was made, while the game goes on saving:
// each ticket's wait ends with that text or a newer one on disk, never an older one; a ticket is settled
// also when nothing of the run is stored, or the text was already there.
TEST_F(DesktopStorageFault, ASaveTicketWaitsForItsOwnTextOrANewerOneWhileTheGameGoesOn) {
    DesktopHost host(root / "data", "en");
    const fs::path file = root / "data" / "settings.txt";
    host.waitForSave(host.savesHanded()); // nothing handed yet: no wait
    std::atomic<bool> done{false};
    std::thread game([&] {
        for (int i = 1; i <= 400; ++i) {
            host.writePreferences("text " + std::to_string(i));
            if (i % 50 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        done = true;
    });
    int waits = 0;
    int behind = 0;
    while (!done) {
        const std::uint64_t ticket = host.savesHanded();
        if (ticket == 0)
            continue;
        host.waitForSave(ticket);
        ++waits;
        const std::string now = slurp(file);
        behind += now.rfind("text ", 0) == 0 && std::stoul(now.substr(5)) >= ticket ? 0 : 1;
    }
    game.join();
    host.waitForSave(host.savesHanded());
    EXPECT_GT(waits, 0);
    EXPECT_EQ(behind, 0) << "a wait ended before its text (or a newer one) was on disk";
    EXPECT_EQ(slurp(file), "text 400");

    host.writePreferences("text 400"); // the text on disk: nothing to write, still settled
    host.waitForSave(host.savesHanded());

    const fs::path other = root / "session-only";
    fs::create_directories(other / "device-id"); // an identity that cannot be read: nothing is stored
    DesktopHost sessionOnly(other, "en");
    (void)sessionOnly.deviceId();
    ASSERT_FALSE(sessionOnly.savesSettings());
    sessionOnly.writePreferences("kept in memory");
    sessionOnly.waitForSave(sessionOnly.savesHanded());
    EXPECT_FALSE(fs::exists(other / "settings.txt"));
}

// One move's flushes come in a burst: the writer stores the last of them, nothing for a text already on
// disk, and what waits also without anyone waiting for it, a moment later.
TEST_F(DesktopStorageFault, ABurstStoresItsLastTextAndAnUnchangedTextIsNotWrittenAgain) {
    DesktopHost host(root / "data", "en");
    const fs::path file = root / "data" / "settings.txt";
    const auto inode = [&] {
        struct stat s {};
        return ::stat(file.c_str(), &s) == 0 ? s.st_ino : ino_t{0};
    };
    host.writePreferences("first");
    host.waitForWrites();
    ASSERT_EQ(slurp(file), "first");
    const ino_t firstInode = inode();

    host.writePreferences("first");
    host.waitForWrites();
    EXPECT_EQ(inode(), firstInode) << "the same text was written again";

    for (int i = 0; i < 50; ++i)
        host.writePreferences("burst " + std::to_string(i));
    host.waitForWrites();
    EXPECT_EQ(slurp(file), "burst 49");
    const ino_t burstInode = inode();
    EXPECT_NE(burstInode, firstInode);

    // Without a wait, the text is still stored a moment later.
    host.writePreferences("later");
    for (int i = 0; i < 200 && slurp(file) != "later"; ++i)
        std::this_thread::sleep_for(DesktopHost::kGatherTime);
    EXPECT_EQ(slurp(file), "later");
}

// The writer keeps the document it replaces under a second name until its waiters are let go; when the
// host ends, only the document is left.
TEST_F(DesktopStorageFault, TheWriterLeavesOnlyTheDocument) {
    {
        DesktopHost host(root / "data", "en");
        for (int i = 0; i < 20; ++i) {
            host.writePreferences("text " + std::to_string(i));
            host.waitForWrites();
        }
    }
    const auto left = snapshot(root);
    EXPECT_EQ(left.size(), 2u) << "a temporary file or a second name was left";
    EXPECT_EQ(left.count("data/settings.txt"), 1u);
    EXPECT_EQ(slurp(root / "data" / "settings.txt"), "text 19");
}

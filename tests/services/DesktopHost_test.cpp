/*
 * Exercises the desktop host on real directories under /tmp: what one instance stores, a second
 * instance opened on the same directory must find again. Preferences go to disk on a writer
 * thread, so a test has to wait for the writes, or let the host be destroyed, before another
 * reader looks at the files. The store tests put the settings store on top of such a host and
 * change the identity underneath it. The remaining tests need no files: they turn locale tags and
 * environment variables into a language, and follow screen answers through the inbox into a store.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "DesktopHost.h"
#include "FakeHost.h"
#include "HostInbox.h"
#include "LogCapture.h"
#include "VantorUserDefault_android.h"

namespace fs = std::filesystem;
using desktop::DesktopHost;
using testsupport::FakeHost;
using testsupport::LogCapture;

namespace {

// Gives each test its own fresh directory, so settings and identities stored by one test cannot be
// found by another.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, which is why this is a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/slidemerge-host-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // A file that cannot be opened comes back as an empty string, so comparing the result with
    // non-empty text also proves that the file is there.
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir;
};

using DesktopHostTest = TempDir;

} // namespace

TEST_F(DesktopHostTest, SettingsTextComesBackUnchangedAndNoneBeforeTheFirstWrite) {
    DesktopHost host(dir / "data");
    // The directory does not exist yet at this point; "none" is the answer for nothing stored, as
    // opposed to the empty string given for settings that cannot be read.
    EXPECT_EQ(host.readPreferences(host::Charset::Gb2312), "none");
    const std::string text = "line one\nline two\n\n  spaced\n";
    EXPECT_TRUE(host.writePreferences(text));
    // Read before waitForWrites, so the host has to answer with the new text even while the writer
    // thread may still be busy.
    EXPECT_EQ(host.readPreferences(host::Charset::Gb2312), text);
    // The write happens on the host's writer thread; another reader of the file sees it once it is done.
    host.waitForWrites();
    DesktopHost again(dir / "data");
    EXPECT_EQ(again.readPreferences(host::Charset::Gb2312), text);
    EXPECT_FALSE(fs::exists(dir / "data" / "settings.txt.tmp"));
}

TEST_F(DesktopHostTest, CrashBetweenWriteAndRenameKeepsThePreviousText) {
    const fs::path target = dir / "settings.txt";
    ASSERT_TRUE(desktop::writeFileAtomically(target, "previous"));
    // The crash is played in a child process, because the hook ends the process it runs in. Both
    // ways out of the child use _exit, so it never returns into the test runner or runs its exit
    // handlers.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The last argument runs once the temporary file is written and before the rename. Exit
        // status 3 therefore proves the hook was reached; had the call returned normally, the next
        // line would end the child with 0.
        desktop::writeFileAtomically(target, "next, never in place", nullptr, [] { ::_exit(3); });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 3) << "the child must have died between write and rename";
    EXPECT_EQ(slurp(target), "previous");

    // The leftover temporary file does not stand in the way of the next write.
    ASSERT_TRUE(desktop::writeFileAtomically(target, "next"));
    EXPECT_EQ(slurp(target), "next");
}

TEST_F(DesktopHostTest, AnUnreadableSettingsFileIsNotMistakenForAFirstRun) {
    // A directory in the place of the file exists but cannot be read as text, and that holds for a
    // privileged user too, where permission bits would not stop the read.
    fs::create_directories(dir / "settings.txt");
    DesktopHost host(dir);
    EXPECT_EQ(host.readPreferences(host::Charset::Gb2312), "");
}

TEST_F(DesktopHostTest, DeviceIdentityIsMadeOnceAndStable) {
    std::string first;
    {
        DesktopHost host(dir / "data");
        // Asking for the stored identity does not create one; the onlyId call below does, and a
        // repeated call gives the same 32 characters.
        EXPECT_FALSE(host.storedDeviceId().has_value());
        first = *host.onlyId(host::Charset::Gb2312);
        EXPECT_EQ(first.size(), 32u);
        EXPECT_EQ(*host.onlyId(host::Charset::Gb2312), first);
    }
    DesktopHost later(dir / "data");
    EXPECT_EQ(later.deviceId(), first);
    DesktopHost elsewhere(dir / "other");
    EXPECT_NE(elsewhere.deviceId(), first) << "identities are random";
}

// Settings that cannot be read under this identity are kept aside, whole, and a new document is started
// and stored, so the next session saves again.
TEST_F(DesktopHostTest, StoreWrittenUnderAnotherIdentityIsKeptAsideAndANewOneStarted) {
    {
        // Host and store live in a block so that both are gone before the next block opens the
        // directory. There is no waitForWrites here, so the 321 expected below also shows that
        // destroying the host completes the pending write.
        auto host = std::make_shared<DesktopHost>(dir);
        VantorUserDefault_android store(host);
        store.setIntegerForKey("gold", 321);
        store.flush();
    }
    std::string before;
    {
        auto host = std::make_shared<DesktopHost>(dir);
        VantorUserDefault_android store(host);
        EXPECT_EQ(store.getIntegerForKey("gold", 0), 321);
        EXPECT_TRUE(store.notice().empty());
        host->waitForWrites();
        // The raw stored text, still enciphered, is remembered to be compared byte for byte with
        // the copy that is kept aside later.
        before = *host->readSettings();
    }
    // The identity is part of the password, so replacing it leaves the stored text intact but no
    // longer decipherable into a document.
    std::ofstream(dir / "device-id", std::ios::trunc) << "someone-else";
    {
        auto host = std::make_shared<DesktopHost>(dir);
        VantorUserDefault_android store(host);
        EXPECT_TRUE(store.hasDocument());
        EXPECT_EQ(store.getIntegerForKey("gold", 0), 0);
        EXPECT_NE(store.notice().find("kept aside as settings.damaged-"), std::string::npos)
            << store.notice();
        EXPECT_EQ(store.keptAside().rfind("settings.damaged-", 0), 0u)
            << "the name the box shows: " << store.keptAside();
        store.setIntegerForKey("gold", 55);
        store.flush();
        host->waitForWrites();
    }
    std::vector<std::string> kept;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind("settings.damaged-", 0) == 0)
            kept.push_back(e.path().string());
    // Exactly one copy: the first session under the new identity moved the old text aside, and its
    // own writes added no further copies.
    ASSERT_EQ(kept.size(), 1u);
    std::ifstream in(kept[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
    // The third session reads 55 under the new identity and has no notice, so the recovery
    // happened once and does not repeat at each start.
    VantorUserDefault_android again(std::make_shared<DesktopHost>(dir));
    EXPECT_EQ(again.getIntegerForKey("gold", 0), 55);
    EXPECT_TRUE(again.notice().empty());
}

TEST(DesktopLanguage, LocaleTagsMapToHostLanguages) {
    // An encoding after the dot and a modifier after the at sign are cut off first:
    // "zh_HK.UTF-8@x" becomes "zh_HK", then "zh-hk". Just the underscore forms of CN, TW and HK
    // are rewritten; "zh_SG" and "zh-CN" pass through as they are.
    const std::pair<const char*, const char*> table[] = {
        {"zh_CN", "zh-cn"},         {"zh_CN.UTF-8", "zh-cn"},
        {"zh_TW.Big5", "zh-tw"},    {"zh_HK", "zh-hk"},
        {"zh_HK.UTF-8@x", "zh-hk"}, {"zh_SG", "zh_SG"},
        {"en_US.UTF-8", "en_US"},   {"zh-CN", "zh-CN"},
        {"zh-cn", "zh-cn"},         {"C", "C"},
    };
    for (const auto& [locale, language] : table) {
        EXPECT_EQ(desktop::mapLocaleTag(locale), language) << locale;
    }
}

TEST(DesktopLanguage, EnvironmentIsAskedInOrder) {
    using Env = std::map<std::string, std::string>;
    // The cases fix the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG, with "en" when none is set.
    // LANGUAGE is a colon-separated list whose first non-empty entry counts: ":en_GB" gives
    // "en_GB", while an empty LANGUAGE falls through to LANG.
    const std::pair<Env, const char*> cases[] = {
        {{}, "en"},
        {{{"LANG", "zh_TW.UTF-8"}}, "zh-tw"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}}, "zh-cn"},
        {{{"LC_MESSAGES", "de_DE"}, {"LC_ALL", "zh_HK"}}, "zh-hk"},
        {{{"LC_ALL", "zh_HK"}, {"LANGUAGE", "zh_CN:en"}}, "zh-cn"},
        {{{"LANGUAGE", ""}, {"LANG", "fr_FR"}}, "fr_FR"},
        {{{"LANGUAGE", ":en_GB"}, {"LANG", "fr_FR"}}, "en_GB"},
    };
    for (const auto& [env, language] : cases) {
        // Answers like getenv, with null for an unset variable. The returned pointer refers to the
        // string inside env, which outlives the call.
        const auto get = [&env](const char* name) -> const char* {
            auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(desktop::languageFromEnvironment(get), language);
    }
}

TEST(DesktopHostCalls, BuildIdentityAndTheHostScreens) {
    DesktopHost host("/nonexistent-never-written", "zh-cn");
    EXPECT_EQ(host.gameLanguage(), "zh-cn");
    EXPECT_TRUE(host.gameVersion().has_value());
    EXPECT_TRUE(host.gameCode().has_value());
    EXPECT_TRUE(host.umengChannel().has_value());

    bool exited = false;
    std::string prompt;
    host.onExit = [&] { exited = true; };
    host.onRatingPrompt = [&](const std::string& text) { prompt = text; };
    EXPECT_TRUE(host.exitGame());
    EXPECT_TRUE(host.comment("rate"));
    EXPECT_TRUE(exited);
    EXPECT_EQ(prompt, "rate");
    {
        LogCapture log;
        for (auto ad : {&DesktopHost::showPopupAd, &DesktopHost::openAd, &DesktopHost::closeAd,
                        &DesktopHost::openOfferWall}) {
            EXPECT_TRUE((host.*ad)());
        }
        EXPECT_EQ(log.lines.size(), 4u);
    }

    // The screens' answers wait for the game's thread.
    auto fake = std::make_shared<FakeHost>();
    VantorUserDefault_android store(fake);
    // The static calls just queue their answers; deliver applies them to the store. Starting
    // without gold, 30 from the redeem answer and 100 for the rating make the 130 expected below.
    DesktopHost::answerRedeem(30);
    DesktopHost::answerRating();
    HostInbox::shared().deliver(store);
    EXPECT_EQ(store.getIntegerForKey("gold", 0), 130);
    EXPECT_TRUE(store.getBoolForKey("alreadyComment", false));
}

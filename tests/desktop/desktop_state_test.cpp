// The remembered window size, the renderer's choice and the redeem screen's gift codes, on a scratch data
// directory.
#include "GameHistory.h"
#include "LogFile.h"
#include "RendererChoice.h"
#include "StorageBoxes.h"
#include "WindowState.h"
#include "dialogs/RedeemCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using desktop::LogFile;
using desktop::RedeemCodes;
using desktop::WindowLayout;
using desktop::WindowPoint;
using desktop::WindowSize;
using desktop::WindowState;

namespace {

// Gives each test an empty directory of its own. The suites below are aliases of this class, so a
// change here reaches all of them.
class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests apart when several processes run at once.
        dir = fs::temp_directory_path() / ("slidemerge-desktop-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed never reached TearDown, so leftovers under the same name are
        // cleared first.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const char* name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the content is in the file
        // before the code under test opens it. Binary mode keeps "\r\n" as given.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    // A file that is missing reads as an empty string, the same as an empty file.
    std::string read(const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
};

} // namespace

// Parsing is all or nothing: one bad or extra line rejects the whole text, even when the size
// before it is good.
TEST(WindowStateParse, AcceptsTwoSaneSidesAPlaceAndAFullscreenMarkOnly) {
    struct Case {
        const char* text;
        std::optional<WindowLayout> want;
    };
    // The order is fixed: the size, then an optional "at" line, then an optional "fullscreen"
    // line. A side may be from 160 to 8192, both included, which is why 159 and 8193 are tried. A
    // place may be negative, as in "at 100 -20", but its numbers have a limit too.
    const Case cases[] = {
        {"640 960", WindowLayout{{640, 960}}}, // as older versions wrote it
        {"640 960\n", WindowLayout{{640, 960}}},
        {" 480\t800\r\n", WindowLayout{{480, 800}}},
        {"160 8192", WindowLayout{{160, 8192}}},
        {"640 960\nfullscreen\n", WindowLayout{{640, 960}, true}},
        {"640 960\r\nfullscreen", WindowLayout{{640, 960}, true}},
        {"640 960\n", WindowLayout{{640, 960}, false}},
        {"640 960\nat 100 -20\n", WindowLayout{{640, 960}, false, WindowPoint{100, -20}}},
        {"640 960\nat 0 0\nfullscreen\n", WindowLayout{{640, 960}, true, WindowPoint{0, 0}}},
        {"640 960\r\nat 5 6", WindowLayout{{640, 960}, false, WindowPoint{5, 6}}},
        {"640 960\nfullscreen\nat 5 6\n", std::nullopt}, // the place comes first
        {"640 960\nat 5\n", std::nullopt},
        {"640 960\nat 5 6 7\n", std::nullopt},
        {"640 960\nat 99999 6\n", std::nullopt},
        {"640 960\nfullscreen\njunk", std::nullopt},
        {"640 960\nwindowed\n", std::nullopt},
        {"640 960 fullscreen\n", std::nullopt},
        {"159 960\nfullscreen\n", std::nullopt},
        {"159 960", std::nullopt},  // too small to play in
        {"640 8193", std::nullopt}, // larger than any screen
        {"-640 960", std::nullopt},
        {"640", std::nullopt},
        {"640x960", std::nullopt},
        {"640 960 1", std::nullopt},
        {"640 960junk", std::nullopt},
        {"99999999999 960", std::nullopt}, // overflow
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowState::parse(c.text), c.want) << '"' << c.text << '"';
}

// A size that already fits is returned as it is, never enlarged. Otherwise the tighter side sets
// one scale for both: 1136 into 1000 is a factor of about 0.880, so 640 becomes 563.4 and is cut
// to 563.
TEST(WindowStateFit, ShrinksKeepingTheAspect) {
    EXPECT_EQ(WindowState::fitWithin({640, 960}, {1920, 1080}), (WindowSize{640, 960}));
    EXPECT_EQ(WindowState::fitWithin({640, 1136}, {1920, 1000}), (WindowSize{563, 1000}));
    EXPECT_EQ(WindowState::fitWithin({2000, 1000}, {1000, 1000}), (WindowSize{1000, 500}));
}

using WindowStateFile = ScratchDir;

TEST_F(WindowStateFile, RemembersTheLastSizeAndIgnoresAGarbledFile) {
    // The subdirectory does not exist yet: loading from it gives nothing, and the first save has
    // to create it.
    WindowState state(dir / "new-subdir");
    EXPECT_FALSE(state.load());
    ASSERT_TRUE(state.save({{720, 1280}}));
    EXPECT_EQ(state.load(), (WindowLayout{{720, 1280}}));
    EXPECT_FALSE(state.save({{20, 20}})) << "a size nobody can play in is not stored";
    // A refused save must leave the file of the last good one untouched.
    EXPECT_EQ(state.load(), (WindowLayout{{720, 1280}}));
    ASSERT_TRUE(state.save({{720, 1280}, true}));
    EXPECT_EQ(state.load(), (WindowLayout{{720, 1280}, true}));
    // Each save replaces the whole layout, so the fullscreen mark from the save before does not
    // linger.
    ASSERT_TRUE(state.save({{700, 1000}, false}));
    EXPECT_EQ(state.load(), (WindowLayout{{700, 1000}, false}));
    ASSERT_TRUE(state.save({{700, 1000}, true, WindowPoint{-30, 40}}));
    EXPECT_EQ(state.load(), (WindowLayout{{700, 1000}, true, WindowPoint{-30, 40}}));

    // This goes into the scratch directory itself, not the subdirectory used above, so a second
    // WindowState is made to read it.
    write(WindowState::kFile, "garbage");
    EXPECT_FALSE(WindowState(dir).load());
}

using RendererMemoFile = ScratchDir;

// What the choice found is known on the same display set-up only: another display, or a variable that
// steers the GL driver, asks the driver again.
TEST_F(RendererMemoFile, KnownOnlyForTheDisplaySetUpItWasFoundOn) {
    const char* display = std::getenv("DISPLAY");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer only tells whether the variable was set at all, which decides between restoring and
    // unsetting it at the end.
    const std::string saved = display ? display : "";
    ::setenv("DISPLAY", ":41", 1);
    ::unsetenv("LIBGL_ALWAYS_SOFTWARE");
    desktop::RendererMemo memo(dir);
    EXPECT_FALSE(memo.found());
    memo.store("llvmpipe (LLVM 15.0.6, 256 bits)");
    EXPECT_EQ(memo.found(), "llvmpipe (LLVM 15.0.6, 256 bits)");
    // A second memo on the same directory finds the answer too, so it comes from the file and not
    // from the first object's memory.
    EXPECT_EQ(desktop::RendererMemo(dir).found(), "llvmpipe (LLVM 15.0.6, 256 bits)");

    ::setenv("DISPLAY", ":42", 1);
    // The same object now finds nothing, so found() has to compare with the environment as it is
    // at the call, not as it was at construction.
    EXPECT_FALSE(memo.found());
    ::setenv("DISPLAY", ":41", 1);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    EXPECT_FALSE(memo.found());
    ::unsetenv("LIBGL_ALWAYS_SOFTWARE");
    // A mismatch only hides the answer. Once the variables are back as they were, the stored line
    // is found again.
    EXPECT_TRUE(memo.found());

    memo.store("");
    // An empty string is an answer and differs from no value: callers must test whether the
    // optional holds something, not whether the text is empty.
    EXPECT_EQ(memo.found(), "") << "the accelerated renderer kept is known too";
    ::setenv("DISPLAY", ":42", 1);
    EXPECT_FALSE(memo.found());
    ::setenv("DISPLAY", ":41", 1);
    // The set-up line matches the current environment here, so the missing answer line is the only
    // reason for finding nothing.
    write("renderer.txt", desktop::RendererMemo::displaySetup() + "\n");
    EXPECT_FALSE(memo.found()) << "a set-up with no answer is nothing known";
    if (display)
        ::setenv("DISPLAY", saved.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

// The question asked aside stores what its child answered, and only a whole answer of a child that ended
// well: anything else leaves the set-up unknown, to be asked again at the next start.
TEST_F(RendererMemoFile, TheQuestionAskedAsideStoresOnlyAWholeAnswer) {
    // An empty found means an answer that names no software renderer, while nullopt means that
    // nothing was stored.
    struct Case {
        const char* child; // a shell command in the child's place
        std::optional<std::string> found;
    };
    // An answer counts when its line is ended by a newline and the child exits with 0. "printf
    // llvmpipe" lacks the newline, "exit 3" spoils an answer already printed, and "kill -9 $$"
    // makes the shell end by a signal.
    const Case cases[] = {
        {"echo 'llvmpipe (LLVM 15.0.6, 256 bits)'", "llvmpipe (LLVM 15.0.6, 256 bits)"},
        {"echo 'Mesa Intel(R) UHD Graphics 620'", ""},
        {"echo", ""}, // the accelerated renderer is not GL
        {"exit 1", std::nullopt},
        {"printf llvmpipe", std::nullopt},
        {"echo llvmpipe; exit 3", std::nullopt},
        {"kill -9 $$", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child);
        // Without this, the answer stored by one case could be found by the next, and the cases
        // that expect nothing would fail.
        fs::remove(dir / "renderer.txt");
        desktop::RendererMemo memo(dir);
        desktop::RendererQuestion question(memo, {"/bin/sh", "-c", c.child});
        // The child runs alongside the test, so its answer may be looked up only after this wait.
        question.wait();
        EXPECT_EQ(memo.found(), c.found);
    }
    fs::remove(dir / "renderer.txt");
    desktop::RendererMemo memo(dir);
    { desktop::RendererQuestion missing(memo, {"/nonexistent/slidemerge", "--ask-gl-driver"}); }
    // A program that cannot be started counts like a child that failed: no exception, and nothing
    // stored.
    EXPECT_FALSE(memo.found());
    // A game that ends before the answer stops its child (a ctest timeout, not a hang, if it did not).
    { desktop::RendererQuestion late(memo, {"/bin/sh", "-c", "sleep 0.2; echo llvmpipe; exec sleep 600"}); }
    // The shell prints an answer after 0.2 seconds but then turns into a long sleep, so it has not
    // ended well when the question is destroyed. Because of the exec, the sleep is the child
    // process itself, and stopping the child leaves no process behind.
    EXPECT_FALSE(memo.found());
}

using RedeemCodesFile = ScratchDir;

// Being good once is kept by the file itself: redeeming a code removes its line, so a code listed
// on two lines pays once for each.
TEST_F(RedeemCodesFile, AKnownCodeGrantsItsGoldOnce) {
    // The two spellings of "big" are the same code with different amounts, and the first also
    // carries a trailing comment, which must not spoil its line.
    write(RedeemCodes::kFile, "# gift codes\nWELCOME-100 100\nbig 5000  # spring\nBIG 7\n");
    RedeemCodes codes(dir);
    EXPECT_EQ(codes.redeem("welcome-100"), 100) << "letters compare without case";
    EXPECT_EQ(codes.redeem("WELCOME-100"), std::nullopt) << "a code is good once";
    EXPECT_EQ(codes.redeem("BIG"), 5000) << "the first line of a code counts";
    // The line worth 5000 is gone by now, so the second one is the first match and pays 7.
    EXPECT_EQ(codes.redeem("BIG"), 7);
    // Only the used lines are taken out; comments stay in the file.
    EXPECT_EQ(read(RedeemCodes::kFile), "# gift codes\n");
}

TEST_F(RedeemCodesFile, UnknownCodesAndBadLinesGrantNothingAndChangeNothing) {
    // Each line but the last breaks one rule: an amount of zero, below zero or too large, extra
    // words, or no number. OK is a good line that shows the file is kept whole.
    const std::string text = "ZERO 0\nNEG -5\nHUGE 1000001\nWORDS 10 more\nNAN ten\nOK 10\n";
    write(RedeemCodes::kFile, text);
    RedeemCodes codes(dir);
    // An empty code must not match anything, and "10" checks that an amount is not taken for a
    // code.
    for (const char* code : {"ZERO", "NEG", "HUGE", "WORDS", "NAN", "MISSING", "", "10"})
        EXPECT_EQ(codes.redeem(code), std::nullopt) << code;
    EXPECT_EQ(read(RedeemCodes::kFile), text);
    // OK would be good in the other directory; here there is no file to find it in, which counts
    // as an unknown code.
    EXPECT_EQ(RedeemCodes(dir / "nowhere").redeem("OK"), std::nullopt);
}

using LogFileDir = ScratchDir;

TEST_F(LogFileDir, EachRunStartsAfreshKeepingOnlyThePreviousRun) {
    // The log is destroyed at the end of each pass, so each start finds the file of a run that is
    // over, as it would after a real restart.
    for (const char* run : {"first", "second", "third"}) {
        std::string why;
        auto log = LogFile::start(dir / "data", &why);
        ASSERT_TRUE(log) << why;
        log->write(std::string(run) + " run");
    }
    // The fixture's read() looks in the scratch directory itself, while these logs are one level
    // down in "data".
    auto readIn = [&](const char* name) {
        std::ifstream in(dir / "data" / name);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    // The second start moved "first" aside and the third replaced it with "second", so two files
    // hold at most two runs.
    EXPECT_EQ(readIn(LogFile::kFile), "third run\n");
    EXPECT_EQ(readIn(LogFile::kOldFile), "second run\n") << "older runs are gone";
}

TEST_F(LogFileDir, ARunThatOutgrowsTheLimitMovesItsFileAsideAndGoesOn) {
    std::string why;
    // The last argument is the size limit in bytes, set small so that a few lines are enough to
    // reach it.
    auto log = LogFile::start(dir, &why, 100);
    ASSERT_TRUE(log) << why;
    // With their newlines the 25 lines come to 465 bytes, more than the two files may hold
    // together, so the file is moved aside more than once and the oldest lines are lost.
    for (int i = 0; i < 25; ++i)
        log->write("line " + std::to_string(i) + " of the run"); // 16 or 17 bytes each
    // The limit holds for each file by itself, so one run can take up to twice the limit on disk.
    EXPECT_LE(fs::file_size(dir / LogFile::kFile), 100u);
    EXPECT_LE(fs::file_size(dir / LogFile::kOldFile), 100u);
    EXPECT_NE(read(LogFile::kFile).find("line 24 of the run\n"), std::string::npos)
        << "the newest lines are kept";
}

// Opening the log by name alone would follow the link and write into whatever file it points to.
TEST_F(LogFileDir, NeverWritesThroughALink) {
    write("target", "precious");
    fs::create_symlink(dir / "target", dir / "elsewhere");
    // The log's name leads to the target through two links, so looking at the first one only and
    // following the second would still damage the target.
    fs::create_symlink(dir / "elsewhere", dir / LogFile::kFile);
    std::string why;
    auto log = LogFile::start(dir, &why);
    ASSERT_TRUE(log) << why << " (the link is moved aside, not followed)";
    log->write("a line");
    EXPECT_EQ(read("target"), "precious");
    EXPECT_EQ(read(LogFile::kFile), "a line\n");
}

TEST(GameHistoryParse, KeepsWholeLinesOfThreeNumbersOnly) {
    using desktop::FinishedGame;
    using desktop::GameHistory;
    // A zero score is a valid game, and a line may end in "\r\n".
    EXPECT_EQ(GameHistory::parse("1798700000 1200 150\n1798700100 0 3\r\n"),
              (std::vector<FinishedGame>{{1798700000, 1200, 150}, {1798700100, 0, 3}}));
    // Too few or too many numbers, a negative one, trailing junk and a number too large for its
    // type each drop the line; blank lines are not games either.
    for (const char* bad : {"1798700000 1200", "1798700000 1200 150 7", "x 1 2", "1 -5 2", "1 5 -2",
                            "1 2 3junk", "", "\n\n", "99999999999999999999 1 2"})
        EXPECT_TRUE(GameHistory::parse(bad).empty()) << '"' << bad << '"';
    EXPECT_EQ(GameHistory::parse("garbage\n5 6 7\n"), (std::vector<FinishedGame>{{5, 6, 7}}))
        << "a damaged line costs that line only";
}

using GameHistoryFile = ScratchDir;

TEST_F(GameHistoryFile, KeepsTheNewestAndTheFiguresComeFromItAndTheSettings) {
    using desktop::GameHistory;
    const GameHistory history(dir / "data");
    EXPECT_TRUE(history.load().empty());
    // The scores are 0 to kKeep + 2, three games more than are kept, so scores 0, 1 and 2 drop out
    // and the oldest one left has score 3.
    for (int i = 0; i < int(GameHistory::kKeep) + 3; ++i)
        ASSERT_TRUE(history.append({1798700000 + i, i, 150}));
    const auto games = history.load();
    ASSERT_EQ(games.size(), GameHistory::kKeep);
    EXPECT_EQ(games.front().score, 3) << "the oldest went first";
    EXPECT_EQ(games.back().score, int(GameHistory::kKeep) + 2);

    // The last two arguments are the stored count of games and the stored high score. The best is
    // the larger of 250 and the history's 301; the average of 100 and 301 is 200.5, rounded up to
    // 201.
    const auto f = desktop::figuresOf({{1, 100, 150}, {2, 301, 150}}, 7, 250);
    EXPECT_EQ(f.played, 7) << "the game's own count, which knows games from before the history";
    EXPECT_EQ(f.best, 301) << "a score in the history beats the stored high score";
    EXPECT_EQ(f.last, 301);
    EXPECT_EQ(f.average, 201);
    EXPECT_EQ(f.recent, (std::vector<int>{100, 301}));
    // With no games there is no last score or average at all, which is not the same as a score of
    // 0.
    const auto none = desktop::figuresOf({}, 0, 0);
    EXPECT_FALSE(none.last);
    EXPECT_FALSE(none.average);
    // The history holds more games than the recent list shows, so the list has to be cut to its
    // own length.
    EXPECT_EQ(desktop::figuresOf(games, 0, 0).recent.size(), desktop::GameFigures::kRecent);
}

// Each box in each language: the detail it is about is shown whole, and no sentence of the other language is
// left in it (a Chinese box keeps only the game's name and the detail in Latin letters).
TEST(StorageBoxes, SpeakTheGamesLanguageAndShowWhatTheyAreAbout) {
    const std::string detail = "/home/p/data/settings.damaged-1 (No space left on device)";
    // The box functions take different arguments, so each is wrapped to take just the language.
    // The last one passes an empty detail, which selects the other wording of the same function.
    const std::vector<std::pair<const char*, std::function<std::string(bool)>>> boxes = {
        {"lock refused", [&](bool zh) { return desktop::lockRefusedText(detail, "a link", zh); }},
        {"save failed", [&](bool zh) { return desktop::saveFailedText(detail, zh); }},
        {"settings kept aside", [&](bool zh) { return desktop::settingsUnreadableText(detail, zh); }},
        {"settings on defaults", [&](bool zh) { return desktop::settingsUnreadableText("", zh); }},
    };
    for (const auto& [name, text] : boxes)
        for (const bool chinese : {false, true}) {
            std::string said = text(chinese);
            const std::string what = std::string(name) + (chinese ? ", Chinese: " : ", English: ") + said;
            // The box on defaults was given no detail, so there is none to look for in its text.
            const bool aboutDetail = std::string(name) != "settings on defaults";
            if (aboutDetail) {
                const auto at = said.find(detail);
                ASSERT_NE(at, std::string::npos) << what;
                // The detail is in Latin letters whatever the language, so it is cut out before
                // the letters are checked; left in, it would make every Chinese box look partly
                // English.
                said.erase(at, detail.size());
            }
            // The reason given to the lock box is Latin text as well. It need not appear, so it is
            // removed only where it is found.
            if (const auto at = said.find("a link"); at != std::string::npos)
                said.erase(at, 6);
            // The game's name must come first in both languages. Its ten letters are then cut off
            // for the same reason as the detail.
            ASSERT_EQ(said.rfind("Slidemerge", 0), 0u) << what;
            said.erase(0, 10);
            const bool latinWords = std::any_of(said.begin(), said.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            });
            // In UTF-8 every byte of a character outside ASCII is 0x80 or above. The cast is
            // needed because char may be signed, and such bytes would then compare as negative.
            const bool otherLetters = std::any_of(
                said.begin(), said.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
            // Both checks are needed: a Chinese box must have no Latin letter left and an English
            // one no byte outside ASCII, so even a typographic quote in the English text fails.
            EXPECT_EQ(latinWords, !chinese) << what;
            EXPECT_EQ(otherLetters, chinese) << what;
        }
}

// The log file: when its lines reach the file, and that a held line is not lost on an uncaught exception;
// a line made elsewhere is written as the formatted one would be; text from outside quoted safely.
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The same name in a death test's child, which is another process running this binary; another
        // name for each test, which ctest runs side by side, and for each build of it.
        const std::string exe = fs::read_symlink("/proc/self/exe").string();
        path = fs::path(::testing::TempDir()) /
               ("slidemerge-engine-log-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(std::hash<std::string>{}(exe)) + ".txt");
        fs::remove(path);
    }
    void TearDown() override {
        engine::Log::toStderr();
        fs::remove(path);
    }
    fs::path path;
};

TEST_F(LogFileTest, LinesReachTheFileAtEachLineOrWhenAsked) {
    struct Case {
        engine::Log::Flush flush;
        const char* beforeFlush; // what a reader finds after two lines, before flush()
    };
    for (const Case& c :
         {Case{engine::Log::Flush::EachLine, "one\ntwo 2\n"}, Case{engine::Log::Flush::WhenAsked, ""}}) {
        fs::remove(path);
        ASSERT_TRUE(engine::Log::toFile(path.string(), c.flush));
        engine::log("one");
        engine::log("two %d\n", 2);
        EXPECT_EQ(readAll(path), c.beforeFlush);
        engine::Log::flush();
        EXPECT_EQ(readAll(path), "one\ntwo 2\n");
        engine::log("three");
        engine::Log::toStderr(); // closing the file writes what it holds
        EXPECT_EQ(readAll(path), "one\ntwo 2\nthree\n");
    }
}

TEST_F(LogFileTest, AnUncaughtExceptionStillWritesTheHeldLines) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            engine::Log::toFile(path.string(), engine::Log::Flush::WhenAsked);
            engine::log("the last words");
            // Past gtest's own catch: an exception leaving a thread ends the process through std::terminate.
            std::thread([] { throw std::runtime_error("uncaught"); }).join();
        },
        "");
    EXPECT_EQ(readAll(path), "the last words\n");
}

// A made line (the board's rules log) is written as log("%.*s") would have written it.
TEST(LogText, AMadeLineIsWrittenAsFormattingItWouldWriteIt) {
    using namespace std::string_view_literals;
    for (const std::string_view text : {"plain"sv, "ends\n\n"sv, "stops\0at the nul\n"sv, ""sv, "\n"sv}) {
        SCOPED_TRACE(std::string(text));
        engine::LogCapture formatted;
        engine::log("%.*s", static_cast<int>(text.size()), text.data());
        const std::vector<std::string> expected = formatted.lines();
        formatted.clear();
        engine::logText(text);
        EXPECT_EQ(formatted.lines(), expected);
    }
}

// What a message quotes from a script or a file reaches a terminal as text: nothing that a terminal acts
// on, never more than the bound.
TEST(Shown, QuotesOutsideTextAsPlainBoundedText) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view text;
        std::size_t max;
        std::string want;
    };
    const Case cases[] = {
        {"tap 10 20", 80, "tap 10 20"},
        {"\x1b[2J\x1b]0;title\x07", 80, "\\x1b[2J\\x1b]0;title\\x07"},
        {"a\0b\tc\r\n\x7f"sv, 80, "a\\x00b\\x09c\\x0d\\x0a\\x7f"},
        {"back\\slash \\x41", 80, "back\\\\slash \\\\x41"},
        {"开始 é", 80, "开始 é"},
        // C1 controls (the eight-bit CSI), broken and overlong sequences, surrogates, a lone lead byte.
        {"\xc2\x9b"
         "2J",
         80, "\\xc2\\x9b2J"},
        {"\xff\xfe \xc0\xaf \xed\xa0\x80 \xe5", 80, "\\xff\\xfe \\xc0\\xaf \\xed\\xa0\\x80 \\xe5"},
        {"0123456789", 4, "0123... (10 bytes)"},
        {"ab开始", 4, "ab... (8 bytes)"},               // a character is not cut in two
        {"\x1b\x1b\x1b", 9, "\\x1b\\x1b... (3 bytes)"}, // nor an escape
        {"", 80, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(engine::shown(c.text, c.max), c.want);
    }
    const std::string long_(1 << 20, 'x');
    EXPECT_EQ(engine::shown(long_), std::string(80, 'x') + "... (1048576 bytes)");
}

} // namespace

// The log file: when its lines reach the file, and that a held line is not lost on an uncaught exception;
// a line made elsewhere is written as the formatted one would be.
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
        // The same name in a death test's child, which is another process.
        path = fs::path(::testing::TempDir()) / "slidemerge-engine-log-test.txt";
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

} // namespace

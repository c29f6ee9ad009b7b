/*
 * Checks the bridge that passes the game's requests to the host. One table lists a call for each
 * bridge method under test, with the host call and log line it should cause and what it gives when
 * the host lacks the method. The first test runs the table against a fake host that answers, the
 * second against one that offers nothing. The last shows that a bridge made without a host uses
 * whichever one is installed at the moment of the call.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "FakeHost.h"
#include "LogCapture.h"
#include "Vantor_android.h"

using testsupport::FakeHost;
using testsupport::LogCapture;

using ::testing::ElementsAre;

namespace {

// One row serves both tests. hostMethod is the recorded call as text, with its arguments in
// brackets; missingLine and fallback are used only in the run without a host.
struct BridgeCase {
    const char* name;
    std::function<std::string(Vantor_android&)> call; // the result as text ("" for none)
    const char* hostMethod;
    const char* logLine;
    const char* missingLine;
    const char* fallback;
};

// The names do not always match: c2d_exit_game logs its own name but calls the host's c2d_exit,
// and c2d_comment logs the same line as c2d_alert. Void methods return an empty string so they fit
// the same signature as the others.
const BridgeCase kCases[] = {
    {"exit",
     [](Vantor_android& b) {
         b.c2d_exit_game();
         return std::string();
     },
     "c2d_exit", "c2d_exit_game", "c2d_exit 此函数不存在", ""},
    {"moregames",
     [](Vantor_android& b) {
         b.c2d_moregames();
         return std::string();
     },
     "c2d_moregames", "try to moregames", "c2d_moregames not found", ""},
    {"alert",
     [](Vantor_android& b) {
         b.c2d_alert("a", "b");
         return std::string();
     },
     "c2d_msgbox(a,b)", "try to pop up a android alert view", "c2d_msgbox not found", ""},
    {"open_ad",
     [](Vantor_android& b) {
         b.c2d_open_ad();
         return std::string();
     },
     "c2d_open_ad", "c2d_open_ad", "c2d_open_ad 此函数不存在", ""},
    {"close_ad",
     [](Vantor_android& b) {
         b.c2d_close_ad();
         return std::string();
     },
     "c2d_close_ad", "c2d_close_ad", "c2d_close_ad 此函数不存在", ""},
    {"open_ow",
     [](Vantor_android& b) {
         b.c2d_open_ow();
         return std::string();
     },
     "c2d_open_ow", "c2d_open_ow", "c2d_open_ow 此函数不存在", ""},
    {"operator", [](Vantor_android& b) { return std::to_string(b.c2d_operator()); }, "c2d_operator",
     "try to take operator info", "c2d_operator not found", "0"},
    {"screenshot",
     [](Vantor_android& b) {
         b.c2d_screenshot();
         return std::string();
     },
     "c2d_screenshot", "try to take a screenshot", "c2d_screenshot not found", ""},
    {"comment",
     [](Vantor_android& b) {
         b.c2d_comment("rate us");
         return std::string();
     },
     "c2d_android_comment(rate us)", "try to pop up a android alert view", "c2d_android_comment not found",
     ""},
    {"version", [](Vantor_android& b) { return b.c2d_get_game_version(); }, "c2d_get_game_version",
     "c2d_get_game_version", "c2d_get_game_version 此函数不存在", ""},
    {"code", [](Vantor_android& b) { return b.c2d_get_game_code(); }, "c2d_get_game_code",
     "c2d_get_game_code", "c2d_get_game_code 此函数不存在", ""},
    {"language", [](Vantor_android& b) { return b.c2d_get_game_language(); }, "c2d_get_game_language",
     "c2d_get_game_language", "c2d_get_game_language 此函数不存在", ""},
    {"channel", [](Vantor_android& b) { return b.c2d_get_umeng_channel(); }, "c2d_get_umeng_channel",
     "c2d_get_umeng_channel", "c2d_get_umeng_channel 此函数不存在", ""},
    {"read", [](Vantor_android& b) { return b.c2d_read_preferences(); }, "c2d_read_preferences",
     "c2d_read_preferences", "c2d_read_preferences 此函数不存在", ""},
    {"write",
     [](Vantor_android& b) {
         b.c2d_write_preferences("t");
         return std::string();
     },
     "c2d_write_preferences(t)", "c2d_write_preferences", "c2d_write_preferences 此函数不存在", ""},
    {"only_id", [](Vantor_android& b) { return b.c2d_get_only_id(); }, "c2d_get_only_id", "c2d_get_only_id",
     "c2d_get_only_id 此函数不存在", ""},
    {"redeem",
     [](Vantor_android& b) {
         b.c2d_redeem();
         return std::string();
     },
     "c2d_redeem", "c2d_redeem", "c2d_redeem 此函数不存在", ""},
    {"popupad",
     [](Vantor_android& b) {
         b.c2d_show_popupad();
         return std::string();
     },
     "c2d_show_popupad", "c2d_show_popupad", "c2d_show_popupad not found", ""},
};

} // namespace

TEST(HostBridge, EveryMethodLogsCallsOnceAndPassesTheAnswerBack) {
    auto host = std::make_shared<FakeHost>();
    // The fake treats a string method without an entry here as missing, which would add a second
    // log line and fail the case.
    host->strings = {{"c2d_get_game_version", "1.0.0"},
                     {"c2d_get_game_code", "1"},
                     {"c2d_get_game_language", "zh-cn"},
                     {"c2d_get_umeng_channel", "desktop"}};
    // The "write" row replaces this text with "t", so the "read" row has to stay ahead of it in
    // the table.
    host->stored = "stored";
    host->operatorReply = 7;
    Vantor_android bridge(host);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // All rows share one host, so calls of earlier rows must go before the exact match below.
        host->calls.clear();
        LogCapture log;
        const std::string result = c.call(bridge);
        EXPECT_THAT(log.lines, ElementsAre(c.logLine));
        EXPECT_THAT(host->texts(), ElementsAre(c.hostMethod));
        // Only these rows have their answer compared; the others are checked by log line and host
        // call alone.
        if (std::string(c.name) == "version") {
            EXPECT_EQ(result, "1.0.0");
        } else if (std::string(c.name) == "operator") {
            EXPECT_EQ(result, "7");
        } else if (std::string(c.name) == "read") {
            EXPECT_EQ(result, "stored");
        }
    }
}

TEST(HostBridge, WithoutAHostEveryMethodLogsItsMissingLineAndFallsBack) {
    Vantor_android bridge(std::make_shared<host::NoHost>());
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(c.call(bridge), c.fallback);
        // The call is announced first and found missing after that, so the order of the two lines
        // matters.
        EXPECT_THAT(log.lines, ElementsAre(c.logLine, c.missingLine));
        // The lookup is repeated, and so is the line.
        c.call(bridge);
        // Two calls with two lines each give four: the bridge does not remember that the method
        // was missing.
        EXPECT_EQ(log.lines.size(), 4u);
    }
}

TEST(HostBridge, DefaultBridgeFollowsTheInstalledHost) {
    // Built before a host is installed and used after, so the bridge cannot have bound to a host
    // in its constructor.
    Vantor_android bridge;
    auto host = std::make_shared<FakeHost>();
    host->strings = {{"c2d_get_game_language", "en"}};
    host::installHost(host);
    EXPECT_EQ(bridge.c2d_get_game_language(), "en");
    // Installing null takes the host away, and the same bridge object has to notice.
    host::installHost(nullptr);
    // Started after the first call, so the lines seen belong to the lookup without a host.
    LogCapture log;
    EXPECT_EQ(bridge.c2d_get_game_language(), "");
    EXPECT_EQ(log.lines.back(), "c2d_get_game_language 此函数不存在");
}

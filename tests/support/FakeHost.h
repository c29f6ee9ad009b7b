#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "HostCalls.h"

namespace testsupport {

// One call the game made, by the host method it stands for.
struct HostCall {
    std::string method; // "c2d_write_preferences"
    std::vector<std::string> arguments;

    // "c2d_exit", "c2d_android_comment(rate us)", "c2d_msgbox(a,b)".
    std::string text() const;
};

// A host whose methods can each be taken away, that keeps the settings text in memory, answers canned
// replies and records every call in order, present or not.
class FakeHost : public host::HostCalls {
public:
    std::set<std::string> missing;              // host methods it lacks, by name ("c2d_get_only_id")
    std::optional<std::string> stored;          // the settings text; nullopt: nothing written yet ("none")
    std::vector<std::string> written;           // every text handed to "c2d_write_preferences"
    std::string id = "device-1";                // "c2d_get_only_id"
    std::map<std::string, std::string> strings; // the other string methods; one not here is missing
    int operatorReply = 0;                      // "c2d_operator"
    std::vector<HostCall> calls;
    bool records = true; // off: calls and written stay empty, for long runs

    // Calls of one method.
    int count(std::string_view method) const;
    // The arguments of each call of one method, joined by ",".
    std::vector<std::string> argumentsOf(std::string_view method) const;
    // Every call as its text, in order.
    std::vector<std::string> texts() const;

    std::optional<std::string> readPreferences(host::Charset) override;
    std::optional<std::string> onlyId(host::Charset) override;
    std::optional<std::string> gameLanguage() override { return reply("c2d_get_game_language"); }
    std::optional<std::string> gameVersion() override { return reply("c2d_get_game_version"); }
    std::optional<std::string> gameCode() override { return reply("c2d_get_game_code"); }
    std::optional<std::string> umengChannel() override { return reply("c2d_get_umeng_channel"); }
    bool writePreferences(const std::string& text) override;
    bool comment(const std::string& prompt) override { return record("c2d_android_comment", {prompt}); }
    bool messageBox(const std::string& first, const std::string& second) override {
        return record("c2d_msgbox", {first, second});
    }
    bool exitGame() override { return record("c2d_exit"); }
    bool redeem() override { return record("c2d_redeem"); }
    bool showPopupAd() override { return record("c2d_show_popupad"); }
    bool openAd() override { return record("c2d_open_ad"); }
    bool closeAd() override { return record("c2d_close_ad"); }
    bool openOfferWall() override { return record("c2d_open_ow"); }
    bool moreGames() override { return record("c2d_moregames"); }
    bool screenshot() override { return record("c2d_screenshot"); }
    std::optional<int> operatorCode() override;

private:
    // Records the call; false when the method is missing.
    bool record(const char* method, std::vector<std::string> arguments = {});
    std::optional<std::string> reply(const char* method);
};

} // namespace testsupport

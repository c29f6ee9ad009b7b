#pragma once

#include <optional>
#include <string>

#include "HostCalls.h"

// The browser's answer to the host's Java side: the settings text and the device identity live in the
// page's storage (the page reads them before the game starts and keeps every text the game writes), the
// language comes from the browser, the versions from the build. Advertising and the rest do nothing.
namespace web {

// navigator.language as the game's host reports a language: zh-CN -> "zh-cn" (zh-TW, zh-HK likewise), any
// other tag lowercased; "en" for none.
std::string mapBrowserLanguage(std::string tag);

class WebHost final : public host::HostCalls {
public:
    // stored: the settings text the page kept, nullopt when it has none.
    WebHost(std::optional<std::string> stored, std::string deviceId, std::string language);

    std::optional<std::string> readPreferences(host::Charset) override; // "none" when nothing was stored
    std::optional<std::string> onlyId(host::Charset) override { return deviceId_; }
    std::optional<std::string> gameLanguage() override { return language_; }
    std::optional<std::string> gameVersion() override;
    std::optional<std::string> gameCode() override;
    std::optional<std::string> umengChannel() override;
    bool writePreferences(const std::string& text) override;
    bool comment(const std::string& prompt) override;
    bool messageBox(const std::string& first, const std::string& second) override;
    bool exitGame() override;
    bool redeem() override { return doesNothing("c2d_redeem"); }
    bool showPopupAd() override { return doesNothing("c2d_show_popupad"); }
    bool openAd() override { return doesNothing("c2d_open_ad"); }
    bool closeAd() override { return doesNothing("c2d_close_ad"); }
    bool openOfferWall() override { return doesNothing("c2d_open_ow"); }
    bool moreGames() override { return doesNothing("c2d_moregames"); }
    bool screenshot() override { return doesNothing("c2d_screenshot"); }
    std::optional<int> operatorCode() override { return 0; }

private:
    static bool doesNothing(const char* method);

    std::optional<std::string> stored_;
    std::string deviceId_;
    std::string language_;
};

} // namespace web

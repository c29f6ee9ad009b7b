// The desktop host as the game sees it during a recorded or replayed session: every call goes to the
// desktop host; the first settings read and every flush are also told to the replay.
#pragma once

#include "DesktopHost.h"
#include "HostCalls.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace replay {

class WatchedHost final : public host::HostCalls {
public:
    explicit WatchedHost(std::shared_ptr<desktop::DesktopHost> inner) : inner_(std::move(inner)) {}

    const std::shared_ptr<desktop::DesktopHost>& inner() const { return inner_; }
    // The reply of the first settings read (what the game started from); nullopt before it.
    const std::optional<std::optional<std::string>>& firstRead() const { return firstRead_; }
    // After each settings flush has been handed over.
    std::function<void()> onFlush;

    std::optional<std::string> readPreferences(host::Charset c) override {
        auto reply = inner_->readPreferences(c);
        if (!firstRead_)
            firstRead_ = reply;
        return reply;
    }
    std::optional<std::string> onlyId(host::Charset c) override { return inner_->onlyId(c); }
    std::optional<std::string> keepUnreadableSettingsAside() override {
        return inner_->keepUnreadableSettingsAside();
    }
    std::optional<std::string> gameLanguage() override { return inner_->gameLanguage(); }
    std::optional<std::string> gameVersion() override { return inner_->gameVersion(); }
    std::optional<std::string> gameCode() override { return inner_->gameCode(); }
    std::optional<std::string> umengChannel() override { return inner_->umengChannel(); }
    bool writePreferences(const std::string& text) override {
        const bool ok = inner_->writePreferences(text);
        if (onFlush)
            onFlush();
        return ok;
    }
    bool comment(const std::string& prompt) override { return inner_->comment(prompt); }
    bool messageBox(const std::string& a, const std::string& b) override { return inner_->messageBox(a, b); }
    bool exitGame() override { return inner_->exitGame(); }
    bool redeem() override { return inner_->redeem(); }
    bool showPopupAd() override { return inner_->showPopupAd(); }
    bool openAd() override { return inner_->openAd(); }
    bool closeAd() override { return inner_->closeAd(); }
    bool openOfferWall() override { return inner_->openOfferWall(); }
    bool moreGames() override { return inner_->moreGames(); }
    bool screenshot() override { return inner_->screenshot(); }
    std::optional<int> operatorCode() override { return inner_->operatorCode(); }

private:
    std::shared_ptr<desktop::DesktopHost> inner_;
    std::optional<std::optional<std::string>> firstRead_;
};

} // namespace replay

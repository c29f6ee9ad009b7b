#pragma once

#include <optional>
#include <string>
#include <utility>

#include "HostCalls.h"

// A host that keeps the settings text in memory and has every other method, answering nothing: for the
// benchmarks and fuzz targets, which build without the test support library.
namespace support {

class MemoryHost final : public host::HostCalls {
public:
    explicit MemoryHost(std::string id, std::string language = "en")
        : id_(std::move(id)), language_(std::move(language)) {}

    std::optional<std::string> readPreferences(host::Charset) override { return stored.value_or("none"); }
    std::optional<std::string> onlyId(host::Charset) override { return id_; }
    std::optional<std::string> gameLanguage() override { return language_; }
    std::optional<std::string> gameVersion() override { return std::string(); }
    std::optional<std::string> gameCode() override { return std::string(); }
    std::optional<std::string> umengChannel() override { return std::string(); }
    bool writePreferences(const std::string& text) override {
        stored = text;
        ++writes;
        return true;
    }
    bool comment(const std::string&) override { return true; }
    bool messageBox(const std::string&, const std::string&) override { return true; }
    bool exitGame() override { return true; }
    bool redeem() override { return true; }
    bool showPopupAd() override { return true; }
    bool openAd() override { return true; }
    bool closeAd() override { return true; }
    bool openOfferWall() override { return true; }
    bool moreGames() override { return true; }
    bool screenshot() override { return true; }
    std::optional<int> operatorCode() override { return 0; }

    // The last text written; nullopt until the first write ("none" to the store).
    std::optional<std::string> stored;
    int writes = 0;

private:
    std::string id_;
    std::string language_;
};

} // namespace support

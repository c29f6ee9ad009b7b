// The settings store loading a text the host kept. With the first byte even the rest is the stored
// text as it stands (damaged, foreign); odd, the rest is a plain document enciphered under this
// device's password first, so the fuzzer reaches the XML reader. Whatever loads must read without
// crashing, keep what it is given, and survive a flush and a reload unchanged.
#include <memory>
#include <optional>
#include <string>

#include "Codec.h"
#include "FuzzSupport.h"
#include "HostCalls.h"
#include "ServicesLog.h"
#include "VantorUserDefault_android.h"

namespace {

constexpr const char* kDeviceId = "fuzz-device";

class TextHost final : public host::HostCalls {
public:
    std::optional<std::string> readPreferences(host::Charset) override { return stored.value_or("none"); }
    std::optional<std::string> onlyId(host::Charset) override { return std::string(kDeviceId); }
    std::optional<std::string> gameLanguage() override { return std::nullopt; }
    std::optional<std::string> gameVersion() override { return std::nullopt; }
    std::optional<std::string> gameCode() override { return std::nullopt; }
    std::optional<std::string> umengChannel() override { return std::nullopt; }
    bool writePreferences(const std::string& text) override {
        stored = text;
        ++writes;
        return true;
    }
    bool comment(const std::string&) override { return false; }
    bool messageBox(const std::string&, const std::string&) override { return false; }
    bool exitGame() override { return false; }
    bool redeem() override { return false; }
    bool showPopupAd() override { return false; }
    bool openAd() override { return false; }
    bool closeAd() override { return false; }
    bool openOfferWall() override { return false; }
    bool moreGames() override { return false; }
    bool screenshot() override { return false; }
    std::optional<int> operatorCode() override { return std::nullopt; }
    std::optional<std::string> stored;
    int writes = 0;
};

const char* const kKeys[] = {"versionNumber", "gold",      "shuffleLeft", "soundOn",         "newbee",
                             "g1_board",      "g1_ingame", "g1_stepLeft", "userDefaultRoot", "a"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        services::setLogSink([](std::string_view) {});
        fuzz::silenceXmlErrors();
        return true;
    }();
    (void)quiet;
    if (size == 0) {
        return 0;
    }
    const std::string rest(fuzz::textOf(data + 1, size - 1));
    const std::string password = std::string(VantorUserDefault_android::passwordPrefix()) + kDeviceId;

    auto host = std::make_shared<TextHost>();
    host->stored = (data[0] & 1) != 0 ? codec::rc4_base64_encrypt(password, rest) : rest;
    VantorUserDefault_android store(host);

    for (const char* key : kKeys) {
        (void)store.getBoolForKey(key, true);
        (void)store.getIntegerForKey(key, 7);
        (void)store.getDoubleForKey(key, 0.5);
        (void)store.getStringForKey(key, "default");
    }
    const int writesBefore = host->writes;
    store.flush();
    fuzz::require(store.hasDocument() == (host->writes == writesBefore + 1),
                  "a flush writes exactly when there is a document");
    if (!store.hasDocument()) {
        return 0;
    }

    // What one flush handed over loads back as the same document.
    const std::string first = store.documentText();
    VantorUserDefault_android reread(host);
    fuzz::require(reread.hasDocument(), "a flushed document loads back");
    fuzz::require(reread.documentText() == first, "a flushed document loads back unchanged");

    // A value written into that document (the fuzz bytes themselves) reads back after a reload.
    const std::string value = rest.substr(0, 200);
    reread.setStringForKey("g1_board", value);
    reread.setIntegerForKey("gold", static_cast<int>(size));
    reread.flush();
    VantorUserDefault_android third(host);
    if (VantorUserDefault_android::isValidValue(value) && third.hasDocument()) {
        fuzz::require(third.getStringForKey("g1_board", "<missing>") == value, "a written value reads back");
        fuzz::require(third.getIntegerForKey("gold", -1) == static_cast<int>(size),
                      "a written number reads back");
    }
    return 0;
}

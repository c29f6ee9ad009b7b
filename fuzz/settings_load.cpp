// The settings store loading a text the host kept. With the first byte even the rest is the stored
// text as it stands (damaged, foreign); odd, the rest is a plain document enciphered under this
// device's password first, so the fuzzer reaches the XML reader. Whatever loads must read without
// crashing, keep what it is given, and survive a flush and a reload unchanged.
#include <memory>
#include <optional>
#include <string>

#include "Codec.h"
#include "FuzzSupport.h"
#include "MemoryHost.h"
#include "ServicesLog.h"
#include "VantorUserDefault_android.h"

namespace {

constexpr const char* kDeviceId = "fuzz-device";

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

    auto host = std::make_shared<support::MemoryHost>(kDeviceId, "");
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

#pragma once

#include <memory>
#include <optional>
#include <string>

// The game's calls into its host: one virtual per static method of the host class "com/vantor/Vantor" that
// the game uses. Two implementations: JNI (the Android host, and the desktop JVM in tests), which calls the
// Java method by name, and the native desktop host. Every call reports whether the host has the method
// (nullopt or false when it lacks it), so callers can log that and fall back.
namespace host {

// How a host string becomes bytes: the store's texts go through GB2312, everything else through UTF-8.
enum class Charset { Utf8, Gb2312 };

class HostCalls {
public:
    virtual ~HostCalls() = default;

    // The string methods, "()Ljava/lang/String;": a null or empty reply gives "".
    // "c2d_read_preferences": the last text given to writePreferences, or "none".
    virtual std::optional<std::string> readPreferences(Charset charset) = 0;
    // "c2d_get_only_id": the device identity.
    virtual std::optional<std::string> onlyId(Charset charset) = 0;
    // "c2d_get_game_language", UTF-8.
    virtual std::optional<std::string> gameLanguage() = 0;
    // "c2d_get_game_version", UTF-8.
    virtual std::optional<std::string> gameVersion() = 0;
    // "c2d_get_game_code", UTF-8.
    virtual std::optional<std::string> gameCode() = 0;
    // "c2d_get_umeng_channel", UTF-8.
    virtual std::optional<std::string> umengChannel() = 0;

    // "c2d_write_preferences" "(Ljava/lang/String;)V".
    virtual bool writePreferences(const std::string& text) = 0;
    // "c2d_android_comment" "(Ljava/lang/String;)V": the rating prompt.
    virtual bool comment(const std::string& prompt) = 0;
    // "c2d_msgbox" "(Ljava/lang/String;Ljava/lang/String;)V".
    virtual bool messageBox(const std::string& first, const std::string& second) = 0;

    // The "()V" methods.
    virtual bool exitGame() = 0;      // "c2d_exit"
    virtual bool redeem() = 0;        // "c2d_redeem"
    virtual bool showPopupAd() = 0;   // "c2d_show_popupad"
    virtual bool openAd() = 0;        // "c2d_open_ad"
    virtual bool closeAd() = 0;       // "c2d_close_ad"
    virtual bool openOfferWall() = 0; // "c2d_open_ow"
    virtual bool moreGames() = 0;     // "c2d_moregames"
    virtual bool screenshot() = 0;    // "c2d_screenshot"

    // "c2d_operator" "()I".
    virtual std::optional<int> operatorCode() = 0;

    // The stored text could not be read as settings (damaged, or enciphered for another identity): keep it
    // under a name of its own and answer from now on as if nothing were stored. The name it is kept under, or
    // nullopt when this host cannot, or must not (what it holds may be readable again later); the store
    // then runs on defaults without saving.
    virtual std::optional<std::string> keepUnreadableSettingsAside() { return std::nullopt; }
};

// A host that has no methods at all (no host class).
class NoHost final : public HostCalls {
public:
    std::optional<std::string> readPreferences(Charset) override { return std::nullopt; }
    std::optional<std::string> onlyId(Charset) override { return std::nullopt; }
    std::optional<std::string> gameLanguage() override { return std::nullopt; }
    std::optional<std::string> gameVersion() override { return std::nullopt; }
    std::optional<std::string> gameCode() override { return std::nullopt; }
    std::optional<std::string> umengChannel() override { return std::nullopt; }
    bool writePreferences(const std::string&) override { return false; }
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
};

// The process's host, installed once before the game starts: by the library load entry on Android and in the
// JVM, by main() on the desktop. Until then (and after installing null) it is a NoHost.
void installHost(std::shared_ptr<HostCalls> host);
std::shared_ptr<HostCalls> currentHost();

} // namespace host

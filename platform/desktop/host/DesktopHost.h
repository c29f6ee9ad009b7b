#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "HostCalls.h"

// The desktop's answer to the host's Java side: the settings text and the device identity live in the data
// directory, the language comes from the environment, the versions from the build. Advertising does nothing.
namespace desktop {

// Writes the file so that a crash at any moment leaves either the old or the new text: a temporary file in
// the same directory, fsync, rename over the target, fsync of the directory. beforeRename runs after the
// temporary file is synced (a seam for crash tests). false with errno-based text in error on failure.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view text,
                         std::string* error = nullptr, const std::function<void()>& beforeRename = {});

// zh_CN -> "zh-cn", zh_TW -> "zh-tw", zh_HK -> "zh-hk" (any codeset or modifier); anything else as given,
// without its codeset and modifier.
std::string mapLocaleTag(std::string_view locale);

// The first of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES, LANG that is set and not empty, mapped;
// "en" when none is.
std::string languageFromEnvironment(const std::function<const char*(const char*)>& getEnv);

class DesktopHost final : public host::HostCalls {
public:
    static constexpr const char* kSettingsFile = "settings.txt";
    static constexpr const char* kDeviceIdFile = "device-id";

    // $XDG_DATA_HOME/slidemerge, or ~/.local/share/slidemerge.
    static std::filesystem::path defaultDataDir();

    // An empty language means: from the environment. The directory is created when first written.
    explicit DesktopHost(std::filesystem::path dataDir, std::string language = {});

    // Makes a host for this data directory (empty: the default one) and installs it as the process's host.
    static std::shared_ptr<DesktopHost> install(const std::filesystem::path& dataDir,
                                                const std::string& language);

    const std::filesystem::path& dataDir() const { return dataDir_; }
    const std::string& language() const { return language_; }

    // The stored settings text; nullopt when nothing was ever stored.
    std::optional<std::string> readSettings() const;
    bool writeSettings(std::string_view text);

    // The device identity, made (random) and stored on first use, the same ever after.
    std::string deviceId();
    // The stored identity without making one.
    std::optional<std::string> storedDeviceId() const;

    // What the window (or the headless runner) does for the host's screens. Unset: the call only logs.
    std::function<void()> onExit;
    std::function<void(const std::string& prompt)> onRatingPrompt;
    std::function<void()> onRedeemScreen;

    // The answers of those screens: they reach the game on its thread at the next frame.
    static void answerRating();
    static void answerRedeem(int amount);

    std::optional<std::string> callString(const char* method, host::Charset charset) override;
    bool callVoid(const char* method) override;
    bool callVoidString(const char* method, const std::string& argument) override;
    bool callVoidStringString(const char* method, const std::string& first,
                              const std::string& second) override;
    std::optional<int> callInt(const char* method) override;

private:
    std::filesystem::path dataDir_;
    std::string language_;
    std::string sessionId_; // used when the identity cannot be stored
};

} // namespace desktop

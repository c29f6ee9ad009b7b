#pragma once

#include <string>
#include <string_view>

namespace rules {

// Typed settings as the rules see them. The real store (VantorUserDefault_android) and the
// in-memory store of the tests both implement it, so the rules never depend on XML or the host.
class Settings {
public:
    virtual ~Settings() = default;

    virtual bool getBoolForKey(const std::string& key, bool defaultValue) = 0;
    virtual int getIntegerForKey(const std::string& key, int defaultValue) = 0;
    virtual std::string getStringForKey(const std::string& key, const std::string& defaultValue) = 0;

    virtual void setBoolForKey(const std::string& key, bool value) = 0;
    virtual void setIntegerForKey(const std::string& key, int value) = 0;
    virtual void setStringForKey(const std::string& key, const std::string& value) = 0;

    // Hands the whole document to the host.
    virtual void flush() = 0;
};

// An in-game settings key: the game prefix "g%i_" of the game mode, then `name` (mode 1, "ingame":
// "g1_ingame"). Every in-game key is built here.
inline std::string gameKey(int gameMode, std::string_view name) {
    return "g" + std::to_string(gameMode) + "_" + std::string(name);
}

} // namespace rules

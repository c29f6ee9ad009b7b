#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "HostCalls.h"

// The game's outgoing calls to its host. Each logs a line, calls one static host method and, when the host
// lacks it, logs that and falls back to no effect, 0 or "". Holds only the host it talks to.
class Vantor_android {
public:
    // Talks to whatever host is installed at the time of each call.
    Vantor_android() = default;
    // Talks to this host only (tests).
    explicit Vantor_android(std::shared_ptr<host::HostCalls> host) : host_(std::move(host)) {}

    void c2d_exit_game();
    void c2d_moregames();
    void c2d_alert(const std::string& first, const std::string& second);
    void c2d_open_ad();
    void c2d_close_ad();
    void c2d_open_ow();
    int c2d_operator();
    void c2d_screenshot();
    void c2d_comment(const std::string& text);
    std::string c2d_get_game_version();
    std::string c2d_get_game_code();
    std::string c2d_get_game_language();
    std::string c2d_get_umeng_channel();
    std::string c2d_read_preferences();
    void c2d_write_preferences(const std::string& text);
    std::string c2d_get_only_id();
    void c2d_redeem();
    void c2d_show_popupad();

private:
    std::shared_ptr<host::HostCalls> host() const;
    static void logMissing(bool present, const char* missingLine);
    static std::string orEmpty(std::optional<std::string> reply, const char* missingLine);

    std::shared_ptr<host::HostCalls> host_;
};

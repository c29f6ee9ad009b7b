#include "Vantor_android.h"

#include "ServicesLog.h"

std::shared_ptr<host::HostCalls> Vantor_android::host() const {
    return host_ ? host_ : host::currentHost();
}

void Vantor_android::callVoid(const char* logLine, const char* method, const char* missingLine) {
    services::log("%s", logLine);
    if (!host()->callVoid(method)) {
        services::log("%s", missingLine);
    }
}

std::string Vantor_android::callString(const char* logLine, const char* method, const char* missingLine) {
    services::log("%s", logLine);
    auto reply = host()->callString(method, host::Charset::Utf8);
    if (!reply) {
        services::log("%s", missingLine);
        return {};
    }
    return std::move(*reply);
}

void Vantor_android::c2d_exit_game() {
    callVoid("c2d_exit_game", "c2d_exit", "c2d_exit 此函数不存在");
}

void Vantor_android::c2d_moregames() {
    callVoid("try to moregames", "c2d_moregames", "c2d_moregames not found");
}

void Vantor_android::c2d_alert(const std::string& first, const std::string& second) {
    services::log("try to pop up a android alert view");
    if (!host()->callVoidStringString("c2d_msgbox", first, second)) {
        services::log("c2d_msgbox not found");
    }
}

void Vantor_android::c2d_open_ad() {
    callVoid("c2d_open_ad", "c2d_open_ad", "c2d_open_ad 此函数不存在");
}

void Vantor_android::c2d_close_ad() {
    callVoid("c2d_close_ad", "c2d_close_ad", "c2d_close_ad 此函数不存在");
}

void Vantor_android::c2d_open_ow() {
    callVoid("c2d_open_ow", "c2d_open_ow", "c2d_open_ow 此函数不存在");
}

int Vantor_android::c2d_operator() {
    services::log("try to take operator info");
    if (const auto value = host()->callInt("c2d_operator")) {
        return *value;
    }
    services::log("c2d_operator not found");
    return 0;
}

void Vantor_android::c2d_screenshot() {
    callVoid("try to take a screenshot", "c2d_screenshot", "c2d_screenshot not found");
}

void Vantor_android::c2d_comment(const std::string& text) {
    services::log("try to pop up a android alert view");
    if (!host()->callVoidString("c2d_android_comment", text)) {
        services::log("c2d_android_comment not found");
    }
}

std::string Vantor_android::c2d_get_game_version() {
    return callString("c2d_get_game_version", "c2d_get_game_version", "c2d_get_game_version 此函数不存在");
}

std::string Vantor_android::c2d_get_game_code() {
    return callString("c2d_get_game_code", "c2d_get_game_code", "c2d_get_game_code 此函数不存在");
}

std::string Vantor_android::c2d_get_game_language() {
    return callString("c2d_get_game_language", "c2d_get_game_language", "c2d_get_game_language 此函数不存在");
}

std::string Vantor_android::c2d_get_umeng_channel() {
    return callString("c2d_get_umeng_channel", "c2d_get_umeng_channel", "c2d_get_umeng_channel 此函数不存在");
}

std::string Vantor_android::c2d_read_preferences() {
    return callString("c2d_read_preferences", "c2d_read_preferences", "c2d_read_preferences 此函数不存在");
}

void Vantor_android::c2d_write_preferences(const std::string& text) {
    services::log("c2d_write_preferences");
    if (!host()->callVoidString("c2d_write_preferences", text)) {
        services::log("c2d_write_preferences 此函数不存在");
    }
}

std::string Vantor_android::c2d_get_only_id() {
    return callString("c2d_get_only_id", "c2d_get_only_id", "c2d_get_only_id 此函数不存在");
}

void Vantor_android::c2d_redeem() {
    callVoid("c2d_redeem", "c2d_redeem", "c2d_redeem 此函数不存在");
}

void Vantor_android::c2d_show_popupad() {
    callVoid("c2d_show_popupad", "c2d_show_popupad", "c2d_show_popupad not found");
}

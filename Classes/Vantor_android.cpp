/*
 * Passes the game's requests on to the host, with a log line ahead of each so that the attempt
 * shows even when the host cannot serve it. Actions answer with a flag that goes to logMissing;
 * values answer with an optional that ends in orEmpty or, for the operator number, in value_or.
 * The object keeps no state between requests apart from an optional fixed host, so the calls need
 * no particular order, but host() has to yield a host because its result is used directly.
 */
#include "Vantor_android.h"

#include "ServicesLog.h"

// A host given to the constructor wins. Otherwise the installed one is fetched anew and not stored
// in host_, so a host installed later serves the next request.
std::shared_ptr<host::HostCalls> Vantor_android::host() const {
    return host_ ? host_ : host::currentHost();
}

// The text is passed as an argument to "%s", so a percent sign in it is printed and not read as a
// format.
void Vantor_android::logMissing(bool present, const char* missingLine) {
    if (!present) {
        services::log("%s", missingLine);
    }
}

// Takes the reply by value so that its string can be moved out. An empty string from the host is
// not logged, though the caller gets the same "" as for a missing method.
std::string Vantor_android::orEmpty(std::optional<std::string> reply, const char* missingLine) {
    logMissing(reply.has_value(), missingLine);
    return reply ? std::move(*reply) : std::string();
}

void Vantor_android::c2d_exit_game() {
    services::log("c2d_exit_game");
    logMissing(host()->exitGame(), "c2d_exit 此函数不存在");
}

void Vantor_android::c2d_moregames() {
    services::log("try to moregames");
    logMissing(host()->moreGames(), "c2d_moregames not found");
}

void Vantor_android::c2d_alert(const std::string& first, const std::string& second) {
    services::log("try to pop up a android alert view");
    logMissing(host()->messageBox(first, second), "c2d_msgbox not found");
}

void Vantor_android::c2d_open_ad() {
    services::log("c2d_open_ad");
    logMissing(host()->openAd(), "c2d_open_ad 此函数不存在");
}

void Vantor_android::c2d_close_ad() {
    services::log("c2d_close_ad");
    logMissing(host()->closeAd(), "c2d_close_ad 此函数不存在");
}

void Vantor_android::c2d_open_ow() {
    services::log("c2d_open_ow");
    logMissing(host()->openOfferWall(), "c2d_open_ow 此函数不存在");
}

int Vantor_android::c2d_operator() {
    services::log("try to take operator info");
    const auto value = host()->operatorCode();
    // A host that answers 0 and a host without the method look alike to the caller; only this log
    // line tells them apart.
    logMissing(value.has_value(), "c2d_operator not found");
    return value.value_or(0);
}

void Vantor_android::c2d_screenshot() {
    services::log("try to take a screenshot");
    logMissing(host()->screenshot(), "c2d_screenshot not found");
}

void Vantor_android::c2d_comment(const std::string& text) {
    services::log("try to pop up a android alert view");
    logMissing(host()->comment(text), "c2d_android_comment not found");
}

std::string Vantor_android::c2d_get_game_version() {
    services::log("c2d_get_game_version");
    return orEmpty(host()->gameVersion(), "c2d_get_game_version 此函数不存在");
}

std::string Vantor_android::c2d_get_game_code() {
    services::log("c2d_get_game_code");
    return orEmpty(host()->gameCode(), "c2d_get_game_code 此函数不存在");
}

std::string Vantor_android::c2d_get_game_language() {
    services::log("c2d_get_game_language");
    return orEmpty(host()->gameLanguage(), "c2d_get_game_language 此函数不存在");
}

std::string Vantor_android::c2d_get_umeng_channel() {
    services::log("c2d_get_umeng_channel");
    return orEmpty(host()->umengChannel(), "c2d_get_umeng_channel 此函数不存在");
}

std::string Vantor_android::c2d_read_preferences() {
    services::log("c2d_read_preferences");
    return orEmpty(host()->readPreferences(host::Charset::Utf8), "c2d_read_preferences 此函数不存在");
}

void Vantor_android::c2d_write_preferences(const std::string& text) {
    services::log("c2d_write_preferences");
    logMissing(host()->writePreferences(text), "c2d_write_preferences 此函数不存在");
}

std::string Vantor_android::c2d_get_only_id() {
    services::log("c2d_get_only_id");
    return orEmpty(host()->onlyId(host::Charset::Utf8), "c2d_get_only_id 此函数不存在");
}

void Vantor_android::c2d_redeem() {
    services::log("c2d_redeem");
    logMissing(host()->redeem(), "c2d_redeem 此函数不存在");
}

void Vantor_android::c2d_show_popupad() {
    services::log("c2d_show_popupad");
    logMissing(host()->showPopupAd(), "c2d_show_popupad not found");
}

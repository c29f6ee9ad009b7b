/*
 * Answers the game's host calls in a browser: settings and identity from what the constructor was
 * given, version and channel from build macros, while prompts and messages only reach the log.
 */
#include "WebHost.h"

#include <cctype>
#include <utility>

#include "ServicesLog.h"
#include "WebImports.h"

#ifndef SLIDEMERGE_CHANNEL
#error "SLIDEMERGE_CHANNEL must come from the build"
#endif

namespace web {

// Lower-cases the tag and turns underscores into hyphens: "zh_CN" becomes "zh-cn", and an empty
// tag becomes "en".
std::string mapBrowserLanguage(std::string tag) {
    for (char& c : tag)
        c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tag.empty() ? "en" : tag;
}

WebHost::WebHost(std::optional<std::string> stored, std::string deviceId, std::string language)
    : stored_(std::move(stored)), deviceId_(std::move(deviceId)),
      language_(mapBrowserLanguage(std::move(language))) {}

std::optional<std::string> WebHost::readPreferences(host::Charset) {
    // "none" is the answer when nothing was stored; a stored empty text is returned as it is.
    return stored_.value_or("none");
}

std::optional<std::string> WebHost::gameVersion() {
    return SLIDEMERGE_VERSION_NAME;
}

std::optional<std::string> WebHost::gameCode() {
    return SLIDEMERGE_VERSION_CODE;
}

std::optional<std::string> WebHost::umengChannel() {
    return SLIDEMERGE_CHANNEL;
}

bool WebHost::writePreferences(const std::string& text) {
    // What the host keeps is what it answers next, stored by the page or not.
    stored_ = text;
    web_js_store_settings(text.data(), text.size());
    return true;
}

bool WebHost::comment(const std::string& prompt) {
    services::log("web: no rating prompt in a browser (%s)", prompt.c_str());
    return true;
}

bool WebHost::messageBox(const std::string& first, const std::string& second) {
    services::log("web: message: %s: %s", first.c_str(), second.c_str());
    return true;
}

bool WebHost::exitGame() {
    web_js_exit_game();
    return true;
}

bool WebHost::doesNothing(const char* method) {
    services::log("web: %s does nothing in a browser", method);
    // Reports success, so the caller sees a call that did its work.
    return true;
}

} // namespace web

// The headless runner with the game's own commands (the board commands and fixtures: slide, rotate,
// cell, button, close-popup, set-cells, set-field, set-pool, set-setting, reseed, start ...) on a
// running game: every command line prints exactly one JSON line, and nothing crashes whatever the
// arguments. The game lives on from one input to the next, as it would through a long script.
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include <SDL_image.h>

#include "AppDelegate.h"
#include "BoardScriptCommands.h"
#include "FuzzSupport.h"
#include "MemoryHost.h"
#include "ScriptRunner.h"
#include "ServicesLog.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/headless/HeadlessBackend.h"

namespace {

engine::HeadlessBackend& game() {
    static std::unique_ptr<engine::HeadlessBackend> b = [] {
        engine::Log::setSink([](std::string_view) {});
        fuzz::silenceXmlErrors();
        host::installHost(std::make_shared<support::MemoryHost>("fuzz-device", ""));
        auto& d = engine::Director::instance();
        d.files().setSearchPaths(AppDelegate::resourceSearchPaths("", ""));
        IMG_Init(IMG_INIT_PNG);
        d.setFrameSize({640, 960});
        auto made = engine::HeadlessBackend::create(32, 48);
        if (!made || !d.runApplication(std::make_unique<AppDelegate>())) {
            fuzz::broken("the game did not start");
        }
        made->setDrawEveryFrame(false);
        services::setLogSink([](std::string_view) {});
        engine::Log::setSink([](std::string_view) {});
        BoardScriptCommands::install(d.scriptHooks());
        // At exit, drop the game before the engine's own statics go (as main() does), so that no
        // texture outlives the engine's list of them.
        std::atexit([] { engine::Director::instance().reset(); });
        return made;
    }();
    return *b;
}

bool skipped(const engine::ScriptArgs& words) {
    if (words.empty()) {
        return false;
    }
    if (words[0] == "screenshot" || words[0] == "dump-scene") {
        return true; // they write files named by the script
    }
    if (words[0] == "wait" && words.size() == 2) {
        return !(std::fabs(std::strtof(words[1].c_str(), nullptr)) <= 2.0f);
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ostringstream out;
    ScriptRunner runner(game(), out);
    std::istringstream in{std::string(fuzz::textOf(data, size))};
    std::string line;
    int number = 0;
    int expected = 0;
    while (std::getline(in, line) && number < 16) {
        ++number;
        engine::ScriptArgs words;
        const bool closed = ScriptRunner::split(line, words);
        if (closed && skipped(words)) {
            continue;
        }
        if (!closed || (!words.empty() && words[0][0] != '#')) {
            ++expected;
        }
        runner.runLine(line, number);
        if (engine::Director::instance().isEndRequested()) {
            break; // the game asked to quit: a script ends there
        }
    }
    std::istringstream printed(out.str());
    int lines = 0;
    while (std::getline(printed, line)) {
        ++lines;
        const auto reply = engine::Json::parse(line);
        fuzz::require(reply.has_value(), "every printed line is JSON");
        fuzz::require(!reply->has("error") || fuzz::plainText((*reply)["error"].asString()),
                      "an error quotes the line as plain text");
    }
    fuzz::require(lines == expected, "one printed line per command");
    return 0;
}

// The headless runner's script reader on arbitrary text: every line that is not blank or a comment
// prints exactly one JSON line (a reply or an error, which quotes the line as plain text), and the
// runner never crashes. Commands that write files named by the script, and long waits, are left out:
// the fuzzer must not fill the disk or spend its time on an idle clock.
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "ScriptRunner.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/headless/HeadlessBackend.h"

namespace {

engine::HeadlessBackend& backend() {
    static std::unique_ptr<engine::HeadlessBackend> b = [] {
        engine::Log::setSink([](std::string_view) {});
        auto& d = engine::Director::instance();
        d.setFrameSize({640, 960});
        auto made = engine::HeadlessBackend::create(32, 48);
        if (!made) {
            fuzz::broken("no off-screen surface");
        }
        d.runWithScene(engine::Scene::create());
        return made;
    }();
    return *b;
}

bool skipped(const engine::ScriptArgs& words) {
    if (words.empty()) {
        return false;
    }
    if (words[0] == "screenshot" || words[0] == "dump-scene") {
        return true;
    }
    if (words[0] == "wait" && words.size() == 2) {
        const float s = std::strtof(words[1].c_str(), nullptr);
        return !(std::fabs(s) <= 0.5f);
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ostringstream out;
    ScriptRunner runner(backend(), out);
    std::istringstream in{std::string(fuzz::textOf(data, size))};
    std::string line;
    int number = 0;
    int expected = 0;
    while (std::getline(in, line) && number < 64) {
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

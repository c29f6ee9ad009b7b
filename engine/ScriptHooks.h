// Extension points of the headless script runner: named commands and fields of the "dump-state" object.
// The runner (platform/desktop) provides the low-level commands; the game adds its own at start-up, e.g.
//
//   auto& hooks = engine::Director::instance().scriptHooks();
//   hooks.addCommand("slide", [](const engine::ScriptArgs& args, engine::ScriptContext& ctx) {
//       ...; return engine::ScriptReply::ok(engine::Json::object().set("ok", true));
//   });
//   hooks.addStateProvider([](engine::Json& state) { state.set("gold", 200); });
#pragma once

#include "engine/Json.h"
#include "engine/KeypadDispatcher.h"
#include "engine/Types.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

// What a command may do to the game it drives. Coordinates are window points, origin bottom left.
class ScriptContext {
public:
    virtual ~ScriptContext() = default;
    // Runs n frames of 1/60 s on the virtual clock.
    virtual void advanceFrames(int n) = 0;
    virtual void touchDown(Vec2 p, int id = 0) = 0;
    virtual void touchMove(Vec2 p, int id = 0) = 0;
    virtual void touchUp(Vec2 p, int id = 0) = 0;
    virtual void key(Key k) = 0;
    virtual bool saveScreenshot(const std::string& path) = 0;
    // Line of the script being run (1-based).
    virtual int line() const = 0;
};

// A command's answer: the JSON line to print, or an error (printed as {"error":...,"line":N}).
struct ScriptReply {
    Json json;
    std::string error;

    static ScriptReply ok(Json j) { return {std::move(j), {}}; }
    static ScriptReply fail(std::string message) { return {Json(), std::move(message)}; }
    bool failed() const { return !error.empty(); }
};

// Words after the command name.
using ScriptArgs = std::vector<std::string>;
using ScriptCommand = std::function<ScriptReply(const ScriptArgs& args, ScriptContext& ctx)>;
using StateProvider = std::function<void(Json& state)>;

class ScriptHooks {
public:
    // A later registration of the same name replaces the earlier one.
    void addCommand(const std::string& name, ScriptCommand fn) { commands_[name] = std::move(fn); }
    void removeCommand(const std::string& name) { commands_.erase(name); }
    const ScriptCommand* findCommand(const std::string& name) const;
    std::vector<std::string> commandNames() const;

    // Providers run in registration order on the state object; later ones may overwrite fields.
    void addStateProvider(StateProvider fn) { providers_.push_back(std::move(fn)); }
    void fillState(Json& state) const;

    void clear() {
        commands_.clear();
        providers_.clear();
    }

private:
    std::map<std::string, ScriptCommand> commands_;
    std::vector<StateProvider> providers_;
};

} // namespace engine

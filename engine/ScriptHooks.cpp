/*
 * Looks up registered commands by name and passes the state object through the providers in turn.
 */
#include "engine/ScriptHooks.h"

namespace engine {

// The pointer leads into the map and is valid only until that command is removed.
const ScriptCommand* ScriptHooks::findCommand(const std::string& name) const {
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
}

std::vector<std::string> ScriptHooks::commandNames() const {
    std::vector<std::string> names;
    for (const auto& [n, fn] : commands_)
        names.push_back(n);
    return names;
}

void ScriptHooks::fillState(Json& state) const {
    for (const auto& p : providers_)
        p(state);
}

} // namespace engine

/*
 * Stands in for the device side of the game in tests. Each host method passes through record(),
 * which notes the call and tells whether the method is present; a method that is missing then
 * answers nullopt or false. Present ones answer from the public fields, and a write replaces the
 * stored text that the next read returns. The query helpers go over the recorded calls, so they
 * see nothing while records is off.
 */
#include "FakeHost.h"

#include <algorithm>
#include <utility>

namespace testsupport {

std::string HostCall::text() const {
    if (arguments.empty()) {
        return method;
    }
    std::string out = method + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        out += (i == 0 ? "" : ",") + arguments[i];
    }
    return out + ")";
}

int FakeHost::count(std::string_view method) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [method](const HostCall& c) { return c.method == method; }));
}

std::vector<std::string> FakeHost::argumentsOf(std::string_view method) const {
    std::vector<std::string> out;
    for (const auto& c : calls) {
        if (c.method == method) {
            std::string joined;
            for (std::size_t i = 0; i < c.arguments.size(); ++i) {
                joined += (i == 0 ? "" : ",") + c.arguments[i];
            }
            out.push_back(std::move(joined));
        }
    }
    return out;
}

std::vector<std::string> FakeHost::texts() const {
    std::vector<std::string> out;
    for (const auto& c : calls) {
        out.push_back(c.text());
    }
    return out;
}

bool FakeHost::record(const char* method, std::vector<std::string> arguments) {
    if (records) {
        calls.push_back({method, std::move(arguments)});
    }
    // The result does not depend on records, so a method stays missing even when calls are not
    // kept.
    return missing.count(method) == 0;
}

std::optional<std::string> FakeHost::reply(const char* method) {
    if (!record(method)) {
        return std::nullopt;
    }
    const auto it = strings.find(method);
    // A name without an entry gives nullopt just as a missing method does, but the call has been
    // recorded.
    return it == strings.end() ? std::nullopt : std::optional(it->second);
}

std::optional<std::string> FakeHost::readPreferences(host::Charset) {
    if (!record("c2d_read_preferences")) {
        return std::nullopt;
    }
    return stored.value_or("none");
}

std::optional<std::string> FakeHost::onlyId(host::Charset) {
    if (!record("c2d_get_only_id")) {
        return std::nullopt;
    }
    return id;
}

bool FakeHost::writePreferences(const std::string& text) {
    if (!record("c2d_write_preferences", {text})) {
        return false;
    }
    // Kept even when records is off, since later reads depend on it; only the history is left out.
    stored = text;
    if (records) {
        written.push_back(text);
    }
    return true;
}

std::optional<int> FakeHost::operatorCode() {
    if (!record("c2d_operator")) {
        return std::nullopt;
    }
    return operatorReply;
}

} // namespace testsupport

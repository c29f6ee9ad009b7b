/*
 * Stands in for the platform in tests, with an in-memory host and a capture of the services' log.
 * A call is recorded before the fake decides whether to answer, so refused calls show up too.
 * Settings text that is written comes back from the next read, which lets a later store on the
 * same fake find its document.
 */
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "HostCalls.h"
#include "ServicesLog.h"

// A host whose methods can be taken away, that keeps the settings text and records every call.
class FakeHost : public host::HostCalls {
public:
    // Methods named here answer nullopt or false, as if the host did not have them.
    std::set<std::string> missing;
    std::optional<std::string> stored; // nullopt: "none"
    std::string id = "device-1";
    std::map<std::string, std::string> strings;
    std::vector<std::string> calls;
    // Accepted settings texts in order; tests count flushes by its size.
    std::vector<std::string> written;

    std::optional<std::string> callString(const char* method, host::Charset) override {
        calls.push_back(method);
        if (missing.count(method) != 0) {
            return std::nullopt;
        }
        const std::string m = method;
        if (m == "c2d_read_preferences") {
            return stored.value_or("none");
        }
        if (m == "c2d_get_only_id") {
            return id;
        }
        // A name without a prepared answer gives nullopt, the same as a missing method.
        auto it = strings.find(m);
        return it == strings.end() ? std::nullopt : std::optional(it->second);
    }
    bool callVoid(const char* method) override {
        calls.push_back(method);
        return missing.count(method) == 0;
    }
    bool callVoidString(const char* method, const std::string& argument) override {
        calls.push_back(std::string(method) + "(" + argument + ")");
        if (missing.count(method) != 0) {
            return false;
        }
        if (std::string(method) == "c2d_write_preferences") {
            stored = argument;
            written.push_back(argument);
        }
        return true;
    }
    bool callVoidStringString(const char* method, const std::string& a, const std::string& b) override {
        calls.push_back(std::string(method) + "(" + a + "," + b + ")");
        return missing.count(method) == 0;
    }
    std::optional<int> callInt(const char* method) override {
        calls.push_back(method);
        if (missing.count(method) != 0) {
            return std::nullopt;
        }
        return 7;
    }
};

// Collects the services' log lines for the life of the object.
class LogCapture {
public:
    // The sink holds this object's address, which is why copying is deleted.
    LogCapture() {
        services::setLogSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    // Installs an empty sink, not the previous one, so captures must not be nested.
    ~LogCapture() { services::setLogSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;
};

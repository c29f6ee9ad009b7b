#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ServicesLog.h"

namespace testsupport {

// Collects the services' log lines for the life of the object.
class LogCapture {
public:
    LogCapture() {
        services::setLogSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() { services::setLogSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;
};

} // namespace testsupport

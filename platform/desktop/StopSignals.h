// A headless run (a script, a replay) that is told to stop by SIGTERM, SIGINT or SIGHUP stops at its next
// frame or command and shuts down in order, instead of dying with its saves unwritten and its scratch files
// left behind.
#pragma once

#include <csignal>

namespace desktop {

// While one lives, the three signals only mark the stop; the previous handlers come back after.
class StopOnSignals {
public:
    StopOnSignals();
    ~StopOnSignals();
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

private:
    struct sigaction oldTerm_ {};
    struct sigaction oldInt_ {};
    struct sigaction oldHup_ {};
};

// The signal that asked to stop, 0 for none.
int stopSignal();

} // namespace desktop

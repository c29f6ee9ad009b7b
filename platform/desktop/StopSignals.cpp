#include "StopSignals.h"

namespace desktop {

namespace {

// Set by the handler only; a signal handler can share nothing else.
volatile std::sig_atomic_t stopSignalSeen = 0;

extern "C" void onStopSignal(int signal) {
    stopSignalSeen = signal;
}

} // namespace

StopOnSignals::StopOnSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, &oldTerm_);
    ::sigaction(SIGINT, &action, &oldInt_);
    ::sigaction(SIGHUP, &action, &oldHup_);
}

StopOnSignals::~StopOnSignals() {
    ::sigaction(SIGTERM, &oldTerm_, nullptr);
    ::sigaction(SIGINT, &oldInt_, nullptr);
    ::sigaction(SIGHUP, &oldHup_, nullptr);
}

int stopSignal() {
    return static_cast<int>(stopSignalSeen);
}

} // namespace desktop

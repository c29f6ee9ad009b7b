/*
 * Keeps one shared pointer that installHost replaces and currentHost copies out, so a caller's
 * copy keeps its host alive after a later install.
 */
#include "HostCalls.h"

#include <utility>

#include "Immortal.h"

namespace host {

namespace {

std::shared_ptr<HostCalls>& installed() {
    static Immortal<std::shared_ptr<HostCalls>> current(std::make_shared<NoHost>());
    return current.get();
}

} // namespace

void installHost(std::shared_ptr<HostCalls> newHost) {
    installed() = newHost ? std::move(newHost) : std::make_shared<NoHost>();
}

std::shared_ptr<HostCalls> currentHost() {
    return installed();
}

} // namespace host

#include "MessageBox.h"

#include "StopSignals.h"

#include <SDL.h>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace desktop {

namespace {

// The box's process leads a process group of its own, which SDL's child shares: a stop ends both.
extern "C" void endBoxGroup(int) {
    if (::getpgrp() == ::getpid())
        ::kill(0, SIGKILL);
    ::_exit(1);
}

// SDL's box does not wrap its text: lines of some 70 characters, broken at spaces or slashes.
std::string wrapped(const std::string& text) {
    std::string out;
    std::size_t lineStart = 0;
    for (char c : text) {
        out.push_back(c);
        if (c == '\n') {
            lineStart = out.size();
        } else if (out.size() - lineStart >= 70 && (c == ' ' || c == '/')) {
            if (c == ' ')
                out.back() = '\n';
            else
                out.push_back('\n');
            lineStart = out.size();
        }
    }
    return out;
}

} // namespace

int showMessageBox(const std::string& kind, const std::string& title, const std::string& text,
                   std::optional<std::chrono::milliseconds> closeAfter) {
    // Marked from now on: a stop that comes while the box is being started still ends it.
    StopOnSignals stops;
    std::vector<std::string> args{"/proc/self/exe", "--message-box", kind, title, text};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, stopping;
    sigemptyset(&none);
    sigemptyset(&stopping);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&stopping, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &stopping);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t box = -1;
    const int failed = posix_spawn(&box, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (failed != 0)
        return stopSignal();
    const auto shown = std::chrono::steady_clock::now();
    bool reaped = false;
    int signal = 0;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(box, &status, WNOHANG);
        // Gone (ECHILD: reaped elsewhere, its number no longer ours to signal).
        if (r == box || (r < 0 && errno == ECHILD)) {
            reaped = true;
            break;
        }
        if ((signal = stopSignal()) != 0 ||
            (closeAfter && std::chrono::steady_clock::now() - shown >= *closeAfter))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!reaped) {
        // Not reaped yet, so the group's number is still this box's.
        ::kill(-box, SIGKILL);
        int status = 0;
        while (::waitpid(box, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return signal;
}

int runMessageBox(const std::string& kind, const std::string& title, const std::string& text) {
    struct sigaction end {};
    end.sa_handler = endBoxGroup;
    sigemptyset(&end.sa_mask);
    ::sigaction(SIGTERM, &end, nullptr);
    // The game that asked for the box ends it however it ends itself.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const Uint32 flags = kind == "error"     ? SDL_MESSAGEBOX_ERROR
                         : kind == "warning" ? SDL_MESSAGEBOX_WARNING
                                             : SDL_MESSAGEBOX_INFORMATION;
    return SDL_ShowSimpleMessageBox(flags, title.c_str(), wrapped(text).c_str(), nullptr) == 0 ? 0 : 1;
}

} // namespace desktop

// Fresh game processes for the benchmarks that time whole runs: started with their output discarded, and
// the build to compare with (SLIDEMERGE_BASELINE names another build's binary).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// Another build's binary to run beside this one's, interleaved; null when none is named.
inline const char* baselineBinary() {
    const char* b = std::getenv("SLIDEMERGE_BASELINE");
    return b && *b ? b : nullptr;
}

// Starts args[0] with args and the environment env, standard output and error to /dev/null; the pid, or -1.
inline pid_t spawnQuiet(const std::vector<std::string>& args, char* const* env = environ) {
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = ::posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), env) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : -1;
}

// A whole run of a process: whether it started and exited 0, its wall time from the spawn, its CPU (user
// and system) and its peak memory.
struct Run {
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMb = 0;
};

inline Run runQuiet(const std::vector<std::string>& args) {
    Run run;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = spawnQuiet(args);
    if (pid < 0) {
        return run;
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace bench

// Start-up to the first frame presented in the real window, under Xvfb (640 x 960): a fresh game process
// per run, from its spawn to the return of its first present (reported by the preloaded present_count
// library). Once with the machine's own audio set-up, once with SDL's dummy audio driver: the device's
// detection must not delay the first frame, so the two agree. Goal: median <= 120 ms. A start on a display
// the game has not met before draws with SDL's software renderer at once and asks the GL driver aside, in
// a child process, whether it is a software rasteriser (the answer is kept in the data directory for the
// next start): that first start is measured on its own, beside them, to the same goal.
// Each start waits for the X server to be at rest, as a player's display is when the game starts.
//
// Also the large window: the animated title in a 1280 x 2272 window (its own Xvfb of 1400 x 2400), frames
// presented per second and the CPU of the game process and of the X server while it runs. Goal: >= 58
// presents a second on one core (the game process under 100% of a core).
//
// With SLIDEMERGE_BASELINE naming another build's binary, that binary runs too, interleaved run by run with
// this build's under the same load.
#include "GameProcess.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr double kGoalMs = 120;
constexpr int kRuns = 15;

std::int64_t monotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// Waits for a descriptor to become readable; false after timeoutMs.
bool readable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1;
}

// An Xvfb of its own on a free display, for the length of the process.
class Xvfb {
public:
    explicit Xvfb(const char* screen = "800x1000x24") {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        std::vector<std::string> args = {
            "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const bool started = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        char buf[32] = {};
        if (started && readable(fds[0], 10000) && ::read(fds[0], buf, sizeof buf - 1) > 0) {
            display_ = ":" + std::string(buf, std::strcspn(buf, "\n"));
        }
        ::close(fds[0]);
    }
    ~Xvfb() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

Xvfb& server() {
    static Xvfb x;
    return x;
}

// A game process on a display of ours, its output discarded, LD_PRELOAD set to lib; the preloaded library
// writes its figures to the pipe whose reading end is `fd` (its writing end named by fdVariable).
struct GameProcess {
    pid_t pid = 0;
    int fd = -1;
    bool started = false;
    std::int64_t spawnedNs = 0;

    GameProcess(const std::string& binary, const std::string& display, const std::string& size,
                const fs::path& dataDir, const char* lib, const char* fdVariable,
                const std::vector<std::string>& extraEnv) {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("SDL_VIDEODRIVER=", 0) != 0 &&
                v.rfind("SDL_AUDIODRIVER=", 0) != 0 && v.rfind("LD_PRELOAD=", 0) != 0) {
                env.push_back(v);
            }
        }
        env.push_back("DISPLAY=" + display);
        env.push_back("SDL_VIDEODRIVER=x11");
        env.push_back(std::string("LD_PRELOAD=") + lib);
        env.push_back(std::string(fdVariable) + "=" + std::to_string(fds[1]));
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<std::string> args = {binary,
                                         "--size",
                                         size,
                                         "--data-dir",
                                         dataDir.string(),
                                         "--log",
                                         (dataDir.parent_path() / "log.txt").string()};
        std::vector<char*> envp;
        for (auto& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        spawnedNs = monotonicNs();
        pid = bench::spawnQuiet(args, envp.data());
        started = pid > 0;
        ::close(fds[1]);
        fd = fds[0];
    }
    // Reads exactly n bytes of figures within timeoutMs.
    bool read(void* out, std::size_t n, int timeoutMs) {
        return started && readable(fd, timeoutMs) && ::read(fd, out, n) == ssize_t(n);
    }
    // Ends the process (killed when it gave no figures) and waits for it.
    void finish(bool got) {
        ::close(fd);
        if (started) {
            if (!got) {
                ::kill(pid, SIGKILL);
            }
            ::waitpid(pid, nullptr, 0);
        }
    }
};

std::map<std::string, std::vector<double>> medians;

// The CPU time the process has used, in clock ticks; -1 when it cannot be read.
long cpuTicks(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) {
        return -1;
    }
    char line[1024] = {};
    const bool got = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    const char* fields = got ? std::strrchr(line, ')') : nullptr;
    long utime = 0, stime = 0;
    if (!fields ||
        std::sscanf(fields + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime) != 2) {
        return -1;
    }
    return utime + stime;
}

// A player starts the game on a display at rest. Run after run, the X server is still tearing down the
// window of the game before (tens of milliseconds of its CPU) when the next one asks it for its own:
// wait until the server has used no CPU for 100 ms (at most 3 s).
void waitForRestingServer() {
    long last = cpuTicks(server().pid());
    for (int quiet = 0, i = 0; last >= 0 && quiet < 5 && i < 150; ++i) {
        ::usleep(20000);
        const long now = cpuTicks(server().pid());
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
}

// Milliseconds from the spawn to the first present; negative when the game did not present one.
double firstPresentMs(const std::string& binary, const fs::path& dataDir, const std::string& audioDriver) {
    waitForRestingServer();
    std::vector<std::string> env;
    if (!audioDriver.empty()) {
        env.push_back("SDL_AUDIODRIVER=" + audioDriver);
    }
    GameProcess game(binary, server().display(), "640x960", dataDir, PRESENT_COUNT_LIB,
                     "SLIDEMERGE_FIRST_PRESENT_FD", env);
    std::int64_t presented = 0;
    const bool got = game.read(&presented, sizeof presented, 20000);
    game.finish(got);
    return got ? double(presented - game.spawnedNs) / 1e6 : -1;
}

// Forgets what the renderer's choice found on this display (the game's data file for it).
void forgetRenderer(const fs::path& dataDir) {
    std::error_code ec;
    fs::remove(dataDir / "renderer.txt", ec);
}

void firstWindowFrame(benchmark::State& state, const std::string& name, const std::string& audioDriver,
                      bool newDisplay = false) {
    if (server().display().empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    char pattern[] = "/tmp/slidemerge-window-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const fs::path dir = pattern;
    // The first run of each writes the first-start settings.
    firstPresentMs(SLIDEMERGE_BIN, dir / "data", audioDriver);
    if (bench::baselineBinary()) {
        firstPresentMs(bench::baselineBinary(), dir / "baseline-data", audioDriver);
    }
    std::vector<double>& runs = medians[name];
    std::vector<double>& before = medians[name + ", baseline build"];
    for (auto _ : state) {
        if (newDisplay)
            forgetRenderer(dir / "data");
        const double ms = firstPresentMs(SLIDEMERGE_BIN, dir / "data", audioDriver);
        if (ms < 0) {
            state.SkipWithError("the game presented no frame");
            break;
        }
        runs.push_back(ms);
        state.SetIterationTime(ms / 1000);
        if (bench::baselineBinary()) {
            if (newDisplay)
                forgetRenderer(dir / "baseline-data");
            const double b = firstPresentMs(bench::baselineBinary(), dir / "baseline-data", audioDriver);
            if (b >= 0) {
                before.push_back(b);
            }
        }
    }
    fs::remove_all(dir);
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["median_ms"] = median(runs);
    if (!before.empty()) {
        state.counters["baseline_median_ms"] = median(before);
    }
}

void BM_FirstFrame(benchmark::State& state) {
    firstWindowFrame(state, "machine audio", "");
}
BENCHMARK(BM_FirstFrame)
    ->Name("first_window_frame")
    ->UseManualTime()
    ->Iterations(kRuns)
    ->Unit(benchmark::kMillisecond);

void BM_FirstFrameDummyAudio(benchmark::State& state) {
    firstWindowFrame(state, "dummy audio", "dummy");
}
BENCHMARK(BM_FirstFrameDummyAudio)
    ->Name("first_window_frame_dummy_audio")
    ->UseManualTime()
    ->Iterations(kRuns)
    ->Unit(benchmark::kMillisecond);

void BM_FirstFrameNewDisplay(benchmark::State& state) {
    firstWindowFrame(state, "machine audio, a display not met before", "", true);
}
BENCHMARK(BM_FirstFrameNewDisplay)
    ->Name("first_window_frame_new_display")
    ->UseManualTime()
    ->Iterations(kRuns)
    ->Unit(benchmark::kMillisecond);

Xvfb& largeServer() {
    static Xvfb x("1400x2400x24");
    return x;
}

constexpr double kGoalPresentsPerSecond = 58;
constexpr int kRateRuns = 3;

// CPU time (user and system) of a process so far, in seconds.
double cpuSeconds(pid_t pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (f == nullptr) {
        return 0;
    }
    char buf[1024] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // Fields after the command name in parentheses; utime and stime are the 14th and 15th.
    const char* p = std::strrchr(buf, ')');
    unsigned long utime = 0;
    unsigned long stime = 0;
    if (p == nullptr ||
        std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) {
        return 0;
    }
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

struct Rate {
    double perSecond = -1;
    double gameCore = 0;
    double serverCore = 0;
};

// The title at 1280 x 2272 for a few seconds after one of warming up, counted by the present_count library.
Rate presentRate(const std::string& binary, const fs::path& dataDir) {
    GameProcess game(
        binary, largeServer().display(), "1280x2272", dataDir, PRESENT_COUNT_LIB, "SLIDEMERGE_PRESENT_FD",
        {"SDL_AUDIODRIVER=dummy", "SLIDEMERGE_PRESENT_WARMUP=1", "SLIDEMERGE_PRESENT_SECONDS=3"});
    // The server's share over the whole run (its warm-up included).
    const double serverBefore = cpuSeconds(largeServer().pid());
    const std::int64_t t0 = monotonicNs();
    std::int64_t out[3] = {};
    const bool got = game.read(out, sizeof out, 30000);
    const double wall = double(monotonicNs() - t0) / 1e9;
    const double serverCpu = cpuSeconds(largeServer().pid()) - serverBefore;
    game.finish(got);
    if (!got || out[1] <= 0) {
        return {};
    }
    return {double(out[0]) / (double(out[1]) / 1e9), double(out[2]) / double(out[1]),
            wall > 0 ? serverCpu / wall : 0};
}

std::map<std::string, std::vector<Rate>> rates;

void BM_LargeWindowTitle(benchmark::State& state) {
    if (largeServer().display().empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    char pattern[] = "/tmp/slidemerge-window-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const fs::path dir = pattern;
    // The first run of each writes the first-start settings.
    presentRate(SLIDEMERGE_BIN, dir / "data");
    if (bench::baselineBinary()) {
        presentRate(bench::baselineBinary(), dir / "baseline-data");
    }
    std::vector<Rate>& runs = rates["this build"];
    std::vector<Rate>& before = rates["baseline build"];
    for (auto _ : state) {
        const Rate r = presentRate(SLIDEMERGE_BIN, dir / "data");
        if (r.perSecond < 0) {
            state.SkipWithError("the game presented no frames");
            break;
        }
        runs.push_back(r);
        state.SetIterationTime(1 / r.perSecond);
        if (bench::baselineBinary()) {
            const Rate b = presentRate(bench::baselineBinary(), dir / "baseline-data");
            if (b.perSecond >= 0) {
                before.push_back(b);
            }
        }
    }
    fs::remove_all(dir);
    if (!runs.empty()) {
        state.counters["presents_per_s"] = runs.back().perSecond;
    }
}
BENCHMARK(BM_LargeWindowTitle)
    ->Name("window_1280x2272_title_frame")
    ->UseManualTime()
    ->Iterations(kRateRuns)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& [name, runs] : medians) {
        if (runs.empty()) {
            continue;
        }
        std::sort(runs.begin(), runs.end());
        const double median = runs[runs.size() / 2];
        std::printf(
            "goal  first window frame (Xvfb 640x960, %s): median %.1f ms of %zu (goal <= %.0f ms) %s\n",
            name.c_str(), median, runs.size(), kGoalMs, median <= kGoalMs ? "ok" : "OVER");
    }
    for (auto& [name, runs] : rates) {
        if (runs.empty()) {
            continue;
        }
        // The slowest run counts.
        std::sort(runs.begin(), runs.end(),
                  [](const Rate& a, const Rate& b) { return a.perSecond < b.perSecond; });
        double core = 0;
        double server = 0;
        for (const Rate& r : runs) {
            core = std::max(core, r.gameCore);
            server = std::max(server, r.serverCore);
        }
        const Rate& worst = runs.front();
        const bool ok = worst.perSecond >= kGoalPresentsPerSecond && core < 1;
        std::printf(
            "goal  window 1280x2272 title (Xvfb, %s): slowest %.1f presents/s of %zu runs (goal >= %.0f on "
            "one core) %s; game process up to %.0f%% of a core, X server up to %.0f%%\n",
            name.c_str(), worst.perSecond, runs.size(), kGoalPresentsPerSecond, ok ? "ok" : "OVER",
            core * 100, server * 100);
    }
    return 0;
}

// Preloaded into the game by bench_window, it watches the frames the game presents (a whole present, one of
// parts of the window, or a GL swap). With SLIDEMERGE_FIRST_PRESENT_FD set, the first present writes the
// monotonic clock in nanoseconds to that descriptor and the process ends there. With SLIDEMERGE_PRESENT_FD
// set, it counts presents for SLIDEMERGE_PRESENT_SECONDS after SLIDEMERGE_PRESENT_WARMUP seconds from the
// first, then writes {presents, wall ns, process CPU ns} to that descriptor and ends the process.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

std::int64_t nowNs(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

double seconds(const char* name, double otherwise) {
    const char* v = std::getenv(name);
    return v ? std::atof(v) : otherwise;
}

std::int64_t first = 0;
std::int64_t start = 0;
std::int64_t startCpu = 0;
std::int64_t presents = 0;

void presented() {
    const std::int64_t now = nowNs(CLOCK_MONOTONIC);
    if (const char* fd = std::getenv("SLIDEMERGE_FIRST_PRESENT_FD")) {
        [[maybe_unused]] const auto written = ::write(std::atoi(fd), &now, sizeof now);
        ::_exit(0);
    }
    if (first == 0) {
        first = now;
    }
    if (start == 0) {
        if (double(now - first) / 1e9 >= seconds("SLIDEMERGE_PRESENT_WARMUP", 1)) {
            start = now;
            startCpu = nowNs(CLOCK_PROCESS_CPUTIME_ID);
        }
        return;
    }
    ++presents;
    if (double(now - start) / 1e9 >= seconds("SLIDEMERGE_PRESENT_SECONDS", 3)) {
        const std::int64_t out[3] = {presents, now - start, nowNs(CLOCK_PROCESS_CPUTIME_ID) - startCpu};
        if (const char* fd = std::getenv("SLIDEMERGE_PRESENT_FD")) {
            [[maybe_unused]] const auto written = ::write(std::atoi(fd), out, sizeof out);
        }
        ::_exit(0);
    }
}

template <typename Fn> Fn next(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

void SDL_RenderPresent(void* renderer) {
    static const auto real = next<void (*)(void*)>("SDL_RenderPresent");
    real(renderer);
    presented();
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
    static const auto real = next<int (*)(void*, const void*, int)>("SDL_UpdateWindowSurfaceRects");
    const int result = real(window, rects, count);
    presented();
    return result;
}

void SDL_GL_SwapWindow(void* window) {
    static const auto real = next<void (*)(void*)>("SDL_GL_SwapWindow");
    real(window);
    presented();
}
}

// Preloaded into the game by bench_window: the first presented frame (software or GL) writes the monotonic
// clock in nanoseconds to the descriptor named by SLIDEMERGE_FIRST_PRESENT_FD, and the process ends there.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

void reportAndExit() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const std::int64_t ns = std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
    if (const char* fd = std::getenv("SLIDEMERGE_FIRST_PRESENT_FD")) {
        [[maybe_unused]] const auto written = ::write(std::atoi(fd), &ns, sizeof ns);
    }
    ::_exit(0);
}

template <typename Fn> Fn next(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

void SDL_RenderPresent(void* renderer) {
    static const auto real = next<void (*)(void*)>("SDL_RenderPresent");
    real(renderer);
    reportAndExit();
}

void SDL_GL_SwapWindow(void* window) {
    static const auto real = next<void (*)(void*)>("SDL_GL_SwapWindow");
    real(window);
    reportAndExit();
}
}

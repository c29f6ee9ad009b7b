/*
 * Remembers which renderer a display set-up ended with, and can ask a child process for the GL
 * driver's name. RendererMemo keeps a file of two lines, the set-up and the answer, and the answer
 * counts only while the first line equals displaySetup(). RendererQuestion spawns the command, and
 * its listener thread reads the name from a pipe, reaps the child and stores the answer. mutex_
 * ties the reaping to ended_, so the destructor signals only an id that is still the child's.
 */
#include "RendererChoice.h"

#include "DesktopHost.h"
#include "engine/Log.h"
#include "engine/sdl/WindowBackend.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

extern char** environ;

namespace desktop {

namespace {

constexpr const char* kRendererMemoFile = "renderer.txt";
// In the memo's place for a driver's name: no GL driver turned down (no software rasteriser's name is this).
constexpr const char* kAcceleratedKept = "accelerated";

} // namespace

RendererMemo::RendererMemo(const std::filesystem::path& dataDir) : file_(dataDir / kRendererMemoFile) {}

std::string RendererMemo::displaySetup() {
    // This is the version of the SDL library in use at run time, not of the headers, so exchanging
    // the library makes the old answer void.
    SDL_version v;
    SDL_GetVersion(&v);
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string setup = "sdl=" + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                        std::to_string(v.patch) + ";video=" + (driver ? driver : "");
    // An unset variable adds nothing while one set to an empty value adds "name=", so the two
    // count as different set-ups.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER",
                             "MESA_LOADER_DRIVER_OVERRIDE", "__GLX_VENDOR_LIBRARY_NAME", "LIBGL_DRIVERS_PATH",
                             "__EGL_VENDOR_LIBRARY_FILENAMES", "SDL_RENDER_DRIVER", "SDL_VIDEO_GL_DRIVER"})
        if (const char* value = SDL_getenv(name))
            setup += std::string(";") + name + "=" + value;
    std::vector<std::string> devices;
    // With the error code, a directory that cannot be opened gives an empty loop instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        devices.push_back(entry.path().filename().string());
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec))
        if (entry.path().filename().string().rfind("nvidia", 0) == 0)
            devices.push_back(entry.path().filename().string());
    // Directory order is unspecified; without sorting, the same devices could give a different
    // string.
    std::sort(devices.begin(), devices.end());
    setup += ";devices=";
    for (const auto& d : devices)
        setup += d + ",";
    // The set-up must stay on one line, because found() compares only the text before the file's
    // first newline.
    std::replace(setup.begin(), setup.end(), '\n', ' ');
    return setup;
}

std::optional<std::string> RendererMemo::found() const {
    const DataFile file = readDataFile(file_);
    if (!file.text)
        return std::nullopt;
    const std::string& text = *file.text;
    const auto lineEnd = text.find('\n');
    if (lineEnd == std::string::npos || text.substr(0, lineEnd) != displaySetup())
        return std::nullopt;
    // Takes off the newline that storeFor() adds. A file cut off after the first line leaves an
    // empty name, which counts as unknown.
    std::string name = text.substr(lineEnd + 1);
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    if (name.empty())
        return std::nullopt;
    // The empty string returned here is a known answer (acceleration kept), unlike nullopt.
    if (name == kAcceleratedKept)
        return std::string();
    return name;
}

void RendererMemo::store(const std::string& softwareGl) const {
    std::string error;
    if (!storeFor(displaySetup(), softwareGl, error))
        engine::log("desktop: the renderer's choice is not remembered: %s", error.c_str());
}

bool RendererMemo::storeFor(const std::string& setup, const std::string& softwareGl,
                            std::string& error) const {
    // An empty answer is written as a word, since found() takes an empty second line as unknown.
    const std::string found = softwareGl.empty() ? kAcceleratedKept : softwareGl;
    return writeFileAtomically(file_, setup + "\n" + found + "\n", &error);
}

// The thread starts last, when the members that listen() reads are set. If the pipe or the spawn
// fails, no thread runs and ended_ is true, so wait() returns at once and the destructor signals
// nothing.
RendererQuestion::RendererQuestion(RendererMemo memo, std::vector<std::string> command)
    : memo_(std::move(memo)), setup_(RendererMemo::displaySetup()) {
    int fds[2];
    if (command.empty() || ::pipe2(fds, O_CLOEXEC) != 0) {
        engine::log("desktop: the GL driver cannot be asked aside: %s",
                    command.empty() ? "no command" : std::strerror(errno));
        ended_ = true;
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copy on descriptor 1 does not carry over close-on-exec, so it stays open in the child's
    // program.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Nothing of the game's (its log, its data directory's lock) stays open in the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::vector<char*> argv;
    for (std::string& arg : command)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, hence strerror(failed) below rather than errno.
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (failed != 0) {
        ::close(fds[0]);
        engine::log("desktop: the GL driver cannot be asked aside: %s", std::strerror(failed));
        ended_ = true;
        return;
    }
    child_ = pid;
    listener_ = std::thread([this, out = fds[0]] { listen(out); });
}

RendererQuestion::~RendererQuestion() {
    {
        std::lock_guard lock(mutex_);
        if (!ended_)
            ::kill(child_, SIGKILL);
    }
    // After the join failure_ can be read without the lock, as its only writer has ended.
    wait();
    if (!failure_.empty())
        engine::log("desktop: the renderer's choice is not remembered: %s", failure_.c_str());
}

void RendererQuestion::wait() {
    if (listener_.joinable())
        listener_.join();
}

std::vector<std::string> RendererQuestion::ownCommand() {
    return {"/proc/self/exe", "--ask-gl-driver"};
}

void RendererQuestion::listen(int out) {
    std::string text;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(out, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file needs every write end closed, which is why the constructor closes its own
        // after the spawn. The size test keeps text to at most 4096 + 512 bytes.
        if (n <= 0 || text.size() > 4096)
            break;
        text.append(buffer, std::size_t(n));
    }
    ::close(out);
    // Waits without reaping first: until reaped, the id cannot pass to a process the destructor would stop.
    siginfo_t info{};
    while (::waitid(P_PID, id_t(child_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    int status = 0;
    {
        // The long wait above runs without the lock, so the destructor can still kill the child
        // meanwhile. Here the child has already ended, so the lock is held only briefly.
        std::lock_guard lock(mutex_);
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        ended_ = true;
    }
    const auto lineEnd = text.find('\n');
    // A killed or failed child, or an answer without a newline, stores nothing. A lone newline is
    // an answer: the empty name is stored as acceleration kept.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || lineEnd == std::string::npos)
        return;
    const std::string name = text.substr(0, lineEnd);
    memo_.storeFor(setup_, engine::WindowBackend::isSoftwareRasteriser(name) ? name : std::string(),
                   failure_);
}

} // namespace desktop

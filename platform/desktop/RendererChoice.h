#pragma once

// How the window's renderer is chosen on a display set-up: what was found there before (renderer.txt in the
// data directory), and the question a set-up not met before asks aside.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace desktop {

// What the window's renderer choice found before on this display set-up: the accelerated renderer kept, or
// a GL driver that is a software rasteriser. Making a GL renderer only to read its driver's name costs more
// than the rest of the start, so a later start on the same set-up goes to its renderer directly.
class RendererMemo {
public:
    explicit RendererMemo(const std::filesystem::path& dataDir);
    // What was found the last time on this set-up: a software rasteriser's name, or empty when the
    // accelerated renderer was kept; nullopt when nothing is known for it.
    std::optional<std::string> found() const;
    // What the choice found now: a software rasteriser's name, or empty when the accelerated one was kept.
    // A failure is logged.
    void store(const std::string& softwareGl) const;
    // The same for a set-up read before (displaySetup() asks SDL, which belongs to the game thread); a
    // failure is said in error, for a caller off the game thread.
    bool storeFor(const std::string& setup, const std::string& softwareGl, std::string& error) const;
    // What the answer holds for: SDL's version and video driver, the display, the GPU device nodes and the
    // variables that steer the GL driver's choice.
    static std::string displaySetup();

private:
    std::filesystem::path file_;
};

// The question a start on a display set-up not met before asks aside, so as not to wait for a GL driver to
// load: a child process (this program with --ask-gl-driver) prints the accelerated renderer's GL driver
// name (an empty line when it is not GL) and the answer goes to the memo for the next start. Dropped before
// the child answered, it stops the child and nothing is remembered.
class RendererQuestion {
public:
    RendererQuestion(RendererMemo memo, std::vector<std::string> command);
    ~RendererQuestion();
    RendererQuestion(const RendererQuestion&) = delete;
    RendererQuestion& operator=(const RendererQuestion&) = delete;
    // Until the child has ended and its answer (if any) is stored.
    void wait();
    // The command that asks this program's own GL driver.
    static std::vector<std::string> ownCommand();

private:
    void listen(int out);

    RendererMemo memo_;
    std::string setup_; // the display set-up the answer holds for, read when asked
    std::mutex mutex_;
    int child_ = -1;      // its process id, until reaped
    bool ended_ = false;  // reaped (the id may be another process's now)
    std::string failure_; // why the answer could not be kept, logged on the game thread
    std::thread listener_;
};

} // namespace desktop

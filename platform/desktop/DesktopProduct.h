#pragma once

// What the desktop game adds around the game itself: the host's rating and redeem screens as in-window
// dialogs, keyboard play, the remembered window size, and an orderly exit (settings flushed, size stored).

#include "WindowState.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class KeyboardPlay;
union SDL_Event;
struct SDL_Window;
namespace desktop {
class DesktopHost;
}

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
    // A failure is logged, or, when error is given, said there instead (for a caller off the game thread).
    void store(const std::string& softwareGl, std::string* error = nullptr) const;
    // The same for a set-up read before (displaySetup() asks SDL, which belongs to the game thread).
    void storeFor(const std::string& setup, const std::string& softwareGl, std::string* error) const;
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

class DesktopProduct {
public:
    // Wires the host's screens and installs keyboard play with its script commands ("press", "tap-item",
    // "type", "backspace").
    explicit DesktopProduct(std::shared_ptr<DesktopHost> host);
    ~DesktopProduct();
    DesktopProduct(const DesktopProduct&) = delete;
    DesktopProduct& operator=(const DesktopProduct&) = delete;

    // After the application started (its launch clears nothing of ours, but scenes exist only then).
    void started();

    // The window as the player last closed it.
    std::optional<WindowLayout> rememberedWindow() const;
    // Window runs only: keys, typed text, mouse use, focus and size changes reach the game from SDL's
    // events; the window goes fullscreen again when it was so and restoreFullscreen is set; the first drawn
    // frames are logged.
    void attachWindow(WindowSize initial, SDL_Window* window, bool restoreFullscreen);
    // F11 and Alt+Enter.
    void toggleFullscreen();
    // Before the engine is torn down: the settings are flushed and the window (size, fullscreen) is stored.
    void shutdown();

    KeyboardPlay& keyboard() { return *keys_; }
    // One SDL event as the window's event watch hands it over (a replay feeds the recorded ones).
    void handleEvent(const SDL_Event& event) { handle(event); }
    // How the redeem screen's code is redeemed: the data directory's codes (a replay records the answers
    // and gives them back).
    std::function<std::optional<int>(const std::string& code)> redeemCode;

private:
    static int onEvent(void* self, SDL_Event* event);
    void handle(const SDL_Event& event);

    std::shared_ptr<DesktopHost> host_;
    std::unique_ptr<KeyboardPlay> keys_;
    void changeVolume(bool music, int direction);

    std::optional<WindowLayout> stored_;
    std::optional<WindowSize> windowSize_; // out of fullscreen
    SDL_Window* window_ = nullptr;         // while attached: shutdown runs before the window is destroyed
    bool fullscreen_ = false;
    bool toggling_ = false;
    bool watching_ = false;
    bool windowed_ = false;
    bool shutDown_ = false;
};

} // namespace desktop

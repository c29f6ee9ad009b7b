#pragma once

// What the desktop game adds around the game itself: the host's rating and redeem screens as in-window
// dialogs, keyboard play, the remembered window size, and an orderly exit (settings flushed, size stored).

#include "WindowState.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class KeyboardPlay;
namespace desktop {
class LanguageSwitch;
}
union SDL_Event;
struct SDL_Window;
namespace desktop {
class DesktopHost;
}

namespace desktop {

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
    // Another copy started on this data directory asked for the window: shown again when minimised, and
    // raised. False without a window.
    bool comeForward();
    // Before the engine is torn down: the settings are flushed and the window (size, fullscreen) is stored.
    void shutdown();

    KeyboardPlay& keyboard() { return *keys_; }
    // One SDL event as the window's event watch hands it over (a replay feeds the recorded ones).
    void handleEvent(const SDL_Event& event) { handle(event); }
    // The replay list's choice: unset (a replay being played), the choice is only logged.
    std::function<void(const std::filesystem::path& replay)> watchReplay;
    // The file this session records into, kept out of the replay list.
    std::filesystem::path recording;
    // How the redeem screen's code is redeemed: the data directory's codes (a replay records the answers
    // and gives them back).
    std::function<std::optional<int>(const std::string& code)> redeemCode;

private:
    static int onEvent(void* self, SDL_Event* event);
    void handle(const SDL_Event& event);

    std::shared_ptr<DesktopHost> host_;
    std::unique_ptr<KeyboardPlay> keys_;
    std::unique_ptr<LanguageSwitch> language_;
    void changeVolume(bool music, int direction);
    // Once a frame: the language switch on the settings screen, and a game that just ended into the history.
    void upkeep();
    void showStats();
    void showReplays();
    // A moment after going fullscreen: the window really covers the screen, else it is made to.
    void checkFullscreen();

    std::optional<WindowLayout> stored_;
    std::optional<WindowSize> windowSize_; // out of fullscreen
    SDL_Window* window_ = nullptr;         // while attached: shutdown runs before the window is destroyed
    bool fullscreen_ = false;
    const void* endedBoard_ = nullptr; // identity only: the board whose end the history has
    bool covering_ = false;            // fullscreen made by a borderless window the screen's size
    WindowPoint windowedAt_{};         // the window's place before fullscreen
    std::optional<std::chrono::steady_clock::time_point> checkFullscreenAt_;
    bool toggling_ = false;
    bool watching_ = false;
    bool windowed_ = false;
    bool shutDown_ = false;
};

} // namespace desktop

#pragma once

// What the desktop game adds around the game itself: the host's rating and redeem screens as in-window
// dialogs, keyboard play, the remembered window size, and an orderly exit (settings flushed, size stored).

#include "WindowState.h"

#include <filesystem>
#include <memory>
#include <optional>

class KeyboardPlay;
union SDL_Event;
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

    // The size the window had when the player last closed it.
    std::optional<WindowSize> rememberedWindowSize() const;
    // Window runs only: keys, typed text, mouse use and size changes reach the game from SDL's events;
    // the first drawn frames are logged.
    void attachWindow(WindowSize initial);
    // Before the engine is torn down: the settings are flushed and the window size is stored.
    void shutdown();

    KeyboardPlay& keyboard() { return *keys_; }

private:
    static int onEvent(void* self, SDL_Event* event);
    void handle(const SDL_Event& event);

    std::shared_ptr<DesktopHost> host_;
    std::unique_ptr<KeyboardPlay> keys_;
    std::optional<WindowSize> windowSize_;
    bool watching_ = false;
    bool windowed_ = false;
    bool shutDown_ = false;
};

} // namespace desktop

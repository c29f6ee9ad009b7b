#pragma once

// The window's size, remembered in the data directory ("window.txt": "WIDTH HEIGHT") so the next run opens
// the window as the player left it.

#include <filesystem>
#include <optional>
#include <string_view>

namespace desktop {

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

class WindowState {
public:
    static constexpr const char* kFile = "window.txt";
    static constexpr int kMinSide = 160;
    static constexpr int kMaxSide = 8192;

    explicit WindowState(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}

    // The remembered size; nullopt when none was stored or the file does not hold a sane one.
    std::optional<WindowSize> load() const;
    // Stores the size (atomically). False when it cannot be written or the size is not sane.
    bool save(WindowSize size) const;

    // "640 960" -> {640, 960}; nullopt for anything else or sides outside kMinSide..kMaxSide.
    static std::optional<WindowSize> parse(std::string_view text);
    // Shrinks the size, keeping its aspect, until it fits within the bounds.
    static WindowSize fitWithin(WindowSize size, WindowSize bounds);

private:
    std::filesystem::path dataDir_;
};

} // namespace desktop

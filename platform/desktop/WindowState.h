#pragma once

// The window as the player left it, remembered in the data directory so the next run opens it so:
// "window.txt" holds "WIDTH HEIGHT" (the size out of fullscreen), then "at X Y" (the window's place on the
// screen out of fullscreen), then the line "fullscreen" when it was. A file of the size alone, or without
// the place (as older versions wrote it), is a window out of fullscreen, placed where the system puts it.

#include <filesystem>
#include <optional>
#include <string_view>

namespace desktop {

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

struct WindowPoint {
    int x = 0;
    int y = 0;
    bool operator==(const WindowPoint&) const = default;
};

struct WindowLayout {
    WindowLayout() = default;
    WindowLayout(WindowSize s, bool full = false, std::optional<WindowPoint> place = std::nullopt)
        : size(s), fullscreen(full), at(place) {}
    WindowSize size;
    bool fullscreen = false;
    std::optional<WindowPoint> at; // the window's place out of fullscreen, when known
    bool operator==(const WindowLayout&) const = default;
};

class WindowState {
public:
    static constexpr const char* kFile = "window.txt";
    static constexpr int kMinSide = 160;
    static constexpr int kMaxSide = 8192;

    explicit WindowState(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}

    // The remembered window; nullopt when none was stored or the file does not hold a sane one. Why a
    // file that is there could not be read goes to the log unless quiet (said once a run, by its product).
    enum class Unreadable { Log, Quiet };
    std::optional<WindowLayout> load(Unreadable say = Unreadable::Log) const;
    // The file is there but is no regular file (a link, a FIFO, a device): it is left alone, never replaced.
    bool leftAlone() const;
    // Stores the window (atomically). False when it cannot be written or the size is not sane.
    bool save(WindowLayout layout) const;

    // "640 960" -> {640, 960}, "640 960\nat 10 -20\nfullscreen\n" -> {640, 960} at (10, -20) in fullscreen;
    // nullopt for anything else or sides outside kMinSide..kMaxSide (places within +-kMaxSide).
    static std::optional<WindowLayout> parse(std::string_view text);
    // Shrinks the size, keeping its aspect, until it fits within the bounds.
    static WindowSize fitWithin(WindowSize size, WindowSize bounds);

private:
    std::filesystem::path dataDir_;
};

} // namespace desktop

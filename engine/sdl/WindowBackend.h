// Desktop window backend: a resizable window with the logical window letterboxed in it, SDL_Renderer
// drawing at the director's frame interval, mouse = touch 0, touch-screen fingers = touches,
// Escape / AC_BACK = back key, the keyboard's Menu key = menu key.
#pragma once

#include "engine/Audio.h"
#include "engine/KeypadDispatcher.h"
#include "engine/SdlRenderer.h"
#include "engine/Types.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

// What the window hands the engine, after the window-to-point conversion.
struct WindowInput {
    enum class Kind { TouchBegan, TouchMoved, TouchEnded, Key, Background, Foreground };
    Kind kind = Kind::TouchBegan;
    int id = 0;   // touches
    Vec2 point{}; // touches
    Key key = Key::Back;
};

// Sees, and may hold back, the window's input and frames (a recorder; a player feeds its own instead).
class InputTap {
public:
    virtual ~InputTap() = default;
    // Before the engine gets it; false keeps it from the engine.
    virtual bool input(const WindowInput& in) = 0;
    // Before each frame, with the time step it is to run; may change it. False: no frame this time.
    virtual bool frame(float& dt) = 0;
};

class WindowBackend {
public:
    // What the audio backend is installed as (for a layer of the host's own around it).
    using AudioWrapper = std::function<std::unique_ptr<Audio>(std::unique_ptr<Audio>)>;
    // Automatic: the accelerated renderer unless its GL driver is a software rasteriser, where SDL's own
    // software renderer costs half the CPU.
    enum class RendererChoice { Automatic, Software, Gl };
    // Window of widthPx x heightPx (the logical size is the director's window size). Installs an
    // SDL_mixer audio backend when a device opens (a recording one otherwise), through wrapAudio when
    // given. Null when SDL fails.
    static std::unique_ptr<WindowBackend> create(const std::string& title, int widthPx, int heightPx,
                                                 const AudioWrapper& wrapAudio = {},
                                                 RendererChoice choice = RendererChoice::Automatic);
    // What Automatic would find, asked on a hidden window of this process: the accelerated renderer's GL
    // driver name, empty when that renderer is not GL; nullopt when no accelerated renderer can be made.
    // Loading a GL driver takes longer than the rest of a start, so a host asks this off its start.
    static std::optional<std::string> askAcceleratedRenderer();
    // Whether a GL driver of this name draws on the CPU (where SDL's software renderer costs less).
    static bool isSoftwareRasteriser(const std::string& glName);
    ~WindowBackend();
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    // Frames until the window is closed or the director's end() is asked for; returns the exit code.
    int run();
    // One iteration: events, one frame, present. False once the loop should end.
    bool step();
    SdlRenderer& renderer() { return *renderer_; }
    // The GL driver's name when Automatic found it to be a software rasteriser and chose SDL's software
    // renderer; empty when no GL renderer was turned down.
    const std::string& softwareRasteriser() const { return softwareGl_; }
    // The SDL window, for the host's own window handling (fullscreen).
    SDL_Window* sdlWindow() const { return window_; }
    // The picture the window system shows for the window (title bar, task switcher). Logs and keeps the
    // default when the image cannot be read.
    void setIcon(const std::string& imagePath);
    // Not owned; null for none.
    void setInputTap(InputTap* tap) { tap_ = tap; }
    // Called on the window's thread at every step, drawn or not (a minimised window steps on); empty for
    // none.
    void setEachStep(std::function<void()> f) { eachStep_ = std::move(f); }

private:
    WindowBackend() = default;
    void handleEvents();
    // Shows the drawn frame: on the software renderer, only the window pixels the damage (points) covers
    // unless the whole window is presented again.
    void present(const Rect& damage, bool whole);
    void deliver(const WindowInput& in);
    // Sleeps until the next frame is due (the director's frame interval on a high-resolution clock).
    void pace();
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    bool quit_ = false;
    bool mouseDown_ = false;
    bool minimized_ = false;
    unsigned long long last_ = 0;
    bool vsync_ = false;
    std::string softwareGl_;
    std::chrono::steady_clock::time_point deadline_{};
    InputTap* tap_ = nullptr;
    std::function<void()> eachStep_;
};

} // namespace engine

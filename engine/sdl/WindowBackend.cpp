#include "engine/sdl/WindowBackend.h"
#include "engine/Director.h"
#include "engine/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace engine {

namespace {

bool isGl(SDL_Renderer* r) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(r, &info) == 0 && std::strncmp(info.name, "opengl", 6) == 0;
}

// The GL driver's name, with the renderer's context current (it is after SDL_CreateRenderer).
std::string glRendererName() {
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get ? get(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

int glDriverIndex() {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strncmp(info.name, "opengl", 6) == 0)
            return i;
    }
    return -1;
}

// With the framebuffer hint set at creation, no GL driver is loaded, started and compiled for the software
// renderer's first present (on a software rasteriser that was a third of the time to the first frame).
SDL_Renderer* createSoftwareRenderer(SDL_Window* window) {
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// softwareGl: the GL driver's name when it was turned down as a software rasteriser.
SDL_Renderer* createRenderer(SDL_Window* window, WindowBackend::RendererChoice choice,
                             std::string& softwareGl) {
    using Choice = WindowBackend::RendererChoice;
    if (choice == Choice::Software)
        return createSoftwareRenderer(window);
    SDL_Renderer* r = SDL_CreateRenderer(window, choice == Choice::Gl ? glDriverIndex() : -1,
                                         SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (r && choice == Choice::Automatic && isGl(r)) {
        const std::string gl = glRendererName();
        if (WindowBackend::isSoftwareRasteriser(gl)) {
            log("desktop: GL on %s is a software rasteriser: SDL's software renderer instead", gl.c_str());
            softwareGl = gl;
            SDL_DestroyRenderer(r);
            r = nullptr;
        }
    }
    return r ? r : createSoftwareRenderer(window);
}

} // namespace

bool WindowBackend::isSoftwareRasteriser(const std::string& glName) {
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (glName.find(soft) != std::string::npos)
            return true;
    return false;
}

std::optional<std::string> WindowBackend::askAcceleratedRenderer() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return std::nullopt;
    std::optional<std::string> name;
    if (SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN)) {
        if (SDL_Renderer* r =
                SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)) {
            name = isGl(r) ? glRendererName() : std::string();
            SDL_DestroyRenderer(r);
        }
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return name;
}

std::unique_ptr<WindowBackend> WindowBackend::create(const std::string& title, int widthPx, int heightPx,
                                                     const AudioWrapper& wrapAudio, RendererChoice choice) {
    // Mouse and touch stay separate: the mouse is touch 0, fingers are their own touches.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The software renderer's window surface goes straight to the window system (shared memory under X),
    // not through a GL texture SDL would make for it, which on a software rasteriser costs more than all
    // the drawing.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log("no display: %s", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<WindowBackend> b(new WindowBackend());
    b->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, widthPx,
                                  heightPx, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!b->window_) {
        log("cannot open a window: %s", SDL_GetError());
        return nullptr;
    }
    b->sdl_ = createRenderer(b->window_, choice, b->softwareGl_);
    if (!b->sdl_) {
        log("cannot create a renderer: %s", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info;
    b->vsync_ = SDL_GetRendererInfo(b->sdl_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    log("desktop: renderer %s%s", SDL_GetRendererInfo(b->sdl_, &info) == 0 ? info.name : "?",
        b->vsync_ ? " with vsync" : "");
    auto& d = Director::instance();
    b->renderer_ = std::make_unique<SdlRenderer>(b->sdl_, d.getWinSize());
    d.setRenderer(b->renderer_.get());
    std::unique_ptr<Audio> audio = createSdlAudio(d.files());
    if (!audio)
        audio = std::make_unique<RecordingAudio>();
    d.setAudio(wrapAudio ? wrapAudio(std::move(audio)) : std::move(audio));
    return b;
}

WindowBackend::~WindowBackend() {
    if (auto* d = Director::aliveInstance(); d && renderer_ && d->renderer() == renderer_.get())
        d->setRenderer(nullptr);
    renderer_.reset(); // destroys its own textures, so before the SDL renderer
    if (sdl_) {
        Texture::releaseAllFor(sdl_);
        SDL_DestroyRenderer(sdl_);
    }
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void WindowBackend::deliver(const WindowInput& in) {
    auto& d = Director::instance();
    // The rest of the events of the frame in which the game asked to end reach nobody.
    if (d.isEndRequested() || (tap_ && !tap_->input(in)))
        return;
    auto& touches = d.touchDispatcher();
    switch (in.kind) {
    case WindowInput::Kind::TouchBegan:
        touches.touchBegan(in.id, in.point);
        break;
    case WindowInput::Kind::TouchMoved:
        touches.touchMoved(in.id, in.point);
        break;
    case WindowInput::Kind::TouchEnded:
        touches.touchEnded(in.id, in.point);
        break;
    case WindowInput::Kind::Key:
        d.keypadDispatcher().dispatch(in.key);
        break;
    case WindowInput::Kind::Background:
        d.enterBackground();
        break;
    case WindowInput::Kind::Foreground:
        d.enterForeground();
        break;
    }
}

void WindowBackend::handleEvents() {
    auto& d = Director::instance();
    const float H = d.getWinSize().height, W = d.getWinSize().width;
    using Kind = WindowInput::Kind;
    const auto touch = [this](Kind kind, int id, Vec2 p) { deliver({kind, id, p, Key::Back}); };
    const auto finger = [](const SDL_TouchFingerEvent& f) { return int(f.fingerId % 1000000) + 1; };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        // With a logical size set, SDL reports mouse positions in logical (point) coordinates, y down.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) {
                mouseDown_ = true;
                touch(Kind::TouchBegan, 0, {float(e.button.x), H - float(e.button.y)});
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_)
                touch(Kind::TouchMoved, 0, {float(e.motion.x), H - float(e.motion.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                touch(Kind::TouchEnded, 0, {float(e.button.x), H - float(e.button.y)});
            }
            break;
        // Finger positions are normalised to the logical viewport.
        case SDL_FINGERDOWN:
            touch(Kind::TouchBegan, finger(e.tfinger), {e.tfinger.x * W, H - e.tfinger.y * H});
            break;
        case SDL_FINGERMOTION:
            touch(Kind::TouchMoved, finger(e.tfinger), {e.tfinger.x * W, H - e.tfinger.y * H});
            break;
        case SDL_FINGERUP:
            touch(Kind::TouchEnded, finger(e.tfinger), {e.tfinger.x * W, H - e.tfinger.y * H});
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat)
                break;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                deliver({Kind::Key, 0, {}, Key::Back});
            else if (e.key.keysym.sym == SDLK_MENU || e.key.keysym.sym == SDLK_APPLICATION)
                deliver({Kind::Key, 0, {}, Key::Menu});
            break;
        case SDL_WINDOWEVENT:
            // The window system lost or rescaled what was shown: draw it again even if nothing changed.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                d.invalidateFrame();
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimized_) {
                minimized_ = true;
                deliver({Kind::Background, 0, {}, Key::Back});
            } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED ||
                        e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                       minimized_) {
                minimized_ = false;
                deliver({Kind::Foreground, 0, {}, Key::Back});
            }
            break;
        default:
            break;
        }
    }
}

bool WindowBackend::step() {
    auto& d = Director::instance();
    handleEvents();
    if (quit_ || d.isEndRequested())
        return false;
    if (eachStep_)
        eachStep_();
    Uint64 now = SDL_GetPerformanceCounter();
    double freq = double(SDL_GetPerformanceFrequency());
    if (last_ == 0)
        last_ = now - Uint64(d.getAnimationInterval() * freq);
    float dt = float(double(now - last_) / freq);
    last_ = now;
    dt = std::clamp(dt, 0.0f, 0.25f);
    // A picture that did not change is neither drawn nor presented again.
    if ((!tap_ || tap_->frame(dt)) && d.isAnimating()) {
        renderer_->beginFrame();
        const bool drawn = d.drawFrameIfChanged(dt);
        const Size size = renderer_->logicalSize();
        const Rect damage = d.lastFrameDamage();
        const bool all = d.lastFrameReplacedAll();
        renderer_->endFrame(drawn, all);
        if (drawn)
            present(damage, all || damage == Rect{0, 0, size.width, size.height});
    }
    pace();
    return !(quit_ || d.isEndRequested());
}

void WindowBackend::present(const Rect& damage, bool whole) {
    SDL_Surface* surface = renderer_->software() && !whole ? SDL_GetWindowSurface(window_) : nullptr;
    if (!surface) {
        SDL_RenderPresent(sdl_);
        return;
    }
    // Only the window pixels the changed points can reach (scaling filters reach a pixel further).
    const float H = renderer_->logicalSize().height;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    SDL_RenderLogicalToWindow(sdl_, damage.minX(), H - damage.maxY(), &x0, &y0);
    SDL_RenderLogicalToWindow(sdl_, damage.maxX(), H - damage.minY(), &x1, &y1);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const float sx = ww > 0 ? float(surface->w) / float(ww) : 1,
                sy = wh > 0 ? float(surface->h) / float(wh) : 1;
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(sdl_, &scaleX, &scaleY);
    const int mx = int(std::ceil(scaleX * sx)) + 1, my = int(std::ceil(scaleY * sy)) + 1;
    const int left = std::max(0, int(std::floor(float(x0) * sx)) - mx);
    const int top = std::max(0, int(std::floor(float(y0) * sy)) - my);
    const int right = std::min(surface->w, int(std::ceil(float(x1) * sx)) + mx);
    const int bottom = std::min(surface->h, int(std::ceil(float(y1) * sy)) + my);
    SDL_RenderFlush(sdl_);
    if (right > left && bottom > top) {
        const SDL_Rect r{left, top, right - left, bottom - top};
        SDL_UpdateWindowSurfaceRects(window_, &r, 1);
    }
}

void WindowBackend::pace() {
    using clock = std::chrono::steady_clock;
    const auto interval = std::chrono::duration_cast<clock::duration>(
        std::chrono::duration<double>(Director::instance().getAnimationInterval()));
    const auto now = clock::now();
    // Deadlines advance by whole intervals, so a late wake-up is not carried into the next frame and the
    // rate holds on average; far behind (a stall), start counting again from now.
    deadline_ = deadline_ == clock::time_point{} ? now + interval : deadline_ + interval;
    if (now > deadline_ + interval) {
        deadline_ = now;
        return;
    }
    // With vsync the present waits for the display: wake a little before the deadline so it is not missed.
    const auto wake = vsync_ ? deadline_ - std::chrono::microseconds(1500) : deadline_;
    if (wake > now)
        std::this_thread::sleep_until(wake);
}

int WindowBackend::run() {
    while (step()) {
    }
    return 0;
}

void WindowBackend::setIcon(const std::string& imagePath) {
    SDL_Surface* icon = imagePath.empty() ? nullptr : IMG_Load(imagePath.c_str());
    if (!icon) {
        log("window icon not found: %s", imagePath.c_str());
        return;
    }
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

} // namespace engine

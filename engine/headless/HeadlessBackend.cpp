/*
 * Runs the director without a window: an SDL software renderer draws into a surface in memory,
 * from which pixel and savePng read. create stacks surface, SDL renderer and SdlRenderer and
 * installs the last in the director; the destructor and resize take such a stack down from the
 * top, since each layer uses the one below. A frame may update the game without drawing, which
 * sets stale_, and the readers then render before they look.
 */
#include "engine/headless/HeadlessBackend.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Surfaces.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace engine {

// Returns null for an empty size or when SDL fails; the destructor then frees whatever had been
// made.
std::unique_ptr<HeadlessBackend> HeadlessBackend::create(int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0)
        return nullptr;
    std::unique_ptr<HeadlessBackend> b(new HeadlessBackend());
    b->width_ = widthPx;
    b->height_ = heightPx;
    // Untouched until the first drawing: a run that draws nothing pays for no page of it.
    b->surface_ = blankSurface(widthPx, heightPx);
    if (!b->surface_) {
        log("headless surface: %s", SDL_GetError());
        return nullptr;
    }
    b->sdl_ = SDL_CreateSoftwareRenderer(b->surface_);
    if (!b->sdl_) {
        log("software renderer: %s", SDL_GetError());
        return nullptr;
    }
    auto& d = Director::instance();
    b->renderer_ = std::make_unique<SdlRenderer>(b->sdl_, d.getWinSize());
    b->renderer_->setSurface(b->surface_);
    d.setRenderer(b->renderer_.get());
    d.setAudio(std::make_unique<RecordingAudio>());
    return b;
}

HeadlessBackend::~HeadlessBackend() {
    // The director may already be gone, or may have been given another renderer since; its pointer
    // is cleared only if it still points to this one.
    if (auto* d = Director::aliveInstance(); d && renderer_ && d->renderer() == renderer_.get())
        d->setRenderer(nullptr);
    renderer_.reset(); // destroys its own textures, so before the SDL renderer
    if (sdl_) {
        Texture::releaseAllFor(sdl_);
        SDL_DestroyRenderer(sdl_);
    }
    if (surface_)
        SDL_FreeSurface(surface_);
}

// The new surface and renderers are complete before the old ones are touched, so a failure leaves
// the backend as it was. The logical size carries over.
bool HeadlessBackend::resize(int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0)
        return false;
    if (widthPx == width_ && heightPx == height_)
        return true;
    SDL_Surface* surface = blankSurface(widthPx, heightPx);
    if (!surface) {
        log("headless surface: %s", SDL_GetError());
        return false;
    }
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    if (!sdl) {
        log("software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return false;
    }
    auto& d = Director::instance();
    auto renderer = std::make_unique<SdlRenderer>(sdl, renderer_->logicalSize());
    renderer->setSurface(surface);
    // Installing a renderer forgets the picture kept by the old one: the next frame draws everything.
    d.setRenderer(renderer.get());
    // Destroys the old SdlRenderer, which the director no longer points to and whose SDL renderer
    // still exists.
    renderer_ = std::move(renderer);
    // The textures the old renderer made are made again by the new one when drawn.
    Texture::releaseAllFor(sdl_);
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
    sdl_ = sdl;
    surface_ = surface;
    width_ = widthPx;
    height_ = heightPx;
    // The new surface is blank, so a read before the next frame has to render first.
    stale_ = true;
    return true;
}

void HeadlessBackend::frame(float dt) {
    clock_ += dt;
    if (drawEveryFrame_) {
        Director::instance().drawFrame(dt);
        SDL_RenderFlush(sdl_);
        stale_ = false;
    } else {
        Director::instance().advanceFrame(dt);
        stale_ = true;
    }
}

// The clock moves even when nothing is drawn; the picture and stale_ then stay as they were.
bool HeadlessBackend::frameIfChanged(float dt) {
    clock_ += dt;
    if (!Director::instance().drawFrameIfChanged(dt))
        return false;
    SDL_RenderFlush(sdl_);
    stale_ = false;
    return true;
}

void HeadlessBackend::advance(int frames) {
    for (int i = 0; i < frames; ++i)
        frame(kFrame);
}

void HeadlessBackend::syncLogicalSize() {
    renderer_->setLogicalSize(Director::instance().getWinSize());
}

Color4B HeadlessBackend::pixel(int x, int y) const {
    if (stale_) {
        Director::instance().render();
        stale_ = false;
    }
    // SDL may hold back drawing commands, so they are carried out before the surface's memory is
    // read.
    SDL_RenderFlush(sdl_);
    // Outside the frame the answer is transparent black. Row 0 is the top one.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {0, 0, 0, 0};
    const auto* p = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool HeadlessBackend::savePng(const std::string& path) const {
    if (stale_) {
        Director::instance().render();
        stale_ = false;
    }
    SDL_RenderFlush(sdl_);
    if (IMG_SavePNG(surface_, path.c_str()) != 0) {
        log("cannot write %s: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

// Undoes the letterboxing and turns y upwards. With 480 x 320 points in 1000 x 600 pixels the
// scale is 1.875 and offX 50, so pixel (500, 150) gives x = 450 / 1.875 = 240 and y = 320 - 80 =
// 240. The logical size must not be zero, and pixels in the bars give points outside it.
Vec2 HeadlessBackend::pixelToPoint(float xPx, float yPx) const {
    Size logical = renderer_->logicalSize();
    float scale = std::min(float(width_) / logical.width, float(height_) / logical.height);
    float offX = (float(width_) - logical.width * scale) / 2;
    float offY = (float(height_) - logical.height * scale) / 2;
    return {(xPx - offX) / scale, logical.height - (yPx - offY) / scale};
}

} // namespace engine

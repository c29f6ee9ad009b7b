#include "engine/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace engine {

namespace {
// Live textures, so a renderer going away can take its GPU copies with it. Never destroyed: textures
// still alive in static objects (the director's scenes) unregister themselves at exit.
std::vector<Texture*>& liveTextures() {
    static auto* all = new std::vector<Texture*>();
    return *all;
}
} // namespace

void Texture::releaseAllFor(SDL_Renderer* renderer) {
    for (Texture* t : liveTextures())
        if (t->owner_ == renderer)
            t->releaseSdlTexture();
}

void Texture::forEachLive(const std::function<void(Texture&)>& fn) {
    // A copy: fn may make or drop textures.
    const std::vector<Texture*> all = liveTextures();
    for (Texture* t : all)
        if (std::find(liveTextures().begin(), liveTextures().end(), t) != liveTextures().end())
            fn(*t);
}

void Texture::setDeviceImage(const void* owner, std::unique_ptr<DeviceImage> image) {
    device_ = std::move(image);
    deviceOwner_ = device_ ? owner : nullptr;
}

void Texture::releaseDeviceImage() {
    device_.reset();
    deviceOwner_ = nullptr;
}

std::shared_ptr<Texture> Texture::fromSurface(SDL_Surface* surface, std::string name) {
    if (!surface)
        return nullptr;
    SDL_Surface* rgba = surface;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (!rgba)
            return nullptr;
    }
    std::shared_ptr<Texture> t(new Texture());
    t->surface_ = rgba;
    t->width_ = rgba->w;
    t->height_ = rgba->h;
    t->name_ = std::move(name);
    static std::uint64_t lastSerial = 0;
    t->serial_ = ++lastSerial;
    liveTextures().push_back(t.get());
    return t;
}

Texture::~Texture() {
    std::erase(liveTextures(), this);
    releaseSdlTexture();
    releaseDeviceImage();
    if (surface_)
        SDL_FreeSurface(surface_);
}

Color4B Texture::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_)
        return {0, 0, 0, 0};
    const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
    const std::uint8_t* p = row + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

SDL_Texture* Texture::sdlTexture(SDL_Renderer* renderer) {
    if (sdl_ && owner_ == renderer)
        return sdl_;
    releaseSdlTexture();
    if (!surface_ || !renderer)
        return nullptr;
    sdl_ = SDL_CreateTextureFromSurface(renderer, surface_);
    if (sdl_) {
        owner_ = renderer;
        SDL_SetTextureBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    }
    return sdl_;
}

void Texture::releaseSdlTexture() {
    if (sdl_)
        SDL_DestroyTexture(sdl_);
    sdl_ = nullptr;
    owner_ = nullptr;
}

} // namespace engine

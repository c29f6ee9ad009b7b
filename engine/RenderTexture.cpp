#include "engine/RenderTexture.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <vector>

namespace engine {

namespace {
SDL_Surface* blankSurface(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (s)
        SDL_FillRect(s, nullptr, 0);
    return s;
}

void flipRows(SDL_Surface* s) {
    std::vector<std::uint8_t> tmp(std::size_t(s->pitch));
    auto* px = static_cast<std::uint8_t*>(s->pixels);
    for (int y = 0; y < s->h / 2; ++y) {
        std::uint8_t* a = px + y * s->pitch;
        std::uint8_t* b = px + (s->h - 1 - y) * s->pitch;
        std::memcpy(tmp.data(), a, tmp.size());
        std::memcpy(a, b, tmp.size());
        std::memcpy(b, tmp.data(), tmp.size());
    }
}
} // namespace

RenderTexture::Ptr RenderTexture::create(int width, int height) {
    auto rt = makeNode<RenderTexture>();
    if (!rt || !rt->initWithSize(width, height))
        return nullptr;
    return rt;
}

RenderTexture::~RenderTexture() {
    if (target_)
        SDL_DestroyTexture(target_);
}

bool RenderTexture::initWithSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        log("render texture of %dx%d refused", width, height);
        return false;
    }
    width_ = width;
    height_ = height;
    texture_ = Texture::fromSurface(blankSurface(width, height), "render-texture");
    if (!texture_)
        return false;
    sprite_ = Sprite::createWithTexture(texture_);
    sprite_->setFlipY(true);
    addChild(sprite_);
    return true;
}

void RenderTexture::begin() {
    Renderer* r = Director::instance().renderer();
    if (drawing_ || !r)
        return;
    target_ = SDL_CreateTexture(r->sdl(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width_, height_);
    if (!target_) {
        log("render texture: %s", SDL_GetError());
        return;
    }
    drawing_ = true;
    r->pushTarget(target_, {float(width_), float(height_)});
    // Start from the current image (stored bottom row first, so draw it flipped back).
    r->clear({0, 0, 0, 0});
    SDL_Texture* old = texture_->sdlTexture(r->sdl());
    if (old) {
        SDL_SetTextureBlendMode(old, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(old, 255, 255, 255);
        SDL_SetTextureAlphaMod(old, 255);
        SDL_RenderCopyEx(r->sdl(), old, nullptr, nullptr, 0, nullptr, SDL_FLIP_VERTICAL);
        texture_->releaseSdlTexture();
    }
}

void RenderTexture::beginWithClear(Color4B color) {
    begin();
    if (drawing_)
        Director::instance().renderer()->clear(color);
}

void RenderTexture::draw(Node& node) {
    Renderer* r = Director::instance().renderer();
    if (!drawing_ || !r)
        return;
    // Drawn as a root: its own transform, no parent's.
    node.visit(*r, Affine::identity());
}

void RenderTexture::end() {
    Renderer* r = Director::instance().renderer();
    if (!drawing_ || !r)
        return;
    drawing_ = false;
    SDL_Surface* s = blankSurface(width_, height_);
    if (s) {
        SDL_RenderFlush(r->sdl());
        if (SDL_RenderReadPixels(r->sdl(), nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0)
            log("render texture read: %s", SDL_GetError());
        flipRows(s); // stored bottom row first, like a GL frame buffer
    }
    r->popTarget();
    SDL_DestroyTexture(target_);
    target_ = nullptr;
    if (auto t = Texture::fromSurface(s, "render-texture")) {
        texture_ = std::move(t);
        sprite_->setTexture(texture_);
    }
}

bool RenderTexture::saveToFile(const std::string& path) const {
    if (!texture_ || !texture_->surface())
        return false;
    SDL_Surface* copy = SDL_DuplicateSurface(texture_->surface());
    if (!copy)
        return false;
    flipRows(copy);
    bool ok = IMG_SavePNG(copy, path.c_str()) == 0;
    SDL_FreeSurface(copy);
    return ok;
}

} // namespace engine

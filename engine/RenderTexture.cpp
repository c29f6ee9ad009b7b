/*
 * Keeps an off-screen picture as a texture plus a child sprite that shows it. Between begin() and
 * end() the renderer holds the target and drawing_ is true; draw() does nothing outside that span.
 * end() turns the finished pixels into a new texture and hands it to the sprite, so both change
 * together.
 */
#include "engine/RenderTexture.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Surfaces.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <vector>

namespace engine {

RenderTexture::Ptr RenderTexture::create(int width, int height) {
    auto rt = makeNode<RenderTexture>();
    if (!rt || !rt->initWithSize(width, height))
        return nullptr;
    return rt;
}

std::shared_ptr<Texture> RenderTexture::drawLater(int width, int height,
                                                  std::function<void(RenderTexture&)> draw) {
    if (width <= 0 || height <= 0) {
        log("render texture of %dx%d refused", width, height);
        return nullptr;
    }
    // With no renderer the callback is never run.
    if (!Director::instance().renderer())
        return Texture::blank(width, height, "render-texture");
    return Texture::later(width, height, "render-texture",
                          [width, height, draw = std::move(draw)]() -> std::shared_ptr<Texture> {
                              // The target lives only for this call; the returned shared pointer
                              // keeps its texture alive.
                              auto target = create(width, height);
                              if (!target)
                                  return nullptr;
                              target->begin();
                              draw(*target);
                              target->end();
                              return target->getTexture();
                          });
}

RenderTexture::~RenderTexture() {
    // Destroyed between begin() and end(), it must still call endImage(), or the renderer would
    // stay on the off-screen target. The surface is the caller's to free.
    Renderer* r = drawing_ ? Director::instance().renderer() : nullptr;
    if (r)
        SDL_FreeSurface(r->endImage());
}

bool RenderTexture::initWithSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        log("render texture of %dx%d refused", width, height);
        return false;
    }
    width_ = width;
    height_ = height;
    texture_ = Texture::blank(width, height, "render-texture");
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
    // The current texture is the starting image, so a second begin() adds to the earlier picture.
    // A refusal leaves drawing_ false.
    drawing_ = r->beginImage(*texture_, width_, height_);
}

void RenderTexture::beginWithClear(Color4B color) {
    begin();
    // Also true when drawing had already begun: the picture in progress is then wiped.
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
    // Whoever holds the earlier texture keeps the earlier picture; if no texture results, that one
    // stays in use here too.
    if (auto t = Texture::fromSurface(r->endImage(), "render-texture")) {
        texture_ = std::move(t);
        sprite_->setTexture(texture_);
    }
}

bool RenderTexture::saveToFile(const std::string& path) const {
    if (!texture_ || !texture_->surface())
        return false;
    // Rows are flipped in a copy, since flipping the texture's own surface would turn the kept
    // image over.
    SDL_Surface* copy = SDL_DuplicateSurface(texture_->surface());
    if (!copy)
        return false;
    flipRows(copy);
    bool ok = IMG_SavePNG(copy, path.c_str()) == 0;
    SDL_FreeSurface(copy);
    return ok;
}

} // namespace engine

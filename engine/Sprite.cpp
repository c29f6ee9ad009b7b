/*
 * Shows a rectangle of a shared texture, stretched to the node's content size. The file, image and
 * texture setters all end in the two-argument setTexture, which stores the texture and passes the
 * rectangle to setTextureRect, so the content size follows. The create functions ignore the init
 * results, which is why a failed load still gives a usable, empty node.
 */
#include "engine/Sprite.h"
#include "engine/Director.h"
#include "engine/Json.h"
#include "engine/Renderer.h"

namespace engine {

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

Sprite::Ptr Sprite::create() {
    return makeNode<Sprite>();
}

Sprite::Ptr Sprite::create(const std::string& file) {
    auto s = makeNode<Sprite>();
    s->initWithFile(file);
    return s;
}

Sprite::Ptr Sprite::createWithTexture(std::shared_ptr<Texture> texture) {
    auto s = makeNode<Sprite>();
    s->initWithTexture(std::move(texture));
    return s;
}

Sprite::Ptr Sprite::createWithTexture(std::shared_ptr<Texture> texture, const Rect& rect) {
    auto s = makeNode<Sprite>();
    s->initWithTexture(std::move(texture), rect);
    return s;
}

bool Sprite::initWithFile(const std::string& file) {
    setImage(file);
    return texture_ != nullptr;
}

bool Sprite::initWithTexture(std::shared_ptr<Texture> texture) {
    setTexture(std::move(texture));
    return texture_ != nullptr;
}

bool Sprite::initWithTexture(std::shared_ptr<Texture> texture, const Rect& rect) {
    setTexture(std::move(texture), rect);
    return texture_ != nullptr;
}

void Sprite::setTexture(std::shared_ptr<Texture> texture) {
    // The rectangle is worked out before the pointer is moved away on the next line.
    Rect r = texture ? Rect{0, 0, float(texture->pixelWidth()), float(texture->pixelHeight())} : Rect{};
    setTexture(std::move(texture), r);
}

void Sprite::setTexture(std::shared_ptr<Texture> texture, const Rect& rect) {
    texture_ = std::move(texture);
    // Without a texture the given rectangle is ignored, so the content size drops to zero.
    setTextureRect(texture_ ? rect : Rect{});
}

void Sprite::setImage(const std::string& file) {
    setTexture(Director::instance().textureCache().load(file));
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    setContentSize(rect.size);
}

void Sprite::draw(Renderer& renderer, const Affine& world) {
    if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0)
        return;
    // Content size, not rectangle size, decides the drawn size: a 32 x 32 rectangle with the
    // content size later set to 64 x 64 is drawn doubled.
    Size s = getContentSize();
    renderer.drawTexture(*texture_, rect_, s.width, s.height, world, getColor(), getOpacity(), blend_, flipX_,
                         flipY_);
}

void Sprite::describe(Json& obj) const {
    Node::describe(obj);
    obj.set("image", texture_ ? texture_->name() : std::string());
    if (flipX_)
        obj.set("flipX", true);
    if (flipY_)
        obj.set("flipY", true);
}

} // namespace engine

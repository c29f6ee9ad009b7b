// A node that draws one texture (or a rectangle of it).
#pragma once

#include "engine/Node.h"
#include "engine/Texture.h"

#include <memory>
#include <string>

namespace engine {

class Sprite : public Node {
public:
    using Ptr = std::shared_ptr<Sprite>;

    // A missing image logs one line and yields an empty (invisible, zero-size) sprite, never null.
    static Ptr create(const std::string& file);
    static Ptr createWithTexture(std::shared_ptr<Texture> texture);
    static Ptr createWithTexture(std::shared_ptr<Texture> texture, const Rect& rect);
    static Ptr create();

    Sprite();
    bool initWithFile(const std::string& file);
    bool initWithTexture(std::shared_ptr<Texture> texture);
    bool initWithTexture(std::shared_ptr<Texture> texture, const Rect& rect);

    // Changes the image; the content size follows it.
    void setTexture(std::shared_ptr<Texture> texture);
    void setTexture(std::shared_ptr<Texture> texture, const Rect& rect);
    // Loads through the texture cache; a missing file leaves the sprite empty.
    void setImage(const std::string& file);
    const std::shared_ptr<Texture>& getTexture() const { return texture_; }
    // Pixel rectangle of the texture shown (origin top left of the image).
    void setTextureRect(const Rect& rect);
    Rect getTextureRect() const { return rect_; }

    void setFlipX(bool f) { flipX_ = f; }
    void setFlipY(bool f) { flipY_ = f; }
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }

    void setBlendFunc(BlendFunc b) { blend_ = b; }
    BlendFunc getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const Affine& nodeToWorld) override;
    const char* typeName() const override { return "Sprite"; }
    void describe(Json& obj) const override;

private:
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_ = blend::alpha;
};

} // namespace engine

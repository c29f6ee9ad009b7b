// An off-screen image that nodes are drawn into between begin() and end().
//
// Like a GL frame buffer, the finished image is stored bottom row first: getTexture() is upside down
// and getSprite() is a sprite of it that is already flipped vertically so it shows the right way up.
// A sprite made from getTexture() directly must be flipped by its user.
#pragma once

#include "engine/Sprite.h"

#include <functional>
#include <memory>

namespace engine {

class RenderTexture : public Node {
public:
    using Ptr = std::shared_ptr<RenderTexture>;
    // Size in points (truncated to whole pixels); starts fully transparent. Null when the size is not
    // positive; without a renderer nothing is drawn into it and it stays transparent.
    static Ptr create(int width, int height);
    // The texture that draw would leave in a render texture of this size between begin() and end(),
    // drawn only when its pixels are first needed (or the next frame starts): most pictures a run without
    // drawing makes are never looked at. draw must keep what it draws alive. Null, as create, when the
    // size is not positive; transparent, as create's, when no renderer exists.
    static std::shared_ptr<Texture> drawLater(int width, int height,
                                              std::function<void(RenderTexture&)> draw);
    RenderTexture() = default;
    ~RenderTexture() override;
    bool initWithSize(int width, int height);

    // Clears to transparent, then begins.
    void beginWithClear(Color4B color);
    void begin();
    // Draws node (and its subtree) as if this texture were the window: node positions are in the
    // texture's points, origin bottom left. Only between begin() and end().
    void draw(Node& node);
    using Node::draw;
    // Finishes drawing and refreshes getTexture() / getSprite().
    void end();

    const std::shared_ptr<Texture>& getTexture() const { return texture_; }
    const Sprite::Ptr& getSprite() const { return sprite_; }

    // Writes the image (right way up) as PNG.
    bool saveToFile(const std::string& path) const;

    const char* typeName() const override { return "RenderTexture"; }

private:
    int width_ = 0, height_ = 0;
    // The image lives in texture_ (its pixels kept in memory); the renderer holds the off-screen target
    // only between begin() and end().
    std::shared_ptr<Texture> texture_;
    Sprite::Ptr sprite_;
    bool drawing_ = false;
};

} // namespace engine

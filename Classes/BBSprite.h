#pragma once

#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <memory>

// A sprite showing the mask image with a band erased by the cutter image. With the same image as cutter
// and mask, what is left is the mask from its bottom up to (fraction - 0.5) of its height: 0.5 shows
// nothing, 1.5 all of it. Immutable: a new fraction needs a new sprite.
class BBSprite : public engine::Sprite {
public:
    using Ptr = std::shared_ptr<BBSprite>;

    // Null when the texture cannot be made (no renderer, or an empty mask).
    static Ptr creatWithMaskSprite(engine::Sprite::Ptr cutter, engine::Sprite::Ptr mask, float fraction);
    // The same picture from a texture an earlier sprite of this fraction rendered (getTexture()).
    static Ptr createWithMaskedTexture(std::shared_ptr<engine::Texture> masked, float fraction);
    // The masked image, stored bottom row first as every render texture is. It is drawn when its pixels
    // are first needed (the meter makes one nearly every move, and a run without drawing looks at none),
    // and keeps both sprites until then. Moves both sprites and changes their blend functions now.
    static std::shared_ptr<engine::Texture> masksprite(const engine::Sprite::Ptr& cutter,
                                                       const engine::Sprite::Ptr& mask, float fraction);

    float getFraction() const { return fraction_; }
    const engine::Sprite::Ptr& getCutter() const { return cutter_; }
    const engine::Sprite::Ptr& getMask() const { return mask_; }

    const char* typeName() const override { return "BBSprite"; }

private:
    // Kept so that both sprites live as long as the result.
    engine::Sprite::Ptr cutter_;
    engine::Sprite::Ptr mask_;
    float fraction_ = 0;
};

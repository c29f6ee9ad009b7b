/*
 * Renders a mask with part of it erased into a texture and wraps that in a sprite. One factory
 * sets up the rendering from two sprites; the other reuses a finished texture and skips it. Both
 * flip the result, because the texture's rows run bottom first.
 */
#include "BBSprite.h"

#include "engine/RenderTexture.h"

#include <cmath>

BBSprite::Ptr BBSprite::creatWithMaskSprite(engine::Sprite::Ptr cutter, engine::Sprite::Ptr mask,
                                            float fraction) {
    if (cutter == nullptr || mask == nullptr) {
        return nullptr;
    }
    auto texture = masksprite(cutter, mask, fraction);
    if (texture == nullptr) {
        return nullptr;
    }
    auto sprite = std::make_shared<BBSprite>();
    if (!sprite->initWithTexture(texture)) {
        return nullptr;
    }
    // Render textures store their rows bottom first.
    sprite->setFlipY(true);
    sprite->cutter_ = std::move(cutter);
    sprite->mask_ = std::move(mask);
    sprite->fraction_ = fraction;
    return sprite;
}

BBSprite::Ptr BBSprite::createWithMaskedTexture(std::shared_ptr<engine::Texture> masked, float fraction) {
    if (masked == nullptr) {
        return nullptr;
    }
    auto sprite = std::make_shared<BBSprite>();
    if (!sprite->initWithTexture(std::move(masked))) {
        return nullptr;
    }
    sprite->setFlipY(true);
    // The cutter and mask stay null on this path, so their getters return null.
    sprite->fraction_ = fraction;
    return sprite;
}

std::shared_ptr<engine::Texture> BBSprite::masksprite(const engine::Sprite::Ptr& cutter,
                                                      const engine::Sprite::Ptr& mask, float fraction) {
    const engine::Size maskSize = mask->getContentSize();
    const float maskWidth = maskSize.width * mask->getScaleX();
    const float maskHeight = maskSize.height * mask->getScaleY();
    // Fractions of a pixel are cut off, so a mask scaled to under one pixel counts as empty.
    const int width = static_cast<int>(maskWidth), height = static_cast<int>(maskHeight);
    if (width <= 0 || height <= 0) {
        // Refused (and logged) as a render texture of that size is.
        return engine::RenderTexture::drawLater(width, height, {});
    }

    mask->setPosition(maskWidth / 2, maskHeight / 2);
    // With both images 100 high and fraction 0.8, the cutter is centred at 80 and erases from 30
    // upwards, leaving the bottom 30.
    const engine::Size cutterSize = cutter->getContentSize();
    // Only the cutter's width follows its scale; its height is placed by the fraction alone.
    cutter->setPosition(cutterSize.width * cutter->getScaleX() / 2, cutterSize.height * fraction);

    mask->setBlendFunc(engine::blend::copy);
    cutter->setBlendFunc(engine::blend::erase);

    // The mask must be drawn first, as the cutter erases from what is there. Moving either sprite
    // before the drawing happens would change the picture.
    return engine::RenderTexture::drawLater(width, height, [cutter, mask](engine::RenderTexture& target) {
        target.draw(*mask);
        target.draw(*cutter);
    });
}

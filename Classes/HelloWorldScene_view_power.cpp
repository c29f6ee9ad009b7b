// The special power's views: its button, the bottle that fills with the meter, the pulsing overlay of a
// full meter, the move counter and the full-screen overlay while it runs.
#include <cstdio>

#include "BBSprite.h"
#include "GameManager.h"
#include "HelloWorldScene_view.h"
#include "Tags.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Particles.h"

using namespace engine;

// Needs boardPosition_ and toolMenu_ to be set. bottlePosition_ is filled in first because
// showMeter and showFeverOverlay fall back on it while there is no bottle view.
void BoardView::buildPowerViews() {
    const bool hd = GameManager::sharedGameManager()->hdLayout;
    const Vec2 P = boardPosition_;
    bottlePosition_ = P + Vec2{0, 396};

    rules::GameRules* game = &rules();
    // The callback keeps a bare pointer to the rules, so they must outlive the button.
    auto button = MenuItemImage::create("bottle_mask.png", "", [game](Node*) { game->dazhao(); });
    button->setPosition(bottlePosition_);
    toolMenu_->addItem(button);
    dazhaoButton_ = button.get();

    auto label = LabelAtlas::create("3", "number_dazhao.png", hd ? 80 : 40, hd ? 80 : 40, '1');
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(P + Vec2{0, 392});
    // The label is always present and is hidden by its opacity alone; showPowerMovesLeft replaces
    // the initial "3" before showing it.
    label->setOpacity(0);
    layer_.addChild(label, 400);
    dazhaoLabel_ = label.get();

    game->updateBigOpcity();
}

// Replaces the whole bottle node at each call. The position is read from the old node before its
// removal, so a bottle that was moved keeps its place.
void BoardView::showMeter(int /*percent*/, float fraction) {
    Vec2 at = bottlePosition_;
    if (bottleView_) {
        at = bottleView_->getPosition();
        bottleView_->removeFromParent(true);
        bottleView_ = nullptr;
    }
    // The meter changes with nearly every move: each fill level's picture is rendered once and kept.
    BBSprite::Ptr masked;
    // The key is the exact float, so only an identical fraction finds its picture. If no sprite
    // comes from the cached texture, the picture is rendered again below.
    if (auto cached = meterPictures_.find(fraction); cached != meterPictures_.end())
        masked = BBSprite::createWithMaskedTexture(cached->second, fraction);
    if (!masked) {
        masked = BBSprite::creatWithMaskSprite(Sprite::create("bottle_base.png"),
                                               Sprite::create("bottle_base.png"), fraction);
        if (masked)
            meterPictures_[fraction] = masked->getTexture();
    }
    Node::Ptr bottle = masked;
    // Thanks to the empty node, bottleView_ is set after every call and its position can still be
    // read.
    if (!bottle)
        bottle = Node::create(); // nothing to draw (no renderer or no image); keeps the place
    bottle->setPosition(at);
    layer_.addChild(bottle, 100);
    bottleView_ = bottle.get();
}

void BoardView::showFeverOverlay(bool shown) {
    if (!shown) {
        layer_.removeChildByTag(tags::kFeverOverlay, true);
        return;
    }
    // The tagged child is itself the record of the state: asking again for a shown overlay changes
    // nothing, so its pulse doesn't restart.
    if (layer_.getChildByTag(tags::kFeverOverlay))
        return;
    const Vec2 at = bottleView_ ? bottleView_->getPosition() : bottlePosition_;
    auto overlay = Sprite::create("fever_mask.png");
    overlay->setPosition(at);
    layer_.addChild(overlay, 101, tags::kFeverOverlay);
    if (auto particles = ParticleSystem::create("dazhao_button.plist")) {
        particles->setPosition(56, 68);
        if (GameManager::sharedGameManager()->hdLayout)
            particles->setScale(2);
        overlay->addChild(particles, -1);
    }
    overlay->runAction(
        RepeatForever::create(Sequence::create({FadeTo::create(1.0f, 0), FadeTo::create(1.0f, 255)})));
}

void BoardView::showPowerMovesLeft(int movesLeft) {
    if (!dazhaoLabel_)
        return;
    if (movesLeft < 0) {
        dazhaoLabel_->setOpacity(0);
        return;
    }
    char text[16];
    // Sixteen bytes are enough for any 32-bit int: at most eleven characters and the terminator.
    std::snprintf(text, sizeof text, "%i", movesLeft);
    dazhaoLabel_->setString(text);
    dazhaoLabel_->setOpacity(255);
}

void BoardView::showPowerOverlay(bool shown) {
    if (!shown) {
        layer_.removeChildByTag(tags::kPowerOverlay, true);
        return;
    }
    if (layer_.getChildByTag(tags::kPowerOverlay))
        return;
    const Size win = Director::instance().getWinSize();
    auto overlay = Sprite::create("mask.png");
    overlay->setPosition(win.width / 2, win.height / 2);
    // Order 300 covers the bottle at 100 and its pulsing overlay at 101, but leaves the move
    // counter at 400 on top.
    layer_.addChild(overlay, 300, tags::kPowerOverlay);
}

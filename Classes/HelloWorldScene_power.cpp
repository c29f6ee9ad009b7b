// The special power's views: its button, the bottle that fills with the meter, the pulsing overlay of a
// full meter, the move counter and the full-screen overlay while it runs.
#include <cstdio>

#include "BBSprite.h"
#include "GameManager.h"
#include "HelloWorldScene.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Particles.h"

using namespace engine;

void HelloWorld::buildPowerViews() {
    const bool hd = GameManager::sharedGameManager()->hdLayout;
    const Vec2 P = boardPosition_;
    // Fixed before the rules are asked to update, because showMeter stands the first bottle here
    // when there is none to replace.
    bottlePosition_ = P + Vec2{0, 396};

    auto button = MenuItemImage::create("bottle_mask.png", "", [this](Node*) { dazhao(); });
    button->setPosition(bottlePosition_);
    toolMenu_->addItem(button);
    dazhaoButton_ = button.get();

    auto label = LabelAtlas::create("3", "number_dazhao.png", hd ? 80 : 40, hd ? 80 : 40, '1');
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(P + Vec2{0, 392});
    // Invisible until showPowerMovesLeft is given a count that is not negative.
    label->setOpacity(0);
    addChild(label, 400);
    dazhaoLabel_ = label.get();

    updateBigOpcity();
}

void HelloWorld::updateBigOpcity() {
    rules_->updateBigOpcity();
}

// Replaces the whole bottle on each call: the picture is masked afresh to the fraction, and the
// percentage goes unused.
void HelloWorld::showMeter(int /*percent*/, float fraction) {
    Vec2 at = bottlePosition_;
    if (bottleView_) {
        // Read before the removal, which may destroy the node. The new bottle then stands where
        // the old one stood, even if that was not the starting place.
        at = bottleView_->getPosition();
        bottleView_->removeFromParent(true);
        bottleView_ = nullptr;
    }
    Node::Ptr bottle = BBSprite::creatWithMaskSprite(Sprite::create("bottle_base.png"),
                                                     Sprite::create("bottle_base.png"), fraction);
    if (!bottle)
        bottle = Node::create(); // nothing to draw (no renderer or no image); keeps the place
    bottle->setPosition(at);
    addChild(bottle, 100);
    bottleView_ = bottle.get();
}

void HelloWorld::showFeverOverlay(bool shown) {
    if (!shown) {
        removeChildByTag(kFeverOverlayTag, true);
        return;
    }
    // A second call while the overlay stands changes nothing, so the pulse neither restarts nor
    // doubles.
    if (getChildByTag(kFeverOverlayTag))
        return;
    const Vec2 at = bottleView_ ? bottleView_->getPosition() : bottlePosition_;
    auto overlay = Sprite::create("fever_mask.png");
    overlay->setPosition(at);
    // A child of the layer rather than of the bottle, so it outlives the bottles that showMeter
    // swaps; 101 draws it just above their 100.
    addChild(overlay, 101, kFeverOverlayTag);
    if (auto particles = ParticleSystem::create("dazhao_button.plist")) {
        particles->setPosition(56, 68);
        if (GameManager::sharedGameManager()->hdLayout)
            particles->setScale(2);
        overlay->addChild(particles, -1);
    }
    // One pulse takes two seconds, one to fade out and one to come back.
    overlay->runAction(
        RepeatForever::create(Sequence::create({FadeTo::create(1.0f, 0), FadeTo::create(1.0f, 255)})));
}

void HelloWorld::showPowerMovesLeft(int movesLeft) {
    if (!dazhaoLabel_)
        return;
    // A negative count hides the label instead of being printed.
    if (movesLeft < 0) {
        dazhaoLabel_->setOpacity(0);
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%i", movesLeft);
    dazhaoLabel_->setString(text);
    dazhaoLabel_->setOpacity(255);
}

void HelloWorld::showPowerOverlay(bool shown) {
    if (!shown) {
        removeChildByTag(kPowerOverlayTag, true);
        return;
    }
    if (getChildByTag(kPowerOverlayTag))
        return;
    const Size win = Director::instance().getWinSize();
    auto overlay = Sprite::create("mask.png");
    overlay->setPosition(win.width / 2, win.height / 2);
    // At 300 it covers the bottle and its pulse (100 and 101) but stays under the move counter at
    // 400.
    addChild(overlay, 300, kPowerOverlayTag);
}

void HelloWorld::dazhao() {
    rules_->dazhao();
}

void HelloWorld::buyDazhao() {
    rules_->buyDazhao();
}

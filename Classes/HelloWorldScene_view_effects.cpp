// The board's view effects: item views, merges, falls, flashes, reward numbers and icons, the combo
// banner, bubbles and the empty-cell marker.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "GameManager.h"
#include "HelloWorldScene_view.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Particles.h"

using namespace engine;

namespace {

// Board points reach the engine only as plain coordinates; the result is relative to whichever
// parent the node gets.
Vec2 toVec(rules::Point p) {
    return {p.x, p.y};
}

// Removes the node once the sequence before it has run.
FiniteTimeAction::Ptr removeSelf() {
    return RemoveSelf::create();
}

} // namespace

// Returns a node that is in no layer yet; the two build methods place it and register it. A robot
// has three levels: the body, the base tagged tags::kItemBase on it, and the face tagged
// tags::kItemFace on the base. setItemOpcity and showRobotFace look the parts up by this nesting
// and these tags, so a change here must be made there too.
Node::Ptr BoardView::makeItemNode(const rules::ItemViewRecipe& recipe) {
    if (recipe.robot) {
        auto view = Sprite::create(recipe.image);
        auto base = Sprite::create("dbase.png");
        base->setAnchorPoint({0.5f, 0.5f});
        base->setPosition(52, 56);
        base->setRotation(-5);
        view->addChild(base, 0, tags::kItemBase);
        auto face = Sprite::create(recipe.robotFace ? recipe.robotFace : "d.png");
        face->setPosition(52, 52);
        base->addChild(face, 0, tags::kItemFace);
        // Both endless actions run side by side on the base and each ends where it began: the tilt
        // goes from -5 to 5 degrees and back in 4 seconds, the bob 8 points down and up in 1.2.
        // The face is the base's child, so it moves along.
        base->runAction(RepeatForever::create(
            Sequence::create({RotateBy::create(2.0f, 10.0f), RotateBy::create(2.0f, -10.0f)})));
        base->runAction(RepeatForever::create(Sequence::create(
            {EaseSineInOut(MoveBy::create(0.6f, {0, -8})), EaseSineInOut(MoveBy::create(0.6f, {0, 8}))})));
        return view;
    }
    auto view = Sprite::create(recipe.image);
    if (recipe.idle) {
        auto animation = Animation::create(recipe.idle->frames(), recipe.idle->frameTime, true);
        view->runAction(RepeatForever::create(
            Sequence::create({DelayTime::create(recipe.idle->pause), Animate::create(animation)})));
    }
    // The extra picture shows for one second, fades during the next and then removes itself,
    // leaving the plain view.
    if (recipe.flashChild) {
        auto flash = Sprite::create(recipe.flashChild);
        flash->setPosition(52, 52);
        view->addChild(flash);
        flash->runAction(Sequence::create({DelayTime::create(1.0f), FadeTo::create(1.0f, 0), removeSelf()}));
    }
    return view;
}

// An entry in views_ holds its node weakly, so it can outlast the node. Null therefore means
// either an unknown id or a node that is gone, and every caller has to allow for it. The pointer
// returned owns nothing: use it at once and don't store it.
Node* BoardView::viewNode(rules::ViewId view) const {
    auto it = views_.find(view);
    if (it == views_.end())
        return nullptr;
    return it->second.lock().get();
}

// Drops only the map entry. The node itself stays on screen until it is removed from its parent.
void BoardView::forgetView(rules::ViewId view) {
    views_.erase(view);
}

// The body, base and face each get the value separately; a view without a base simply stops after
// the body. Null is accepted, so setItemOpacity can pass on whatever viewNode returns.
void BoardView::setItemOpcity(Node* view, float value) {
    if (!view)
        return;
    // The fraction is cut off before clamping: 127.9 gives 127, 300 gives 255 and -5 gives 0.
    // Without the clamp, 300 would wrap to 44 in eight bits.
    const auto opacity = static_cast<std::uint8_t>(std::clamp(static_cast<int>(value), 0, 255));
    view->setOpacity(opacity);
    if (auto base = view->getChildByTag(tags::kItemBase)) {
        base->setOpacity(opacity);
        if (auto face = base->getChildByTag(tags::kItemFace))
            face->setOpacity(opacity);
    }
}

// A tag of 0 means that the view gets no tag. If the id is already in views_, the entry moves to
// the new node and the earlier node is not removed, so take the old view away first.
void BoardView::buildItemView(rules::ViewId view, const rules::ItemViewRecipe& recipe, rules::Point at,
                              int opacity, int tag) {
    auto node = makeItemNode(recipe);
    node->setPosition(toVec(at));
    setItemOpcity(node.get(), static_cast<float>(opacity));
    if (tag != 0)
        itemLayer_->addChild(node, 0, tag);
    else
        itemLayer_->addChild(node);
    views_[view] = node;
}

// The view is registered at once, though it stays invisible for appearDelay seconds, so the other
// methods can already find it by its id.
void BoardView::buildMergedItemView(rules::ViewId view, const rules::ItemViewRecipe& recipe, rules::Point at,
                                    float appearDelay) {
    auto node = makeItemNode(recipe);
    node->setPosition(toVec(at));
    // Opacity 0 goes to all parts of a robot, and the callback below brings them back to 255 in
    // one step, without a fade.
    setItemOpcity(node.get(), 0);
    itemLayer_->addChild(node);
    views_[view] = node;
    // showAfter
    node->runAction(Sequence::create(
        {DelayTime::create(appearDelay), CallFuncN::create([](Node* n) { setItemOpcity(n, 255); })}));
}

void BoardView::moveItemView(rules::ViewId view, rules::Point to, float seconds, rules::Motion motion) {
    Node* node = viewNode(view);
    if (!node)
        return;
    // With no time to spend, the view jumps to its place immediately instead of waiting for an
    // action to run.
    if (seconds <= 0) {
        node->setPosition(toVec(to));
        return;
    }
    auto move = MoveTo::create(seconds, toVec(to));
    if (motion == rules::Motion::BounceOut)
        node->runAction(EaseBounceOut(move));
    else
        node->runAction(move);
}

// The id is given up at the start of the move, not at its end. From then on the node belongs only
// to its own action, and the id can be used for a new view while the old one is still travelling.
void BoardView::mergeItemViewInto(rules::ViewId view, rules::Point to, float seconds) {
    Node* node = viewNode(view);
    // Must come after viewNode, which could no longer find the node once the entry is erased.
    // removeItemView and fadeOutItemView keep the same order.
    forgetView(view);
    if (!node)
        return;
    // removeFromBoard once it has arrived
    node->runAction(Sequence::create({MoveTo::create(seconds, toVec(to)), removeSelf()}));
}

void BoardView::removeItemView(rules::ViewId view, float delay) {
    Node* node = viewNode(view);
    forgetView(view);
    if (!node)
        return;
    // Without a delay the node is gone when the method returns; otherwise it stays visible, but
    // out of reach by id, until the delay has passed.
    if (delay <= 0)
        node->removeFromParent(true);
    else
        node->runAction(Sequence::create({DelayTime::create(delay), removeSelf()}));
}

void BoardView::fadeOutItemView(rules::ViewId view, float seconds) {
    Node* node = viewNode(view);
    forgetView(view);
    if (!node)
        return;
    node->runAction(Sequence::create({FadeTo::create(seconds, 0), removeSelf()}));
}

void BoardView::setItemOpacity(rules::ViewId view, int opacity) {
    setItemOpcity(viewNode(view), static_cast<float>(opacity));
}

// Works only on views with a base, which makeItemNode gives to robots; for others it does nothing.
// A negative bubbleDegrees means no bubble, while 0 is a real direction.
void BoardView::showRobotFace(rules::ViewId view, rules::ItemId face, int bubbleDegrees) {
    Node* node = viewNode(view);
    if (!node)
        return;
    auto base = node->getChildByTag(tags::kItemBase);
    if (!base)
        return;
    // Clears the old face together with any bubble from an earlier call, so repeated calls don't
    // pile up sprites.
    base->removeAllChildren(true);
    auto faceView = Sprite::create(rules::robotFaceImage(face));
    faceView->setPosition(52, 52);
    // A robot may be partly faded when its face changes: with the base at 100, the new face starts
    // at 100 too instead of standing out at 255.
    faceView->setOpacity(base->getOpacity());
    // Tagged like the face it replaces, so that fades still reach it.
    base->addChild(faceView, 0, tags::kItemFace);
    if (bubbleDegrees >= 0) {
        auto bubble = Sprite::create("bubble_s.png");
        bubble->setPosition(52, 52);
        bubble->setRotation(static_cast<float>(bubbleDegrees));
        base->addChild(bubble);
    }
}

// Two independent actions run on the sprite: one plays the frames, the other removes it after
// frames.lifetime. The lifetime alone decides when the flash ends, even if the animation is still
// running.
void BoardView::playFlash(rules::Point at, rules::FlashKind kind) {
    const rules::FlashFrames frames = rules::flashFrames(kind);
    auto flash = Sprite::create("e.png");
    flash->setPosition(toVec(at));
    boardImage_->addChild(flash, 3);
    flash->runAction(Animate::create(Animation::create(frames.frames, frames.frameTime, true)));
    flash->runAction(Sequence::create({DelayTime::create(frames.lifetime), removeSelf()}));
}

void BoardView::showRewardNumber(int amount, bool isSteps, rules::Point at) {
    char text[32];
    // In ASCII the colon follows '9', so in an atlas that starts at '0' it selects the picture
    // after the ten digits. An amount of 25 becomes ":25" and draws pictures 10, 2 and 5.
    std::snprintf(text, sizeof text, ":%i", amount);
    auto label = isSteps ? LabelAtlas::create(text, "number_moves.png", 40, 56, '0')
                         : LabelAtlas::create(text, "number_score.png", 36, 48, '0');
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(at.x, at.y + 52);
    label->setScale(1.25f);
    boardImage_->addChild(label, 500);
    // Labels remove themselves when their action ends, so their dead weak references are swept out
    // here, before each new one is added.
    rewardLabels_.erase(std::remove_if(rewardLabels_.begin(), rewardLabels_.end(),
                                       [](const std::weak_ptr<Node>& n) { return n.expired(); }),
                        rewardLabels_.end());
    rewardLabels_.push_back(label);
    // Handles a reward that appears while a banner is up; showComboBanner handles the opposite
    // order. The parent check skips a count that is still alive but no longer attached.
    if (auto count = comboCount_.lock(); count && count->getParent())
        keepClearOfComboCount(*label);
    // The label stands for 0.5 seconds, then rises 100 points while fading for 0.75.
    // keepClearOfComboCount counts on that rise of 100, so change both together.
    label->runAction(Sequence::create(
        {DelayTime::create(0.5f), Spawn::create({FadeTo::create(0.75f, 0), MoveBy::create(0.75f, {0, 100})}),
         removeSelf()}));
}

void BoardView::flyRewardIcon(rules::Tool tool, int fromIndex) {
    MenuItem* button =
        tool == rules::Tool::Bomb ? static_cast<MenuItem*>(bombButton_) : static_cast<MenuItem*>(twoButton_);
    const Vec2 start = convertToGlobal(rules::getPositionFromIDX(fromIndex));
    // Without a button on screen the target stays at the start, and the icon shrinks where it is.
    // Otherwise the button's place goes through world space into layer_'s coordinates, because the
    // icon is a child of layer_ and not of the board.
    Vec2 target = start;
    if (button && button->getParent())
        target = layer_.convertToNodeSpace(button->getParent()->convertToWorldSpace(button->getPosition()));

    auto icon = Sprite::create(tool == rules::Tool::Bomb ? "item_bombb.png" : "item_starb.png");
    icon->setPosition(start);
    layer_.addChild(icon, 700);
    // The icon is on its way for 1.6 seconds in all: 0.3 waiting, 1.0 flying, 0.3 fading. The last
    // step uses this object, which must therefore outlive the action.
    icon->runAction(Sequence::create(
        {DelayTime::create(0.3f), Spawn::create({MoveTo::create(1.0f, target), ScaleTo::create(1.0f, 0.25f)}),
         FadeTo::create(0.3f, 0), CallFuncN::create([this](Node* n) { removeAgain(n); })}));
    if (auto particles = ParticleSystem::create("get_item.plist")) {
        particles->setPosition(start);
        if (GameManager::sharedGameManager()->hdLayout)
            particles->setScale(2);
        layer_.addChild(particles, 1000);
    }
}

// Runs as the last step of the icon's own action. The extra reference keeps the icon alive until
// the method returns, since removal may drop the last other one. Both badges are refreshed because
// the icon doesn't record which tool it stood for.
void BoardView::removeAgain(Node* icon) {
    Node::Ptr keep = icon->sharedPtr();
    icon->removeFromParent(true);
    updateToolBadge(rules::Tool::Bomb);
    updateToolBadge(rules::Tool::Two);
}

// The caption and the count are children of the banner and go with it. Their steps add up to 0.5 +
// 0.3 + 0.2 = 1.0 seconds, the banner's own lifetime, so they have faded out just as it is
// removed.
void BoardView::showComboBanner(int comboCount) {
    auto banner = Sprite::create("combo_0.png");
    banner->setPosition(312, 312);
    boardImage_->addChild(banner, 510);
    banner->runAction(Sequence::create({DelayTime::create(1.0f), removeSelf()}));

    char name[32];
    // A combo of 2 shows combo_1.png, and 6 or more show combo_5.png. A count of 1 would select
    // combo_0.png, the banner's own background, so this expects at least 2.
    std::snprintf(name, sizeof name, "combo_%i.png", std::min(comboCount - 1, 5));
    auto caption = Sprite::create(name);
    caption->setPosition(160, 52);
    caption->setOpacity(0);
    banner->addChild(caption);
    caption->runAction(
        Sequence::create({FadeTo::create(0.5f, 255), DelayTime::create(0.3f), FadeTo::create(0.2f, 0)}));

    char digits[32];
    std::snprintf(digits, sizeof digits, "%i", comboCount);
    auto number = LabelAtlas::create(digits, "number_green.png", 56, 64, '0');
    number->setAnchorPoint({0.5f, 0.5f});
    number->setPosition(160, 200);
    number->setOpacity(76);
    banner->addChild(number);
    // Held weakly, so it stops answering by itself once the banner and its count are gone.
    comboCount_ = number;
    for (const auto& weak : rewardLabels_)
        if (auto reward = weak.lock(); reward && reward->getParent())
            keepClearOfComboCount(*reward);
    number->runAction(Sequence::create(
        {Spawn::create({EaseBounceOut(MoveBy::create(0.5f, {0, -60})), FadeTo::create(0.5f, 255)}),
         DelayTime::create(0.3f), FadeTo::create(0.2f, 0)}));
}

void BoardView::keepClearOfComboCount(Node& reward) {
    // The banner's count falls from 72 points above the board's centre to 12 above it; a reward number
    // rising from the same place (the combo's own bonus, a merge in the middle) moves aside, to the right
    // unless it would leave the board.
    constexpr float kCountX = 312, kCountLow = 312 + 12 - 32, kCountHigh = 312 + 72 + 32,
                    kCountHalfWidth = 28;
    const Rect box = reward.boundingBox();
    const float half = box.size.width / 2;
    const float x = reward.getPositionX();
    // The count sweeps heights 292 to 416. The 100 added is the reward's coming rise: a top edge
    // at 180 reaches only 280 and passes below, while one at 210 reaches 310 and counts as a
    // collision.
    const bool apartVertically = box.minY() > kCountHigh || box.maxY() + 100 < kCountLow;
    if (apartVertically || std::fabs(x - kCountX) >= half + kCountHalfWidth + 8)
        return;
    // With a half width of 60, a label within 96 points of the centre line moves to 412, or to 212
    // if its right edge would cross the board's. Its new distance of 100 exceeds the 96 tested
    // above, so a second call leaves it alone.
    float moved = kCountX + kCountHalfWidth + 12 + half;
    if (moved + half > rules::BOARD_SIZE)
        moved = kCountX - kCountHalfWidth - 12 - half;
    reward.setPosition(moved, reward.getPositionY());
}

void BoardView::clearBubbles() {
    if (bubbleLayer_)
        bubbleLayer_->removeAllChildren(true);
}

// The tag holds the robot's index, not the covered cell; the cell can be recovered only from the
// position, as wobbleBubblesOn does. bubbleLayer_ must exist by now.
void BoardView::addBubble(int robotIndex, int coveredIndex, int degrees) {
    auto bubble = Sprite::create("bubble.png");
    bubble->setPosition(toVec(rules::getPositionFromIDX(coveredIndex)));
    bubble->setRotation(static_cast<float>(degrees));
    bubbleLayer_->addChild(bubble, 0, robotIndex);
    bubble->runAction(
        RepeatForever::create(Sequence::create({FadeTo::create(1.0f, 100), FadeTo::create(1.0f, 255)})));
}

void BoardView::wobbleBubblesOn(int cellIndex) {
    for (const auto& bubble : bubbleLayer_->getChildren()) {
        const Vec2 p = bubble->getPosition();
        // Goes through all bubbles without stopping at the first match, since several robots can
        // cover the same cell.
        if (rules::convertToIDXByPoint({p.x, p.y}) != cellIndex)
            continue;
        engine::log("%i", bubble->getTag());
        // The last step sets the scale to exactly 1, so the bubble ends undistorted.
        bubble->runAction(
            Sequence::create({ScaleTo::create(0.1f, 0.9f, 1.1f), ScaleTo::create(0.1f, 1.1f, 0.9f),
                              ScaleTo::create(0.1f, 1.0f, 1.0f)}));
    }
}

void BoardView::moveEmptyMarker(rules::Point at) {
    if (emptyMarker_)
        emptyMarker_->setPosition(toVec(at));
}

// Subtracting half the board from its centre gives its lower left corner, where board point (0, 0)
// lies. flyRewardIcon uses the result directly as a position in layer_.
Vec2 BoardView::convertToGlobal(rules::Point boardPoint) const {
    engine::log("%f,%f", boardPoint.x, boardPoint.y);
    // Where the board image really stands (its centre), as convertToGrid reads touches.
    const Vec2 window =
        boardPosition_ - Vec2{rules::BOARD_SIZE / 2, rules::BOARD_SIZE / 2} + toVec(boardPoint);
    engine::log("%f,%f", window.x, window.y);
    return window;
}

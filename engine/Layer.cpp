/*
 * Ties a node's enter and exit to the touch and keypad dispatchers. While a layer is not running,
 * its setters only store values; onEnter turns them into registrations and onExit gives these
 * back. A non-zero handler id marks a live registration, and the register and unregister helpers
 * test it, so calling them twice does no harm. Incoming events reach the layer's virtual handlers
 * through weak references. A colour layer adds a filled rectangle to this, while a scene is a
 * plain window-sized node.
 */
#include "engine/Layer.h"
#include "engine/Director.h"
#include "engine/Renderer.h"

namespace engine {

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    // Read once, at construction, so the director must already know the window size.
    setContentSize(Director::instance().getWinSize());
}

Layer::~Layer() {
    // Covers a layer destroyed while still registered. The director may be gone first at shutdown,
    // and then there is no dispatcher left to remove from.
    if (auto* d = Director::aliveInstance()) {
        if (touchId_)
            d->touchDispatcher().remove(touchId_);
        if (keypadId_)
            d->keypadDispatcher().remove(keypadId_);
    }
}

Layer::Ptr Layer::create() {
    return makeNode<Layer>();
}

void Layer::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled)
        return;
    touchEnabled_ = enabled;
    // Before the layer runs, the flag alone is enough, because onEnter reads it. This lets a
    // constructor call the setter although no shared_ptr owns the layer yet.
    if (isRunning()) {
        if (enabled)
            registerTouch();
        else
            unregisterTouch();
    }
}

void Layer::setTouchMode(TouchMode mode) {
    if (touchMode_ == mode)
        return;
    touchMode_ = mode;
    // The mode decides which kind of handler is built, so a live registration has to be replaced.
    // Without one, the new mode waits for the next registerTouch.
    if (touchId_) {
        unregisterTouch();
        registerTouch();
    }
}

void Layer::setTouchPriority(int priority) {
    if (touchPriority_ == priority)
        return;
    touchPriority_ = priority;
    if (touchId_) {
        unregisterTouch();
        registerTouch();
    }
}

void Layer::setSwallowsTouches(bool swallows) {
    if (swallows_ == swallows)
        return;
    swallows_ = swallows;
    // The value is handed over only at registration, and only for OneByOne; the AllAtOnce branch
    // does not pass it on.
    if (touchId_) {
        unregisterTouch();
        registerTouch();
    }
}

void Layer::setKeypadEnabled(bool enabled) {
    if (keypadEnabled_ == enabled)
        return;
    keypadEnabled_ = enabled;
    if (isRunning()) {
        if (enabled)
            registerKeypad();
        else
            unregisterKeypad();
    }
}

// Needs a layer owned by a shared_ptr, since weak_from_this is otherwise empty and the handlers
// would do nothing.
void Layer::registerTouch() {
    if (touchId_)
        return;
    auto& td = Director::instance().touchDispatcher();
    // The handlers hold only a weak reference: the layer may go away while the dispatcher still lists it.
    std::weak_ptr<Node> weak = weak_from_this();
    // The locked pointer also keeps the layer alive until the handler returns, even if the handler
    // drops the last other reference to it.
    auto self = [weak]() { return std::static_pointer_cast<Layer>(weak.lock()); };
    if (touchMode_ == TouchMode::OneByOne) {
        TargetedTouchHandler h;
        h.began = [self](Touch& t) {
            auto l = self();
            // A layer that is gone claims nothing, so the touch stays open to others.
            return l ? l->onTouchBegan(t) : false;
        };
        h.moved = [self](Touch& t) {
            if (auto l = self())
                l->onTouchMoved(t);
        };
        h.ended = [self](Touch& t) {
            if (auto l = self())
                l->onTouchEnded(t);
        };
        h.cancelled = [self](Touch& t) {
            if (auto l = self())
                l->onTouchCancelled(t);
        };
        touchId_ = td.addTargeted(std::move(h), touchPriority_, swallows_);
    } else {
        StandardTouchHandler h;
        h.began = [self](const TouchSet& t) {
            if (auto l = self())
                l->onTouchesBegan(t);
        };
        h.moved = [self](const TouchSet& t) {
            if (auto l = self())
                l->onTouchesMoved(t);
        };
        h.ended = [self](const TouchSet& t) {
            if (auto l = self())
                l->onTouchesEnded(t);
        };
        h.cancelled = [self](const TouchSet& t) {
            if (auto l = self())
                l->onTouchesCancelled(t);
        };
        touchId_ = td.addStandard(std::move(h), touchPriority_);
    }
}

void Layer::unregisterTouch() {
    if (!touchId_)
        return;
    if (auto* d = Director::aliveInstance())
        d->touchDispatcher().remove(touchId_);
    // Cleared even without a director, so the destructor does not remove the id again and a later
    // registerTouch is not blocked.
    touchId_ = 0;
}

void Layer::registerKeypad() {
    if (keypadId_)
        return;
    std::weak_ptr<Node> weak = weak_from_this();
    // Both keys share one id, so a single remove drops the two call-backs together.
    keypadId_ = Director::instance().keypadDispatcher().add(
        [weak] {
            if (auto l = std::static_pointer_cast<Layer>(weak.lock()))
                l->keyBackClicked();
        },
        [weak] {
            if (auto l = std::static_pointer_cast<Layer>(weak.lock()))
                l->keyMenuClicked();
        });
}

void Layer::unregisterKeypad() {
    if (!keypadId_)
        return;
    if (auto* d = Director::aliveInstance())
        d->keypadDispatcher().remove(keypadId_);
    keypadId_ = 0;
}

void Layer::onEnter() {
    // Registered before the children enter, so a child menu registered after us is asked first.
    if (touchEnabled_)
        registerTouch();
    if (keypadEnabled_)
        registerKeypad();
    Node::onEnter();
}

// Input stops before the base class handles the exit. The enabled flags are left as they are, so
// entering again restores the same registrations.
void Layer::onExit() {
    unregisterTouch();
    unregisterKeypad();
    Node::onExit();
}

LayerColor::Ptr LayerColor::create(Color4B color) {
    Size s = Director::instance().getWinSize();
    return create(color, s.width, s.height);
}

LayerColor::Ptr LayerColor::create(Color4B color, float width, float height) {
    auto l = makeNode<LayerColor>();
    if (!l || !l->initWithColor(color, width, height))
        return nullptr;
    return l;
}

bool LayerColor::initWithColor(Color4B color, float width, float height) {
    setColor({color.r, color.g, color.b});
    // Alpha is kept apart from the colour: {255, 0, 0, 128} becomes colour {255, 0, 0} with
    // opacity 128.
    setOpacity(color.a);
    setContentSize({width, height});
    return true;
}

// Colour, opacity and size are read at each draw, so later changes through the node's setters show
// without another init.
void LayerColor::draw(Renderer& renderer, const Affine& world) {
    Size s = getContentSize();
    Color3B c = getColor();
    renderer.fillRect(s.width, s.height, world, {c.r, c.g, c.b, getOpacity()}, blend_);
}

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::instance().getWinSize());
}

Scene::Ptr Scene::create() {
    return makeNode<Scene>();
}

Scene::Ptr Scene::createWith(const Node::Ptr& child) {
    if (child == nullptr)
        return nullptr;
    auto scene = create();
    scene->addChild(child);
    return scene;
}

} // namespace engine

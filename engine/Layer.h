// Layers: full-window nodes that can receive touches and the back/menu keys; scenes; colour layers.
#pragma once

#include "engine/KeypadDispatcher.h"
#include "engine/Node.h"
#include "engine/TouchDispatcher.h"

namespace engine {

enum class TouchMode {
    AllAtOnce, // layer-wide: onTouchesBegan/Moved/Ended/Cancelled with sets
    OneByOne,  // targeted: onTouchBegan (claim) / Moved / Ended / Cancelled
};

class Layer : public Node {
public:
    using Ptr = std::shared_ptr<Layer>;
    static Ptr create();
    Layer();
    ~Layer() override;

    // Handlers are registered while the layer is running and enabled.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return touchMode_; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return swallows_; }

    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keypadEnabled_; }

    virtual void onTouchesBegan(const TouchSet& /*touches*/) {}
    virtual void onTouchesMoved(const TouchSet& /*touches*/) {}
    virtual void onTouchesEnded(const TouchSet& /*touches*/) {}
    virtual void onTouchesCancelled(const TouchSet& /*touches*/) {}

    // Return true to claim the touch.
    virtual bool onTouchBegan(Touch& /*touch*/) { return false; }
    virtual void onTouchMoved(Touch& /*touch*/) {}
    virtual void onTouchEnded(Touch& /*touch*/) {}
    virtual void onTouchCancelled(Touch& /*touch*/) {}

    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}

    void onEnter() override;
    void onExit() override;
    const char* typeName() const override { return "Layer"; }

private:
    void registerTouch();
    void unregisterTouch();
    void registerKeypad();
    void unregisterKeypad();

    bool touchEnabled_ = false;
    TouchMode touchMode_ = TouchMode::AllAtOnce;
    int touchPriority_ = 0;
    bool swallows_ = true;
    bool keypadEnabled_ = false;
    TouchHandlerId touchId_ = 0;
    KeypadHandlerId keypadId_ = 0;
};

// A layer filled with one RGBA colour; the colour's alpha is the node's opacity.
class LayerColor : public Layer {
public:
    using Ptr = std::shared_ptr<LayerColor>;
    // Size defaults to the window.
    static Ptr create(Color4B color);
    static Ptr create(Color4B color, float width, float height);
    LayerColor() = default;
    bool initWithColor(Color4B color, float width, float height);

    void setBlendFunc(BlendFunc b) { blend_ = b; }
    BlendFunc getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const Affine& nodeToWorld) override;
    const char* typeName() const override { return "LayerColor"; }

private:
    BlendFunc blend_ = blend::alpha;
};

class Scene : public Node {
public:
    using Ptr = std::shared_ptr<Scene>;
    static Ptr create();
    // A scene holding only `child`; null when child is null (a layer that could not be built).
    static Ptr createWith(const Node::Ptr& child);
    Scene();
    const char* typeName() const override { return "Scene"; }
};

} // namespace engine

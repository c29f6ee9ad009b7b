// The scene graph's base element. Nodes are shared objects: a parent owns its children through
// shared_ptr, and anyone may keep a shared_ptr (or a weak_ptr) to a node after it was removed.
#pragma once

#include "engine/Affine.h"
#include "engine/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Action;
class Json;
class Renderer;

using TimerId = std::uint64_t;

class Node : public std::enable_shared_from_this<Node> {
public:
    using Ptr = std::shared_ptr<Node>;

    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static std::shared_ptr<Node> create();
    // Second construction phase; subclasses override and call the base. create() functions return null
    // when it fails.
    virtual bool init() { return true; }

    // --- tree ---------------------------------------------------------------------------------------
    // Adds with the child's current z-order and tag when not given. A child that already has a parent is
    // not added (logged).
    void addChild(const Ptr& child);
    void addChild(const Ptr& child, int zOrder);
    void addChild(const Ptr& child, int zOrder, int tag);
    // First child with the tag, or null.
    Ptr getChildByTag(int tag) const;
    template <class T> std::shared_ptr<T> getChildByTag(int tag) const {
        return std::dynamic_pointer_cast<T>(getChildByTag(tag));
    }
    // Removing a node that is not (or no longer) a child does nothing. cleanup stops the child's actions
    // and timers, recursively.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void reorderChild(Node* child, int zOrder);

    Node* getParent() const { return parent_; }
    // Children in arrival order (drawing sorts by z-order, then arrival). A child removed while the tree is
    // being drawn leaves this list when the drawing is over (its parent is null at once).
    const std::vector<Ptr>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    // Children in drawing order: z-order, equal z-order by arrival.
    std::vector<Ptr> childrenInDrawOrder();
    Ptr sharedPtr() { return shared_from_this(); }

    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // Free-form name shown in scene dumps (and used by the runner as the screen name of a scene's layer).
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& getName() const { return name_; }
    int getZOrder() const { return zOrder_; }
    // Same as the parent's reorderChild(this, z); outside a parent it just stores the value.
    void setZOrder(int z);

    // --- geometry -----------------------------------------------------------------------------------
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    // (0,0) bottom left, (1,1) top right of the content. Nodes default to (0,0), sprites to (0.5,0.5).
    void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return anchor_; }
    void setContentSize(Size s);
    Size getContentSize() const { return contentSize_; }
    // Layers and scenes place their bottom left corner at the position whatever the anchor.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    void setScale(float s);
    void setScaleX(float s);
    void setScaleY(float s);
    // The uniform scale; meaningful when both axes agree (returns the x scale).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    // Opacity and colour apply to this node's own drawing only; children keep theirs.
    virtual void setOpacity(std::uint8_t o) { opacity_ = o; }
    std::uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }

    // Parent-space transform and the one from this node's space to the window.
    const Affine& nodeToParentTransform();
    Affine nodeToWorldTransform();
    Vec2 convertToNodeSpace(Vec2 worldPoint);
    Vec2 convertToWorldSpace(Vec2 nodePoint);
    // Content rectangle in the parent's coordinates (axis-aligned bounds).
    Rect boundingBox();

    // --- actions ------------------------------------------------------------------------------------
    // Starts the action on this node; it advances while the node is in the running scene.
    Action* runAction(std::shared_ptr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag);
    std::size_t numberOfRunningActions() const;

    // --- scheduling ---------------------------------------------------------------------------------
    // Calls update(dt) every frame while the node is running.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}
    // Calls fn once after delay seconds (node time: paused while the node is not running).
    TimerId scheduleOnce(std::function<void()> fn, float delay);
    // Calls fn(elapsed) every interval seconds (0 = every frame), repeat+1 times, or for ever when
    // repeat is kForever; the first time after delay, or after one interval when delay is 0.
    static constexpr unsigned kForever = ~0u;
    TimerId schedule(std::function<void(float)> fn, float interval, unsigned repeat = kForever,
                     float delay = 0);
    void unschedule(TimerId id);
    void unscheduleAllTimers();

    // --- life cycle ---------------------------------------------------------------------------------
    // Called when the node enters / leaves the running scene; overrides must call the base.
    virtual void onEnter();
    virtual void onExit();
    // Stops actions and timers of this node and its descendants.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- drawing ------------------------------------------------------------------------------------
    // Draws children with z < 0, then itself, then the others.
    virtual void visit(Renderer& renderer, const Affine& parentToWorld);
    virtual void draw(Renderer& /*renderer*/, const Affine& /*nodeToWorld*/) {}

    // --- description for dumps --------------------------------------------------------------------
    virtual const char* typeName() const { return "Node"; }
    // Adds this node's fields (not its children) to obj.
    virtual void describe(Json& obj) const;
    // The whole subtree as a JSON object with "children".
    Json dump() const;

protected:
    void markTransformDirty() { transformDirty_ = true; }

private:
    void insertChild(const Ptr& child, int zOrder, int tag);
    void detachChild(std::size_t index, bool cleanup);
    void sortChildrenIfNeeded();
    void erasePending();

    Node* parent_ = nullptr;
    std::vector<Ptr> children_;
    std::vector<Node*> drawOrder_;
    bool drawOrderDirty_ = false;
    int visiting_ = 0;
    bool pendingErase_ = false;
    std::uint64_t arrival_ = 0;
    std::uint64_t nextArrival_ = 0;

    int tag_ = kInvalidTag;
    std::string name_;
    int zOrder_ = 0;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    bool ignoreAnchor_ = false;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    Color3B color_ = colors::white;

    Affine transform_;
    bool transformDirty_ = true;
    bool running_ = false;
    bool updateScheduled_ = false;
};

// create() helper for subclasses: make_shared, then init(); null when init fails.
template <class T, class... Args> std::shared_ptr<T> makeNode(Args&&... args) {
    auto node = std::make_shared<T>(std::forward<Args>(args)...);
    if (!node->init())
        return nullptr;
    return node;
}

} // namespace engine

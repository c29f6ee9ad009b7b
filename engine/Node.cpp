/*
 * Keeps a tree of nodes and carries entering, leaving, drawing and transforms through it.
 * children_ owns the nodes in arrival order, while drawOrder_ holds raw pointers sorted by z,
 * rebuilt when drawOrderDirty_ is set. parent_ marks membership: a child removed during a drawing
 * walk loses its parent_ at once, and the lookups and the walk skip it until erasePending drops
 * it. Loops that run call-backs go over a copy of children_, since those may change the list.
 * Timers and actions live with the Director, registered under this node, paused by onExit and
 * resumed by onEnter.
 */
#include "engine/Node.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Json.h"
#include "engine/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Null is a legal result here: the destructor, onExit and the stop-all paths test for it and skip
// their work.
Director* director() {
    return Director::aliveInstance();
}

Json pair(float x, float y) {
    Json a = Json::array();
    a.push(x);
    a.push(y);
    return a;
}
} // namespace

Node::Node() = default;

Node::~Node() {
    // Children can outlive this node through other shared_ptrs, so their raw back pointers must be
    // cleared. The actions and timers registered under this address go too, or they would call
    // into freed memory.
    for (auto& c : children_)
        c->parent_ = nullptr;
    if (auto* d = director()) {
        d->actionManager().forgetTarget(this);
        d->scheduler().unscheduleAllFor(this);
    }
}

std::shared_ptr<Node> Node::create() {
    return makeNode<Node>();
}

void Node::addChild(const Ptr& child) {
    addChild(child, child ? child->zOrder_ : 0, child ? child->tag_ : kInvalidTag);
}
void Node::addChild(const Ptr& child, int zOrder) {
    addChild(child, zOrder, child ? child->tag_ : kInvalidTag);
}

void Node::addChild(const Ptr& child, int zOrder, int tag) {
    if (!child) {
        log("addChild: null child ignored");
        return;
    }
    if (child->parent_ || child.get() == this) {
        log("addChild: node already has a parent");
        return;
    }
    // Linked first, entered second, so that the child's onEnter already sees its parent. Under a
    // parent that is not running, the child waits for the parent's own onEnter.
    insertChild(child, zOrder, tag);
    if (running_)
        child->onEnter();
}

void Node::insertChild(const Ptr& child, int zOrder, int tag) {
    child->zOrder_ = zOrder;
    child->tag_ = tag;
    child->arrival_ = nextArrival_++;
    child->parent_ = this;
    children_.push_back(child);
    drawOrderDirty_ = true;
}

Node::Ptr Node::getChildByTag(int tag) const {
    // The parent_ test passes over children that were removed during a drawing walk but still sit
    // in the list.
    for (const auto& c : children_)
        if (c->tag_ == tag && c->parent_ == this)
            return c;
    return nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this)
        return;
    auto it =
        std::find_if(children_.begin(), children_.end(), [&](const Ptr& c) { return c.get() == child; });
    if (it == children_.end())
        return;
    detachChild(std::size_t(it - children_.begin()), cleanup);
}

// Takes the child out in a fixed order: onExit, cleanup, then unlinking, so both call-backs still
// find their parent. They may also remove the child themselves, which is why its place is looked
// up again and index is not reused.
void Node::detachChild(std::size_t index, bool cleanup) {
    Ptr keep = children_[index]; // alive until we are done, whatever the call-backs do
    if (keep->running_)
        keep->onExit();
    if (cleanup)
        keep->cleanup();
    // onExit may have changed the list; find the child again.
    auto it = std::find(children_.begin(), children_.end(), keep);
    if (it != children_.end() && keep->parent_ == this) {
        keep->parent_ = nullptr;
        // An erase here could free a node that drawOrder_ still points to, so the owning entry
        // stays until the outermost visit ends.
        if (visiting_ > 0) {
            pendingErase_ = true; // erased once the drawing walk is over
            return;
        }
        children_.erase(it);
        drawOrderDirty_ = true;
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (auto c = getChildByTag(tag))
        removeChild(c.get(), cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // removeChild edits children_, so the loop needs its own copy, which also keeps each child
    // alive until its turn. Children that a call-back has already removed fail removeChild's
    // parent test.
    auto snapshot = children_;
    for (auto& c : snapshot)
        removeChild(c.get(), cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (parent_)
        parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this)
        return;
    auto it =
        std::find_if(children_.begin(), children_.end(), [&](const Ptr& c) { return c.get() == child; });
    if (it == children_.end())
        return;
    // The child moves to the end of children_ even when its z is unchanged, so it draws above its
    // equals: with A, B, C all at z 0, reordering A to 0 gives B, C, A. keep holds it alive
    // between the erase and the push.
    Ptr keep = *it;
    children_.erase(it);
    keep->zOrder_ = zOrder;
    keep->arrival_ = nextArrival_++;
    children_.push_back(keep);
    drawOrderDirty_ = true;
}

void Node::setZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        zOrder_ = z;
}

void Node::sortChildrenIfNeeded() {
    // A walk in progress indexes drawOrder_, so the rebuild waits, and the dirty flag stays set
    // for the next call after it.
    if (!drawOrderDirty_ || visiting_ > 0)
        return;
    drawOrder_.clear();
    drawOrder_.reserve(children_.size());
    for (auto& c : children_)
        drawOrder_.push_back(c.get());
    // children_ is in arrival order, so a stable sort by z keeps arrival order within equal z.
    std::stable_sort(drawOrder_.begin(), drawOrder_.end(),
                     [](const Node* l, const Node* r) { return l->zOrder_ < r->zOrder_; });
    drawOrderDirty_ = false;
}

std::vector<Node::Ptr> Node::childrenInDrawOrder() {
    sortChildrenIfNeeded();
    std::vector<Ptr> out;
    out.reserve(drawOrder_.size());
    for (Node* n : drawOrder_)
        if (n->parent_ == this)
            out.push_back(n->shared_from_this());
    return out;
}

void Node::setPosition(Vec2 p) {
    position_ = p;
    transformDirty_ = true;
}
void Node::setAnchorPoint(Vec2 a) {
    anchor_ = a;
    transformDirty_ = true;
}
void Node::setContentSize(Size s) {
    contentSize_ = s;
    transformDirty_ = true;
}
void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    transformDirty_ = true;
}
void Node::setScale(float s) {
    scaleX_ = scaleY_ = s;
    transformDirty_ = true;
}
void Node::setScaleX(float s) {
    scaleX_ = s;
    transformDirty_ = true;
}
void Node::setScaleY(float s) {
    scaleY_ = s;
    transformDirty_ = true;
}
void Node::setRotation(float degrees) {
    rotation_ = degrees;
    transformDirty_ = true;
}

const Affine& Node::nodeToParentTransform() {
    if (!transformDirty_)
        return transform_;
    // The anchor in content units is the fixed point of scaling and rotation. With size 100x50 and
    // anchor (0.5, 0.5), ap is (50, 25). When the anchor is ignored for placement, ap is added to
    // the position, so an unscaled, unrotated node at (10, 20) gets p = (60, 45) and a translation
    // of exactly (10, 20).
    Vec2 ap{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    Vec2 p = ignoreAnchor_ ? position_ + ap : position_;
    float cs = 1, sn = 0;
    if (rotation_ != 0) {
        float rad = rotation_ * 0.017453292519943295f;
        cs = std::cos(rad);
        sn = std::sin(rad);
    }
    Affine& t = transform_;
    // The sine signs make positive angles turn clockwise with y pointing up: at 90 degrees, the
    // point (1, 0) maps to (0, -1). The translation below then puts the anchor point on p.
    t.a = cs * scaleX_;
    t.b = -sn * scaleX_;
    t.c = sn * scaleY_;
    t.d = cs * scaleY_;
    t.tx = p.x - (t.a * ap.x + t.c * ap.y);
    t.ty = p.y - (t.b * ap.x + t.d * ap.y);
    transformDirty_ = false;
    return transform_;
}

Affine Node::nodeToWorldTransform() {
    Affine t = nodeToParentTransform();
    // Each ancestor multiplies from the left, so the innermost transform is applied first. Only
    // the local matrices are cached; the product is built anew on every call.
    for (Node* p = parent_; p; p = p->parent_)
        t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) {
    return nodeToWorldTransform().inverted().apply(worldPoint);
}
Vec2 Node::convertToWorldSpace(Vec2 nodePoint) {
    return nodeToWorldTransform().apply(nodePoint);
}

Rect Node::boundingBox() {
    const Affine& t = nodeToParentTransform();
    // All four corners are needed because rotation can make any of them the extreme one. A 10x20
    // node at the origin, turned 90 degrees about (0, 0), has corners (0, 0), (0, -10), (20, 0)
    // and (20, -10), giving the box {0, -10, 20, 10}.
    Vec2 c[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}), t.apply({0, contentSize_.height}),
                 t.apply({contentSize_.width, contentSize_.height})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Action* Node::runAction(std::shared_ptr<Action> action) {
    if (!action)
        return nullptr;
    // Taken before the move empties action. The last argument of add starts the action paused on a
    // node that is not running; onEnter resumes it.
    Action* raw = action.get();
    Director::instance().actionManager().add(std::move(action), this, !running_);
    return raw;
}

void Node::stopAllActions() {
    if (auto* d = director())
        d->actionManager().removeAllFromTarget(this);
}
void Node::stopAction(Action* action) {
    Director::instance().actionManager().remove(action);
}
void Node::stopActionByTag(int tag) {
    Director::instance().actionManager().removeByTag(tag, this);
}
Action* Node::getActionByTag(int tag) {
    return Director::instance().actionManager().getByTag(tag, this);
}
std::size_t Node::numberOfRunningActions() const {
    return Director::instance().actionManager().countForTarget(this);
}

void Node::scheduleUpdate() {
    // The flag keeps update registered at most once. The call-back captures a raw this, so it
    // relies on the destructor to drop the registration.
    if (updateScheduled_)
        return;
    updateScheduled_ = true;
    Director::instance().scheduler().scheduleUpdate(
        this, [this](float dt) { update(dt); }, !running_);
}

void Node::unscheduleUpdate() {
    if (!updateScheduled_)
        return;
    updateScheduled_ = false;
    if (auto* d = director())
        d->scheduler().unscheduleUpdate(this);
}

TimerId Node::scheduleOnce(std::function<void()> fn, float delay) {
    return Director::instance().scheduler().scheduleOnce(this, std::move(fn), delay, !running_);
}

TimerId Node::schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay) {
    return Director::instance().scheduler().schedule(this, std::move(fn), interval, repeat, delay, !running_);
}

void Node::unschedule(TimerId id) {
    Director::instance().scheduler().unschedule(id);
}

void Node::unscheduleAllTimers() {
    if (auto* d = director())
        d->scheduler().unscheduleAllFor(this);
    // The update registration went with the other timers; without this reset a later
    // scheduleUpdate would return early and do nothing.
    updateScheduled_ = false;
}

void Node::onEnter() {
    // Set before the loop so that a child added by a call-back is entered by addChild itself. The
    // running_ test below then keeps it from being entered twice.
    running_ = true;
    auto snapshot = children_;
    for (auto& c : snapshot)
        if (c->parent_ == this && !c->running_)
            c->onEnter();
    auto& d = Director::instance();
    d.scheduler().resumeTarget(this);
    d.actionManager().resumeTarget(this);
}

void Node::onExit() {
    if (auto* d = director()) {
        d->scheduler().pauseTarget(this);
        d->actionManager().pauseTarget(this);
    }
    running_ = false;
    auto snapshot = children_;
    for (auto& c : snapshot)
        if (c->parent_ == this && c->running_)
            c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllTimers();
    auto snapshot = children_;
    for (auto& c : snapshot)
        c->cleanup();
}

void Node::visit(Renderer& renderer, const Affine& parentToWorld) {
    // An invisible node hides its whole subtree, since the children are reached only from here.
    if (!visible_)
        return;
    Affine world = parentToWorld * nodeToParentTransform();
    sortChildrenIfNeeded();
    // While the children are walked, removals only mark (see detachChild), so drawOrder_ stays valid.
    ++visiting_;
    // Children added during the walk are not in drawOrder_ and first appear in the next one. With
    // z values -1, 0 and 2, the first loop draws -1, then this node draws itself, then 0 and 2
    // follow.
    std::size_t i = 0, n = drawOrder_.size();
    for (; i < n && drawOrder_[i]->zOrder_ < 0; ++i)
        if (drawOrder_[i]->parent_ == this)
            drawOrder_[i]->visit(renderer, world);
    draw(renderer, world);
    for (; i < n; ++i)
        if (drawOrder_[i]->parent_ == this)
            drawOrder_[i]->visit(renderer, world);
    if (--visiting_ == 0 && pendingErase_)
        erasePending();
}

void Node::erasePending() {
    pendingErase_ = false;
    // Drop entries whose node left (or was re-added, leaving an older entry behind).
    std::vector<Ptr> kept;
    kept.reserve(children_.size());
    // Walking backwards keeps the newest entry of a node that was removed and added again in one
    // walk: A, B, A becomes B, A, which matches its new arrival.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if ((*it)->parent_ == this && std::find(kept.begin(), kept.end(), *it) == kept.end())
            kept.push_back(*it);
    std::reverse(kept.begin(), kept.end());
    children_ = std::move(kept);
    drawOrderDirty_ = true;
}

void Node::describe(Json& obj) const {
    obj.set("type", typeName());
    if (!name_.empty())
        obj.set("name", name_);
    obj.set("tag", tag_);
    obj.set("z", zOrder_);
    obj.set("position", pair(position_.x, position_.y));
    obj.set("anchor", pair(anchor_.x, anchor_.y));
    obj.set("size", pair(contentSize_.width, contentSize_.height));
    obj.set("scale", pair(scaleX_, scaleY_));
    obj.set("rotation", rotation_);
    obj.set("opacity", int(opacity_));
    obj.set("visible", visible_);
    Json col = Json::array();
    col.push(int(color_.r));
    col.push(int(color_.g));
    col.push(int(color_.b));
    obj.set("color", std::move(col));
}

Json Node::dump() const {
    Json obj = Json::object();
    describe(obj);
    // Drawing order, without touching the cached order (dump is const).
    std::vector<const Node*> order;
    for (auto& c : children_)
        order.push_back(c.get());
    std::stable_sort(order.begin(), order.end(),
                     [](const Node* l, const Node* r) { return l->zOrder_ < r->zOrder_; });
    Json kids = Json::array();
    for (const Node* c : order)
        kids.push(c->dump());
    obj.set("children", std::move(kids));
    return obj;
}

} // namespace engine

// Actions change a node over time. Run one with node->runAction(...); it then advances by dt each frame
// while the node is in the running scene, in the order the actions were started.
//
// Interval actions have a duration and map elapsed time to a progress t in [0, 1] (update(t)); instant
// actions do their work on their first step. An action object runs on one node at a time; use clone()
// to run the same description on several nodes.
#pragma once

#include "engine/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;
class Texture;

class Action {
public:
    using Ptr = std::shared_ptr<Action>;
    virtual ~Action() = default;

    virtual void startWithTarget(Node* target);
    // Called once when the action finishes or is stopped.
    virtual void stop();
    virtual bool isDone() const = 0;
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    // Applies progress t (0..1).
    virtual void update(float /*t*/) {}
    virtual Ptr clone() const = 0;

    // The node it runs on while running (not owned); null otherwise.
    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;
    int tag_ = kInvalidTag;
};

class FiniteTimeAction : public Action {
public:
    using Ptr = std::shared_ptr<FiniteTimeAction>;
    float getDuration() const { return duration_; }
    // The actions below return their own type from clone(); this gives it as FiniteTimeAction.
    std::shared_ptr<FiniteTimeAction> cloneFinite() const {
        return std::static_pointer_cast<FiniteTimeAction>(clone());
    }

protected:
    explicit FiniteTimeAction(float duration) : duration_(duration) {}
    float duration_;
};

class ActionInterval : public FiniteTimeAction {
public:
    using Ptr = std::shared_ptr<ActionInterval>;
    void startWithTarget(Node* target) override;
    bool isDone() const override { return elapsed_ >= duration_; }
    void step(float dt) override;
    float getElapsed() const { return elapsed_; }

protected:
    explicit ActionInterval(float duration) : FiniteTimeAction(duration) {}
    float elapsed_ = 0;
    bool first_ = true;
};

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    void step(float dt) override;

protected:
    ActionInstant() : FiniteTimeAction(0) {}
    bool done_ = false;
};

// --- interval actions ----------------------------------------------------------------------------

class DelayTime : public ActionInterval {
public:
    static std::shared_ptr<DelayTime> create(float duration);
    explicit DelayTime(float d) : ActionInterval(d) {}
    Action::Ptr clone() const override;
};

class MoveTo : public ActionInterval {
public:
    static std::shared_ptr<MoveTo> create(float duration, Vec2 to);
    MoveTo(float d, Vec2 to) : ActionInterval(d), to_(to) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action::Ptr clone() const override;

private:
    Vec2 from_, to_;
};

class MoveBy : public ActionInterval {
public:
    static std::shared_ptr<MoveBy> create(float duration, Vec2 delta);
    MoveBy(float d, Vec2 delta) : ActionInterval(d), delta_(delta) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action::Ptr clone() const override;

private:
    Vec2 from_, delta_;
};

class ScaleTo : public ActionInterval {
public:
    static std::shared_ptr<ScaleTo> create(float duration, float scale);
    static std::shared_ptr<ScaleTo> create(float duration, float sx, float sy);
    ScaleTo(float d, float sx, float sy) : ActionInterval(d), toX_(sx), toY_(sy) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action::Ptr clone() const override;

private:
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

class ScaleBy : public ActionInterval {
public:
    static std::shared_ptr<ScaleBy> create(float duration, float factor);
    ScaleBy(float d, float f) : ActionInterval(d), factor_(f) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action::Ptr clone() const override;

private:
    float fromX_ = 1, fromY_ = 1, factor_;
};

// Degrees, clockwise.
class RotateBy : public ActionInterval {
public:
    static std::shared_ptr<RotateBy> create(float duration, float degrees);
    RotateBy(float d, float deg) : ActionInterval(d), delta_(deg) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action::Ptr clone() const override;

private:
    float from_ = 0, delta_;
};

class RotateTo : public ActionInterval {
public:
    static std::shared_ptr<RotateTo> create(float duration, float degrees);
    RotateTo(float d, float deg) : ActionInterval(d), to_(deg) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action::Ptr clone() const override;

private:
    float from_ = 0, to_;
};

class FadeTo : public ActionInterval {
public:
    static std::shared_ptr<FadeTo> create(float duration, std::uint8_t opacity);
    FadeTo(float d, std::uint8_t o) : ActionInterval(d), to_(o) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action::Ptr clone() const override;

private:
    std::uint8_t from_ = 255, to_;
};

// FadeTo 255 / FadeTo 0.
std::shared_ptr<FadeTo> FadeIn(float duration);
std::shared_ptr<FadeTo> FadeOut(float duration);

class TintTo : public ActionInterval {
public:
    static std::shared_ptr<TintTo> create(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    TintTo(float d, Color3B to) : ActionInterval(d), to_(to) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action::Ptr clone() const override;

private:
    Color3B from_, to_;
};

// Runs its actions one after the other; instant actions in it run when their turn comes.
class Sequence : public ActionInterval {
public:
    static std::shared_ptr<Sequence> create(std::vector<FiniteTimeAction::Ptr> actions);
    explicit Sequence(std::vector<FiniteTimeAction::Ptr> actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    Action::Ptr clone() const override;

private:
    std::vector<FiniteTimeAction::Ptr> actions_;
    std::size_t current_ = 0;
    float localElapsed_ = 0;
    bool started_ = false;
};

// Runs its actions at the same time; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static std::shared_ptr<Spawn> create(std::vector<FiniteTimeAction::Ptr> actions);
    explicit Spawn(std::vector<FiniteTimeAction::Ptr> actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    Action::Ptr clone() const override;

private:
    std::vector<FiniteTimeAction::Ptr> actions_;
    std::vector<bool> finished_;
};

class Repeat : public ActionInterval {
public:
    static std::shared_ptr<Repeat> create(FiniteTimeAction::Ptr action, unsigned times);
    Repeat(FiniteTimeAction::Ptr action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return count_ >= times_; }
    Action::Ptr clone() const override;

private:
    FiniteTimeAction::Ptr inner_;
    unsigned times_;
    unsigned count_ = 0;
    float innerElapsed_ = 0;
};

// Never done; restarts its action each time it finishes, carrying the time left over.
class RepeatForever : public Action {
public:
    static std::shared_ptr<RepeatForever> create(FiniteTimeAction::Ptr action);
    explicit RepeatForever(FiniteTimeAction::Ptr action) : inner_(std::move(action)) {}
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    Action::Ptr clone() const override;

private:
    FiniteTimeAction::Ptr inner_;
    float innerElapsed_ = 0;
};

// --- easing --------------------------------------------------------------------------------------

namespace ease {
float bounceOut(float t);
float sineInOut(float t);
float sineIn(float t);
float sineOut(float t);
float in(float t, float rate);
float out(float t, float rate);
float inOut(float t, float rate);
} // namespace ease

// Runs an interval action with its progress passed through an easing curve. The inner action is a single
// move, scale, rotate, fade or tint (composites advance by steps and ignore a mapped progress).
class ActionEase : public ActionInterval {
public:
    ActionEase(ActionInterval::Ptr inner, std::function<float(float)> curve);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Action::Ptr clone() const override;

protected:
    ActionInterval::Ptr inner_;
    std::function<float(float)> curve_;
};

std::shared_ptr<ActionEase> EaseBounceOut(ActionInterval::Ptr inner);
std::shared_ptr<ActionEase> EaseSineInOut(ActionInterval::Ptr inner);
std::shared_ptr<ActionEase> EaseSineIn(ActionInterval::Ptr inner);
std::shared_ptr<ActionEase> EaseSineOut(ActionInterval::Ptr inner);
std::shared_ptr<ActionEase> EaseIn(ActionInterval::Ptr inner, float rate);
std::shared_ptr<ActionEase> EaseOut(ActionInterval::Ptr inner, float rate);
std::shared_ptr<ActionEase> EaseInOut(ActionInterval::Ptr inner, float rate);

// --- instant actions -----------------------------------------------------------------------------

class CallFunc : public ActionInstant {
public:
    static std::shared_ptr<CallFunc> create(std::function<void()> fn);
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    void update(float t) override;
    Action::Ptr clone() const override;

private:
    std::function<void()> fn_;
};

// Call-back given the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static std::shared_ptr<CallFuncN> create(std::function<void(Node*)> fn);
    explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    void update(float t) override;
    Action::Ptr clone() const override;

private:
    std::function<void(Node*)> fn_;
};

class Show : public ActionInstant {
public:
    static std::shared_ptr<Show> create();
    void update(float t) override;
    Action::Ptr clone() const override;
};

class Hide : public ActionInstant {
public:
    static std::shared_ptr<Hide> create();
    void update(float t) override;
    Action::Ptr clone() const override;
};

// Removes the node from its parent (with clean-up).
class RemoveSelf : public ActionInstant {
public:
    static std::shared_ptr<RemoveSelf> create();
    void update(float t) override;
    Action::Ptr clone() const override;
};

// --- frame animation -----------------------------------------------------------------------------

// Image frames shown one after the other, delayPerFrame seconds each.
class Animation {
public:
    using Ptr = std::shared_ptr<Animation>;
    // Frames whose file is missing are logged and skipped.
    static Ptr create(const std::vector<std::string>& files, float delayPerFrame,
                      bool restoreOriginalFrame = false);
    void addFrame(const std::string& file);
    void addFrame(std::shared_ptr<Texture> texture);
    const std::vector<std::shared_ptr<Texture>>& frames() const { return frames_; }
    float delayPerFrame() const { return delay_; }
    void setDelayPerFrame(float d) { delay_ = d; }
    bool restoreOriginalFrame() const { return restore_; }
    void setRestoreOriginalFrame(bool r) { restore_ = r; }
    float duration() const { return delay_ * float(frames_.size()); }

private:
    std::vector<std::shared_ptr<Texture>> frames_;
    float delay_ = 0.1f;
    bool restore_ = false;
};

// Runs an Animation on a Sprite (on other nodes it only waits). With restoreOriginalFrame the sprite
// gets its image back when the animation stops.
class Animate : public ActionInterval {
public:
    static std::shared_ptr<Animate> create(Animation::Ptr animation);
    explicit Animate(Animation::Ptr animation);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Action::Ptr clone() const override;

private:
    Animation::Ptr animation_;
    std::shared_ptr<Texture> original_;
    int shown_ = -1;
};

} // namespace engine

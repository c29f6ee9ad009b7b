/*
 * Changes a node's position, scale, rotation, colour, opacity, visibility or texture over time. An
 * action is bound to its node by startWithTarget, fed frame times through step, and unbound by
 * stop; for plain interval actions step turns the time into a fraction from 0 to 1 and hands it to
 * update, which sets the node. Sequence, Spawn and the repeats replace step to share a frame's
 * time among inner actions, while ActionEase only bends the fraction. A null target_ means
 * stopped, and composites test it after an inner step because a callback may have stopped them.
 */
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Frame times add up with float noise; an action this close to its end counts as finished.
constexpr float kTimeEpsilon = 1e-5f;

// Rounds to the nearest byte instead of truncating: from 255 to 0 at t = 0.5 gives 127.5, stored
// as 128. The clamp keeps a t outside 0 to 1 from wrapping round in the byte.
std::uint8_t lerpByte(std::uint8_t a, std::uint8_t b, float t) {
    float v = float(a) + (float(b) - float(a)) * t;
    return std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

// Copies each action, not just its pointer, so that two clones of a composite never share progress
// or a target. The inputs must not be null.
std::vector<FiniteTimeAction::Ptr> cloneAll(const std::vector<FiniteTimeAction::Ptr>& in) {
    std::vector<FiniteTimeAction::Ptr> out;
    out.reserve(in.size());
    for (const auto& a : in)
        out.push_back(a->cloneFinite());
    return out;
}
} // namespace

void Action::startWithTarget(Node* target) {
    target_ = target;
}
// Overrides call this last, as their own clean-up may still need target_.
void Action::stop() {
    target_ = nullptr;
}

// Resets the clock, so one action object can be run again; Repeat and RepeatForever depend on this
// for each round.
void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    first_ = true;
}

// Adds the frame time and passes the finished fraction to update. A zero duration goes straight to
// 1, which also avoids dividing by zero.
void ActionInterval::step(float dt) {
    first_ = false;
    elapsed_ += dt;
    float t = duration_ > 0 ? elapsed_ / duration_ : 1;
    // Near the end t is set to exactly 1, so the last update lands on the final value. With a
    // duration of 0.5 and elapsed_ at 0.499995, t becomes 1 and elapsed_ is raised to 0.5.
    if (elapsed_ + kTimeEpsilon >= duration_) {
        t = 1;
        elapsed_ = std::max(elapsed_, duration_);
    }
    update(std::clamp(t, 0.0f, 1.0f));
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

// The frame time is ignored. done_ is set before update because a callback run there may drop this
// action, so no member is touched afterwards.
void ActionInstant::step(float) {
    done_ = true;
    update(1);
}

// --- interval actions ----------------------------------------------------------------------------

std::shared_ptr<DelayTime> DelayTime::create(float d) {
    return std::make_shared<DelayTime>(d);
}
// Like the other clones here, carries over the parameters only; elapsed time, target and start
// values come from the copy's own start.
Action::Ptr DelayTime::clone() const {
    return create(duration_);
}

std::shared_ptr<MoveTo> MoveTo::create(float d, Vec2 to) {
    return std::make_shared<MoveTo>(d, to);
}
// The start value is read when the action starts, not when it is created, so a move later in a
// Sequence begins where the earlier ones left the node.
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getPosition();
}
void MoveTo::update(float t) {
    if (target_)
        target_->setPosition(from_ + (to_ - from_) * t);
}
Action::Ptr MoveTo::clone() const {
    return create(duration_, to_);
}

std::shared_ptr<MoveBy> MoveBy::create(float d, Vec2 delta) {
    return std::make_shared<MoveBy>(d, delta);
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getPosition();
}
// Computes the position from the start point, not from the current one, so rounding does not build
// up over frames. Two MoveBy actions in one Spawn therefore do not add up: the later one in the
// list overwrites the other.
void MoveBy::update(float t) {
    if (target_)
        target_->setPosition(from_ + delta_ * t);
}
Action::Ptr MoveBy::clone() const {
    return create(duration_, delta_);
}

std::shared_ptr<ScaleTo> ScaleTo::create(float d, float s) {
    return std::make_shared<ScaleTo>(d, s, s);
}
std::shared_ptr<ScaleTo> ScaleTo::create(float d, float sx, float sy) {
    return std::make_shared<ScaleTo>(d, sx, sy);
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    fromX_ = target->getScaleX();
    fromY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_)
        return;
    target_->setScaleX(fromX_ + (toX_ - fromX_) * t);
    target_->setScaleY(fromY_ + (toY_ - fromY_) * t);
}
Action::Ptr ScaleTo::clone() const {
    return create(duration_, toX_, toY_);
}

std::shared_ptr<ScaleBy> ScaleBy::create(float d, float f) {
    return std::make_shared<ScaleBy>(d, f);
}
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    fromX_ = target->getScaleX();
    fromY_ = target->getScaleY();
}
// The factor applies to the scale found at the start: from 2 with factor 1.5 the scale is 2.5 at t
// = 0.5 and 3 at the end.
void ScaleBy::update(float t) {
    if (!target_)
        return;
    target_->setScaleX(fromX_ + (fromX_ * factor_ - fromX_) * t);
    target_->setScaleY(fromY_ + (fromY_ * factor_ - fromY_) * t);
}
Action::Ptr ScaleBy::clone() const {
    return create(duration_, factor_);
}

std::shared_ptr<RotateBy> RotateBy::create(float d, float deg) {
    return std::make_shared<RotateBy>(d, deg);
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getRotation();
}
void RotateBy::update(float t) {
    if (target_)
        target_->setRotation(from_ + delta_ * t);
}
Action::Ptr RotateBy::clone() const {
    return create(duration_, delta_);
}

std::shared_ptr<RotateTo> RotateTo::create(float d, float deg) {
    return std::make_shared<RotateTo>(d, deg);
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getRotation();
}
void RotateTo::update(float t) {
    if (!target_)
        return;
    // The short way round.
    float diff = std::fmod(to_ - from_, 360.0f);
    // fmod leaves a difference between -360 and 360; these two steps bring it within -180 to 180.
    // From 350 to 10 it is -340, then 20, so the node ends at 370: the same angle as 10, but not
    // the same number.
    if (diff > 180)
        diff -= 360;
    if (diff < -180)
        diff += 360;
    target_->setRotation(from_ + diff * t);
}
Action::Ptr RotateTo::clone() const {
    return create(duration_, to_);
}

std::shared_ptr<FadeTo> FadeTo::create(float d, std::uint8_t o) {
    return std::make_shared<FadeTo>(d, o);
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (target_)
        target_->setOpacity(lerpByte(from_, to_, t));
}
Action::Ptr FadeTo::clone() const {
    return create(duration_, to_);
}

// Fades from the opacity the node has at the start, so an already opaque node shows no change; set
// it to 0 first for a full fade.
std::shared_ptr<FadeTo> FadeIn(float d) {
    return FadeTo::create(d, 255);
}
std::shared_ptr<FadeTo> FadeOut(float d) {
    return FadeTo::create(d, 0);
}

std::shared_ptr<TintTo> TintTo::create(float d, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return std::make_shared<TintTo>(d, Color3B{r, g, b});
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}
void TintTo::update(float t) {
    if (target_)
        target_->setColor(
            {lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)});
}
Action::Ptr TintTo::clone() const {
    return create(duration_, to_.r, to_.g, to_.b);
}

// --- composition ---------------------------------------------------------------------------------

namespace {
float totalDuration(const std::vector<FiniteTimeAction::Ptr>& actions) {
    float d = 0;
    for (const auto& a : actions)
        d += a->getDuration();
    return d;
}
float longestDuration(const std::vector<FiniteTimeAction::Ptr>& actions) {
    float d = 0;
    for (const auto& a : actions)
        d = std::max(d, a->getDuration());
    return d;
}
// Lets callers pass null entries; the composites' loops then use every element without a check.
std::vector<FiniteTimeAction::Ptr> withoutNulls(std::vector<FiniteTimeAction::Ptr> v) {
    std::erase(v, nullptr);
    return v;
}
} // namespace

std::shared_ptr<Sequence> Sequence::create(std::vector<FiniteTimeAction::Ptr> actions) {
    return std::make_shared<Sequence>(std::move(actions));
}

Sequence::Sequence(std::vector<FiniteTimeAction::Ptr> actions)
    : ActionInterval(0), actions_(withoutNulls(std::move(actions))) {
    // Set here and not in the base initialiser, because the sum must be taken over the list after
    // its nulls are gone.
    duration_ = totalDuration(actions_);
}

// No inner action is started here. step starts each one when its turn comes, so that it reads the
// node as its predecessors left it.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    localElapsed_ = 0;
    started_ = false;
}

// Spends dt along the list, carrying what one action leaves over into the next within the same
// frame. With actions of 0.5 s and 1 s, a dt of 0.7 finishes the first and gives the second 0.2.
// Zero-length actions use no time, so several can run in one frame.
void Sequence::step(float dt) {
    elapsed_ += dt;
    float remaining = dt;
    while (current_ < actions_.size()) {
        // A copy of the pointer, which keeps the action alive while its step runs a callback.
        auto a = actions_[current_];
        if (!started_) {
            a->startWithTarget(target_);
            started_ = true;
            localElapsed_ = 0;
        }
        float left = a->getDuration() - localElapsed_;
        if (remaining + kTimeEpsilon >= left) {
            // Gives the action just its remaining time, so its own clock ends at its duration.
            a->step(std::max(0.0f, left));
            // stop() has by then stopped this inner action and moved current_ past the end; going
            // on would stop it a second time.
            if (!target_)
                return; // stopped from inside the step
            a->stop();
            remaining -= std::max(0.0f, left);
            ++current_;
            started_ = false;
            continue;
        }
        a->step(remaining);
        localElapsed_ += remaining;
        return;
    }
}

// Judged by position, not by elapsed time, so a zero-length action at the end has run before the
// sequence counts as done. An empty sequence is done at once.
bool Sequence::isDone() const {
    return current_ >= actions_.size();
}

// Only an inner action that has been started is stopped. started_ is cleared first, so a nested
// call does not stop it again, and current_ at the end makes isDone true.
void Sequence::stop() {
    if (current_ < actions_.size() && started_) {
        started_ = false;
        actions_[current_]->stop();
    }
    current_ = actions_.size();
    ActionInterval::stop();
}

Action::Ptr Sequence::clone() const {
    return create(cloneAll(actions_));
}

std::shared_ptr<Spawn> Spawn::create(std::vector<FiniteTimeAction::Ptr> actions) {
    return std::make_shared<Spawn>(std::move(actions));
}

Spawn::Spawn(std::vector<FiniteTimeAction::Ptr> actions)
    : ActionInterval(0), actions_(withoutNulls(std::move(actions))) {
    // Lasts as long as its longest action: 0.5 s beside 2 s gives 2 s.
    duration_ = longestDuration(actions_);
}

// Every action starts at the same moment and so reads the same start values from the node.
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (auto& a : actions_)
        a->startWithTarget(target);
}

// Gives each unfinished action the whole dt. One that finishes is marked and stopped straight
// away, and gets no more steps while the longer ones go on.
void Spawn::step(float dt) {
    elapsed_ += dt;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i])
            continue;
        auto a = actions_[i];
        a->step(dt);
        if (!target_)
            return;
        if (a->isDone()) {
            finished_[i] = true;
            a->stop();
        }
    }
}

bool Spawn::isDone() const {
    return std::all_of(finished_.begin(), finished_.end(), [](bool f) { return f; });
}

// Actions that finished in step were stopped there and are skipped. The size check covers a stop
// before any start, when finished_ may still be empty.
void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (i < finished_.size() && !finished_[i]) {
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
    ActionInterval::stop();
}

Action::Ptr Spawn::clone() const {
    return create(cloneAll(actions_));
}

std::shared_ptr<Repeat> Repeat::create(FiniteTimeAction::Ptr action, unsigned times) {
    return std::make_shared<Repeat>(std::move(action), times);
}

// The base is initialised first, so the duration is read before action is moved from: 0.5 s three
// times gives 1.5 s. A null action forces times_ to 0, which keeps step from ever using inner_.
Repeat::Repeat(FiniteTimeAction::Ptr action, unsigned times)
    : ActionInterval(action ? action->getDuration() * float(times) : 0), inner_(std::move(action)),
      times_(inner_ ? times : 0) {}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    count_ = 0;
    innerElapsed_ = 0;
    if (inner_ && times_ > 0)
        inner_->startWithTarget(target);
}

// Carries left-over time into the next round, so rounds do not drift with the frame rate: a 0.5 s
// action with a dt of 1.2 completes two rounds and enters the third by 0.2. A zero-length action
// runs all its rounds in one step.
void Repeat::step(float dt) {
    elapsed_ += dt;
    float remaining = dt;
    while (count_ < times_) {
        float left = inner_->getDuration() - innerElapsed_;
        if (remaining + kTimeEpsilon >= left) {
            inner_->step(std::max(0.0f, left));
            if (!target_)
                return;
            inner_->stop();
            ++count_;
            remaining -= std::max(0.0f, left);
            innerElapsed_ = 0;
            // After the last round the inner action stays stopped, which is what the count_ test
            // in stop() relies on. A restart reads the node afresh, so a repeated MoveBy goes on
            // from where it is.
            if (count_ < times_)
                inner_->startWithTarget(target_);
            continue;
        }
        inner_->step(remaining);
        innerElapsed_ += remaining;
        return;
    }
}

void Repeat::stop() {
    if (inner_ && count_ < times_)
        inner_->stop();
    count_ = times_;
    ActionInterval::stop();
}

Action::Ptr Repeat::clone() const {
    return create(inner_ ? inner_->cloneFinite() : nullptr, times_);
}

std::shared_ptr<RepeatForever> RepeatForever::create(FiniteTimeAction::Ptr action) {
    return std::make_shared<RepeatForever>(std::move(action));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    innerElapsed_ = 0;
    if (inner_)
        inner_->startWithTarget(target);
}

// Works as Repeat::step does but without a count. One call completes at most 1000 rounds; any time
// still left after that is dropped, which bounds the work after a very long frame.
void RepeatForever::step(float dt) {
    if (!inner_)
        return;
    float remaining = dt;
    // A zero-length inner action restarts once per frame at most.
    for (int guard = 0; guard < 1000; ++guard) {
        float left = inner_->getDuration() - innerElapsed_;
        if (remaining + kTimeEpsilon >= left) {
            inner_->step(std::max(0.0f, left));
            if (!target_)
                return;
            inner_->stop();
            inner_->startWithTarget(target_);
            remaining -= std::max(0.0f, left);
            innerElapsed_ = 0;
            if (inner_->getDuration() <= 0)
                return;
            continue;
        }
        inner_->step(remaining);
        innerElapsed_ += remaining;
        return;
    }
}

// The target_ test makes a second call harmless to the inner action, which has already been
// stopped.
void RepeatForever::stop() {
    if (inner_ && target_)
        inner_->stop();
    Action::stop();
}

Action::Ptr RepeatForever::clone() const {
    return create(inner_ ? inner_->cloneFinite() : nullptr);
}

// --- easing --------------------------------------------------------------------------------------

namespace ease {
float bounceOut(float t) {
    if (t < 1 / 2.75f)
        return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
float sineInOut(float t) {
    return -0.5f * (std::cos(float(M_PI) * t) - 1);
}
float sineIn(float t) {
    return 1 - std::cos(t * float(M_PI) / 2);
}
float sineOut(float t) {
    return std::sin(t * float(M_PI) / 2);
}
float in(float t, float rate) {
    return std::pow(t, rate);
}
// The inverse of in() for the same rate: with rate 2, 0.5 gives about 0.707 here and 0.25 there.
// The rate must not be 0.
float out(float t, float rate) {
    return std::pow(t, 1 / rate);
}
// Runs in() at half size, then its mirror image; both give 0.5 in the middle. With rate 2, t =
// 0.25 gives 0.125 and t = 0.75 gives 0.875.
float inOut(float t, float rate) {
    t *= 2;
    if (t < 1)
        return 0.5f * std::pow(t, rate);
    return 1 - 0.5f * std::pow(2 - t, rate);
}
} // namespace ease

ActionEase::ActionEase(ActionInterval::Ptr inner, std::function<float(float)> curve)
    : ActionInterval(inner ? inner->getDuration() : 0), inner_(std::move(inner)), curve_(std::move(curve)) {}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_)
        inner_->startWithTarget(target);
}

void ActionEase::stop() {
    if (inner_)
        inner_->stop();
    ActionInterval::stop();
}

// Calls the inner action's update directly, not its step, so the time is kept by this action alone
// and the inner clock stays at 0. The inner action must therefore do its work in update.
void ActionEase::update(float t) {
    if (inner_)
        inner_->update(curve_(t));
}

// The cast relies on an interval action's clone being an interval action too. The curve is copied
// along with any rate it captured.
Action::Ptr ActionEase::clone() const {
    return std::make_shared<ActionEase>(
        inner_ ? std::static_pointer_cast<ActionInterval>(inner_->clone()) : nullptr, curve_);
}

std::shared_ptr<ActionEase> EaseBounceOut(ActionInterval::Ptr a) {
    return std::make_shared<ActionEase>(a, ease::bounceOut);
}
std::shared_ptr<ActionEase> EaseSineInOut(ActionInterval::Ptr a) {
    return std::make_shared<ActionEase>(a, ease::sineInOut);
}
std::shared_ptr<ActionEase> EaseSineIn(ActionInterval::Ptr a) {
    return std::make_shared<ActionEase>(a, ease::sineIn);
}
std::shared_ptr<ActionEase> EaseSineOut(ActionInterval::Ptr a) {
    return std::make_shared<ActionEase>(a, ease::sineOut);
}
std::shared_ptr<ActionEase> EaseIn(ActionInterval::Ptr a, float rate) {
    return std::make_shared<ActionEase>(a, [rate](float t) { return ease::in(t, rate); });
}
std::shared_ptr<ActionEase> EaseOut(ActionInterval::Ptr a, float rate) {
    return std::make_shared<ActionEase>(a, [rate](float t) { return ease::out(t, rate); });
}
std::shared_ptr<ActionEase> EaseInOut(ActionInterval::Ptr a, float rate) {
    return std::make_shared<ActionEase>(a, [rate](float t) { return ease::inOut(t, rate); });
}

// --- instant actions -----------------------------------------------------------------------------

std::shared_ptr<CallFunc> CallFunc::create(std::function<void()> fn) {
    return std::make_shared<CallFunc>(std::move(fn));
}
void CallFunc::update(float) {
    if (fn_) {
        auto fn = fn_; // the call may drop this action
        fn();
    }
}
Action::Ptr CallFunc::clone() const {
    return create(fn_);
}

std::shared_ptr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn) {
    return std::make_shared<CallFuncN>(std::move(fn));
}
void CallFuncN::update(float) {
    if (fn_ && target_) {
        // Copied for the same reason as in CallFunc::update: the function may drop this action
        // while it runs.
        auto fn = fn_;
        fn(target_);
    }
}
Action::Ptr CallFuncN::clone() const {
    return create(fn_);
}

std::shared_ptr<Show> Show::create() {
    return std::make_shared<Show>();
}
void Show::update(float) {
    if (target_)
        target_->setVisible(true);
}
Action::Ptr Show::clone() const {
    return create();
}

std::shared_ptr<Hide> Hide::create() {
    return std::make_shared<Hide>();
}
void Hide::update(float) {
    if (target_)
        target_->setVisible(false);
}
Action::Ptr Hide::clone() const {
    return create();
}

std::shared_ptr<RemoveSelf> RemoveSelf::create() {
    return std::make_shared<RemoveSelf>();
}
// Removing the node may stop this action or the composite running it, so nothing is done after the
// call.
void RemoveSelf::update(float) {
    if (target_)
        target_->removeFromParent(true);
}
Action::Ptr RemoveSelf::clone() const {
    return create();
}

// --- frame animation -----------------------------------------------------------------------------

Animation::Ptr Animation::create(const std::vector<std::string>& files, float delay, bool restore) {
    auto a = std::make_shared<Animation>();
    a->delay_ = delay;
    a->restore_ = restore;
    for (const auto& f : files)
        a->addFrame(f);
    return a;
}

// A file that yields no texture is skipped, so an animation can have fewer frames than files.
void Animation::addFrame(const std::string& file) {
    if (auto t = Director::instance().textureCache().load(file))
        frames_.push_back(std::move(t));
}

void Animation::addFrame(std::shared_ptr<Texture> texture) {
    if (texture)
        frames_.push_back(std::move(texture));
}

std::shared_ptr<Animate> Animate::create(Animation::Ptr animation) {
    return std::make_shared<Animate>(std::move(animation));
}

// The duration is fixed here. Frames added to the animation later do not lengthen it; update
// spreads them over the same time.
Animate::Animate(Animation::Ptr animation)
    : ActionInterval(animation ? animation->duration() : 0), animation_(std::move(animation)) {}

// shown_ at -1 makes the first update set a texture. On a target that is not a Sprite the action
// runs its time without any effect.
void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    shown_ = -1;
    auto* sprite = dynamic_cast<Sprite*>(target);
    original_ = sprite ? sprite->getTexture() : nullptr;
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite || !animation_ || animation_->frames().empty())
        return;
    const auto& frames = animation_->frames();
    int n = int(frames.size());
    // Each frame gets an equal share of the time: with 4 frames, t = 0.6 gives index 2. At t = 1
    // the product is 4, one past the end, so it is held at 3.
    int idx = std::min(n - 1, int(t * float(n)));
    if (idx != shown_) {
        shown_ = idx;
        sprite->setTexture(frames[std::size_t(idx)]);
    }
}

// Puts the first texture back whether the animation ended or was cut short. This must come before
// the base stop, which clears target_.
void Animate::stop() {
    if (animation_ && animation_->restoreOriginalFrame() && original_)
        if (auto* sprite = dynamic_cast<Sprite*>(target_))
            sprite->setTexture(original_);
    ActionInterval::stop();
}

// The copy shares the Animation, since what has been shown so far is kept in Animate itself.
Action::Ptr Animate::clone() const {
    return create(animation_);
}

} // namespace engine

/*
 * Drives one frame at a time: a waiting scene is swapped in, audio is polled, time advances unless
 * paused, and the scene is visited for drawing. The visit goes into a FrameRecord instead of the
 * renderer, so the frame can be compared with the last one drawn before a pixel is touched.
 * compose() then sends the calls on, taking the leading ones from the renderer's kept picture
 * where it can, and swaps the two records. The frameShown_, haveShown_ and pictureOps_ fields say
 * how far the window, the last record and the picture can still be relied on, so whatever
 * invalidates one of them must clear its field.
 */
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {
// Set by the constructor and cleared in the destructor only after reset(), so nodes destroyed by
// reset() still find the director while members destroyed later get null.
Director* g_alive = nullptr;
}

// A renderer that keeps the calls it is given with every parameter (a texture by its serial, so a render
// texture's new content is a new picture), to be compared with another frame's and replayed. Off-screen
// drawing (render textures) is not a picture of the frame: it goes to the real renderer at once.
class FrameRecord final : public Renderer {
public:
    // One struct serves every kind. Fields a kind does not use keep their defaults, which lets
    // operator== compare all of them without looking at the kind.
    struct Op {
        enum Kind : std::uint8_t { Clear, Texture, Fill, Clip } kind = Clear;
        bool flipX = false, flipY = false;
        bool clipped = false; // Clip: src is the rectangle; false lifts the clip
        std::uint8_t opacity = 0;
        Color4B color;
        BlendFunc blend;
        Rect src;
        float w = 0, h = 0;
        Affine world;
        std::uint64_t serial = 0;
        // The engine:: is needed because the enumerator Texture hides the class name inside Op.
        engine::Texture* texture = nullptr; // only valid while the frame is being drawn

        // The texture pointer is left out on purpose: in an older frame it may dangle, and the
        // serial already identifies the content.
        bool operator==(const Op& o) const {
            return kind == o.kind && flipX == o.flipX && flipY == o.flipY && clipped == o.clipped &&
                   opacity == o.opacity && color == o.color && blend == o.blend && src == o.src && w == o.w &&
                   h == o.h && world.a == o.world.a && world.b == o.world.b && world.c == o.world.c &&
                   world.d == o.world.d && world.tx == o.world.tx && world.ty == o.world.ty &&
                   serial == o.serial;
        }
    };

    void start(Renderer& target) {
        target_ = &target;
        logical_ = target.logicalSize();
        startClip_ = clip_ = target.clip();
        ops_.clear();
    }
    std::size_t size() const { return ops_.size(); }
    // The starting clip counts as well, since the same ops under another inherited clip give other
    // pixels.
    bool sameAs(const FrameRecord& o) const {
        return logical_ == o.logical_ && startClip_ == o.startClip_ && ops_ == o.ops_;
    }
    // The number of leading ops both frames share (none when they start in different states).
    std::size_t commonPrefix(const FrameRecord& o) const {
        if (logical_ != o.logical_ || startClip_ != o.startClip_)
            return 0;
        // The four-iterator form stops at the end of the shorter list: 5 ops against their own
        // first 3 give 3.
        const auto [a, b] = std::mismatch(ops_.begin(), ops_.end(), o.ops_.begin(), o.ops_.end());
        return std::size_t(a - ops_.begin());
    }
    // Keeps the first n ops of o (for comparison only: their textures are not kept).
    void keepPrefix(const FrameRecord& o, std::size_t n) {
        // With no target and possibly stale textures, a record filled here must not be replayed. n
        // may not exceed o's size.
        target_ = nullptr;
        logical_ = o.logical_;
        startClip_ = o.startClip_;
        ops_.assign(o.ops_.begin(), o.ops_.begin() + std::ptrdiff_t(n));
    }
    // The size test has to come before std::equal, which reads prefix.size() ops from this record
    // without checking.
    bool startsWith(const FrameRecord& prefix) const {
        return logical_ == prefix.logical_ && startClip_ == prefix.startClip_ &&
               ops_.size() >= prefix.size() &&
               std::equal(prefix.ops_.begin(), prefix.ops_.end(), ops_.begin());
    }
    // The clip in force after the first n ops.
    std::optional<Rect> clipAfter(std::size_t n) const {
        // Searches backwards for the last Clip op. For clip A, fill, clip lifted: n = 2 gives A, n
        // = 3 gives no clip, and n = 0 falls through to the starting clip.
        for (std::size_t i = n; i-- > 0;)
            if (ops_[i].kind == Op::Clip)
                return ops_[i].clipped ? std::optional<Rect>(ops_[i].src) : std::nullopt;
        return startClip_;
    }
    // Whether copying a picture beats drawing ops [from, to): they must cover at least the window's area
    // (a copy costs about one opaque full-window draw, blending costs more).
    bool worthAPicture(std::size_t from, std::size_t to) const {
        float area = 0;
        for (std::size_t i = from; i < to; ++i) {
            const Op& op = ops_[i];
            // The determinant is the factor by which the transform scales area. In a 640 x 960
            // window (614400), a 320 x 480 sprite at scale 2 counts 4 * 153600 = 614400 and is
            // just enough. Clips are ignored and overlapping draws add up.
            if (op.kind == Op::Texture || op.kind == Op::Fill)
                area += std::fabs(op.world.a * op.world.d - op.world.b * op.world.c) * op.w * op.h;
        }
        return area >= logical_.width * logical_.height;
    }
    // A rectangle (points) holding every pixel in which this frame's picture can differ from before's:
    // where the ops at the same place differ, or the clip they are drawn in does, what either draws.
    Rect changedSince(const FrameRecord& before) const {
        const Rect whole{0, 0, logical_.width, logical_.height};
        if (logical_ != before.logical_)
            return whole;
        std::optional<Rect> clipNow = startClip_, clipBefore = before.startClip_;
        // The box starts inside out, so if nothing is added the final test finds it empty.
        float x0 = logical_.width, y0 = logical_.height, x1 = 0, y1 = 0;
        // Grows the box by what one op can touch. Example: an unrotated 100 x 50 draw at (10, 20)
        // becomes (8, 18) with size 104 x 54; under a clip whose right edge is x = 50 it ends at
        // 51, leaving a width of 43. A Clear takes the whole window whatever the clip.
        auto add = [&](const Op& op, const std::optional<Rect>& clip) {
            if (op.kind == Op::Clip)
                return;
            Rect r = whole;
            if (op.kind != Op::Clear) {
                const Vec2 c[4] = {op.world.apply({0, 0}), op.world.apply({op.w, 0}),
                                   op.world.apply({0, op.h}), op.world.apply({op.w, op.h})};
                float a0 = c[0].x, b0 = c[0].y, a1 = a0, b1 = b0;
                for (const Vec2& p : c) {
                    a0 = std::min(a0, p.x);
                    a1 = std::max(a1, p.x);
                    b0 = std::min(b0, p.y);
                    b1 = std::max(b1, p.y);
                }
                // Whole pixels touched, and a rotated copy's rounding.
                r = {a0 - 2, b0 - 2, a1 - a0 + 4, b1 - b0 + 4};
                if (clip) {
                    const float l = std::max(r.minX(), clip->minX() - 1),
                                b = std::max(r.minY(), clip->minY() - 1);
                    const float rr = std::min(r.maxX(), clip->maxX() + 1),
                                t = std::min(r.maxY(), clip->maxY() + 1);
                    // A draw entirely outside its clip would get a negative size here; zero makes
                    // the next test drop it.
                    r = {l, b, std::max(0.0f, rr - l), std::max(0.0f, t - b)};
                }
            }
            // An empty rectangle must not reach the min/max below, or its position alone would
            // stretch the box.
            if (r.size.width <= 0 || r.size.height <= 0)
                return;
            x0 = std::min(x0, r.minX());
            y0 = std::min(y0, r.minY());
            x1 = std::max(x1, r.maxX());
            y1 = std::max(y1, r.maxY());
        };
        auto follow = [](const Op& op, std::optional<Rect>& clip) {
            if (op.kind == Op::Clip)
                clip = op.clipped ? std::optional<Rect>(op.src) : std::nullopt;
        };
        // Ops are paired by position, so one inserted early shifts the rest and makes the box
        // larger than necessary, but misses no change. For A, B, C before and A, C now, the areas
        // of B and C are both added.
        const std::size_t n = std::max(ops_.size(), before.ops_.size());
        for (std::size_t i = 0; i < n; ++i) {
            const Op* now = i < ops_.size() ? &ops_[i] : nullptr;
            const Op* then = i < before.ops_.size() ? &before.ops_[i] : nullptr;
            // Both versions are added: the old one uncovers pixels where it was, the new one
            // covers pixels where it is. Equal ops count too while the clips differ.
            if (!now || !then || !(*now == *then) || clipNow != clipBefore) {
                if (now)
                    add(*now, clipNow);
                if (then)
                    add(*then, clipBefore);
            }
            // Clips are followed after the comparison because a Clip op affects only the ops
            // behind it.
            if (now)
                follow(*now, clipNow);
            if (then)
                follow(*then, clipBefore);
        }
        x0 = std::max(x0, 0.0f);
        y0 = std::max(y0, 0.0f);
        x1 = std::min(x1, logical_.width);
        y1 = std::min(y1, logical_.height);
        return x1 > x0 && y1 > y0 ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
    }
    // Valid only during the frame that recorded the ops, while their textures live. When from is
    // not 0, the target must already hold the result of the earlier ops, clip included.
    void replay(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const Op& op = ops_[i];
            switch (op.kind) {
            case Op::Clear:
                target_->clear(op.color);
                break;
            case Op::Texture:
                target_->drawTexture(*op.texture, op.src, op.w, op.h, op.world,
                                     {op.color.r, op.color.g, op.color.b}, op.opacity, op.blend, op.flipX,
                                     op.flipY);
                break;
            case Op::Fill:
                target_->fillRect(op.w, op.h, op.world, op.color, op.blend);
                break;
            case Op::Clip:
                target_->setClip(op.clipped ? std::optional<Rect>(op.src) : std::nullopt);
                break;
            }
        }
    }

    void setLogicalSize(Size s) override { logical_ = s; }
    void clear(Color4B c) override {
        if (offscreen_ > 0) {
            target_->clear(c);
            return;
        }
        Op op;
        op.kind = Op::Clear;
        op.color = c;
        ops_.push_back(op);
    }
    void drawTexture(engine::Texture& tex, const Rect& src, float w, float h, const Affine& world,
                     Color3B color, std::uint8_t opacity, BlendFunc blend, bool flipX, bool flipY) override {
        if (offscreen_ > 0) {
            target_->drawTexture(tex, src, w, h, world, color, opacity, blend, flipX, flipY);
            return;
        }
        ++drawCalls_;
        Op op;
        op.kind = Op::Texture;
        op.flipX = flipX;
        op.flipY = flipY;
        op.opacity = opacity;
        // The alpha is a constant because opacity travels in its own field; replay() passes on
        // only r, g and b.
        op.color = {color.r, color.g, color.b, 255};
        op.blend = blend;
        op.src = src;
        op.w = w;
        op.h = h;
        op.world = world;
        op.serial = tex.serial();
        op.texture = &tex;
        ops_.push_back(op);
    }
    void fillRect(float w, float h, const Affine& world, Color4B color, BlendFunc blend) override {
        if (offscreen_ > 0) {
            target_->fillRect(w, h, world, color, blend);
            return;
        }
        ++drawCalls_;
        Op op;
        op.kind = Op::Fill;
        op.color = color;
        op.blend = blend;
        op.w = w;
        op.h = h;
        op.world = world;
        ops_.push_back(op);
    }
    // Only a successful begin raises the depth. While it is above 0, drawing calls bypass the
    // record.
    bool beginImage(engine::Texture& start, int width, int height) override {
        bool ok = target_->beginImage(start, width, height);
        offscreen_ += ok ? 1 : 0;
        return ok;
    }
    SDL_Surface* endImage() override {
        offscreen_ = std::max(0, offscreen_ - 1);
        return target_->endImage();
    }
    void releaseTextures() override { target_->releaseTextures(); }
    // A record keeps no pixels: drawing what it records is the picture.
    bool savePicture() override { return false; }
    bool drawPicture() override { return false; }
    void setClip(std::optional<Rect> clip) override {
        clip_ = clip;
        if (offscreen_ > 0) {
            target_->setClip(clip);
            return;
        }
        // A lifted clip leaves src at its default, so two lifts compare equal.
        Op op;
        op.kind = Op::Clip;
        op.clipped = clip.has_value();
        if (clip)
            op.src = *clip;
        ops_.push_back(op);
    }

private:
    Renderer* target_ = nullptr;
    std::optional<Rect> startClip_;
    std::vector<Op> ops_;
    int offscreen_ = 0;
};

Director& Director::instance() {
    // Built on first use and destroyed at process exit, which is why destructors should go through
    // aliveInstance().
    static Director director;
    return director;
}

Director* Director::aliveInstance() {
    return g_alive;
}

Director::Director()
    : audio_(std::make_unique<RecordingAudio>()), record_(std::make_unique<FrameRecord>()),
      shown_(std::make_unique<FrameRecord>()), picture_(std::make_unique<FrameRecord>()) {
    g_alive = this;
}

// Fonts have to be closed before TTF_Quit, so the cache is emptied first.
Director::~Director() {
    reset();
    g_alive = nullptr;
    fonts_.clear();
    if (TTF_WasInit())
        TTF_Quit();
}

void Director::setAudio(std::unique_ptr<Audio> audio) {
    audio_ = audio ? std::move(audio) : std::make_unique<RecordingAudio>();
}

void Director::runWithScene(Scene::Ptr scene) {
    if (!scene)
        return;
    if (!running_ && !next_) {
        // Nothing runs yet, so no call-back can be inside the scene being left: start at once.
        running_ = std::move(scene);
        // running_ is set before onEnter(), so a scene that asks for another one from there gets
        // it queued instead of started inside its own call.
        running_->onEnter();
        return;
    }
    replaceScene(std::move(scene));
}

void Director::replaceScene(Scene::Ptr scene) {
    // The last request before the swap wins; a scene it displaces is never entered.
    if (scene)
        next_ = std::move(scene);
}

void Director::swapScene() {
    if (!next_)
        return;
    // next_ is emptied before any call-back, so a replaceScene() made in onExit() or onEnter()
    // survives for the next frame. The local pointer keeps the old scene alive until the new one
    // has entered.
    Scene::Ptr old = std::move(running_);
    running_ = std::move(next_);
    next_ = nullptr;
    if (old) {
        old->onExit();
        old->cleanup();
    }
    running_->onEnter();
}

void Director::setFrameSize(Size points) {
    if (points != winSize_)
        pictureOps_ = 0;
    winSize_ = points;
    if (renderer_)
        renderer_->setLogicalSize(points);
}

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0)
        interval_ = seconds;
}

void Director::pause() {
    paused_ = true;
}
void Director::resume() {
    paused_ = false;
}

void Director::drawFrame(float dt) {
    if (!animating_)
        return;
    // The animation flag is not looked at again: a call-back that stops the animation in this step
    // still gets this frame drawn.
    advanceFrame(dt);
    render();
}

void Director::advanceFrame(float dt) {
    if (!animating_)
        return;
    // At this point no scene call-back is on the stack, so the old scene can be released. Polling
    // audio and counting the frame happen even when paused, and a negative dt counts as 0.
    swapScene();
    audio_->poll();
    if (!paused_)
        scheduler_.tick(std::max(0.0f, dt));
    ++frames_;
}

void Director::setRenderer(Renderer* r) {
    renderer_ = r;
    // A picture kept by another renderer is not this one's.
    pictureOps_ = 0;
    frameShown_ = false;
    // Stops compose() from looking for a shared prefix with a frame the new renderer never drew.
    haveShown_ = false;
}

// Needs a renderer; callers check. The clear is always op 0, so a frame without a scene still has
// one op.
void Director::record() {
    // Pictures still waiting are drawn now, not in the middle of this frame.
    Texture::drawPending();
    record_->start(*renderer_);
    record_->clear(clearColor_);
    if (running_)
        running_->visit(*record_, Affine::identity());
}

void Director::compose() {
    FrameRecord& frame = *record_;
    const Size size = frame.logicalSize();
    // Both values must be worked out before the records are swapped at the end, while shown_ is
    // still the previous frame.
    lost_ = !frameShown_;
    damage_ = lost_ ? Rect{0, 0, size.width, size.height} : frame.changedSince(*shown_);
    std::size_t from = 0;
    // The order matters: drawPicture() draws, so it may run only once the picture is known to
    // match. It stands in for the first pictureOps_ ops, and the clip they would have left is then
    // set by hand.
    if (pictureOps_ > 0 && frame.startsWith(*picture_) && renderer_->drawPicture()) {
        from = pictureOps_;
        renderer_->setClip(frame.clipAfter(from));
    } else {
        pictureOps_ = 0;
    }
    // Taken before the picture is extended below, so it counts only calls that were really
    // skipped.
    lastPictureOps_ = from;
    // What this frame shares with the last one drawn is likely to stay: keep its picture (or a longer one).
    const std::size_t stable = haveShown_ ? frame.commonPrefix(*shown_) : 0;
    // Example: the picture holds 10 ops and this frame shares 25 with the last. Ops 10 to 24 are
    // drawn, the result is saved as a 25-op picture, and the rest follows from 25. Saving must
    // happen exactly between the two replays, or the picture would not match its prefix.
    if (stable > from && frame.worthAPicture(from, stable)) {
        frame.replay(from, stable);
        from = stable;
        if (renderer_->savePicture()) {
            picture_->keepPrefix(frame, stable);
            pictureOps_ = stable;
        } else {
            pictureOps_ = 0;
        }
    }
    frame.replay(from, frame.size());
    // The drawn frame becomes the one to compare with; the other record is reused by the next
    // start().
    std::swap(record_, shown_);
    haveShown_ = true;
}

void Director::render() {
    if (!renderer_)
        return;
    // Stays false afterwards, so a following drawFrameIfChanged() draws even when the scene is
    // unchanged.
    frameShown_ = false;
    record();
    compose();
}

bool Director::drawFrameIfChanged(float dt) {
    if (!animating_)
        return false;
    advanceFrame(dt);
    if (!renderer_)
        return false;
    record();
    // On this path the records are not swapped, so shown_ remains the frame the window really
    // shows.
    if (frameShown_ && record_->sameAs(*shown_))
        return false;
    compose();
    // Set only after compose(), which reads the old value to decide whether the whole window was
    // lost.
    frameShown_ = true;
    return true;
}

bool Director::runApplication(std::unique_ptr<Application> app) {
    // Stored before launching, so application() already works during the call. It stays stored
    // when the launch returns false.
    app_ = std::move(app);
    return app_ && app_->applicationDidFinishLaunching();
}

void Director::enterBackground() {
    // Touches are cancelled first, so the application is told only after they have ended.
    touches_.cancelAll();
    if (app_)
        app_->applicationDidEnterBackground();
}

void Director::enterForeground() {
    if (app_)
        app_->applicationWillEnterForeground();
}

void Director::reloadGraphics() {
    if (renderer_)
        renderer_->restoreAfterContextLoss();
}

void Director::reset() {
    // The same order as in swapScene(), with running_ already null during the call-backs. A
    // waiting scene is dropped without being entered.
    Scene::Ptr old = std::move(running_);
    running_ = nullptr;
    next_ = nullptr;
    if (old) {
        old->onExit();
        old->cleanup();
    }
    // The scene is let go before the services are emptied, so its nodes can still reach them while
    // being destroyed.
    old.reset();
    app_.reset();
    actions_.removeAll();
    scheduler_.unscheduleAll();
    touches_.removeAll();
    keypad_.removeAll();
    notifications_ = NotificationCenter();
    hooks_.clear();
    textures_.clear();
    particleConfigs_.clear();
    fonts_.clear();
    // An installed backend is dropped here, so sound needs another setAudio(). The renderer,
    // window size, content scale and clear colour keep their values.
    audio_ = std::make_unique<RecordingAudio>();
    paused_ = false;
    animating_ = true;
    endRequested_ = false;
    frames_ = 0;
    frameShown_ = false;
    haveShown_ = false;
    pictureOps_ = 0;
    interval_ = 1.0 / 60;
    particleSeed_ = 12345;
}

} // namespace engine

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <vector>

namespace engine {

namespace {
Director* g_alive = nullptr;
}

// A renderer that keeps the calls it is given with every parameter (a texture by its serial, so a render
// texture's new content is a new picture), to be compared with another frame's and replayed. Off-screen
// drawing (render textures) is not a picture of the frame: it goes to the real renderer at once.
class FrameRecord final : public Renderer {
public:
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
        engine::Texture* texture = nullptr; // only valid while the frame is being drawn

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
        ops_.clear();
    }
    bool sameAs(const FrameRecord& o) const { return logical_ == o.logical_ && ops_ == o.ops_; }
    void replay() {
        for (const Op& op : ops_) {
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
    void setClip(std::optional<Rect> clip) override {
        clip_ = clip;
        if (offscreen_ > 0) {
            target_->setClip(clip);
            return;
        }
        Op op;
        op.kind = Op::Clip;
        op.clipped = clip.has_value();
        if (clip)
            op.src = *clip;
        ops_.push_back(op);
    }

private:
    Renderer* target_ = nullptr;
    std::vector<Op> ops_;
    int offscreen_ = 0;
};

Director& Director::instance() {
    static Director director;
    return director;
}

Director* Director::aliveInstance() {
    return g_alive;
}

Director::Director()
    : audio_(std::make_unique<RecordingAudio>()), record_(std::make_unique<FrameRecord>()),
      shown_(std::make_unique<FrameRecord>()) {
    g_alive = this;
}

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
        running_->onEnter();
        return;
    }
    replaceScene(std::move(scene));
}

void Director::replaceScene(Scene::Ptr scene) {
    if (scene)
        next_ = std::move(scene);
}

void Director::swapScene() {
    if (!next_)
        return;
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
    advanceFrame(dt);
    render();
}

void Director::advanceFrame(float dt) {
    if (!animating_)
        return;
    swapScene();
    audio_->poll();
    if (!paused_)
        scheduler_.tick(std::max(0.0f, dt));
    ++frames_;
}

void Director::render() {
    if (!renderer_)
        return;
    frameShown_ = false;
    renderer_->clear(clearColor_);
    if (running_)
        running_->visit(*renderer_, Affine::identity());
}

bool Director::drawFrameIfChanged(float dt) {
    if (!animating_)
        return false;
    advanceFrame(dt);
    if (!renderer_)
        return false;
    record_->start(*renderer_);
    record_->clear(clearColor_);
    if (running_)
        running_->visit(*record_, Affine::identity());
    if (frameShown_ && record_->sameAs(*shown_))
        return false;
    record_->replay();
    std::swap(record_, shown_);
    frameShown_ = true;
    return true;
}

bool Director::runApplication(std::unique_ptr<Application> app) {
    app_ = std::move(app);
    return app_ && app_->applicationDidFinishLaunching();
}

void Director::enterBackground() {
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
    Scene::Ptr old = std::move(running_);
    running_ = nullptr;
    next_ = nullptr;
    if (old) {
        old->onExit();
        old->cleanup();
    }
    old.reset();
    app_.reset();
    actions_.removeAll();
    scheduler_.unscheduleAll();
    touches_.removeAll();
    keypad_.removeAll();
    notifications_ = NotificationCenter();
    hooks_.clear();
    textures_.clear();
    fonts_.clear();
    audio_ = std::make_unique<RecordingAudio>();
    paused_ = false;
    animating_ = true;
    endRequested_ = false;
    frames_ = 0;
    frameShown_ = false;
    interval_ = 1.0 / 60;
    particleSeed_ = 12345;
}

} // namespace engine

/*
 * Creates images whose pixels are produced as late as possible and keeps track of the copies
 * renderers make of them. Each factory goes through make(), which records the size and registers
 * the texture. The pixels appear in surface(), from zeroed memory, a draw callback or a file
 * decode, and pixel() and sdlTexture() both go through it. The lists of live and waiting textures
 * hold plain pointers without a lock, so the destructor has to take its own entry out. Between
 * threads only a Decoding is shared, under its own mutex.
 */
#include "engine/Texture.h"

#include "engine/Log.h"
#include "engine/Surfaces.h"
#include "engine/Threads.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

namespace engine {

namespace {
// Live textures, so a renderer going away can take its GPU copies with it. Never destroyed: textures
// still alive in static objects (the director's scenes) unregister themselves at exit.
std::vector<Texture*>& liveTextures() {
    static auto* all = new std::vector<Texture*>();
    return *all;
}
// Textures from later() whose pictures are not drawn yet, oldest first.
std::vector<const Texture*>& waitingToDraw() {
    static auto* waiting = new std::vector<const Texture*>();
    return *waiting;
}
// RGBA8888, or null (the surface given is freed either way).
SDL_Surface* toRgba(SDL_Surface* surface) {
    // RGBA32 means the bytes R, G, B, A in memory order on any machine, which pixel() relies on. A
    // failed IMG_Load passes through here as null.
    if (!surface || surface->format->format == SDL_PIXELFORMAT_RGBA32)
        return surface;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    return rgba;
}

// A PNG's width and height from its signature and IHDR chunk, the first 24 bytes of the file.
bool pngSize(const std::string& path, int& width, int& height) {
    // Plain reads: stdio's buffer (and the stat it takes to size it) is wasted on 24 bytes, for each of
    // the some 160 images a game loads.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::array<unsigned char, 24> head{};
    std::size_t got = 0;
    // A read may return fewer bytes than asked or be interrupted by a signal, so it repeats until
    // the header is full. A file shorter than 24 bytes ends the loop early and is rejected below.
    while (got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    const bool read = got == head.size();
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!read || !std::equal(std::begin(kSignature), std::end(kSignature), head.begin()) ||
        !std::equal(head.begin() + 12, head.begin() + 16, "IHDR"))
        return false;
    // PNG numbers are big-endian: bytes 0, 0, 1, 64 give 256 + 64 = 320. Widening to 32 unsigned
    // bits first keeps a top byte of 128 or more from overflowing a signed int. The width starts
    // at 16, after the signature (8), chunk length (4) and chunk type (4).
    const auto word = [&](int at) {
        return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) |
               (std::uint32_t{head[at + 2]} << 8) | std::uint32_t{head[at + 3]};
    };
    const std::uint32_t w = word(16), h = word(20);
    // Larger than any surface SDL would make: left to the decoder to refuse.
    if (w == 0 || h == 0 || w > 32768 || h > 32768)
        return false;
    width = int(w);
    height = int(h);
    return true;
}

} // namespace

// Call this while the renderer still exists: SDL frees a renderer's textures along with it, and a
// pointer kept beyond that would be destroyed a second time.
void Texture::releaseAllFor(SDL_Renderer* renderer) {
    for (Texture* t : liveTextures())
        if (t->owner_ == renderer)
            t->releaseSdlTexture();
}

void Texture::forEachLive(const std::function<void(Texture&)>& fn) {
    // A copy: fn may make or drop textures.
    const std::vector<Texture*> all = liveTextures();
    // Each pointer is looked up in the live list again before use, since an earlier call of fn may
    // have destroyed that texture.
    for (Texture* t : all)
        if (std::find(liveTextures().begin(), liveTextures().end(), t) != liveTextures().end())
            fn(*t);
}

void Texture::setDeviceImage(const void* owner, std::unique_ptr<DeviceImage> image) {
    device_ = std::move(image);
    deviceOwner_ = device_ ? owner : nullptr;
}

void Texture::releaseDeviceImage() {
    device_.reset();
    deviceOwner_ = nullptr;
}

std::shared_ptr<Texture> Texture::make(int width, int height, std::string name) {
    std::shared_ptr<Texture> t(new Texture());
    t->width_ = width;
    t->height_ = height;
    t->name_ = std::move(name);
    static std::uint64_t lastSerial = 0;
    t->serial_ = ++lastSerial;
    liveTextures().push_back(t.get());
    return t;
}

std::shared_ptr<Texture> Texture::fromSurface(SDL_Surface* surface, std::string name) {
    SDL_Surface* rgba = toRgba(surface);
    if (!rgba)
        return nullptr;
    auto t = make(rgba->w, rgba->h, std::move(name));
    t->surface_ = rgba;
    return t;
}

std::shared_ptr<Texture> Texture::blank(int width, int height, std::string name) {
    if (width <= 0 || height <= 0)
        return nullptr;
    auto t = make(width, height, std::move(name));
    t->blank_ = true;
    return t;
}

std::shared_ptr<Texture> Texture::fromFile(const std::string& path, std::string name) {
    int width = 0, height = 0;
    // Only the header is checked for a PNG, so one with damaged pixel data still yields a texture
    // of the right size; the failure shows up later, as a null surface().
    if (!pngSize(path, width, height))
        return fromSurface(IMG_Load(path.c_str()), std::move(name));
    auto t = make(width, height, std::move(name));
    t->pendingFile_ = path;
    return t;
}

std::shared_ptr<Texture> Texture::later(int width, int height, std::string name,
                                        std::function<std::shared_ptr<Texture>()> draw) {
    if (width <= 0 || height <= 0 || !draw)
        return nullptr;
    auto t = make(width, height, std::move(name));
    t->pendingDraw_ = std::move(draw);
    waitingToDraw().push_back(t.get());
    return t;
}

void Texture::drawPending() {
    // surface() takes each off the list (and a picture drawn may ask for more).
    while (!waitingToDraw().empty())
        waitingToDraw().front()->surface();
}

// A decode on another thread; whoever drops the last reference frees a picture nobody took.
struct Texture::Decoding {
    Mutex mutex;
    ConditionVariable finished;
    bool done = false;
    SDL_Surface* result = nullptr;
    ~Decoding() {
        if (result)
            SDL_FreeSurface(result);
    }
};

void Texture::decodeElsewhere(const std::function<void(std::function<void()>)>& run) {
    if (surface_ || pendingFile_.empty() || decoding_)
        return;
    auto job = std::make_shared<Decoding>();
    decoding_ = job;
    // The job holds the path and the Decoding, not the texture, so the texture may be destroyed
    // while the job is queued or running. Once handed over, the job has to run, because surface()
    // waits for it without a time limit.
    run([job, path = pendingFile_] {
        SDL_Surface* rgba = toRgba(IMG_Load(path.c_str()));
        // The slow decode is done before locking; the mutex covers just the handover of the
        // result.
        std::lock_guard lock(job->mutex);
        job->result = rgba;
        job->done = true;
        job->finished.notify_all();
    });
}

SDL_Surface* Texture::surface() const {
    if (!surface_ && blank_)
        surface_ = blankSurface(width_, height_);
    if (!surface_ && pendingDraw_) {
        // The callback is cleared and the list entry removed before drawing. A draw that asks for
        // this texture's own pixels then gets null instead of recursing endlessly, and
        // drawPending() moves on to the next entry.
        const auto draw = std::exchange(pendingDraw_, {});
        std::erase(waitingToDraw(), this);
        const std::shared_ptr<Texture> drawn = draw();
        // The pixels are moved out of the drawn texture, not copied, so each surface keeps one
        // owner. Draw should therefore return a texture nobody else needs afterwards.
        if (drawn && drawn->surface() && drawn->width_ == width_ && drawn->height_ == height_)
            surface_ = std::exchange(drawn->surface_, nullptr);
        else
            surface_ = blankSurface(width_, height_);
    }
    if (surface_ || pendingFile_.empty())
        return surface_;
    // Clearing the path first means one decode attempt: after a failure, later calls return null
    // without reading the file or logging again.
    const std::string path = std::exchange(pendingFile_, {});
    SDL_Surface* rgba = nullptr;
    if (decoding_) {
        UniqueLock<Mutex> lock(decoding_->mutex);
        decoding_->finished.wait(lock, [this] { return decoding_->done; });
        rgba = std::exchange(decoding_->result, nullptr);
        // Unlock before dropping the reference: if the job has already let go of its own, reset()
        // destroys the mutex, which must not be held then.
        lock.unlock();
        decoding_.reset();
    } else {
        rgba = toRgba(IMG_Load(path.c_str()));
    }
    // Callers may already have used the size from the header, and pixel() checks its bounds
    // against it, so a picture of another size counts as undecodable.
    if (rgba && (rgba->w != width_ || rgba->h != height_)) {
        SDL_FreeSurface(rgba);
        rgba = nullptr;
    }
    if (!rgba)
        log("image not decodable: %s", name_.c_str());
    surface_ = rgba;
    return surface_;
}

Texture::~Texture() {
    std::erase(liveTextures(), this);
    if (pendingDraw_)
        std::erase(waitingToDraw(), this);
    releaseSdlTexture();
    releaseDeviceImage();
    if (surface_)
        SDL_FreeSurface(surface_);
}

Color4B Texture::pixel(int x, int y) const {
    // The bounds are tested before surface(), so a point outside the image doesn't trigger a
    // decode.
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !surface())
        return {0, 0, 0, 0};
    // The pitch is in bytes: with a pitch of 40, pixel (3, 2) starts at byte 2 * 40 + 3 * 4 = 92.
    const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
    const std::uint8_t* p = row + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

SDL_Texture* Texture::sdlTexture(SDL_Renderer* renderer) {
    if (sdl_ && owner_ == renderer)
        return sdl_;
    // There is room for one renderer's copy, so asking with a different renderer destroys the
    // previous one and uploads again. If creation fails, the next call retries.
    releaseSdlTexture();
    if (!renderer || !surface())
        return nullptr;
    sdl_ = SDL_CreateTextureFromSurface(renderer, surface_);
    if (sdl_) {
        owner_ = renderer;
        SDL_SetTextureBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    }
    return sdl_;
}

void Texture::releaseSdlTexture() {
    if (sdl_)
        SDL_DestroyTexture(sdl_);
    sdl_ = nullptr;
    owner_ = nullptr;
}

} // namespace engine

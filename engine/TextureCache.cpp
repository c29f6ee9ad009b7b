/*
 * Hands out one shared texture per name and remembers the names that failed. load() tries the
 * cached textures, then the failed names, and only then asks Files for a path. With decoding ahead
 * switched on, a newly loaded texture also queues its decode on the Decoder's threads, and
 * Texture::surface() later waits for that result. The maps are used on the caller's thread without
 * a lock; the workers touch only the job queue and the jobs.
 */
#include "engine/TextureCache.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Threads.h"

#include <SDL_thread.h>

#include <deque>
#include <functional>
#include <vector>

namespace engine {

// Worker threads taking jobs in order; every job handed over runs, even when it is stopping. SDL's own
// threads: the decoder's error messages live in SDL's per-thread storage, which SDL frees only for those.
class TextureCache::Decoder {
public:
    explicit Decoder(int threads) {
        for (int i = 0; i < threads; ++i)
            if (SDL_Thread* t = SDL_CreateThread(&Decoder::work, "image-decode", this))
                workers_.push_back(t);
    }
    ~Decoder() {
        {
            // Setting the flag under the mutex keeps a worker that has just found nothing to do
            // from missing the wake-up and sleeping on, which would block the join below.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (SDL_Thread* w : workers_)
            SDL_WaitThread(w, nullptr);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // False when no worker could be started (the caller decodes on its own thread then).
    bool running() const { return !workers_.empty(); }
    void run(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

private:
    static int work(void* self) {
        static_cast<Decoder*>(self)->work();
        return 0;
    }
    void work() {
        for (;;) {
            std::function<void()> job;
            {
                UniqueLock<Mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
                // Woken with an empty queue means stopping. While jobs remain they are still
                // taken, since a texture may be waiting for one of them.
                if (jobs_.empty())
                    return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // Runs with the mutex released, so that the workers decode side by side and run() can
            // add jobs meanwhile.
            job();
        }
    }

    Mutex mutex_;
    ConditionVariable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stop_ = false;
    std::vector<SDL_Thread*> workers_; // joined by the destructor
};

TextureCache::TextureCache(Files& files) : files_(files) {}

TextureCache::~TextureCache() = default;

void TextureCache::decodeAhead(int threads) {
    // Replacing the decoder blocks until the old workers have finished their queue.
    decoder_.reset();
    if (threads > 0)
        decoder_ = std::make_unique<Decoder>(threads);
    if (decoder_ && !decoder_->running())
        decoder_.reset();
}

std::shared_ptr<Texture> TextureCache::load(const std::string& file) {
    if (auto it = textures_.find(file); it != textures_.end())
        return it->second;
    if (file.empty())
        return nullptr;
    // A failed name stays failed until add() or clear(), even if the file appears later.
    if (missing_.count(file))
        return nullptr;
    auto path = files_.fullPathFor(file);
    auto tex = path.empty() ? nullptr : Texture::fromFile(path, file);
    if (!tex) {
        missing_.insert(file);
        log("image not found: %s", file.c_str());
        return nullptr;
    }
    // Capturing this is fine because decodeElsewhere() calls the function before it returns and
    // doesn't keep it. Textures already decoded are skipped there.
    if (decoder_)
        tex->decodeElsewhere([this](std::function<void()> job) { decoder_->run(std::move(job)); });
    textures_.emplace(file, tex);
    return tex;
}

std::shared_ptr<Texture> TextureCache::find(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::add(const std::string& name, std::shared_ptr<Texture> texture) {
    if (!texture)
        return;
    // Without this, a name that once failed would be refused again after remove(), with no look at
    // the files.
    missing_.erase(name);
    textures_[name] = std::move(texture);
}

void TextureCache::remove(const std::string& file) {
    // Holders of the texture keep it alive; the next load() makes a separate one.
    textures_.erase(file);
}

void TextureCache::clear() {
    decoder_.reset();
    textures_.clear();
    missing_.clear();
}

void TextureCache::releaseAllSdlTextures() {
    for (auto& [name, tex] : textures_)
        tex->releaseSdlTexture();
}

} // namespace engine

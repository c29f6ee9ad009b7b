// SDL_mixer backend. The device's detection takes tens of milliseconds, so it opens on a thread of its own;
// every SDL_mixer call after that is made on the game thread, and only once poll() has seen the open done.
#include "engine/Audio.h"
#include "engine/Files.h"
#include "engine/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <utility>

namespace engine {

namespace {

class SdlAudio : public Audio {
public:
    SdlAudio(Files& files, std::function<void()> beforeOpen)
        : files_(files), beforeOpen_(std::move(beforeOpen)) {
        // An SDL thread: SDL frees the thread's error text and other thread-local data when it ends.
        opener_ = SDL_CreateThread(
            [](void* self) {
                static_cast<SdlAudio*>(self)->openOnThisThread();
                return 0;
            },
            "audio-open", this);
        if (!opener_) {
            openError_ = std::string("no audio thread: ") + SDL_GetError();
            openResult_.store(kFailed, std::memory_order_release);
        }
    }

    ~SdlAudio() override {
        joinOpener();
        if (openResult_.load(std::memory_order_acquire) != kOpened)
            return;
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (music_)
            Mix_FreeMusic(music_);
        for (auto& [name, chunk] : effects_)
            Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Once a frame: takes the device over once it is open, then loads one queued preload.
    void poll() override {
        if (adopt() && device_ == Device::Ready && !pendingPreloads_.empty()) {
            chunk(pendingPreloads_.front());
            pendingPreloads_.pop_front();
        }
    }
    Device device() const override { return device_; }

    // Decoding an effect takes milliseconds: preloads are queued and loaded one a frame by poll(), so a
    // screen that preloads many (the title at start-up) does not wait for them; playing one not yet loaded
    // loads it then.
    void preloadEffect(const std::string& file) override {
        adopt();
        if (device_ == Device::Absent || effects_.count(file) != 0)
            return;
        if (std::find(pendingPreloads_.begin(), pendingPreloads_.end(), file) == pendingPreloads_.end())
            pendingPreloads_.push_back(file);
    }
    void unloadEffect(const std::string& file) override {
        adopt();
        std::erase(pendingPreloads_, file);
        if (auto it = effects_.find(file); it != effects_.end()) {
            Mix_HaltChannel(-1);
            Mix_FreeChunk(it->second);
            effects_.erase(it);
        }
    }
    // An effect is only worth hearing when it is asked for: one asked for before the device is ready is
    // dropped, not played late.
    unsigned playEffect(const std::string& file) override {
        adopt();
        if (device_ != Device::Ready)
            return 0;
        Mix_Chunk* c = chunk(file);
        if (!c)
            return 0;
        Mix_VolumeChunk(c, int(effectsVolume_ * MIX_MAX_VOLUME));
        int ch = Mix_PlayChannel(-1, c, 0);
        return ch < 0 ? 0 : unsigned(ch + 1);
    }
    void stopAllEffects() override {
        adopt();
        if (device_ == Device::Ready)
            Mix_HaltChannel(-1);
    }
    void setEffectsVolume(float v) override { effectsVolume_ = std::clamp(v, 0.0f, 1.0f); }
    float getEffectsVolume() const override { return effectsVolume_; }

    void preloadBackgroundMusic(const std::string& file) override {
        adopt();
        if (device_ == Device::Ready)
            loadMusic(file);
        else
            wish_.file = file;
    }
    void playBackgroundMusic(const std::string& file, bool loop) override {
        adopt();
        if (device_ != Device::Ready) {
            wish_ = {file, loop, Wish::Playing};
            return;
        }
        if (Mix_Music* m = loadMusic(file)) {
            Mix_VolumeMusic(int(musicVolume_ * MIX_MAX_VOLUME));
            Mix_PlayMusic(m, loop ? -1 : 1);
        }
    }
    void stopBackgroundMusic() override {
        adopt();
        if (device_ == Device::Ready)
            Mix_HaltMusic();
        else
            wish_.state = Wish::Stopped;
    }
    void pauseBackgroundMusic() override {
        adopt();
        if (device_ == Device::Ready)
            Mix_PauseMusic();
        else if (wish_.state == Wish::Playing)
            wish_.state = Wish::Paused;
    }
    void resumeBackgroundMusic() override {
        adopt();
        if (device_ == Device::Ready)
            Mix_ResumeMusic();
        else if (wish_.state == Wish::Paused)
            wish_.state = Wish::Playing;
    }
    // Music asked for before the device is ready counts as playing: it will be.
    bool isBackgroundMusicPlaying() const override {
        if (device_ != Device::Ready)
            return wish_.state == Wish::Playing;
        return Mix_PlayingMusic() && !Mix_PausedMusic();
    }
    void setBackgroundMusicVolume(float v) override {
        adopt();
        musicVolume_ = std::clamp(v, 0.0f, 1.0f);
        if (device_ == Device::Ready)
            Mix_VolumeMusic(int(musicVolume_ * MIX_MAX_VOLUME));
    }
    float getBackgroundMusicVolume() const override { return musicVolume_; }

private:
    static constexpr int kPending = 0, kOpened = 1, kFailed = 2;

    // Music asked for while the device opens.
    struct Wish {
        enum State { Stopped, Playing, Paused };
        std::string file;
        bool loop = false;
        State state = Stopped;
    };

    // True once the device's open has finished, either way; the first call after that takes it over.
    bool adopt() {
        if (device_ != Device::Opening)
            return true;
        const int result = openResult_.load(std::memory_order_acquire);
        if (result == kPending)
            return false;
        joinOpener();
        if (result == kOpened) {
            device_ = Device::Ready;
            takeOver();
        } else {
            device_ = Device::Absent;
            log("%s", openError_.c_str());
            pendingPreloads_.clear();
        }
        return true;
    }

    void openOnThisThread() {
        if (beforeOpen_)
            beforeOpen_();
        openResult_.store(openDevice() ? kOpened : kFailed, std::memory_order_release);
    }

    void joinOpener() {
        if (opener_)
            SDL_WaitThread(opener_, nullptr);
        opener_ = nullptr;
    }

    // On the opening thread; nothing else touches SDL audio or the mixer until poll() sees the result.
    bool openDevice() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            openError_ = std::string("no audio: ") + SDL_GetError();
            return false;
        }
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            openError_ = std::string("no audio device: ") + Mix_GetError();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(16);
        return true;
    }

    void takeOver() {
        if (wish_.file.empty())
            return;
        Mix_Music* m = loadMusic(wish_.file);
        if (!m || wish_.state == Wish::Stopped)
            return;
        Mix_VolumeMusic(int(musicVolume_ * MIX_MAX_VOLUME));
        Mix_PlayMusic(m, wish_.loop ? -1 : 1);
        if (wish_.state == Wish::Paused)
            Mix_PauseMusic();
    }

    Mix_Chunk* chunk(const std::string& file) {
        if (auto it = effects_.find(file); it != effects_.end())
            return it->second;
        auto path = files_.fullPathFor(file);
        Mix_Chunk* c = path.empty() ? nullptr : Mix_LoadWAV(path.c_str());
        if (!c) {
            log("sound not found: %s", file.c_str());
            return nullptr;
        }
        effects_[file] = c;
        return c;
    }

    Mix_Music* loadMusic(const std::string& file) {
        if (music_ && musicName_ == file)
            return music_;
        Mix_HaltMusic();
        if (music_)
            Mix_FreeMusic(music_);
        music_ = nullptr;
        musicName_.clear();
        auto path = files_.fullPathFor(file);
        music_ = path.empty() ? nullptr : Mix_LoadMUS(path.c_str());
        if (!music_) {
            log("music not found: %s", file.c_str());
            return nullptr;
        }
        musicName_ = file;
        return music_;
    }

    Files& files_;
    std::function<void()> beforeOpen_;
    SDL_Thread* opener_ = nullptr; // joined by poll() or the destructor
    std::atomic<int> openResult_{kPending};
    std::string openError_; // written by the opening thread before openResult_
    Device device_ = Device::Opening;
    Wish wish_;
    std::deque<std::string> pendingPreloads_;
    std::map<std::string, Mix_Chunk*> effects_;
    Mix_Music* music_ = nullptr;
    std::string musicName_;
    float effectsVolume_ = 1, musicVolume_ = 1;
};

} // namespace

std::unique_ptr<Audio> createSdlAudio(Files& files, std::function<void()> beforeOpen) {
    return std::make_unique<SdlAudio>(files, std::move(beforeOpen));
}

} // namespace engine

// SDL_mixer backend. The device's detection takes tens of milliseconds, so it opens on a thread of its own;
// every SDL_mixer call after that is made on the game thread, and only once poll() has seen the open done.
// SDL_mixer itself, with the thirty-odd decoder libraries it links, is loaded by that thread too: linked
// into the program, the dynamic linker loaded them all before the game's first line ran.
#include "engine/Audio.h"
#include "engine/Files.h"
#include "engine/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <type_traits>
#include <utility>

namespace engine {

namespace {

// The SDL_mixer calls the backend makes, looked up in the library once it is loaded.
struct Mixer {
    decltype(&Mix_Init) Init = nullptr;
    decltype(&Mix_Quit) Quit = nullptr;
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_LoadWAV) LoadWAV = nullptr;
    decltype(&Mix_LoadMUS) LoadMUS = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_FreeMusic) FreeMusic = nullptr;
    decltype(&Mix_VolumeChunk) VolumeChunk = nullptr;
    decltype(&Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_VolumeMusic) VolumeMusic = nullptr;
    decltype(&Mix_PlayMusic) PlayMusic = nullptr;
    decltype(&Mix_HaltMusic) HaltMusic = nullptr;
    decltype(&Mix_PauseMusic) PauseMusic = nullptr;
    decltype(&Mix_ResumeMusic) ResumeMusic = nullptr;
    decltype(&Mix_PlayingMusic) PlayingMusic = nullptr;
    decltype(&Mix_PausedMusic) PausedMusic = nullptr;

    // Loads the library (never unloaded: the decoders it brought in keep exit handlers of their own). False,
    // with the reason, when it or a call is missing.
    bool load(std::string& error) {
        void* library = SDL_LoadObject("libSDL2_mixer-2.0.so.0");
        if (!library) {
            error = std::string("no audio library: ") + SDL_GetError();
            return false;
        }
        bool complete = true;
        const auto find = [&](auto& call, const char* name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(SDL_LoadFunction(library, name));
            complete = complete && call != nullptr;
        };
        find(Init, "Mix_Init");
        find(Quit, "Mix_Quit");
        find(OpenAudio, "Mix_OpenAudio");
        find(CloseAudio, "Mix_CloseAudio");
        find(AllocateChannels, "Mix_AllocateChannels");
        find(LoadWAV, "Mix_LoadWAV");
        find(LoadMUS, "Mix_LoadMUS");
        find(FreeChunk, "Mix_FreeChunk");
        find(FreeMusic, "Mix_FreeMusic");
        find(VolumeChunk, "Mix_VolumeChunk");
        find(PlayChannel, "Mix_PlayChannel");
        find(HaltChannel, "Mix_HaltChannel");
        find(VolumeMusic, "Mix_VolumeMusic");
        find(PlayMusic, "Mix_PlayMusic");
        find(HaltMusic, "Mix_HaltMusic");
        find(PauseMusic, "Mix_PauseMusic");
        find(ResumeMusic, "Mix_ResumeMusic");
        find(PlayingMusic, "Mix_PlayingMusic");
        find(PausedMusic, "Mix_PausedMusic");
        if (!complete)
            error = std::string("the audio library lacks a call: ") + SDL_GetError();
        return complete;
    }
};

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
        mix_.HaltChannel(-1);
        mix_.HaltMusic();
        if (music_)
            mix_.FreeMusic(music_);
        for (auto& [name, chunk] : effects_)
            mix_.FreeChunk(chunk);
        mix_.CloseAudio();
        mix_.Quit();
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
            mix_.HaltChannel(-1);
            mix_.FreeChunk(it->second);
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
        mix_.VolumeChunk(c, int(effectsVolume_ * MIX_MAX_VOLUME));
        int ch = mix_.PlayChannel(-1, c, 0);
        return ch < 0 ? 0 : unsigned(ch + 1);
    }
    void stopAllEffects() override {
        adopt();
        if (device_ == Device::Ready)
            mix_.HaltChannel(-1);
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
            mix_.VolumeMusic(int(musicVolume_ * MIX_MAX_VOLUME));
            mix_.PlayMusic(m, loop ? -1 : 1);
        }
    }
    void stopBackgroundMusic() override {
        adopt();
        if (device_ == Device::Ready)
            mix_.HaltMusic();
        else
            wish_.state = Wish::Stopped;
    }
    void pauseBackgroundMusic() override {
        adopt();
        if (device_ == Device::Ready)
            mix_.PauseMusic();
        else if (wish_.state == Wish::Playing)
            wish_.state = Wish::Paused;
    }
    void resumeBackgroundMusic() override {
        adopt();
        if (device_ == Device::Ready)
            mix_.ResumeMusic();
        else if (wish_.state == Wish::Paused)
            wish_.state = Wish::Playing;
    }
    // Music asked for before the device is ready counts as playing: it will be.
    bool isBackgroundMusicPlaying() const override {
        if (device_ != Device::Ready)
            return wish_.state == Wish::Playing;
        return mix_.PlayingMusic() && !mix_.PausedMusic();
    }
    void setBackgroundMusicVolume(float v) override {
        adopt();
        musicVolume_ = std::clamp(v, 0.0f, 1.0f);
        if (device_ == Device::Ready)
            mix_.VolumeMusic(int(musicVolume_ * MIX_MAX_VOLUME));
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
        if (!mix_.load(openError_))
            return false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            openError_ = std::string("no audio: ") + SDL_GetError();
            return false;
        }
        mix_.Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        if (mix_.OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            openError_ = std::string("no audio device: ") + Mix_GetError();
            mix_.Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        mix_.AllocateChannels(16);
        return true;
    }

    void takeOver() {
        if (wish_.file.empty())
            return;
        Mix_Music* m = loadMusic(wish_.file);
        if (!m || wish_.state == Wish::Stopped)
            return;
        mix_.VolumeMusic(int(musicVolume_ * MIX_MAX_VOLUME));
        mix_.PlayMusic(m, wish_.loop ? -1 : 1);
        if (wish_.state == Wish::Paused)
            mix_.PauseMusic();
    }

    Mix_Chunk* chunk(const std::string& file) {
        if (auto it = effects_.find(file); it != effects_.end())
            return it->second;
        auto path = files_.fullPathFor(file);
        Mix_Chunk* c = path.empty() ? nullptr : mix_.LoadWAV(path.c_str());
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
        mix_.HaltMusic();
        if (music_)
            mix_.FreeMusic(music_);
        music_ = nullptr;
        musicName_.clear();
        auto path = files_.fullPathFor(file);
        music_ = path.empty() ? nullptr : mix_.LoadMUS(path.c_str());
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
    Mixer mix_; // filled by the opening thread before openResult_
    float effectsVolume_ = 1, musicVolume_ = 1;
};

} // namespace

std::unique_ptr<Audio> createSdlAudio(Files& files, std::function<void()> beforeOpen) {
    return std::make_unique<SdlAudio>(files, std::move(beforeOpen));
}

} // namespace engine

// SDL_mixer backend.
#include "engine/Audio.h"
#include "engine/Files.h"
#include "engine/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>

namespace engine {

namespace {

class SdlAudio : public Audio {
public:
    explicit SdlAudio(Files& files) : files_(files) {}

    ~SdlAudio() override {
        if (!opened_)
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

    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log("no audio: %s", SDL_GetError());
            return false;
        }
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            log("no audio device: %s", Mix_GetError());
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(16);
        opened_ = true;
        return true;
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

    void preloadEffect(const std::string& file) override { chunk(file); }
    void unloadEffect(const std::string& file) override {
        if (auto it = effects_.find(file); it != effects_.end()) {
            Mix_HaltChannel(-1);
            Mix_FreeChunk(it->second);
            effects_.erase(it);
        }
    }
    unsigned playEffect(const std::string& file) override {
        Mix_Chunk* c = chunk(file);
        if (!c)
            return 0;
        Mix_VolumeChunk(c, int(effectsVolume_ * MIX_MAX_VOLUME));
        int ch = Mix_PlayChannel(-1, c, 0);
        return ch < 0 ? 0 : unsigned(ch + 1);
    }
    void stopAllEffects() override { Mix_HaltChannel(-1); }
    void setEffectsVolume(float v) override { effectsVolume_ = std::clamp(v, 0.0f, 1.0f); }
    float getEffectsVolume() const override { return effectsVolume_; }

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
    void preloadBackgroundMusic(const std::string& file) override { loadMusic(file); }
    void playBackgroundMusic(const std::string& file, bool loop) override {
        if (Mix_Music* m = loadMusic(file)) {
            Mix_VolumeMusic(int(musicVolume_ * MIX_MAX_VOLUME));
            Mix_PlayMusic(m, loop ? -1 : 1);
        }
    }
    void stopBackgroundMusic() override { Mix_HaltMusic(); }
    void pauseBackgroundMusic() override { Mix_PauseMusic(); }
    void resumeBackgroundMusic() override { Mix_ResumeMusic(); }
    bool isBackgroundMusicPlaying() const override { return Mix_PlayingMusic() && !Mix_PausedMusic(); }
    void setBackgroundMusicVolume(float v) override {
        musicVolume_ = std::clamp(v, 0.0f, 1.0f);
        Mix_VolumeMusic(int(musicVolume_ * MIX_MAX_VOLUME));
    }
    float getBackgroundMusicVolume() const override { return musicVolume_; }

private:
    Files& files_;
    std::map<std::string, Mix_Chunk*> effects_;
    Mix_Music* music_ = nullptr;
    std::string musicName_;
    float effectsVolume_ = 1, musicVolume_ = 1;
    bool opened_ = false;
};

} // namespace

std::unique_ptr<Audio> createSdlAudio(Files& files) {
    auto a = std::make_unique<SdlAudio>(files);
    if (!a->open())
        return nullptr;
    return a;
}

} // namespace engine

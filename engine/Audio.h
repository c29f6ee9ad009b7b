// Sound effects and background music. The SDL_mixer backend plays them; the recording backend (headless
// runs and tests) only remembers the calls and the music state.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Files;

class Audio {
public:
    virtual ~Audio() = default;

    virtual void preloadEffect(const std::string& file) = 0;
    virtual void unloadEffect(const std::string& file) = 0;
    // Returns a handle (0 when nothing plays).
    virtual unsigned playEffect(const std::string& file) = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0; // 0..1
    virtual float getEffectsVolume() const = 0;

    virtual void preloadBackgroundMusic(const std::string& file) = 0;
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    // True while music plays: false once stopped and while paused.
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0; // 0..1
    virtual float getBackgroundMusicVolume() const = 0;

    // Once a frame, on the game thread: a backend whose device opens in the background takes it over here.
    virtual void poll() {}
    enum class Device { Opening, Ready, Absent };
    virtual Device device() const { return Device::Ready; }
};

// Records every call as one text line, e.g. "playEffect 1_sound.mp3", "playBackgroundMusic bgm.mp3 loop".
class RecordingAudio : public Audio {
public:
    void preloadEffect(const std::string& file) override;
    void unloadEffect(const std::string& file) override;
    unsigned playEffect(const std::string& file) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override { return effectsVolume_; }
    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return musicOn_; }
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }

    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    bool isMusicPaused() const { return musicPaused_; }
    const std::string& currentMusic() const { return music_; }
    // Effects played so far, by file name, in order.
    const std::vector<std::string>& effectsPlayed() const { return effects_; }

private:
    std::vector<std::string> calls_;
    std::vector<std::string> effects_;
    std::string music_;
    bool musicOn_ = false, musicPaused_ = false;
    float effectsVolume_ = 1, musicVolume_ = 1;
    unsigned nextHandle_ = 1;
};

// Opens the default audio device on a background thread, so start-up does not wait for its detection.
// Until poll() sees it open, music asked for is remembered and starts then and effects are dropped; a device
// that never opens (a log line) leaves it so. Preloads are loaded one a frame by poll(). beforeOpen, when
// given, runs on the opening thread first (tests hold the device back with it).
std::unique_ptr<Audio> createSdlAudio(Files& files, std::function<void()> beforeOpen = {});

} // namespace engine

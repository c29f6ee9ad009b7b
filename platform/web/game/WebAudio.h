#pragma once

#include <string>

#include "engine/Audio.h"

// Sounds and music through the page's WebAudio (host.js): the calls go to the page as they come; the page
// starts its audio at the player's first gesture, as browsers require, and drops effects until then.
// The music's state is kept here, so the game hears what it asked for whatever the page could play.
namespace web {

class WebAudio final : public engine::Audio {
public:
    void preloadEffect(const std::string& file) override;
    void unloadEffect(const std::string&) override {}
    unsigned playEffect(const std::string& file) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override { return effectsVolume_; }

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return music_ == Music::Playing; }
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }

private:
    enum class Music { Stopped, Playing, Paused };
    Music music_ = Music::Stopped;
    float effectsVolume_ = 1, musicVolume_ = 1;
    unsigned nextHandle_ = 1;
};

} // namespace web

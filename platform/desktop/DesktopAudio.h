#pragma once

// The desktop's own sound settings around the engine's audio: the player's music and effects volumes scale
// the levels the game asks for (the game's own mix stays as it is), and music pauses while the window has
// lost the focus. The volumes live in the data directory's "desktop.txt" ("music 70", "effects 100",
// percent).

#include "engine/Audio.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace desktop {

// The desktop's own settings in desktop.txt: the volumes, and the language chosen on the settings screen.
struct Volumes {
    static constexpr int kStep = 10;
    int music = 100; // percent of the level the game asks for
    int effects = 100;
    std::string language; // "en" or "zh-cn"; empty: the environment's (or --lang)
    bool operator==(const Volumes&) const = default;

    // "music 70\neffects 40\nlanguage zh-cn\n"; unknown lines are skipped (later versions may add some), a
    // bad or missing value keeps its default.
    static Volumes parse(std::string_view text);
    std::string text() const;
    // One step up or down, kept within 0..100.
    static int stepped(int percent, int direction);

    static constexpr const char* kFile = "desktop.txt";
    static Volumes load(const std::filesystem::path& dataDir);
    bool save(const std::filesystem::path& dataDir) const;
};

class DesktopAudio final : public engine::Audio {
public:
    explicit DesktopAudio(std::unique_ptr<engine::Audio> inner);

    void setVolumes(Volumes v);
    const Volumes& volumes() const { return volumes_; }
    // What the engine's audio was given last (the game's level times the player's volume).
    float appliedMusicVolume() const { return inner_->getBackgroundMusicVolume(); }
    float appliedEffectsVolume() const { return inner_->getEffectsVolume(); }

    // The window lost (false) or got back (true) the focus. Music that plays pauses, and comes back with
    // the focus only if it was this that paused it and the music is still on.
    void windowFocus(bool focused, bool musicOn);
    bool pausedForFocus() const { return pausedForFocus_; }

    void preloadEffect(const std::string& file) override { inner_->preloadEffect(file); }
    void unloadEffect(const std::string& file) override { inner_->unloadEffect(file); }
    unsigned playEffect(const std::string& file) override { return inner_->playEffect(file); }
    void stopAllEffects() override { inner_->stopAllEffects(); }
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override { return effects_; }
    void preloadBackgroundMusic(const std::string& file) override { inner_->preloadBackgroundMusic(file); }
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override { inner_->pauseBackgroundMusic(); }
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return inner_->isBackgroundMusicPlaying(); }
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return music_; }

private:
    std::unique_ptr<engine::Audio> inner_;
    Volumes volumes_;
    float music_, effects_; // the levels the game asked for
    bool pausedForFocus_ = false;
};

} // namespace desktop

/*
 * Puts the player's volume percentages, and a music pause while the window lacks the focus, on top
 * of another audio engine. The game's own volume (0 to 1) and the player's percentage are kept
 * apart and multiplied whenever either changes, so neither overwrites the other. The percentages
 * and a language choice live in a small text file, read leniently and written back in the same
 * form.
 */
#include "DesktopAudio.h"

#include "DesktopHost.h"
#include "engine/Log.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string>

namespace desktop {

Volumes Volumes::parse(std::string_view text) {
    Volumes v;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, value, extra;
        // Exactly two words make a setting; a skipped line leaves the default or an earlier line's
        // value in place.
        if (!(words >> name >> value) || (words >> extra))
            continue;
        if (name == "language") {
            if (value == "en" || value == "zh-cn")
                v.language = value;
            continue;
        }
        int percent = 0;
        auto r = std::from_chars(value.data(), value.data() + value.size(), percent);
        // The whole word must be a number, so "80%" is skipped rather than read as 80.
        if (r.ec != std::errc() || r.ptr != value.data() + value.size() || percent < 0 || percent > 100)
            continue;
        if (name == "music")
            v.music = percent;
        else if (name == "effects")
            v.effects = percent;
    }
    return v;
}

std::string Volumes::text() const {
    std::string t = "music " + std::to_string(music) + "\neffects " + std::to_string(effects) + "\n";
    if (!language.empty())
        t += "language " + language + "\n";
    return t;
}

int Volumes::stepped(int percent, int direction) {
    // Back on the grid of steps first, so a hand-edited 75 goes to 80 or 70.
    const int down = percent / kStep * kStep;
    // With steps of 10, 70 goes down to 60 but 75 only to 70; the clamp keeps 100 from going up
    // and 0 from going down.
    const int next = direction > 0 ? down + kStep : (down == percent ? down - kStep : down);
    return std::clamp(next, 0, 100);
}

// A null engine is replaced, so inner_ can be used unchecked. It must be declared before music_
// and effects_, whose starting values are read from it.
DesktopAudio::DesktopAudio(std::unique_ptr<engine::Audio> inner)
    : inner_(inner ? std::move(inner) : std::make_unique<engine::RecordingAudio>()),
      music_(inner_->getBackgroundMusicVolume()), effects_(inner_->getEffectsVolume()) {}

void DesktopAudio::setVolumes(Volumes v) {
    volumes_ = v;
    // A game volume of 0.5 at 40 percent plays at 0.2.
    inner_->setBackgroundMusicVolume(music_ * float(v.music) / 100.0f);
    inner_->setEffectsVolume(effects_ * float(v.effects) / 100.0f);
}

void DesktopAudio::setEffectsVolume(float volume) {
    effects_ = std::clamp(volume, 0.0f, 1.0f);
    inner_->setEffectsVolume(effects_ * float(volumes_.effects) / 100.0f);
}

void DesktopAudio::setBackgroundMusicVolume(float volume) {
    music_ = std::clamp(volume, 0.0f, 1.0f);
    inner_->setBackgroundMusicVolume(music_ * float(volumes_.music) / 100.0f);
}

void DesktopAudio::playBackgroundMusic(const std::string& file, bool loop) {
    // Music started while the window is in the background plays: the player asked for it.
    pausedForFocus_ = false;
    inner_->playBackgroundMusic(file, loop);
}

void DesktopAudio::stopBackgroundMusic() {
    pausedForFocus_ = false;
    inner_->stopBackgroundMusic();
}

void DesktopAudio::resumeBackgroundMusic() {
    // Back from the background with the window still unfocused: the music waits for the focus.
    if (!pausedForFocus_)
        inner_->resumeBackgroundMusic();
}

void DesktopAudio::windowFocus(bool focused, bool musicOn) {
    if (!focused) {
        // Music that was not playing is left unmarked, so regaining the focus won't start it.
        if (musicOn && inner_->isBackgroundMusicPlaying()) {
            inner_->pauseBackgroundMusic();
            pausedForFocus_ = true;
            engine::log("desktop: the window lost the focus, music paused");
        }
        return;
    }
    if (!pausedForFocus_)
        return;
    // Cleared even with music off, or later resumes would stay blocked.
    pausedForFocus_ = false;
    if (musicOn) {
        inner_->resumeBackgroundMusic();
        engine::log("desktop: the window has the focus again, music resumed");
    }
}

Volumes Volumes::load(const std::filesystem::path& dataDir) {
    const DataFile file = readDataFile(dataDir / kFile, 4096);
    if (!file.text) {
        // A missing file gives the defaults silently; other read failures are logged first.
        if (!file.missing)
            engine::log("%s", file.why.c_str());
        return {};
    }
    return parse(*file.text);
}

bool Volumes::save(const std::filesystem::path& dataDir) const {
    return ensureDataDirectory(dataDir) && writeFileAtomically(dataDir / kFile, text());
}

} // namespace desktop

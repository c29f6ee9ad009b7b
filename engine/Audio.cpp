/*
 * Logs audio calls as text and tracks music state without making a sound. Two flags describe the
 * music: musicOn_ for playing, musicPaused_ for paused, neither for stopped; they are never both
 * set. Volumes are clamped before logging, so the log shows the value kept.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
// Two decimals keep log lines predictable: 0.5 gives "setEffectsVolume 0.50".
std::string volumeCall(const char* name, float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %.2f", name, double(v));
    return buf;
}
} // namespace

void RecordingAudio::preloadEffect(const std::string& file) {
    calls_.push_back("preloadEffect " + file);
}
void RecordingAudio::unloadEffect(const std::string& file) {
    calls_.push_back("unloadEffect " + file);
}

unsigned RecordingAudio::playEffect(const std::string& file) {
    calls_.push_back("playEffect " + file);
    effects_.push_back(file);
    // Handles start at 1, leaving 0 to mean that nothing plays.
    return nextHandle_++;
}

void RecordingAudio::stopAllEffects() {
    calls_.push_back("stopAllEffects");
}

void RecordingAudio::setEffectsVolume(float v) {
    effectsVolume_ = std::clamp(v, 0.0f, 1.0f);
    calls_.push_back(volumeCall("setEffectsVolume", effectsVolume_));
}

void RecordingAudio::preloadBackgroundMusic(const std::string& file) {
    calls_.push_back("preloadBackgroundMusic " + file);
}

void RecordingAudio::playBackgroundMusic(const std::string& file, bool loop) {
    calls_.push_back("playBackgroundMusic " + file + (loop ? " loop" : ""));
    music_ = file;
    musicOn_ = true;
    musicPaused_ = false;
}

void RecordingAudio::stopBackgroundMusic() {
    calls_.push_back("stopBackgroundMusic");
    musicOn_ = false;
    musicPaused_ = false;
}

void RecordingAudio::pauseBackgroundMusic() {
    calls_.push_back("pauseBackgroundMusic");
    // Pausing stopped music changes no state, so a later resume cannot start it.
    if (musicOn_) {
        musicOn_ = false;
        musicPaused_ = true;
    }
}

void RecordingAudio::resumeBackgroundMusic() {
    calls_.push_back("resumeBackgroundMusic");
    // Resume acts only after a real pause; stopping or playing clears musicPaused_.
    if (musicPaused_) {
        musicOn_ = true;
        musicPaused_ = false;
    }
}

void RecordingAudio::setBackgroundMusicVolume(float v) {
    musicVolume_ = std::clamp(v, 0.0f, 1.0f);
    calls_.push_back(volumeCall("setBackgroundMusicVolume", musicVolume_));
}

} // namespace engine

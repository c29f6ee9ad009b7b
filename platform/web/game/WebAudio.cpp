/*
 * Forwards sound and music calls to the page's imports and keeps the volumes and a three-state
 * music flag on this side. The header's getters answer from those fields, so nothing is read back
 * from the page.
 */
#include "WebAudio.h"

#include <algorithm>

#include "WebImports.h"

namespace web {

void WebAudio::preloadEffect(const std::string& file) {
    web_js_preload_effect(file.data(), file.size());
}

unsigned WebAudio::playEffect(const std::string& file) {
    web_js_play_effect(file.data(), file.size());
    // Handles are counted here from 1 and are not passed to the page.
    return nextHandle_++;
}

void WebAudio::stopAllEffects() {
    web_js_stop_effects();
}

void WebAudio::setEffectsVolume(float volume) {
    // The clamped value is both kept and sent, so a request of 1.5 reads back as 1.
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    web_js_effects_volume(effectsVolume_);
}

void WebAudio::preloadBackgroundMusic(const std::string& file) {
    web_js_preload_effect(file.data(), file.size());
}

void WebAudio::playBackgroundMusic(const std::string& file, bool loop) {
    music_ = Music::Playing;
    web_js_play_music(file.data(), file.size(), loop ? 1 : 0);
}

void WebAudio::stopBackgroundMusic() {
    music_ = Music::Stopped;
    web_js_music_control(0);
}

void WebAudio::pauseBackgroundMusic() {
    // Music that is off stays off when the page comes back.
    if (music_ != Music::Playing)
        return;
    music_ = Music::Paused;
    web_js_music_control(1);
}

void WebAudio::resumeBackgroundMusic() {
    // Only paused music goes on; stopped music stays stopped.
    if (music_ != Music::Paused)
        return;
    music_ = Music::Playing;
    web_js_music_control(2);
}

void WebAudio::setBackgroundMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    web_js_music_volume(musicVolume_);
}

} // namespace web

// What the page gives the game: the functions of the JS host (platform/web/game/site/host.js) the game
// calls, imported from the module "slidemerge". Texts are UTF-8, given as pointer and length.
#pragma once

#include <cstddef>

#define SLIDEMERGE_IMPORT(name) __attribute__((import_module("slidemerge"), import_name(name)))

extern "C" {
// The settings text, kept in the browser's storage.
SLIDEMERGE_IMPORT("store_settings") void web_js_store_settings(const char* text, std::size_t length);
// The game asks to end: the page stops its frames.
SLIDEMERGE_IMPORT("exit_game") void web_js_exit_game();
// Sounds (file names under the assets' directory); volume 0..1.
SLIDEMERGE_IMPORT("preload_effect") void web_js_preload_effect(const char* file, std::size_t length);
SLIDEMERGE_IMPORT("play_effect") void web_js_play_effect(const char* file, std::size_t length);
SLIDEMERGE_IMPORT("stop_effects") void web_js_stop_effects();
SLIDEMERGE_IMPORT("effects_volume") void web_js_effects_volume(float volume);
SLIDEMERGE_IMPORT("play_music") void web_js_play_music(const char* file, std::size_t length, int loop);
// 0 stop, 1 pause, 2 resume.
SLIDEMERGE_IMPORT("music_control") void web_js_music_control(int what);
SLIDEMERGE_IMPORT("music_volume") void web_js_music_volume(float volume);
}

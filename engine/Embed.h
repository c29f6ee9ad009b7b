// Driving the engine from a host that owns the frame loop (the Android-style Java renderer calls these
// through JNI). Everything runs on the caller's thread; drawing goes into an off-screen surface.
#pragma once

#include "engine/Application.h"

#include <memory>

namespace engine {

class HeadlessBackend;

namespace embed {

// First call: creates the drawing surface (pixels) and returns true; the caller then sets the view
// (Director::setFrameSize / setContentScaleFactor) and runs the application. Later calls (the context was
// rebuilt): keep everything, forget GPU textures, return false.
bool surfaceCreated(int widthPx, int heightPx);
// Runs the application (applicationDidFinishLaunching); false when it did not start.
bool runApplication(std::unique_ptr<Application> app);
// One frame with the real time since the previous call (at most 0.25 s), or with the given dt.
void drawFrame();
void drawFrame(float dt);
// Surface pixels, origin top left.
void touchBegan(int id, float xPx, float yPx);
void touchMoved(int id, float xPx, float yPx);
void touchEnded(int id, float xPx, float yPx);
void touchCancelled(int id, float xPx, float yPx);
void keyBack();
void keyMenu();
// Host paused / resumed: the application's background / foreground calls.
void pause();
void resume();
// Tears everything down (the director is reset).
void shutdown();
HeadlessBackend* backend();

} // namespace embed
} // namespace engine

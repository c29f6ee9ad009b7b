// Driving the engine from a host that owns the frame loop and the GL ES context (the Android-style Java
// renderer calls these through JNI on its GL thread). Everything runs on the caller's thread and draws
// into the GL ES context current on it.
#pragma once

#include "engine/Application.h"
#include "engine/Types.h"

#include <memory>

namespace engine {

class GlesRenderer;

namespace embed {

// A context must be current. First call: a GL ES renderer on it (output widthPx x heightPx) and a
// recording audio backend; returns true, and the caller then sets the view (Director::setFrameSize /
// setContentScaleFactor) and runs the application. Later calls (the host made its surface again: the old
// context and every GL name in it are gone): the renderer builds its shaders and uploads every loaded
// texture again in the current context, the scene stays as it is; returns false.
// Without a usable context the game still runs, drawing nothing, and the reason is logged.
bool surfaceCreated(int widthPx, int heightPx);
// Runs the application (applicationDidFinishLaunching); false when it did not start.
bool runApplication(std::unique_ptr<Application> app);
// Re-reads the director's window size (after setFrameSize).
void syncLogicalSize();
// One frame with the real time since the previous call (at most 0.25 s), or with the given dt; the frame
// is handed to GL whole, ready for the host's buffer swap.
void drawFrame();
void drawFrame(float dt);
// Surface pixels, origin top left.
void touchBegan(int id, float xPx, float yPx);
void touchMoved(int id, float xPx, float yPx);
void touchEnded(int id, float xPx, float yPx);
void touchCancelled(int id, float xPx, float yPx);
// Window points (origin bottom left) to surface pixels (origin top left): the inverse of the touches'.
Vec2 pointToPixel(Vec2 point);
void keyBack();
void keyMenu();
// Host paused / resumed: the application's background / foreground calls.
void pause();
void resume();
// Whether surfaceCreated has run since the start or the last shutdown.
bool started();
// Tears everything down (the director is reset, the renderer's GL objects deleted in the current context).
void shutdown();
// Null before the first surface or when no renderer could be made.
GlesRenderer* renderer();

} // namespace embed
} // namespace engine

#pragma once

// The game on either renderer: one process-wide environment with the SDL software renderer and the GL ES
// renderer on Mesa side by side at 640 x 1136, the desktop host on a scratch directory and the runner's
// board commands; the scenes both draw; and the picture comparison.

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/ScriptHooks.h"
#include "engine/Types.h"

namespace glestest {

constexpr int kWidth = 640;
constexpr int kHeight = 1136;

enum class Which { Sdl, Gles };
const char* nameOf(Which w);

// A frame read back, top row first, RGBA.
struct Picture {
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface{nullptr, SDL_FreeSurface};
    std::uint8_t* at(int x, int y) const {
        return static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
    }
    bool save(const std::string& path) const;
};

// How far two pictures are apart: pixels where any channel differs by more than the tolerance.
struct Difference {
    long long pixels = 0;
    long long differing = 0;
    int largest = 0;
    double fraction() const { return pixels ? double(differing) / double(pixels) : 1.0; }
};
Difference compare(const Picture& a, const Picture& b, int tolerance = 8);

// Both renderers, made once; fails the test program when EGL gives no context.
class Environment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

// Makes the renderer the director's; frames run on the virtual clock without drawing.
void use(Which w);
Which current();
void advance(int frames);
// The running scene drawn by the current renderer now.
Picture draw();
// GL ES only: destroys the context, makes a new one and runs the recreate path; the renderer learns of
// the loss before the new context exists or, as on a device, after.
enum class LossReport { Before, After };
inline void PrintTo(LossReport r, std::ostream* os) {
    *os << (r == LossReport::Before ? "before" : "after");
}
bool loseGlesContext(LossReport report, std::string* error);
std::uint64_t glesUploads();

// Real touches and keys into the engine, frames through the current renderer.
class Context : public engine::ScriptContext {
public:
    void advanceFrames(int n) override { advance(n); }
    void touchDown(engine::Vec2 p, int id = 0) override;
    void touchMove(engine::Vec2 p, int id = 0) override;
    void touchUp(engine::Vec2 p, int id = 0) override;
    void key(engine::Key k) override;
    bool saveScreenshot(const std::string& path) override { return draw().save(path); }
    int line() const override { return 0; }
};

// Runs a board command; a refusal fails the test.
engine::Json command(Context& ctx, const std::string& line);
// The game's state as the runner reports it (without the sounds played since the last look), as text.
std::string stateText();

// A fresh director and settings as a known player has them; then the scenes, each left ready to draw.
void freshGame();
void titleScene(Context& ctx);
void boardAtRest(Context& ctx);
void powerRunning(Context& ctx);
void resultsPanel(Context& ctx);
// A slide that sets off merges; the board is mid-cascade afterwards.
void startCascade(Context& ctx);

} // namespace glestest

// Drawing onto the current target (window, off-screen surface or render texture) through an
// SDL_Renderer. Engine coordinates are points with the origin at the bottom left; the renderer flips
// them into SDL's top-left pixel space.
#pragma once

#include "engine/Affine.h"
#include "engine/Types.h"

#include <cstdint>
#include <optional>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Texture;

class Renderer {
public:
    // Does not own the SDL renderer (the backend does). logical = drawing space in points.
    Renderer(SDL_Renderer* sdl, Size logical);

    SDL_Renderer* sdl() const { return sdl_; }
    Size logicalSize() const { return logical_; }
    void setLogicalSize(Size s);

    void clear(Color4B c);
    // Draws the part src (texture pixels, origin top left) of the texture as the quad of size
    // (w, h) points mapped by world (quad origin = bottom left). Colour multiplies, opacity 0..255.
    void drawTexture(Texture& tex, const Rect& src, float w, float h, const Affine& world, Color3B color,
                     std::uint8_t opacity, BlendFunc blend, bool flipX = false, bool flipY = false);
    // Fills the quad (0,0)-(w,h) mapped by world.
    void fillRect(float w, float h, const Affine& world, Color4B color, BlendFunc blend = blend::alpha);

    // Redirects drawing into a texture of target access (render textures); height = the target's
    // height in points, used for the y flip. Null restores the default target.
    void pushTarget(SDL_Texture* target, Size size);
    void popTarget();

    // Limits drawing on the current target to the rectangle (points, origin bottom left, in the target's
    // space); nullopt lifts the limit. A pushed target starts unclipped and popTarget gives the outer
    // target its clip back.
    void setClip(std::optional<Rect> clip);
    std::optional<Rect> clip() const { return clip_; }

    // Sprites drawn since the last call (statistics).
    std::uint64_t drawCalls() const { return drawCalls_; }

private:
    SDL_Renderer* sdl_;
    Size logical_;
    Size current_;
    SDL_Texture* savedTarget_ = nullptr;
    Size savedSize_;
    std::optional<Rect> clip_;
    std::optional<Rect> savedClip_;
    int depth_ = 0;
    std::uint64_t drawCalls_ = 0;
};

} // namespace engine

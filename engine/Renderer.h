// The engine's drawing interface: what sprites, labels, colour layers, particles and render textures ask
// of whatever draws them. Engine coordinates are points with the origin at the bottom left.
//
// Implementations: SdlRenderer (an SDL_Renderer: the window and the off-screen surface) and GlesRenderer
// (OpenGL ES 2.0 into the GL context current on the calling thread).
#pragma once

#include "engine/Affine.h"
#include "engine/Types.h"

#include <cstdint>
#include <optional>

struct SDL_Surface;

namespace engine {

class Texture;

class Renderer {
public:
    virtual ~Renderer() = default;

    Size logicalSize() const { return logical_; }
    // The drawing space in points, scaled and letterboxed into the output.
    virtual void setLogicalSize(Size s) = 0;

    virtual void clear(Color4B c) = 0;
    // Draws the part src (texture pixels, origin top left) of the texture as the quad of size
    // (w, h) points mapped by world (quad origin = bottom left). Colour multiplies, opacity 0..255.
    virtual void drawTexture(Texture& tex, const Rect& src, float w, float h, const Affine& world,
                             Color3B color, std::uint8_t opacity, BlendFunc blend, bool flipX = false,
                             bool flipY = false) = 0;
    // Fills the quad (0,0)-(w,h) mapped by world.
    virtual void fillRect(float w, float h, const Affine& world, Color4B color,
                          BlendFunc blend = blend::alpha) = 0;

    // Render textures: drawing goes into an off-screen image of width x height pixels that starts as
    // the image of start (stored bottom row first), until endImage, which gives the finished image as
    // RGBA pixels bottom row first (owned by the caller; null when it could not be read). False when
    // no off-screen image could be made (drawing then stays where it was).
    virtual bool beginImage(Texture& start, int width, int height) = 0;
    virtual SDL_Surface* endImage() = 0;

    // Frees every GPU-side copy of a texture (made again on the next draw).
    virtual void releaseTextures() = 0;
    // The drawing context was lost and a new one is current (a device's surface made again): what the
    // renderer kept on the GPU is made again. Nothing of the scene is touched.
    virtual void restoreAfterContextLoss() { releaseTextures(); }

    // Limits drawing on the current target to the rectangle (points, origin bottom left, in the target's
    // space); nullopt lifts the limit. An off-screen image starts unclipped and endImage gives the outer
    // target its clip back.
    virtual void setClip(std::optional<Rect> clip) = 0;
    std::optional<Rect> clip() const { return clip_; }

    // A kept picture, for frames that start with the same calls as an earlier one. savePicture copies
    // what the current target shows (its whole logical area, drawn at one pixel per point) and
    // drawPicture copies it back over the whole target, blending nothing; the clip stays as it was. Both
    // false where no picture can be kept or the kept one is not of this target (then nothing is drawn).
    virtual bool savePicture() { return false; }
    virtual bool drawPicture() { return false; }

    // Sprites drawn since the start (statistics).
    std::uint64_t drawCalls() const { return drawCalls_; }

protected:
    Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    Size logical_;
    std::optional<Rect> clip_;
    std::uint64_t drawCalls_ = 0;
};

} // namespace engine

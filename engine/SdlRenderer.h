// The drawing interface on an SDL_Renderer (window, off-screen surface); flips engine coordinates into
// SDL's top-left pixel space.
#pragma once

#include "engine/Renderer.h"

#include <cstdint>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class SdlRenderer final : public Renderer {
public:
    // Does not own the SDL renderer (the backend does), but must be destroyed before it: it destroys
    // the textures it made. logical = drawing space in points.
    SdlRenderer(SDL_Renderer* sdl, Size logical);
    ~SdlRenderer() override;

    SDL_Renderer* sdl() const { return sdl_; }

    void setLogicalSize(Size s) override;
    void clear(Color4B c) override;
    void drawTexture(Texture& tex, const Rect& src, float w, float h, const Affine& world, Color3B color,
                     std::uint8_t opacity, BlendFunc blend, bool flipX, bool flipY) override;
    void fillRect(float w, float h, const Affine& world, Color4B color, BlendFunc blend) override;
    bool beginImage(Texture& start, int width, int height) override;
    SDL_Surface* endImage() override;
    void releaseTextures() override;
    void setClip(std::optional<Rect> clip) override;
    // Kept on the software renderer only (elsewhere drawing is cheap and reading pixels back is not),
    // at one pixel per point, on 32-bit targets; the picture has the target's own format, so the copy
    // back is exact.
    bool savePicture() override;
    bool drawPicture() override;
    // The surface drawn into when the renderer has no window (its format is needed to keep a picture;
    // unknown keeps none). Not owned.
    void setSurface(SDL_Surface* surface) { surface_ = surface; }

    // Scales from into to of exactly twice its size in the same 32-bit format, pixel for pixel as SDL's
    // linear stretch does (in a fraction of its time). False (nothing drawn) for other sizes or formats.
    static bool scaleTwice(const SDL_Surface& from, SDL_Surface& to);

    // A window's frame: between the two, drawing goes at the logical size into a texture that endFrame
    // copies scaled into the output once when drawn is true (cheaper than scaling every draw into a large
    // window). Drawing goes straight to the output when it is the logical size, or when no texture can be
    // made.
    // The software renderer's window surface keeps what it showed: its letterbox bars are filled again
    // only when all of the window is shown again (all).
    void beginFrame();
    void endFrame(bool drawn, bool all = true);
    // SDL's software renderer (drawing on the CPU into the window's surface).
    bool software() const { return software_; }

private:
    // Redirects drawing into a texture of target access; height = the target's height in points, used
    // for the y flip.
    void pushTarget(SDL_Texture* target, Size size);
    void popTarget();
    // The surface the output is drawn into (the window's, or the one given); null when unknown.
    SDL_Surface* outputSurface() const;
    // The frame copied into the output by scaleTwice when it is exactly twice the logical size.
    bool copyFrameTwice();
    // The current target's format when a picture of it can be kept; 0 otherwise.
    std::uint32_t pictureFormat() const;

    SDL_Renderer* sdl_;
    Size current_;
    SDL_Texture* savedTarget_ = nullptr;
    std::optional<Rect> savedClip_;
    SDL_Texture* image_ = nullptr;
    // The last image's target, kept for the next image of its size (the bottle is rebuilt often).
    SDL_Texture* spareImage_ = nullptr;
    int imageWidth_ = 0, imageHeight_ = 0;
    int depth_ = 0;
    SDL_Texture* frame_ = nullptr;
    bool inFrame_ = false;
    bool software_ = false;
    SDL_Surface* surface_ = nullptr;
    // Whether scaleTwice gives what SDL's stretch gives with the SDL this runs on (checked once).
    int exactTwice_ = -1;
    std::vector<std::uint8_t> frameCopy_;
    std::vector<std::uint8_t> readBack_; // an image's pixels as read, top row first
    SDL_Texture* picture_ = nullptr;
    SDL_Texture* pictureOf_ = nullptr; // the target it was taken from (compared only)
    bool pictureValid_ = false;
};

} // namespace engine

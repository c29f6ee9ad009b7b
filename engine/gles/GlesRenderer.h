// The drawing interface on OpenGL ES 2.0: draws into whatever GL ES context is current on the calling
// thread (on a device the host's GL surface, off-screen an EGL pbuffer). Quads are batched while the
// texture and the blend mode stay the same, and sent through buffer objects (as WebGL requires).
//
// Textures are uploaded from the pixels every Texture keeps in memory, so a lost context costs only the
// uploads: contextLost() forgets every GL name, contextRecreated() builds the shaders and the buffers and
// uploads every live texture again. Render textures draw into a frame buffer object only between begin and
// end; their finished image is read back into the texture's own pixels (the CPU copy), so a lost context
// loses nothing of them.
#pragma once

#include "engine/Renderer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GlesRenderer final : public Renderer {
public:
    enum class Filter { Nearest, Linear };

    // A context must be current. output = the default frame buffer's size in pixels, into which the
    // logical space is scaled and letterboxed. Null (and error set) when the shaders do not build.
    static std::unique_ptr<GlesRenderer> create(Size logical, int outputWidth, int outputHeight,
                                                Filter filter = Filter::Linear, std::string* error = nullptr);
    ~GlesRenderer() override;

    void setOutputSize(int width, int height);
    int outputWidth() const { return outputW_; }
    int outputHeight() const { return outputH_; }

    void setLogicalSize(Size s) override;
    void clear(Color4B c) override;
    void drawTexture(Texture& tex, const Rect& src, float w, float h, const Affine& world, Color3B color,
                     std::uint8_t opacity, BlendFunc blend, bool flipX, bool flipY) override;
    void fillRect(float w, float h, const Affine& world, Color4B color, BlendFunc blend) override;
    bool beginImage(Texture& start, int width, int height) override;
    SDL_Surface* endImage() override;
    void releaseTextures() override;
    void setClip(std::optional<Rect> clip) override;

    // Sends the queued quads to GL (before reading pixels or handing the frame to the display).
    void flush();
    // flush() and wait until GL has drawn it all (benchmarks: GL draws behind the caller's back).
    void finish();

    // The context went away with every GL name in it: forget them, delete nothing.
    void contextLost();
    // A new context is current: shaders and buffers built again, every live texture uploaded again, and
    // an image being drawn started again from its starting picture. False (and error set) when the
    // shaders fail.
    bool contextRecreated(std::string* error = nullptr);
    // Both, for a host that learns of the loss only once the new context is current; logs a failure.
    void restoreAfterContextLoss() override;

    // Textures uploaded since the start (statistics, tests).
    std::uint64_t uploads() const { return uploads_; }

    struct Vertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
    };
    struct Generation;

private:
    GlesRenderer(Size logical, int outputWidth, int outputHeight, Filter filter);
    bool build(std::string* error);
    unsigned textureName(Texture& tex);
    void quad(unsigned texture, int mode, const Vertex (&corners)[4]);
    void applyTarget();
    // The clip rectangle as a scissor box in the current target's pixels.
    void applyClip();
    // Deletes the names of textures that died since (in this renderer's context).
    void deleteDoomed();
    bool makeImageTarget();

    Filter filter_;
    int outputW_, outputH_;
    Size current_;
    std::shared_ptr<Generation> generation_;
    unsigned program_ = 0;
    int toClip_ = -1;
    int sampler_ = -1;
    unsigned white_ = 0;
    unsigned vertexBuffer_ = 0, indexBuffer_ = 0;
    std::size_t streamed_ = 0; // bytes of the vertex buffer's storage written since it was last orphaned

    std::vector<Vertex> batch_;
    unsigned batchTexture_ = 0;
    int batchMode_ = -1;

    // The off-screen image between beginImage and endImage.
    Texture* imageStart_ = nullptr;
    unsigned imageTexture_ = 0;
    unsigned imageFbo_ = 0;
    int imageW_ = 0, imageH_ = 0;
    bool inImage_ = false;
    std::optional<Rect> outerClip_; // the window's clip while an off-screen image is drawn
    int viewX_ = 0, viewY_ = 0, viewW_ = 0, viewH_ = 0;

    std::uint64_t uploads_ = 0;
};

} // namespace engine

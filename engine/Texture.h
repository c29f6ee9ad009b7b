// An image in memory. Pixels live in an SDL surface (RGBA) for as long as the texture does; the renderer
// uploads them on first draw and again after the drawing context was lost. A texture made from a PNG file
// knows its size from the file's header and decodes the pixels only when something first asks for them
// (most images a screen builds are never drawn, or not yet).
#pragma once

#include "engine/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

class Texture {
public:
    // Takes ownership of the surface (converted to RGBA8888 if needed). Null surface gives null.
    static std::shared_ptr<Texture> fromSurface(SDL_Surface* surface, std::string name = {});
    // A transparent image of width x height (a render texture before its first drawing); its pixels are
    // made only if something asks for them.
    static std::shared_ptr<Texture> blank(int width, int height, std::string name = {});
    // An image file: a PNG is read as far as its size, the rest decoded on first use of the pixels; any
    // other format is decoded now. Null when the file cannot be read as an image.
    static std::shared_ptr<Texture> fromFile(const std::string& path, std::string name = {});
    // A picture of width x height that draw makes when its pixels are first needed: the pixels of the
    // texture it returns become this one's (transparent when it gives none or one of another size).
    static std::shared_ptr<Texture> later(int width, int height, std::string name,
                                          std::function<std::shared_ptr<Texture>()> draw);
    // Makes the pixels of every texture from later() still waiting, oldest first. A frame calls it before
    // it starts drawing, so that no such picture is drawn in the middle of another.
    static void drawPending();
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    // One pixel is one point.
    Size contentSize() const { return {float(width_), float(height_)}; }
    // File name it was loaded from (as asked for), or a description for made textures.
    const std::string& name() const { return name_; }
    // Unique over the process (never reused, unlike the address): pixels never change after creation,
    // so equal serials mean equal pictures.
    std::uint64_t serial() const { return serial_; }
    // RGBA8888 pixels (read only); decodes a file's pixels on the first call. Null when they cannot be
    // decoded (a damaged file, logged once): such a texture draws nothing.
    SDL_Surface* surface() const;
    // Starts decoding a file's pixels elsewhere: run is handed a job to call once, on any thread; surface()
    // then waits for that job instead of decoding. Nothing happens for a texture that is not waiting.
    void decodeElsewhere(const std::function<void(std::function<void()>)>& run);
    // Made by blank(): every pixel transparent (a renderer need not draw it to start an image from it).
    bool isBlank() const { return blank_; }
    // Whether the pixels are in memory (a file's or a later() one's are not until surface() is first asked).
    bool decoded() const { return surface_ != nullptr; }
    Color4B pixel(int x, int y) const;

    // The GPU-side copy for this renderer, created on demand.
    SDL_Texture* sdlTexture(SDL_Renderer* renderer);
    // Forgets the GPU-side copy (context lost or renderer gone).
    void releaseSdlTexture();
    // Frees the GPU-side copies of every live texture made for this renderer (before it is destroyed).
    static void releaseAllFor(SDL_Renderer* renderer);

    // The copy a renderer other than SDL's keeps of the pixels (a GL texture), made on demand and
    // destroyed with the texture or when the renderer drops it. owner tells renderers apart.
    struct DeviceImage {
        virtual ~DeviceImage() = default;
    };
    DeviceImage* deviceImage(const void* owner) const {
        return deviceOwner_ == owner ? device_.get() : nullptr;
    }
    void setDeviceImage(const void* owner, std::unique_ptr<DeviceImage> image);
    void releaseDeviceImage();
    // Every texture alive now, in the order they were made (a renderer uploading them all again).
    static void forEachLive(const std::function<void(Texture&)>& fn);

private:
    Texture() = default;
    static std::shared_ptr<Texture> make(int width, int height, std::string name);
    // Set while a file's pixels wait to be decoded; cleared by the first decode, whatever its outcome.
    mutable std::string pendingFile_;
    struct Decoding;
    mutable std::shared_ptr<Decoding> decoding_; // the job decodeElsewhere started
    // Set while a later() picture waits to be drawn.
    mutable std::function<std::shared_ptr<Texture>()> pendingDraw_;
    mutable SDL_Surface* surface_ = nullptr;
    SDL_Texture* sdl_ = nullptr;
    SDL_Renderer* owner_ = nullptr;
    std::unique_ptr<DeviceImage> device_;
    const void* deviceOwner_ = nullptr;
    int width_ = 0, height_ = 0;
    bool blank_ = false;
    std::uint64_t serial_ = 0;
    std::string name_;
};

} // namespace engine

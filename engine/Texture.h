// An image in memory. Pixels live in an SDL surface (RGBA); the renderer uploads them on first draw
// and again after the drawing context was lost.
#pragma once

#include "engine/Types.h"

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
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    // One pixel is one point.
    Size contentSize() const { return {float(width_), float(height_)}; }
    // File name it was loaded from (as asked for), or a description for made textures.
    const std::string& name() const { return name_; }
    // RGBA8888 pixels (read only).
    SDL_Surface* surface() const { return surface_; }
    Color4B pixel(int x, int y) const;

    // The GPU-side copy for this renderer, created on demand.
    SDL_Texture* sdlTexture(SDL_Renderer* renderer);
    // Forgets the GPU-side copy (context lost or renderer gone).
    void releaseSdlTexture();
    // Frees the GPU-side copies of every live texture made for this renderer (before it is destroyed).
    static void releaseAllFor(SDL_Renderer* renderer);

private:
    Texture() = default;
    SDL_Surface* surface_ = nullptr;
    SDL_Texture* sdl_ = nullptr;
    SDL_Renderer* owner_ = nullptr;
    int width_ = 0, height_ = 0;
    std::string name_;
};

} // namespace engine

// Loads each image file once (PNG and the other SDL_image formats) and shares it.
#pragma once

#include "engine/Texture.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace engine {

class Files;

class TextureCache {
public:
    explicit TextureCache(Files& files);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Null when the file is missing or unreadable; the failure is logged once per name.
    std::shared_ptr<Texture> load(const std::string& file);
    // Only what is already cached (no file access, no log line).
    std::shared_ptr<Texture> find(const std::string& name) const;
    // Registers a texture made in code under a name, so load(name) and Sprite::create(name) find it.
    void add(const std::string& name, std::shared_ptr<Texture> texture);
    void remove(const std::string& file);
    // Also stops decoding ahead (after the decodes already asked for).
    void clear();
    // Each image file loaded from now on starts decoding at once on one of `threads` worker threads, so the
    // pictures a screen is built with are decoded side by side by the time it is first drawn (a window's
    // first frame waits for the slowest one instead of their sum). 0 stops; off by default, where pixels
    // are decoded when first used, on the thread that uses them.
    void decodeAhead(int threads);
    // Drops every GPU-side copy; they are recreated on the next draw.
    void releaseAllSdlTextures();
    std::size_t size() const { return textures_.size(); }

private:
    class Decoder;
    Files& files_;
    std::unique_ptr<Decoder> decoder_;
    std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
    std::unordered_set<std::string> missing_;
};

} // namespace engine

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
    explicit TextureCache(Files& files) : files_(files) {}

    // Null when the file is missing or unreadable; the failure is logged once per name.
    std::shared_ptr<Texture> load(const std::string& file);
    // Only what is already cached (no file access, no log line).
    std::shared_ptr<Texture> find(const std::string& name) const;
    // Registers a texture made in code under a name, so load(name) and Sprite::create(name) find it.
    void add(const std::string& name, std::shared_ptr<Texture> texture);
    void remove(const std::string& file);
    void clear();
    // Drops every GPU-side copy; they are recreated on the next draw.
    void releaseAllSdlTextures();
    std::size_t size() const { return textures_.size(); }

private:
    Files& files_;
    std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
    std::unordered_set<std::string> missing_;
};

} // namespace engine

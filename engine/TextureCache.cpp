#include "engine/TextureCache.h"
#include "engine/Files.h"
#include "engine/Log.h"

namespace engine {

std::shared_ptr<Texture> TextureCache::load(const std::string& file) {
    if (auto it = textures_.find(file); it != textures_.end())
        return it->second;
    if (file.empty())
        return nullptr;
    if (missing_.count(file))
        return nullptr;
    auto path = files_.fullPathFor(file);
    auto tex = path.empty() ? nullptr : Texture::fromFile(path, file);
    if (!tex) {
        missing_.insert(file);
        log("image not found: %s", file.c_str());
        return nullptr;
    }
    textures_.emplace(file, tex);
    return tex;
}

std::shared_ptr<Texture> TextureCache::find(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::add(const std::string& name, std::shared_ptr<Texture> texture) {
    if (!texture)
        return;
    missing_.erase(name);
    textures_[name] = std::move(texture);
}

void TextureCache::remove(const std::string& file) {
    textures_.erase(file);
}

void TextureCache::clear() {
    textures_.clear();
    missing_.clear();
}

void TextureCache::releaseAllSdlTextures() {
    for (auto& [name, tex] : textures_)
        tex->releaseSdlTexture();
}

} // namespace engine

#pragma once

#include <string>
#include <string_view>

#include "GameManager.h"
#include "engine/Types.h"

// The two helpers every screen lays itself out with.

// The "en_" or "cn_" variant of an image that carries text, by the display language.
inline std::string localized(std::string_view name) {
    return GameManager::sharedGameManager()->localizedImage(name);
}

// A position written in half-size units, doubled as every screen's coordinates are.
inline engine::Vec2 ce(float x, float y) {
    return GameManager::sharedGameManager()->cePoint(x, y);
}

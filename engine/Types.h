// Small value types shared by the whole engine: points, sizes, rectangles, colours, blend functions.
#pragma once

#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float px, float py) : x(px), y(py) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr float minX() const { return origin.x; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float maxY() const { return origin.y + size.height; }
    // Edges included on all sides, as a finger exactly on a button's border should hit it.
    constexpr bool contains(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct Color3B {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    constexpr bool operator==(const Color3B&) const = default;
};

struct Color4B {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;
    constexpr bool operator==(const Color4B&) const = default;
};

struct Color4F {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;
};

namespace colors {
inline constexpr Color3B white{255, 255, 255};
inline constexpr Color3B black{0, 0, 0};
inline constexpr Color3B red{255, 0, 0};
} // namespace colors

// Blend factors as the game names them; only the combinations below have a drawing path.
enum class BlendFactor { Zero, One, SrcAlpha, OneMinusSrcAlpha };

struct BlendFunc {
    BlendFactor src = BlendFactor::SrcAlpha;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
    constexpr bool operator==(const BlendFunc&) const = default;
};

namespace blend {
inline constexpr BlendFunc alpha{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
inline constexpr BlendFunc additive{BlendFactor::SrcAlpha, BlendFactor::One};
// Copies source pixels, alpha included.
inline constexpr BlendFunc copy{BlendFactor::One, BlendFactor::Zero};
// Clears every pixel under the drawn shape to fully transparent.
inline constexpr BlendFunc erase{BlendFactor::Zero, BlendFactor::Zero};
} // namespace blend

inline constexpr int kInvalidTag = -1;

} // namespace engine

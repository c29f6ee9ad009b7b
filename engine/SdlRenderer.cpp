/*
 * Draws textures, filled rectangles and off-screen images through an SDL_Renderer, flipping y with
 * the height of the current target. A frame runs from beginFrame to endFrame: drawing lands in a
 * texture of the logical size, which is scaled into the output once, by hand at exactly twice the
 * size on a software surface and by SDL otherwise. beginImage and endImage redirect drawing into a
 * texture and hand its pixels back bottom row first. savePicture and drawPicture keep and replay
 * what the current target shows. They all share the SDL target, the clip and current_, so a path
 * that changes one must put it back.
 */
#include "engine/SdlRenderer.h"
#include "engine/Log.h"
#include "engine/Surfaces.h"
#include "engine/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace engine {

namespace {
constexpr float kRadToDeg = 57.29577951308232f;

// After the test for an exact copy, the destination factor alone decides: One adds, anything else
// is alpha blending. blend::erase has no mode here, so both drawing methods deal with it before
// they call this.
SDL_BlendMode sdlBlend(BlendFunc b) {
    if (b == blend::copy)
        return SDL_BLENDMODE_NONE;
    if (b.dst == BlendFactor::One)
        return SDL_BLENDMODE_ADD;
    return SDL_BLENDMODE_BLEND;
}

} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* sdl, Size logical) : sdl_(sdl), current_(logical) {
    logical_ = logical;
    SDL_RendererInfo info;
    // info is filled in only when the call succeeds, so the flags are tested last. A null renderer
    // or a failed query counts as not software.
    software_ = sdl_ && SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    setLogicalSize(logical);
}

SdlRenderer::~SdlRenderer() {
    if (image_)
        SDL_DestroyTexture(image_);
    if (spareImage_)
        SDL_DestroyTexture(spareImage_);
    if (frame_)
        SDL_DestroyTexture(frame_);
    if (picture_)
        SDL_DestroyTexture(picture_);
}

void SdlRenderer::beginFrame() {
    // Fractions of a point are cut off here, and the same whole sizes are used again in
    // copyFrameTwice.
    const int lw = int(logical_.width), lh = int(logical_.height);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(sdl_, &ow, &oh);
    // On the software renderer the frame has the output surface's format: the scaled copy is then one
    // stretch, not a stretch into a temporary surface and a conversion.
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    if (SDL_Surface* surface = outputSurface(); surface && SDL_BYTESPERPIXEL(surface->format->format) == 4)
        format = surface->format->format;
    int fw = 0, fh = 0;
    Uint32 ff = 0;
    if (frame_)
        SDL_QueryTexture(frame_, &ff, nullptr, &fw, &fh);
    // A frame of the wrong size or format is dropped, and so is one no longer needed: with a
    // logical size of 480x320, a window shrunk from 960x640 to 480x320 is drawn into directly.
    if (frame_ && (fw != lw || fh != lh || ff != format || (ow == lw && oh == lh))) {
        SDL_DestroyTexture(frame_);
        frame_ = nullptr;
    }
    if (!frame_ && (ow != lw || oh != lh) && lw > 0 && lh > 0) {
        frame_ = SDL_CreateTexture(sdl_, format, SDL_TEXTUREACCESS_TARGET, lw, lh);
        if (frame_)
            SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
    }
    // inFrame_ is set only when the redirection worked. Otherwise drawing goes to the output and
    // endFrame returns at once.
    inFrame_ = frame_ && SDL_SetRenderTarget(sdl_, frame_) == 0;
}

// Null on any renderer that is not software, which is what keeps the hand-made scaling and the
// kept picture off there. A window's surface takes precedence over the one given to setSurface.
SDL_Surface* SdlRenderer::outputSurface() const {
    if (!software_)
        return nullptr;
    if (SDL_Window* window = SDL_RenderGetWindow(sdl_))
        return SDL_GetWindowSurface(window);
    return surface_;
}

namespace {

// Linear filtering at twice the size as SDL's stretch does it: each output pixel samples a quarter of a
// source pixel before or after its own (clamped at the edges), weights in 1/128 and one truncation. The
// weights are multiples of 1/32, so the sums stay in 16 bits.
// GCC vectorises these loops only with its full cost model (three times faster than at -O2).
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("O3")))
#endif
void scaleTwiceRaw(const std::uint8_t* src, int w, int h, int srcPitch, std::uint8_t* dst, int dstPitch) {
    // Sizes are in bytes, four per pixel. w must be at least 1, because n - 4 below is unsigned
    // and would wrap for an empty row.
    const std::size_t n = std::size_t(w) * 4;
    std::vector<std::uint16_t> sums(n);
    std::vector<std::uint8_t> odd(n), even(n);
    std::uint16_t* s = sums.data();
    for (int y = 0; y < 2 * h; ++y) {
        // Rows and weights (in 1/4) of this output row.
        int first = y / 2, second = y / 2;
        // The first and last output rows have no neighbour beyond the edge and take one source row
        // with full weight. In between, output row 2 is 1/4 of source row 0 plus 3/4 of row 1, and
        // output row 3 is 3/4 of row 1 plus 1/4 of row 2.
        std::uint16_t g0 = 4, g1 = 0;
        if (y > 0 && y < 2 * h - 1) {
            if (y % 2 == 0) {
                first = y / 2 - 1;
                g0 = 1;
                g1 = 3;
            } else {
                second = y / 2 + 1;
                g0 = 3;
                g1 = 1;
            }
        } else if (y == 2 * h - 1) {
            first = second = h - 1;
        }
        const std::uint8_t* r0 = src + std::ptrdiff_t(first) * srcPitch;
        const std::uint8_t* r1 = src + std::ptrdiff_t(second) * srcPitch;
        for (std::size_t k = 0; k < n; ++k)
            s[k] = std::uint16_t(g0 * r0[k] + g1 * r1[k]);
        const std::size_t m = n - 4;
        // k + 4 is the same channel of the next pixel. The row sums are still four times too
        // large, so one shift by 4 ends both steps: neighbours 100 and 200 in even rows give sums
        // 400 and 800, then 125 and 175. The largest value before the shift is 4 * 1020 = 4080,
        // which gives 255.
        for (std::size_t k = 0; k < m; ++k) {
            odd[k] = std::uint8_t((3 * s[k] + s[k + 4]) >> 4);
            even[k] = std::uint8_t((s[k] + 3 * s[k + 4]) >> 4);
        }
        std::uint8_t* out = dst + std::ptrdiff_t(y) * dstPitch;
        // The outermost columns have no horizontal neighbour, so only the vertical factor of 4 is
        // divided out. With w = 1 these two are the whole row and the loops around them do
        // nothing.
        for (int c = 0; c < 4; ++c) {
            out[c] = std::uint8_t(s[c] >> 2);
            out[(2 * w - 1) * 4 + c] = std::uint8_t(s[m + std::size_t(c)] >> 2);
        }
        // Each gap between two source pixels fills two output columns. For w = 3, gap 0 gives
        // columns 1 and 2, gap 1 gives columns 3 and 4, and columns 0 and 5 are the edges above.
        for (int k = 1; k < w; ++k) {
            std::memcpy(out + (2 * k - 1) * 4, odd.data() + (k - 1) * 4, 4);
            std::memcpy(out + (2 * k) * 4, even.data() + (k - 1) * 4, 4);
        }
    }
}

} // namespace

bool SdlRenderer::scaleTwice(const SDL_Surface& from, SDL_Surface& to) {
    // The loops weigh bytes without converting them, so both surfaces need the same layout of four
    // bytes per pixel. The size test also keeps empty surfaces away from the unsigned arithmetic
    // in scaleTwiceRaw.
    if (from.format->format != to.format->format || SDL_BYTESPERPIXEL(from.format->format) != 4 ||
        SDL_ISPIXELFORMAT_FOURCC(from.format->format) || to.w != 2 * from.w || to.h != 2 * from.h ||
        from.w <= 0 || from.h <= 0)
        return false;
    scaleTwiceRaw(static_cast<const std::uint8_t*>(from.pixels), from.w, from.h, from.pitch,
                  static_cast<std::uint8_t*>(to.pixels), to.pitch);
    return true;
}

// Every false return comes before the render target is changed or the output written, so endFrame
// can still let SDL do the copy.
bool SdlRenderer::copyFrameTwice() {
    SDL_Surface* out = outputSurface();
    const int lw = int(logical_.width), lh = int(logical_.height);
    // For a logical size of 480x320 only an output of 960x640 passes. A surface that needs locking
    // is refused because its pixels are written directly at the end.
    if (!out || out->w != 2 * lw || out->h != 2 * lh || SDL_MUSTLOCK(out))
        return false;
    Uint32 format = 0;
    SDL_QueryTexture(frame_, &format, nullptr, nullptr, nullptr);
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    if (format != out->format->format || SDL_BYTESPERPIXEL(format) != 4 ||
        SDL_GetTextureScaleMode(frame_, &mode) != 0 || mode != SDL_ScaleModeLinear)
        return false;
    // -1 means not tested yet, 0 that SDL must scale, 1 that the two results agree. The answer is
    // kept for the life of this renderer, and a test surface that cannot be made counts as 0.
    if (exactTwice_ < 0) {
        // SDL's own stretch of a small noisy image must come out the same, or SDL's stretch it stays.
        SDL_Surface* a = SDL_CreateRGBSurfaceWithFormat(0, 23, 17, 32, format);
        SDL_Surface* b = SDL_CreateRGBSurfaceWithFormat(0, 46, 34, 32, format);
        SDL_Surface* c = SDL_CreateRGBSurfaceWithFormat(0, 46, 34, 32, format);
        bool same = a && b && c;
        if (same) {
            std::uint32_t seed = 7;
            for (int y = 0; y < a->h; ++y)
                for (int x = 0; x < a->w * 4; ++x) {
                    // Unsigned overflow wraps by definition, and the fixed seed gives the same
                    // noise on each run. The top byte is taken because the low bits of such a
                    // generator repeat after few steps.
                    seed = seed * 1664525u + 1013904223u;
                    static_cast<std::uint8_t*>(a->pixels)[y * a->pitch + x] = std::uint8_t(seed >> 24);
                }
            SDL_Rect whole{0, 0, b->w, b->h};
            same = SDL_SoftStretchLinear(a, nullptr, b, &whole) == 0 && scaleTwice(*a, *c);
            // Rows are compared one at a time over their pixels only, since the pitch may include
            // padding whose bytes mean nothing.
            for (int y = 0; same && y < b->h; ++y)
                same = std::memcmp(static_cast<std::uint8_t*>(b->pixels) + y * b->pitch,
                                   static_cast<std::uint8_t*>(c->pixels) + y * c->pitch,
                                   std::size_t(b->w) * 4) == 0;
        }
        // SDL_FreeSurface accepts null, so this also cleans up when only some of the three were
        // made.
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
        SDL_FreeSurface(c);
        exactTwice_ = same ? 1 : 0;
        if (!same)
            log("window: SDL's linear stretch differs from ours; it scales every frame");
    }
    if (exactTwice_ == 0)
        return false;
    // The frame as its target holds it (the renderer is on it), then twice its size into the output.
    const int pitch = lw * 4;
    frameCopy_.resize(std::size_t(pitch) * std::size_t(lh));
    if (SDL_RenderReadPixels(sdl_, nullptr, format, frameCopy_.data(), pitch) != 0)
        return false;
    SDL_SetRenderTarget(sdl_, nullptr);
    // Commands still queued for the output must run before its pixels are written by hand. Left in
    // the queue, they would later draw over the scaled frame.
    SDL_RenderFlush(sdl_);
    scaleTwiceRaw(frameCopy_.data(), lw, lh, pitch, static_cast<std::uint8_t*>(out->pixels), out->pitch);
    return true;
}

void SdlRenderer::endFrame(bool drawn, bool all) {
    if (!inFrame_)
        return;
    // Cleared first, so a second endFrame without a beginFrame does nothing.
    inFrame_ = false;
    // No letterbox at exactly twice the size: the frame scaled by hand covers the output.
    if (drawn && copyFrameTwice())
        return;
    // Needed even when nothing was drawn, or later drawing would still go into frame_. In that
    // case the output is left as it was.
    SDL_SetRenderTarget(sdl_, nullptr);
    if (!drawn)
        return;
    // The letterbox bars, then the frame scaled into the logical viewport (which the copy covers whole).
    if (all || !software_) {
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        // SDL_RenderClear ignores the viewport and fills the whole output, which is how the bars
        // outside the logical area get painted.
        SDL_RenderClear(sdl_);
    }
    SDL_RenderCopy(sdl_, frame_, nullptr, nullptr);
}

void SdlRenderer::setLogicalSize(Size s) {
    if (s != logical_)
        pictureValid_ = false;
    logical_ = s;
    // While an image is being drawn, current_ is the image's size and must stay so for the y flip.
    // popTarget takes up the new logical size afterwards.
    if (depth_ == 0)
        current_ = s;
    // SDL scales and letterboxes the logical space into the output.
    if (sdl_ && s.width > 0 && s.height > 0)
        SDL_RenderSetLogicalSize(sdl_, int(s.width), int(s.height));
}

// SDL clears the entire target whatever the clip is; use fillRect for a clear that respects it.
void SdlRenderer::clear(Color4B c) {
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(sdl_);
}

void SdlRenderer::drawTexture(Texture& tex, const Rect& src, float w, float h, const Affine& m, Color3B color,
                              std::uint8_t opacity, BlendFunc blend, bool flipX, bool flipY) {
    if (blend == blend::erase) {
        fillRect(w, h, m, {0, 0, 0, 0}, blend::erase);
        return;
    }
    // A fully transparent copy still replaces what is below it, so only blended draws can be
    // skipped.
    if (opacity == 0 && blend != blend::copy)
        return;
    SDL_Texture* t = tex.sdlTexture(sdl_);
    if (!t)
        return;
    ++drawCalls_;
    // SDL stores tint, alpha and blend mode on the texture, so they are set for each draw or the
    // previous draw's values would carry over.
    SDL_SetTextureColorMod(t, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(t, opacity);
    SDL_SetTextureBlendMode(t, sdlBlend(blend));

    SDL_Rect srcRect{int(src.origin.x), int(src.origin.y), int(src.size.width), int(src.size.height)};
    const float H = current_.height;
    // Rotation and (possibly mirrored) scale only: one SDL copy. Anything skewed goes through geometry.
    float dot = m.a * m.c + m.b * m.d;
    // (a, b) and (c, d) are the images of the local x and y axes. Their lengths are the scales,
    // and a dot product near zero means they are still at right angles. The tolerance below grows
    // with the scales, and its small constant lets a zero scale pass too.
    float lenX = std::sqrt(m.a * m.a + m.b * m.b);
    float lenY = std::sqrt(m.c * m.c + m.d * m.d);
    const float dw = w * lenX, dh = h * lenY;
    // A copy far larger than the target (a tiny image stretched into a veil) goes through geometry:
    // SDL's software renderer would first scale it into a temporary surface of the whole size.
    const bool huge = dw > 2 * current_.width || dh > 2 * current_.height;
    if (!huge && std::fabs(dot) <= 1e-4f * (lenX * lenY + 1e-6f)) {
        // A negative determinant means a mirrored transform, expressed as a vertical flip plus the
        // angle of the x axis. For a = -1, d = 1 that is a flip and a turn of 180 degrees, which
        // together mirror left to right.
        float det = m.a * m.d - m.b * m.c;
        if (det < 0)
            flipY = !flipY;
        // SDL turns a copy about the centre of its rectangle when given no pivot, so the rectangle
        // is placed around the transformed centre. With H = 320, a centre at y = 100 and dh = 40,
        // its top is at 220 - 20 = 200.
        Vec2 centre = m.apply({w * 0.5f, h * 0.5f});
        SDL_FRect dst{centre.x - dw * 0.5f, (H - centre.y) - dh * 0.5f, dw, dh};
        int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
        // Negated because SDL's angles run clockwise on a y-down screen: a = 0, b = 1 is a quarter
        // turn anticlockwise and gives -90.
        double angle = -std::atan2(m.b, m.a) * kRadToDeg;
        if (flip == 0 && std::fabs(angle) < 1e-3)
            SDL_RenderCopyF(sdl_, t, &srcRect, &dst);
        else
            SDL_RenderCopyExF(sdl_, t, &srcRect, &dst, angle, nullptr, SDL_RendererFlip(flip));
        return;
    }
    float tw = float(tex.pixelWidth()), th = float(tex.pixelHeight());
    float u0 = src.origin.x / tw, u1 = (src.origin.x + src.size.width) / tw;
    float v0 = src.origin.y / th, v1 = (src.origin.y + src.size.height) / th;
    if (flipX)
        std::swap(u0, u1);
    if (flipY)
        std::swap(v0, v1);
    // SDL_RenderGeometry ignores the texture's colour and alpha modulation set above, so tint and
    // opacity are passed again with the vertices.
    SDL_Color col{color.r, color.g, color.b, opacity};
    auto vert = [&](float x, float y, float u, float v) {
        Vec2 p = m.apply({x, y});
        return SDL_Vertex{{p.x, H - p.y}, col, {u, v}};
    };
    // Local bottom-left shows the texture's bottom row (v1).
    SDL_Vertex verts[4] = {vert(0, 0, u0, v1), vert(w, 0, u1, v1), vert(w, h, u1, v0), vert(0, h, u0, v0)};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(sdl_, t, verts, 4, idx, 6);
}

void SdlRenderer::fillRect(float w, float h, const Affine& m, Color4B color, BlendFunc blend) {
    const float H = current_.height;
    SDL_BlendMode mode =
        (blend == blend::erase || blend == blend::copy) ? SDL_BLENDMODE_NONE : sdlBlend(blend);
    if (blend == blend::erase)
        color = {0, 0, 0, 0};
    ++drawCalls_;
    // Without b and c the rectangle stays parallel to the axes and one SDL fill is enough.
    // Rotations, a quarter turn included, go through the two triangles below.
    if (std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f) {
        // A negative scale swaps the corners, hence the minimum, maximum and absolute values. With
        // H = 320, a rectangle from y = 50 to 90 starts at 230 in SDL and is 40 high.
        Vec2 p0 = m.apply({0, 0}), p1 = m.apply({w, h});
        SDL_FRect r{std::min(p0.x, p1.x), H - std::max(p0.y, p1.y), std::fabs(p1.x - p0.x),
                    std::fabs(p1.y - p0.y)};
        SDL_SetRenderDrawBlendMode(sdl_, mode);
        SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(sdl_, &r);
        return;
    }
    SDL_Color col{color.r, color.g, color.b, color.a};
    auto vert = [&](float x, float y) {
        Vec2 p = m.apply({x, y});
        return SDL_Vertex{{p.x, H - p.y}, col, {0, 0}};
    };
    SDL_Vertex verts[4] = {vert(0, 0), vert(w, 0), vert(w, h), vert(0, h)};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    // Geometry without a texture takes its blend mode from the renderer's draw state.
    SDL_SetRenderDrawBlendMode(sdl_, mode);
    SDL_RenderGeometry(sdl_, nullptr, verts, 4, idx, 6);
}

// Only the outermost target and clip are saved, and popTarget returns straight to them. That
// suffices because beginImage, the one caller, refuses to start a second image while one is open.
void SdlRenderer::pushTarget(SDL_Texture* target, Size size) {
    if (depth_ == 0) {
        savedTarget_ = SDL_GetRenderTarget(sdl_);
        savedClip_ = clip_;
    }
    ++depth_;
    SDL_SetRenderTarget(sdl_, target);
    current_ = size;
    setClip(std::nullopt);
}

void SdlRenderer::popTarget() {
    if (depth_ == 0)
        return;
    --depth_;
    SDL_SetRenderTarget(sdl_, savedTarget_);
    // Must come before setClip, which flips the saved clip with the height in current_.
    current_ = logical_;
    setClip(savedClip_);
}

void SdlRenderer::setClip(std::optional<Rect> clip) {
    // Remembered even without a renderer, because pushTarget and drawPicture later restore from
    // clip_ rather than asking SDL.
    clip_ = clip;
    if (!sdl_)
        return;
    if (!clip) {
        SDL_RenderSetClipRect(sdl_, nullptr);
        return;
    }
    // Whole pixels covering the rectangle; SDL counts y from the top.
    const int x0 = int(std::floor(clip->minX())), x1 = int(std::ceil(clip->maxX()));
    // Rounding outwards keeps partly covered pixels: with a height of 320, a clip from y = 10.5 to
    // 50.2 gives top 269 and bottom 310. An inverted rectangle ends up with size 0, not a negative
    // one.
    const int top = int(std::floor(current_.height - clip->maxY()));
    const int bottom = int(std::ceil(current_.height - clip->minY()));
    const SDL_Rect r{x0, top, std::max(0, x1 - x0), std::max(0, bottom - top)};
    SDL_RenderSetClipRect(sdl_, &r);
}

bool SdlRenderer::beginImage(Texture& start, int width, int height) {
    if (image_)
        return false;
    // The last image's target when it has this size (it is cleared below like a new one).
    if (spareImage_) {
        int w = 0, h = 0;
        SDL_QueryTexture(spareImage_, nullptr, nullptr, &w, &h);
        if (w == width && h == height)
            image_ = std::exchange(spareImage_, nullptr);
        else
            SDL_DestroyTexture(std::exchange(spareImage_, nullptr));
    }
    if (!image_)
        image_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    // Nothing has been redirected yet, so after this failure drawing goes on in the old target and
    // endImage is not needed.
    if (!image_) {
        log("render texture: %s", SDL_GetError());
        return false;
    }
    imageWidth_ = width;
    imageHeight_ = height;
    pushTarget(image_, {float(width), float(height)});
    // Start from the current image (stored bottom row first, so draw it flipped back).
    clear({0, 0, 0, 0});
    SDL_Texture* old = start.isBlank() ? nullptr : start.sdlTexture(sdl_);
    if (old) {
        // The texture may still carry the tint, opacity or blending of its last draw, which would
        // alter the pixels being copied.
        SDL_SetTextureBlendMode(old, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(old, 255, 255, 255);
        SDL_SetTextureAlphaMod(old, 255);
        SDL_RenderCopyEx(sdl_, old, nullptr, nullptr, 0, nullptr, SDL_FLIP_VERTICAL);
        start.releaseSdlTexture();
    }
    return true;
}

// Target and clip are restored even when no surface can be made; the result is then null. This
// class keeps no pointer to the surface it returns.
SDL_Surface* SdlRenderer::endImage() {
    if (!image_)
        return nullptr;
    const int w = imageWidth_, h = imageHeight_;
    SDL_Surface* s = unclearedSurface(w, h);
    if (s) {
        // Read into a buffer kept between images (no fresh pages to clear), then copied bottom row
        // first, like a GL frame buffer: every pixel of s is written once.
        const std::size_t row = std::size_t(w) * 4;
        readBack_.resize(row * std::size_t(h));
        SDL_RenderFlush(sdl_);
        SDL_Rect viewport{};
        SDL_RenderGetViewport(sdl_, &viewport);
        // What the read leaves out stays transparent, never the previous image's.
        if (viewport.x != 0 || viewport.y != 0 || viewport.w < w || viewport.h < h)
            std::fill(readBack_.begin(), readBack_.end(), std::uint8_t{0});
        const SDL_Rect whole{0, 0, w, h};
        // A failed read still returns a surface, a fully transparent one, so null means only that
        // no image was open or no surface could be made.
        if (SDL_RenderReadPixels(sdl_, &whole, SDL_PIXELFORMAT_RGBA32, readBack_.data(), int(row)) != 0) {
            log("render texture read: %s", SDL_GetError());
            std::fill(readBack_.begin(), readBack_.end(), std::uint8_t{0});
        }
        auto* px = static_cast<std::uint8_t*>(s->pixels);
        // For h = 3, row 0 of the surface receives row 2 of the buffer. Rows are copied singly
        // because the surface's pitch may be larger than the row.
        for (int y = 0; y < h; ++y)
            std::memcpy(px + std::ptrdiff_t(y) * s->pitch, readBack_.data() + std::size_t(h - 1 - y) * row,
                        row);
    }
    popTarget();
    // The spare slot is empty at this point, since beginImage either used its texture or destroyed
    // it, so nothing is overwritten here.
    spareImage_ = std::exchange(image_, nullptr);
    return s;
}

void SdlRenderer::releaseTextures() {
    Texture::releaseAllFor(sdl_);
    if (spareImage_)
        SDL_DestroyTexture(std::exchange(spareImage_, nullptr));
    // The picture's texture itself stays and can be filled again by the next savePicture.
    pictureValid_ = false;
}

std::uint32_t SdlRenderer::pictureFormat() const {
    const int lw = int(logical_.width), lh = int(logical_.height);
    // A logical size with a fraction, such as 320.5, is refused because it cannot match a target
    // pixel for pixel. Inside an image there is no picture either.
    if (!software_ || depth_ != 0 || lw <= 0 || lh <= 0 || float(lw) != logical_.width ||
        float(lh) != logical_.height)
        return 0;
    Uint32 format = 0;
    int w = 0, h = 0;
    // During a frame this is the frame's texture; outside one, the output itself, whose format is
    // known only through its surface.
    if (SDL_Texture* target = SDL_GetRenderTarget(sdl_)) {
        SDL_QueryTexture(target, &format, nullptr, &w, &h);
    } else {
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        SDL_Surface* surface = outputSurface();
        format = surface ? surface->format->format : 0;
    }
    // Scaled drawing is not the same as a scaled copy of a picture.
    if (w != lw || h != lh || format == 0 || SDL_ISPIXELFORMAT_FOURCC(format) ||
        SDL_BYTESPERPIXEL(format) != 4)
        return 0;
    return format;
}

bool SdlRenderer::savePicture() {
    // Cleared first, so whichever step fails below, drawPicture cannot show an older picture.
    pictureValid_ = false;
    const Uint32 format = pictureFormat();
    if (format == 0)
        return false;
    const int w = int(logical_.width), h = int(logical_.height);
    if (picture_) {
        Uint32 f = 0;
        int pw = 0, ph = 0;
        SDL_QueryTexture(picture_, &f, nullptr, &pw, &ph);
        if (f != format || pw != w || ph != h) {
            SDL_DestroyTexture(picture_);
            picture_ = nullptr;
        }
    }
    if (!picture_) {
        picture_ = SDL_CreateTexture(sdl_, format, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!picture_)
            return false;
        // The copy back must replace pixels, alpha included, rather than blend with what is there.
        SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture_, nullptr, &pixels, &pitch) != 0)
        return false;
    // The pixels are read straight into the locked texture. It is unlocked whether or not the read
    // worked; only the flag records a failure.
    pictureValid_ = SDL_RenderReadPixels(sdl_, nullptr, format, pixels, pitch) == 0;
    SDL_UnlockTexture(picture_);
    pictureOf_ = SDL_GetRenderTarget(sdl_);
    return pictureValid_;
}

// False means nothing was drawn and the caller has to draw the content itself. The picture is used
// only on the target it was taken from and while that target's format is unchanged.
bool SdlRenderer::drawPicture() {
    if (!pictureValid_ || pictureFormat() == 0 || SDL_GetRenderTarget(sdl_) != pictureOf_)
        return false;
    Uint32 f = 0;
    SDL_QueryTexture(picture_, &f, nullptr, nullptr, nullptr);
    if (f != pictureFormat())
        return false;
    ++drawCalls_;
    // The picture covers the whole target, so the clip is lifted in SDL alone. clip_ still holds
    // it for the call that puts it back.
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_RenderCopy(sdl_, picture_, nullptr, nullptr);
    setClip(clip_);
    return true;
}

} // namespace engine

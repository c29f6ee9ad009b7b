/*
 * Turns textured and solid rectangles into batches of quads and draws them with one shader program
 * in the current GL ES context. drawTexture and fillRect transform the corners on the CPU and pass
 * them to quad, which gathers neighbours with the same texture and mode until flush sends them. As
 * flush reads the projection and the bound target at that moment, code that changes either one
 * flushes first. beginImage and endImage redirect the same path into a frame buffer object and
 * read the result back. Texture names belong to a numbered context generation, so contextLost can
 * drop them without a GL call and contextRecreated can upload them again.
 */
#include "engine/gles/GlesRenderer.h"
#include "engine/Log.h"
#include "engine/Texture.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace engine {

// Counts contexts: a GL name made in an earlier one must not be deleted in the current one (the same
// number may name something else there). Textures let go of their names here; the renderer deletes them
// when it next draws, so always in its own context whatever is current when a texture dies.
struct GlesRenderer::Generation {
    // Raised by contextLost; an image whose madeIn differs belongs to a context that is gone.
    unsigned value = 0;
    // False once the renderer is destroyed. Images share ownership of this struct, so they can
    // still read the flag after that.
    bool alive = true;
    // Names waiting for deleteDoomed, which runs in clear and in the destructor.
    std::vector<GLuint> doomed;
};

namespace {

// u_toClip holds the scale in xy and the offset in zw, so one uniform maps points of the current
// target to clip space; flush computes it.
constexpr const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec4 u_toClip;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_position * u_toClip.xy + u_toClip.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

// High precision where there is one: texel addresses in large images need more than mediump's 10 bits.
constexpr const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// The blend states flush can set. batchMode_ is -1 while no batch has been started, which equals
// none of these, so the first quad sets the batch's texture and mode.
enum Mode { kBlend = 0, kAdd = 1, kCopy = 2 };

// A batch holds at most this many quads: their four corners are indexed by 16-bit numbers.
constexpr std::size_t kBatchQuads = 2048;
// A Vertex is four floats and four bytes, 20 bytes, so this is 2048 * 4 * 20 = 163840. The largest
// batch quad allows fits exactly, so after orphaning the storage in flush any batch has room.
constexpr std::size_t kStreamBytes = kBatchQuads * 4 * sizeof(GlesRenderer::Vertex);

// Erase shares the copy mode: with blending off the shader's output replaces the pixel, and the
// drawing methods give erase a colour of all zeros. Whatever is neither copy, erase nor additive
// falls back to ordinary alpha blending.
int modeOf(BlendFunc b) {
    if (b == blend::copy || b == blend::erase)
        return kCopy;
    if (b.dst == BlendFactor::One)
        return kAdd;
    return kBlend;
}

// One texture's GL name, owned by the Texture. Its destructor makes no GL call, as another context
// may be current then; it queues the name if the renderer lives and the context is still the one
// it was made in. The name is tested first because generation is still null when glGenTextures
// gave nothing.
struct GlImage final : Texture::DeviceImage {
    GLuint name = 0;
    std::shared_ptr<GlesRenderer::Generation> generation;
    unsigned madeIn = 0;
    ~GlImage() override {
        if (name && generation->alive && generation->value == madeIn)
            generation->doomed.push_back(name);
    }
};

// Returns the shader's name, or 0 with the reason in error, which may be null. A failed shader is
// deleted here, so the caller has nothing to release.
GLuint compile(GLenum kind, const char* source, std::string* error) {
    GLuint s = glCreateShader(kind);
    if (!s) {
        if (error)
            *error = "glCreateShader failed (no current context?)";
        return 0;
    }
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[1024] = {};
        glGetShaderInfoLog(s, sizeof text, nullptr, text);
        if (error)
            *error = std::string("shader: ") + text;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Applies to the texture bound now, so bind first. GL's default minifying filter needs mipmaps,
// which are not made here, and ES 2 samples images whose sides are not powers of two only with
// clamped edges; without these settings such textures would read as black.
void setFilter(GlesRenderer::Filter f) {
    const GLint filter = f == GlesRenderer::Filter::Linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Rows of 4 * width bytes, as glTexImage2D wants them.
void uploadPixels(const SDL_Surface* s) {
    // The surface must hold four bytes per pixel in R, G, B, A order, as nothing here converts it.
    // The texture to fill must already be bound.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (s->pitch == s->w * 4) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, s->w, s->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, s->pixels);
        return;
    }
    // Plain ES 2 has no setting for a row length, so rows with padding are copied together first.
    // A surface 3 pixels wide with a pitch of 16 has 12 useful bytes per row; the other 4 would
    // otherwise be taken for the next row's first pixel.
    std::vector<std::uint8_t> packed(std::size_t(s->w) * std::size_t(s->h) * 4);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(packed.data() + std::size_t(y) * std::size_t(s->w) * 4,
                    static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch, std::size_t(s->w) * 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, s->w, s->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, packed.data());
}

} // namespace

// logical_ belongs to the base class, so it is set in the body. The reserve is only a starting
// capacity of 256 quads; the batch may grow to kBatchQuads.
GlesRenderer::GlesRenderer(Size logical, int outputWidth, int outputHeight, Filter filter)
    : filter_(filter), outputW_(outputWidth), outputH_(outputHeight), current_(logical),
      generation_(std::make_shared<Generation>()) {
    logical_ = logical;
    batch_.reserve(4 * 256);
}

std::unique_ptr<GlesRenderer> GlesRenderer::create(Size logical, int outputWidth, int outputHeight,
                                                   Filter filter, std::string* error) {
    // The constructor is private, so make_unique cannot be used. When build fails, the destructor
    // deletes the names already stored in the members.
    std::unique_ptr<GlesRenderer> r(new GlesRenderer(logical, outputWidth, outputHeight, filter));
    if (!r->build(error))
        return nullptr;
    return r;
}

// The renderer's context must be current here. Releasing the textures queues their names while
// alive is still true, and deleteDoomed then deletes them; alive turns false last, so that images
// dying later queue nothing. After contextLost the names are 0 and are skipped.
GlesRenderer::~GlesRenderer() {
    releaseTextures();
    deleteDoomed();
    if (imageFbo_)
        glDeleteFramebuffers(1, &imageFbo_);
    if (imageTexture_)
        glDeleteTextures(1, &imageTexture_);
    if (white_)
        glDeleteTextures(1, &white_);
    if (vertexBuffer_)
        glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_)
        glDeleteBuffers(1, &indexBuffer_);
    if (program_)
        glDeleteProgram(program_);
    generation_->alive = false;
}

// Makes everything that does not depend on a Texture: program, white texel, index and vertex
// buffers. It runs in create and again for each new context, so it also resets the batch and
// stream state. On a shader or link failure program_ stays 0, which makes flush do nothing.
bool GlesRenderer::build(std::string* error) {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, error);
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, kFragmentShader, error) : 0;
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    // Locations take effect at linking, so they are bound before glLinkProgram. They must match
    // the numbers flush passes to glVertexAttribPointer.
    glBindAttribLocation(program_, 0, "a_position");
    glBindAttribLocation(program_, 1, "a_texCoord");
    glBindAttribLocation(program_, 2, "a_color");
    glLinkProgram(program_);
    // Attached shaders are only marked for deletion and live as long as the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[1024] = {};
        glGetProgramInfoLog(program_, sizeof text, nullptr, text);
        if (error)
            *error = std::string("program: ") + text;
        glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    toClip_ = glGetUniformLocation(program_, "u_toClip");
    sampler_ = glGetUniformLocation(program_, "u_texture");

    // Solid fills sample one white texel, so they batch with sprites.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    setFilter(Filter::Nearest);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    // Vertex data in buffer objects (WebGL has no client-side arrays): the corners streamed through one
    // buffer, each quad's two triangles from one index buffer made here once.
    glGenBuffers(1, &indexBuffer_);
    glGenBuffers(1, &vertexBuffer_);
    if (!indexBuffer_ || !vertexBuffer_) {
        if (error)
            *error = "glGenBuffers failed";
        return false;
    }
    // Two triangles per quad, sharing the diagonal from corner 0 to corner 2: quad 1 gets 4, 5, 6,
    // 4, 6, 7. The highest index is 2047 * 4 + 3 = 8191.
    std::vector<GLushort> indices;
    indices.reserve(kBatchQuads * 6);
    for (std::size_t q = 0; q < kBatchQuads; ++q)
        for (std::size_t corner : {0, 1, 2, 0, 2, 3})
            indices.push_back(GLushort(q * 4 + corner));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kStreamBytes), nullptr, GL_STREAM_DRAW);
    streamed_ = 0;
    batchTexture_ = 0;
    batchMode_ = -1;
    applyTarget();
    return true;
}

// Quads already queued were meant for the old viewport, so they are drawn before it changes.
void GlesRenderer::setOutputSize(int width, int height) {
    flush();
    outputW_ = width;
    outputH_ = height;
    applyTarget();
}

// The flush comes first because the projection is computed from current_. While an image is being
// drawn current_ stays the image's size; endImage takes over the new logical size.
void GlesRenderer::setLogicalSize(Size s) {
    flush();
    logical_ = s;
    if (!inImage_)
        current_ = s;
    applyTarget();
}

// The viewport of the current target: the whole image, or the logical space letterboxed into the
// output as SDL's logical size does it.
void GlesRenderer::applyTarget() {
    if (inImage_) {
        glBindFramebuffer(GL_FRAMEBUFFER, imageFbo_);
        viewX_ = viewY_ = 0;
        viewW_ = imageW_;
        viewH_ = imageH_;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (logical_.width <= 0 || logical_.height <= 0) {
            viewX_ = viewY_ = 0;
            viewW_ = outputW_;
            viewH_ = outputH_;
        } else {
            // The smaller ratio makes the whole logical space fit. With 480 x 320 points in 1000 x
            // 600 pixels the ratios are 2.083 and 1.875, so the view is 900 x 600 and starts at x
            // = (1000 - 900) / 2 = 50, y = 0.
            const float scale = std::min(float(outputW_) / logical_.width, float(outputH_) / logical_.height);
            viewW_ = int(std::floor(logical_.width * scale));
            viewH_ = int(std::floor(logical_.height * scale));
            viewX_ = (outputW_ - viewW_) / 2;
            viewY_ = (outputH_ - viewH_) / 2;
        }
    }
    glViewport(viewX_, viewY_, viewW_, viewH_);
    applyClip();
}

void GlesRenderer::setClip(std::optional<Rect> clip) {
    flush();
    clip_ = clip;
    applyClip();
}

// Works from the view fields and current_, so both must be up to date; applyTarget calls it last
// for that reason.
void GlesRenderer::applyClip() {
    if (!clip_) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // Whole pixels covering the rectangle; GL counts y from the bottom, as points do.
    const float sx = current_.width > 0 ? float(viewW_) / current_.width : 1;
    const float sy = current_.height > 0 ? float(viewH_) / current_.height : 1;
    // Low edges round down and high edges up. In a 900 pixel view at x = 50 showing 480 points, a
    // clip from x = 10 to 21 gives 18.75 and 39.375, so 68 to 90.
    const int x0 = viewX_ + int(std::floor(clip_->minX() * sx)),
              x1 = viewX_ + int(std::ceil(clip_->maxX() * sx));
    const int y0 = viewY_ + int(std::floor(clip_->minY() * sy)),
              y1 = viewY_ + int(std::ceil(clip_->maxY() * sy));
    glEnable(GL_SCISSOR_TEST);
    // GL rejects a negative width or height, so an inverted rectangle becomes an empty box.
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

// Call it with an empty batch: a queued quad may still use the name of a texture that has died
// since.
void GlesRenderer::deleteDoomed() {
    auto& doomed = generation_->doomed;
    if (doomed.empty())
        return;
    glDeleteTextures(GLsizei(doomed.size()), doomed.data());
    doomed.clear();
}

void GlesRenderer::clear(Color4B c) {
    flush();
    deleteDoomed();
    // glClear obeys the scissor box but not the viewport. With the test off the whole target is
    // cleared, letterbox bars included; applyClip then puts the clip back.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(float(c.r) / 255, float(c.g) / 255, float(c.b) / 255, float(c.a) / 255);
    glClear(GL_COLOR_BUFFER_BIT);
    applyClip();
}

// Gives the texture's GL name for this renderer and uploads the pixels on first use. The result is
// 0 when the texture has no pixels or GL gives no name, and drawTexture then draws nothing. The
// cast relies on textureName storing nothing but a GlImage under this renderer.
unsigned GlesRenderer::textureName(Texture& tex) {
    if (auto* image = static_cast<GlImage*>(tex.deviceImage(this)))
        return image->name;
    if (!tex.surface())
        return 0;
    auto image = std::make_unique<GlImage>();
    glGenTextures(1, &image->name);
    if (!image->name)
        return 0;
    image->generation = generation_;
    image->madeIn = generation_->value;
    // The new binding would break the batch's texture: draw what is queued first.
    flush();
    glBindTexture(GL_TEXTURE_2D, image->name);
    setFilter(filter_);
    uploadPixels(tex.surface());
    ++uploads_;
    batchTexture_ = 0;
    // Copied out first, as the move hands the image to the texture.
    const unsigned name = image->name;
    tex.setDeviceImage(this, std::move(image));
    return name;
}

// Takes the corners in the order bottom left, bottom right, top right, top left, before any
// transform, to suit the index buffer. Only consecutive quads are joined, so the drawing order is
// kept.
void GlesRenderer::quad(unsigned texture, int mode, const Vertex (&c)[4]) {
    if (texture != batchTexture_ || mode != batchMode_ || batch_.size() >= 4 * kBatchQuads) {
        flush();
        batchTexture_ = texture;
        batchMode_ = mode;
    }
    batch_.insert(batch_.end(), std::begin(c), std::end(c));
}

void GlesRenderer::flush() {
    if (batch_.empty() || !program_)
        return;
    glUseProgram(program_);
    const float W = current_.width > 0 ? current_.width : 1, H = current_.height > 0 ? current_.height : 1;
    // Maps 0..W and 0..H to -1..1: with W = 480, x = 120 becomes 120 * 2 / 480 - 1 = -0.5. Points
    // and clip space both count y upwards, so nothing is flipped.
    glUniform4f(toClip_, 2 / W, 2 / H, -1, -1);
    glUniform1i(sampler_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, batchTexture_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    switch (batchMode_) {
    case kBlend:
        glEnable(GL_BLEND);
        // Alpha has its own factors so that coverage adds up in the target: 0.5 drawn over 0.5
        // leaves 0.5 + 0.5 * 0.5 = 0.75. With the colour factors it would be 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case kAdd:
        glEnable(GL_BLEND);
        // Adds light to the colour and keeps the target's alpha as it was.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        break;
    default:
        glDisable(GL_BLEND);
        break;
    }
    // Each batch is appended behind the last in the stream buffer; only when it is full is its storage
    // orphaned, so no write waits for a draw still reading the buffer and most frames allocate nothing.
    const std::size_t bytes = batch_.size() * sizeof(Vertex);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    // After 2000 quads, 160000 bytes, a batch of 50 needs 4000 more and would pass 163840, so it
    // starts at 0 in fresh storage.
    if (streamed_ + bytes > kStreamBytes) {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kStreamBytes), nullptr, GL_STREAM_DRAW);
        streamed_ = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(streamed_), GLsizeiptr(bytes), batch_.data());
    const auto stride = GLsizei(sizeof(Vertex));
    // The attribute pointers start at this batch's first byte, so the indices can begin at 0 for
    // every batch.
    auto at = [&](std::size_t member) { return reinterpret_cast<const void*>(streamed_ + member); };
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, u)));
    // Normalised, so a byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Vertex, r)));
    glDrawElements(GL_TRIANGLES, GLsizei(batch_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    streamed_ += bytes;
    batch_.clear();
}

void GlesRenderer::finish() {
    flush();
    glFinish();
}

// src is in texture pixels counted from the top left; w and h are the size in local points that m
// then transforms. Colour and opacity travel in the vertices, so sprites with different tints can
// share a batch.
void GlesRenderer::drawTexture(Texture& tex, const Rect& src, float w, float h, const Affine& m,
                               Color3B color, std::uint8_t opacity, BlendFunc blend, bool flipX, bool flipY) {
    // Erasing clears the whole rectangle whatever the texture's own alpha, so no texture is
    // needed.
    if (blend == blend::erase) {
        fillRect(w, h, m, {0, 0, 0, 0}, blend::erase);
        return;
    }
    // An invisible sprite is skipped before its texture is uploaded. Copy still has to run, since
    // it replaces the target's alpha with 0.
    if (opacity == 0 && blend != blend::copy)
        return;
    const unsigned name = textureName(tex);
    if (!name)
        return;
    // Counts quads asked for, not glDrawElements calls, as one flush can draw many of them.
    ++drawCalls_;
    const float tw = float(tex.pixelWidth()), th = float(tex.pixelHeight());
    // For a 64 x 32 texture and src (16, 0, 32, 32), u runs from 0.25 to 0.75 and v from 0 to 1. A
    // flip swaps the two ends, so the quad's corners stay in place.
    float u0 = src.origin.x / tw, u1 = (src.origin.x + src.size.width) / tw;
    float v0 = src.origin.y / th, v1 = (src.origin.y + src.size.height) / th;
    if (flipX)
        std::swap(u0, u1);
    if (flipY)
        std::swap(v0, v1);
    auto vert = [&](float x, float y, float u, float v) {
        const Vec2 p = m.apply({x, y});
        return Vertex{p.x, p.y, u, v, color.r, color.g, color.b, opacity};
    };
    // Pixel rows are uploaded top row first, so the quad's bottom edge shows the source's last row (v1).
    const Vertex corners[4] = {vert(0, 0, u0, v1), vert(w, 0, u1, v1), vert(w, h, u1, v0),
                               vert(0, h, u0, v0)};
    quad(name, modeOf(blend), corners);
}

void GlesRenderer::fillRect(float w, float h, const Affine& m, Color4B color, BlendFunc blend) {
    if (blend == blend::erase)
        color = {0, 0, 0, 0};
    ++drawCalls_;
    auto vert = [&](float x, float y) {
        const Vec2 p = m.apply({x, y});
        return Vertex{p.x, p.y, 0.5f, 0.5f, color.r, color.g, color.b, color.a};
    };
    // All corners sample the middle of the white texel, so the shader's product is the colour
    // itself.
    const Vertex corners[4] = {vert(0, 0), vert(w, 0), vert(w, h), vert(0, h)};
    quad(white_, modeOf(blend), corners);
}

// Makes the texture and frame buffer for the image described by imageStart_, imageW_ and imageH_,
// which must be set before. On success the frame buffer stays bound; on failure the default one is
// bound and both names are 0. contextRecreated uses it too, to begin a lost image again.
bool GlesRenderer::makeImageTarget() {
    glGenTextures(1, &imageTexture_);
    glBindTexture(GL_TEXTURE_2D, imageTexture_);
    setFilter(filter_);
    batchTexture_ = 0;
    // The starting picture is stored bottom row first, as the frame buffer's rows are: a plain upload.
    const SDL_Surface* start = imageStart_ ? imageStart_->surface() : nullptr;
    if (start && start->w == imageW_ && start->h == imageH_) {
        uploadPixels(start);
    } else {
        // Zeros are uploaded because a texture created without data has undefined contents. This
        // is also the path for a starting picture of another size.
        std::vector<std::uint8_t> clear(std::size_t(imageW_) * std::size_t(imageH_) * 4, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, imageW_, imageH_, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
    }
    glGenFramebuffers(1, &imageFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, imageFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, imageTexture_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log("render texture: frame buffer of %dx%d incomplete", imageW_, imageH_);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &imageFbo_);
        glDeleteTextures(1, &imageTexture_);
        imageFbo_ = imageTexture_ = 0;
        return false;
    }
    return true;
}

// Images do not nest: a second begin before endImage returns false. The pointer to start is kept
// until endImage, so that texture must stay alive until then.
bool GlesRenderer::beginImage(Texture& start, int width, int height) {
    if (inImage_ || width <= 0 || height <= 0)
        return false;
    flush();
    imageStart_ = &start;
    imageW_ = width;
    imageH_ = height;
    if (!makeImageTarget()) {
        imageStart_ = nullptr;
        applyTarget();
        return false;
    }
    inImage_ = true;
    // Inside an image one point is one pixel. The outer clip is put aside, so the image starts
    // without one.
    current_ = {float(width), float(height)};
    outerClip_ = clip_;
    clip_.reset();
    applyTarget();
    return true;
}

// The caller receives a new surface that is not kept here. It is null when no image was begun or
// the surface could not be made; in the latter case the window's state is still restored.
SDL_Surface* GlesRenderer::endImage() {
    if (!inImage_)
        return nullptr;
    flush();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, imageW_, imageH_, 32, SDL_PIXELFORMAT_RGBA32);
    if (s) {
        // Read bottom row first: the way render textures store their image.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        if (s->pitch == imageW_ * 4) {
            glReadPixels(0, 0, imageW_, imageH_, GL_RGBA, GL_UNSIGNED_BYTE, s->pixels);
        } else {
            std::vector<std::uint8_t> rows(std::size_t(imageW_) * std::size_t(imageH_) * 4);
            glReadPixels(0, 0, imageW_, imageH_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
            for (int y = 0; y < imageH_; ++y)
                std::memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch,
                            rows.data() + std::size_t(y) * std::size_t(imageW_) * 4,
                            std::size_t(imageW_) * 4);
        }
    }
    // Cleared before applyTarget, which would otherwise choose the image's frame buffer again.
    inImage_ = false;
    imageStart_ = nullptr;
    current_ = logical_;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &imageFbo_);
    glDeleteTextures(1, &imageTexture_);
    imageFbo_ = imageTexture_ = 0;
    batchTexture_ = 0;
    clip_ = outerClip_;
    applyTarget();
    return s;
}

// Queued quads still need these textures, so they are sent first. The names are only queued for
// deletion here, and a texture drawn later is uploaded again from its pixels.
void GlesRenderer::releaseTextures() {
    flush();
    Texture::forEachLive([this](Texture& t) {
        if (t.deviceImage(this))
            t.releaseDeviceImage();
    });
    batchTexture_ = 0;
}

void GlesRenderer::contextLost() {
    // Nothing queued can be drawn any more, and no old name may be deleted in the next context.
    batch_.clear();
    // Raised before the images are released: their madeIn no longer matches, so their destructors
    // queue nothing.
    ++generation_->value;
    generation_->doomed.clear();
    Texture::forEachLive([this](Texture& t) {
        if (t.deviceImage(this))
            t.releaseDeviceImage();
    });
    // A program of 0 also keeps flush from drawing until build has succeeded again.
    program_ = 0;
    white_ = 0;
    vertexBuffer_ = indexBuffer_ = 0;
    streamed_ = 0;
    imageFbo_ = imageTexture_ = 0;
    batchTexture_ = 0;
    batchMode_ = -1;
}

bool GlesRenderer::contextRecreated(std::string* error) {
    if (!build(error))
        return false;
    // Called for its upload; the names returned are not needed here.
    Texture::forEachLive([this](Texture& t) { textureName(t); });
    // If the image cannot be started again, drawing goes back to the window and the later endImage
    // returns null.
    if (inImage_ && !makeImageTarget()) {
        inImage_ = false;
        imageStart_ = nullptr;
        current_ = logical_;
    }
    applyTarget();
    return true;
}

// contextLost makes no GL calls, so it can run with the new context already current.
void GlesRenderer::restoreAfterContextLoss() {
    contextLost();
    std::string error;
    if (!contextRecreated(&error))
        log("GL ES renderer after a lost context: %s", error.c_str());
}

} // namespace engine

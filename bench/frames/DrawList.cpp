/*
 * Sits between the calling code and SDL: each wrapper builds an Op from its arguments, offers it
 * to the current list, then makes the real SDL call and hands back its result. With no list set,
 * the Op is dropped and the call goes through as usual. Replay walks a finished list in order and
 * issues the calls through the __real_ names, so it bypasses the wrappers and cannot add to a
 * list. Ops hold copies of rectangles, vertices and indices but only pointers to textures, so
 * those textures must still exist when the list is replayed.
 */
#include "DrawList.h"

// The real functions, behind the linker's --wrap.
extern "C" {
// With --wrap, the linker sends a reference to SDL_X to __wrap_SDL_X and resolves __real_SDL_X to
// SDL's own function. It matches names alone, so both sets need C linkage, and these signatures
// must agree with SDL's. A newly wrapped call needs a declaration here, an Op kind, a wrapper and
// a case in replay.
int __real_SDL_RenderClear(SDL_Renderer*);
int __real_SDL_SetRenderDrawColor(SDL_Renderer*, Uint8, Uint8, Uint8, Uint8);
int __real_SDL_SetRenderDrawBlendMode(SDL_Renderer*, SDL_BlendMode);
int __real_SDL_RenderFillRectF(SDL_Renderer*, const SDL_FRect*);
int __real_SDL_SetTextureColorMod(SDL_Texture*, Uint8, Uint8, Uint8);
int __real_SDL_SetTextureAlphaMod(SDL_Texture*, Uint8);
int __real_SDL_SetTextureBlendMode(SDL_Texture*, SDL_BlendMode);
int __real_SDL_RenderCopyF(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*);
int __real_SDL_RenderCopyExF(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*, double,
                             const SDL_FPoint*, SDL_RendererFlip);
int __real_SDL_RenderCopyEx(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*, double,
                            const SDL_Point*, SDL_RendererFlip);
int __real_SDL_RenderGeometry(SDL_Renderer*, SDL_Texture*, const SDL_Vertex*, int, const int*, int);
int __real_SDL_SetRenderTarget(SDL_Renderer*, SDL_Texture*);
int __real_SDL_RenderFlush(SDL_Renderer*);
int __real_SDL_RenderCopy(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*);
int __real_SDL_RenderSetClipRect(SDL_Renderer*, const SDL_Rect*);
int __real_SDL_LockTexture(SDL_Texture*, const SDL_Rect*, void**, int*);
void __real_SDL_UnlockTexture(SDL_Texture*);
int __real_SDL_RenderReadPixels(SDL_Renderer*, const SDL_Rect*, Uint32, void*, int);
}

namespace drawlist {

namespace {

// Borrowed from the caller of startRecording, never freed here. Null means that recording is off.
std::vector<Op>* recording = nullptr;

// Takes the Op by value and moves it on, so the vertex and index vectors of a geometry call are
// not copied a second time.
void add(Op op) {
    if (recording != nullptr) {
        recording->push_back(std::move(op));
    }
}

} // namespace

// Does not empty the list: new ops go after those already there, so a caller that reuses one
// vector per frame clears it first. The vector must outlive the recording, as the wrappers write
// to it until stopRecording.
void startRecording(std::vector<Op>* list) {
    recording = list;
}

void stopRecording() {
    recording = nullptr;
}

// Starts from whatever renderer and texture state is current and leaves behind the state set by
// the last ops. The switch has no default, so a kind without a case would be skipped silently. The
// count covers fills, copies and geometry; clears, state changes, flushes and reads are left out.
int replay(SDL_Renderer* sdl, const std::vector<Op>& ops) {
    int draws = 0;
    // A read of pixels goes where the texture locked before it is (a kept picture).
    void* locked = nullptr;
    int lockedPitch = 0;
    std::vector<Uint8> scratch;
    for (const Op& op : ops) {
        switch (op.kind) {
        case Op::Clear:
            __real_SDL_RenderClear(sdl);
            break;
        case Op::DrawColor:
            __real_SDL_SetRenderDrawColor(sdl, op.r, op.g, op.b, op.a);
            break;
        case Op::DrawBlend:
            __real_SDL_SetRenderDrawBlendMode(sdl, op.blend);
            break;
        case Op::FillRect:
            // The flag keeps a null rectangle, which means the whole target, apart from a recorded
            // rectangle that happens to be all zeros.
            __real_SDL_RenderFillRectF(sdl, op.hasDst ? &op.dst : nullptr);
            ++draws;
            break;
        case Op::ColorMod:
            __real_SDL_SetTextureColorMod(op.texture, op.r, op.g, op.b);
            break;
        case Op::AlphaMod:
            __real_SDL_SetTextureAlphaMod(op.texture, op.a);
            break;
        case Op::TextureBlend:
            __real_SDL_SetTextureBlendMode(op.texture, op.blend);
            break;
        case Op::Copy:
            __real_SDL_RenderCopyF(sdl, op.texture, op.hasSrc ? &op.src : nullptr,
                                   op.hasDst ? &op.dst : nullptr);
            ++draws;
            break;
        case Op::CopyEx:
            __real_SDL_RenderCopyExF(sdl, op.texture, op.hasSrc ? &op.src : nullptr,
                                     op.hasDst ? &op.dst : nullptr, op.angle, nullptr, op.flip);
            ++draws;
            break;
        case Op::CopyExInt:
            __real_SDL_RenderCopyEx(sdl, op.texture, op.hasSrc ? &op.src : nullptr,
                                    op.hasDst ? &op.dstInt : nullptr, op.angle, nullptr, op.flip);
            ++draws;
            break;
        case Op::Geometry:
            // An empty index vector stands for a call made without indices, and goes back to SDL
            // as null with a count of 0, so the vertices are taken in order. Four vertices with
            // six indices, by contrast, replay as two triangles sharing corners.
            __real_SDL_RenderGeometry(
                sdl, op.texture, op.vertices.data(), static_cast<int>(op.vertices.size()),
                op.indices.empty() ? nullptr : op.indices.data(), static_cast<int>(op.indices.size()));
            ++draws;
            break;
        case Op::Target:
            __real_SDL_SetRenderTarget(sdl, op.texture);
            break;
        case Op::Flush:
            __real_SDL_RenderFlush(sdl);
            break;
        case Op::CopyInt:
            __real_SDL_RenderCopy(sdl, op.texture, op.hasSrc ? &op.src : nullptr,
                                  op.hasDst ? &op.dstInt : nullptr);
            ++draws;
            break;
        case Op::ClipRect:
            // Here a missing rectangle turns clipping off, which is different from clipping to an
            // empty one.
            __real_SDL_RenderSetClipRect(sdl, op.hasDst ? &op.dstInt : nullptr);
            break;
        case Op::Lock:
            // The lock has to be made afresh, since the address SDL gave during recording is no
            // longer valid. On failure the pointer is reset, so a following read goes to the
            // scratch buffer.
            if (__real_SDL_LockTexture(op.texture, nullptr, &locked, &lockedPitch) != 0) {
                locked = nullptr;
            }
            break;
        case Op::ReadPixels:
            if (locked == nullptr) {
                int w = 0;
                int h = 0;
                SDL_GetRendererOutputSize(sdl, &w, &h);
                // Four bytes a pixel: an output of 640 x 960 gives a pitch of 2560 and a buffer of
                // 2,457,600 bytes. The buffer lives for the whole replay, so later reads of the
                // same size reuse it.
                lockedPitch = w * 4;
                scratch.resize(std::size_t(lockedPitch) * std::size_t(h));
            }
            __real_SDL_RenderReadPixels(sdl, op.hasSrc ? &op.src : nullptr, op.format,
                                        locked != nullptr ? locked : scratch.data(), lockedPitch);
            break;
        case Op::Unlock:
            __real_SDL_UnlockTexture(op.texture);
            // The pixel pointer ends with the lock; clearing it sends any later read to scratch
            // instead of to memory no longer lent out.
            locked = nullptr;
            break;
        }
    }
    return draws;
}

} // namespace drawlist

using drawlist::Op;

namespace {

// The other fields keep their defaults from Op, so each wrapper fills in just what its call uses.
Op make(Op::Kind kind) {
    Op op;
    op.kind = kind;
    return op;
}

} // namespace

extern "C" {

int __wrap_SDL_RenderClear(SDL_Renderer* r) {
    // Recorded before the real call and whatever its result, here and in the other wrappers, so a
    // call that fails is in the list too. The cost of building the Op falls within any timing the
    // caller does around its frame.
    drawlist::add(make(Op::Clear));
    return __real_SDL_RenderClear(r);
}

int __wrap_SDL_SetRenderDrawColor(SDL_Renderer* r, Uint8 cr, Uint8 cg, Uint8 cb, Uint8 ca) {
    Op op = make(Op::DrawColor);
    op.r = cr;
    op.g = cg;
    op.b = cb;
    op.a = ca;
    drawlist::add(std::move(op));
    return __real_SDL_SetRenderDrawColor(r, cr, cg, cb, ca);
}

int __wrap_SDL_SetRenderDrawBlendMode(SDL_Renderer* r, SDL_BlendMode m) {
    Op op = make(Op::DrawBlend);
    op.blend = m;
    drawlist::add(std::move(op));
    return __real_SDL_SetRenderDrawBlendMode(r, m);
}

int __wrap_SDL_RenderFillRectF(SDL_Renderer* r, const SDL_FRect* rect) {
    Op op = make(Op::FillRect);
    // The rectangle is copied because the caller's may be a local that is gone by replay.
    if (rect != nullptr) {
        op.dst = *rect;
        op.hasDst = true;
    }
    drawlist::add(std::move(op));
    return __real_SDL_RenderFillRectF(r, rect);
}

int __wrap_SDL_SetTextureColorMod(SDL_Texture* t, Uint8 cr, Uint8 cg, Uint8 cb) {
    Op op = make(Op::ColorMod);
    op.texture = t;
    op.r = cr;
    op.g = cg;
    op.b = cb;
    drawlist::add(std::move(op));
    return __real_SDL_SetTextureColorMod(t, cr, cg, cb);
}

int __wrap_SDL_SetTextureAlphaMod(SDL_Texture* t, Uint8 ca) {
    Op op = make(Op::AlphaMod);
    op.texture = t;
    op.a = ca;
    drawlist::add(std::move(op));
    return __real_SDL_SetTextureAlphaMod(t, ca);
}

int __wrap_SDL_SetTextureBlendMode(SDL_Texture* t, SDL_BlendMode m) {
    Op op = make(Op::TextureBlend);
    op.texture = t;
    op.blend = m;
    drawlist::add(std::move(op));
    return __real_SDL_SetTextureBlendMode(t, m);
}

int __wrap_SDL_RenderCopyF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect* dst) {
    Op op = make(Op::Copy);
    op.texture = t;
    if (src != nullptr) {
        op.src = *src;
        op.hasSrc = true;
    }
    if (dst != nullptr) {
        op.dst = *dst;
        op.hasDst = true;
    }
    drawlist::add(std::move(op));
    return __real_SDL_RenderCopyF(r, t, src, dst);
}

int __wrap_SDL_RenderCopyExF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect* dst,
                             double angle, const SDL_FPoint* centre, SDL_RendererFlip flip) {
    Op op = make(Op::CopyEx);
    op.texture = t;
    if (src != nullptr) {
        op.src = *src;
        op.hasSrc = true;
    }
    if (dst != nullptr) {
        op.dst = *dst;
        op.hasDst = true;
    }
    op.angle = angle;
    op.flip = flip;
    drawlist::add(std::move(op));
    return __real_SDL_RenderCopyExF(r, t, src, dst, angle, centre, flip);
}

int __wrap_SDL_RenderCopyEx(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_Rect* dst,
                            double angle, const SDL_Point* centre, SDL_RendererFlip flip) {
    Op op = make(Op::CopyExInt);
    op.texture = t;
    if (src != nullptr) {
        op.src = *src;
        op.hasSrc = true;
    }
    if (dst != nullptr) {
        // Integer destinations have their own field, so replay can call the integer version of the
        // function without converting through floats. The hasDst flag serves both fields.
        op.dstInt = *dst;
        op.hasDst = true;
    }
    op.angle = angle;
    op.flip = flip;
    drawlist::add(std::move(op));
    return __real_SDL_RenderCopyEx(r, t, src, dst, angle, centre, flip);
}

int __wrap_SDL_RenderGeometry(SDL_Renderer* r, SDL_Texture* t, const SDL_Vertex* v, int nv, const int* idx,
                              int ni) {
    Op op = make(Op::Geometry);
    op.texture = t;
    // Copies the whole array, so the caller may reuse its vertex buffer at once. A null index
    // pointer leaves the indices empty, which replay turns back into null.
    op.vertices.assign(v, v + nv);
    if (idx != nullptr) {
        op.indices.assign(idx, idx + ni);
    }
    drawlist::add(std::move(op));
    return __real_SDL_RenderGeometry(r, t, v, nv, idx, ni);
}

int __wrap_SDL_SetRenderTarget(SDL_Renderer* r, SDL_Texture* t) {
    Op op = make(Op::Target);
    // May be null, which in SDL returns drawing to the default target; replay passes it on
    // unchanged.
    op.texture = t;
    drawlist::add(std::move(op));
    return __real_SDL_SetRenderTarget(r, t);
}

int __wrap_SDL_RenderFlush(SDL_Renderer* r) {
    drawlist::add(make(Op::Flush));
    return __real_SDL_RenderFlush(r);
}

int __wrap_SDL_RenderCopy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_Rect* dst) {
    Op op = make(Op::CopyInt);
    op.texture = t;
    if (src != nullptr) {
        op.src = *src;
        op.hasSrc = true;
    }
    if (dst != nullptr) {
        op.dstInt = *dst;
        op.hasDst = true;
    }
    drawlist::add(std::move(op));
    return __real_SDL_RenderCopy(r, t, src, dst);
}

int __wrap_SDL_RenderSetClipRect(SDL_Renderer* r, const SDL_Rect* rect) {
    Op op = make(Op::ClipRect);
    if (rect != nullptr) {
        op.dstInt = *rect;
        op.hasDst = true;
    }
    drawlist::add(std::move(op));
    return __real_SDL_RenderSetClipRect(r, rect);
}

int __wrap_SDL_LockTexture(SDL_Texture* t, const SDL_Rect* rect, void** pixels, int* pitch) {
    Op op = make(Op::Lock);
    op.texture = t;
    // The address and pitch are not kept: SDL fills them in during the real call below, after the
    // Op is stored, and replay obtains its own.
    drawlist::add(std::move(op));
    return __real_SDL_LockTexture(t, rect, pixels, pitch);
}

void __wrap_SDL_UnlockTexture(SDL_Texture* t) {
    Op op = make(Op::Unlock);
    op.texture = t;
    drawlist::add(std::move(op));
    __real_SDL_UnlockTexture(t);
}

int __wrap_SDL_RenderReadPixels(SDL_Renderer* r, const SDL_Rect* rect, Uint32 format, void* pixels,
                                int pitch) {
    Op op = make(Op::ReadPixels);
    if (rect != nullptr) {
        // The area to read travels in src, as it is a source here; replay takes it from there. The
        // caller's buffer and pitch are not recorded, because replay writes to its own locked
        // texture or scratch memory.
        op.src = *rect;
        op.hasSrc = true;
    }
    op.format = format;
    drawlist::add(std::move(op));
    return __real_SDL_RenderReadPixels(r, rect, format, pixels, pitch);
}

} // extern "C"

// The SDL calls the engine makes to draw, recorded as they pass (the bench links with --wrap for each
// of them) and replayed with SDL alone: the raw-SDL baseline of exactly the same draw list.
#pragma once

#include <SDL.h>

#include <vector>

namespace drawlist {

struct Op {
    enum Kind {
        Clear,
        DrawColor,
        DrawBlend,
        FillRect,
        ColorMod,
        AlphaMod,
        TextureBlend,
        Copy,
        CopyEx,
        CopyExInt,
        Geometry,
        Target,
        Flush,
        CopyInt,
        ClipRect,
        Lock,
        ReadPixels,
        Unlock
    } kind = Clear;
    SDL_Texture* texture = nullptr;
    SDL_Rect src{};
    bool hasSrc = false;
    SDL_FRect dst{};
    SDL_Rect dstInt{};
    bool hasDst = false;
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    Uint32 format = 0;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

// While on, every wrapped call is appended to the list (and still made).
void startRecording(std::vector<Op>* list);
void stopRecording();

// Makes the same calls on `renderer`; returns the number of draws among them.
int replay(SDL_Renderer* renderer, const std::vector<Op>& ops);

} // namespace drawlist

/*
 * Inverts a transform through its determinant; a zero determinant has no inverse and gives the
 * identity instead.
 */
#include "engine/Affine.h"

namespace engine {

Affine Affine::inverted() const {
    float det = a * d - b * c;
    if (det == 0)
        return {};
    float inv = 1 / det;
    Affine r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

} // namespace engine

/*
 * Normalises quaternions, takes their dot product and builds one from an axis and an angle in
 * radians.
 */
#include <cmath>

#include "sdk/mtx/mtx.h"

void PSQUATNormalize(const Quaternion* src, Quaternion* unit) {
    const float mag = std::sqrt(PSQUATDotProduct(src, src));
    // The negated comparison also catches a NaN magnitude, which gives zeros just as a too short
    // one does.
    if (!(mag >= 0.00001f)) {
        *unit = Quaternion{0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    const float k = 1.0f / mag;
    *unit = Quaternion{src->x * k, src->y * k, src->z * k, src->w * k};
}

float PSQUATDotProduct(const Quaternion* p, const Quaternion* q) {
    return p->x * q->x + p->y * q->y + p->z * q->z + p->w * q->w;
}

void C_QUATRotAxisRad(Quaternion* r, const Vec* axis, float rad) {
    Vec a;
    PSVECNormalize(axis, &a);
    const float half = 0.5f * rad;
    const float s = std::sin(half);
    *r = Quaternion{s * a.x, s * a.y, s * a.z, std::cos(half)};
}

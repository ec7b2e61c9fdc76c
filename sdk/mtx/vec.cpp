/*
 * Does componentwise vector arithmetic, with length and normalising built on the dot product.
 * Normalising divides by the length, so it needs a non-zero vector.
 */
#include <cmath>

#include "sdk/mtx/mtx.h"

void PSVECAdd(const Vec* a, const Vec* b, Vec* ab) {
    ab->x = a->x + b->x;
    ab->y = a->y + b->y;
    ab->z = a->z + b->z;
}

void PSVECSubtract(const Vec* a, const Vec* b, Vec* a_b) {
    a_b->x = a->x - b->x;
    a_b->y = a->y - b->y;
    a_b->z = a->z - b->z;
}

void PSVECScale(const Vec* src, Vec* dst, float scale) {
    dst->x = src->x * scale;
    dst->y = src->y * scale;
    dst->z = src->z * scale;
}

void PSVECNormalize(const Vec* src, Vec* unit) { PSVECScale(src, unit, 1.0f / PSVECMag(src)); }

float PSVECMag(const Vec* v) { return std::sqrt(PSVECDotProduct(v, v)); }

float PSVECDotProduct(const Vec* a, const Vec* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

void PSVECCrossProduct(const Vec* a, const Vec* b, Vec* axb) {
    // All three components are computed before one is stored, so the output may be one of the
    // inputs.
    const Vec t = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *axb = t;
}

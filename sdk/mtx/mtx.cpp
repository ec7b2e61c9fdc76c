/*
 * Computes matrix products, inverses, views and projections on plain row-major arrays, without
 * shared state between calls. Products, transposes and the inverse build their result in a local
 * matrix and copy it out last, which is what lets an output be one of the inputs. The projection
 * builders clear the whole matrix first and then set the non-zero terms.
 */
#include "sdk/mtx/mtx.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

}  // namespace

// ---- 3x4 matrices ---------------------------------------------------------------------------

void PSMTXIdentity(Mtx m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
}

void PSMTXCopy(const Mtx src, Mtx dst) {
    if (src != dst) std::memmove(dst, src, sizeof(Mtx));
}

void PSMTXConcat(const Mtx a, const Mtx b, Mtx ab) {
    Mtx t;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c)
            t[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
        // The implied bottom row (0, 0, 0, 1) of b adds a's translation to this column only.
        // Translations by 5 and 2 along x give 2 + 5 = 7.
        t[r][3] += a[r][3];
    }
    std::memcpy(ab, t, sizeof(Mtx));
}

void PSMTXTranspose(const Mtx src, Mtx xPose) {
    Mtx t;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) t[r][c] = src[c][r];
        t[r][3] = 0.0f;
    }
    std::memcpy(xPose, t, sizeof(Mtx));
}

// Divides the transposed cofactors by the determinant, then derives the translation. A scale by 2
// with x translation 6 has determinant 8 and gives 0.5 on the diagonal and a translation of -3.
unsigned int PSMTXInverse(const Mtx src, Mtx inv) {
    const float a00 = src[0][0], a01 = src[0][1], a02 = src[0][2];
    const float a10 = src[1][0], a11 = src[1][1], a12 = src[1][2];
    const float a20 = src[2][0], a21 = src[2][1], a22 = src[2][2];
    const float c00 = a11 * a22 - a12 * a21;
    const float c01 = a12 * a20 - a10 * a22;
    const float c02 = a10 * a21 - a11 * a20;
    const float det = a00 * c00 + a01 * c01 + a02 * c02;
    // Only an exact zero is refused; a nearly singular matrix goes through and can give very large
    // entries.
    if (det == 0.0f) return 0;
    const float k = 1.0f / det;
    Mtx t;
    t[0][0] = c00 * k;
    t[0][1] = (a02 * a21 - a01 * a22) * k;
    t[0][2] = (a01 * a12 - a02 * a11) * k;
    t[1][0] = c01 * k;
    t[1][1] = (a00 * a22 - a02 * a20) * k;
    t[1][2] = (a02 * a10 - a00 * a12) * k;
    t[2][0] = c02 * k;
    t[2][1] = (a01 * a20 - a00 * a21) * k;
    t[2][2] = (a00 * a11 - a01 * a10) * k;
    for (int r = 0; r < 3; ++r)
        t[r][3] = -(t[r][0] * src[0][3] + t[r][1] * src[1][3] + t[r][2] * src[2][3]);
    std::memcpy(inv, t, sizeof(Mtx));
    return 1;
}

void PSMTXTrans(Mtx m, float x, float y, float z) {
    PSMTXIdentity(m);
    m[0][3] = x;
    m[1][3] = y;
    m[2][3] = z;
}

void PSMTXScale(Mtx m, float x, float y, float z) {
    PSMTXIdentity(m);
    m[0][0] = x;
    m[1][1] = y;
    m[2][2] = z;
}

void PSMTXMultVec(const Mtx m, const Vec* src, Vec* dst) {
    // The copy keeps x and y of the source intact when dst is the same vector.
    const Vec s = *src;
    dst->x = m[0][0] * s.x + m[0][1] * s.y + m[0][2] * s.z + m[0][3];
    dst->y = m[1][0] * s.x + m[1][1] * s.y + m[1][2] * s.z + m[1][3];
    dst->z = m[2][0] * s.x + m[2][1] * s.y + m[2][2] * s.z + m[2][3];
}

void PSMTXMultVecSR(const Mtx m, const Vec* src, Vec* dst) {
    const Vec s = *src;
    dst->x = m[0][0] * s.x + m[0][1] * s.y + m[0][2] * s.z;
    dst->y = m[1][0] * s.x + m[1][1] * s.y + m[1][2] * s.z;
    dst->z = m[2][0] * s.x + m[2][1] * s.y + m[2][2] * s.z;
}

void C_MTXLookAt(Mtx m, const Point3d* camPos, const Vec* camUp, const Point3d* target) {
    Vec look, right, up;
    // Points from the target back to the camera, because the eye looks down -Z.
    PSVECSubtract(camPos, target, &look);
    PSVECNormalize(&look, &look);
    // camUp need not be perpendicular to look, but it must not be parallel: the cross product
    // would be zero and could not be normalised.
    PSVECCrossProduct(camUp, &look, &right);
    PSVECNormalize(&right, &right);
    // Both inputs are perpendicular unit vectors, so the result already has length 1.
    PSVECCrossProduct(&look, &right, &up);
    const Vec* axes[3] = {&right, &up, &look};
    for (int r = 0; r < 3; ++r) {
        m[r][0] = axes[r]->x;
        m[r][1] = axes[r]->y;
        m[r][2] = axes[r]->z;
        // For a camera at (0, 0, 10) looking at the origin, the third row ends in -10, which puts
        // the origin at z = -10.
        m[r][3] = -PSVECDotProduct(camPos, axes[r]);
    }
}

// ---- 4x4 matrices ---------------------------------------------------------------------------

void PSMTX44Identity(Mtx44 m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
}

void PSMTX44Copy(const Mtx44 src, Mtx44 dst) {
    if (src != dst) std::memmove(dst, src, sizeof(Mtx44));
}

void C_MTX44Copy(const Mtx44 src, Mtx44 dst) { PSMTX44Copy(src, dst); }

void PSMTX44Concat(const Mtx44 a, const Mtx44 b, Mtx44 ab) {
    Mtx44 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] + a[r][3] * b[3][c];
    std::memcpy(ab, t, sizeof(Mtx44));
}

void PSMTX44Transpose(const Mtx44 src, Mtx44 xPose) {
    Mtx44 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t[r][c] = src[c][r];
    std::memcpy(xPose, t, sizeof(Mtx44));
}

// The depth row shared by the perspective projections: z = -n maps to -1, z = -f to 0.
static void PerspectiveDepth(Mtx44 m, float n, float f) {
    // n and f must differ. With n = 1 and f = 101 the row is -0.01 and -1.01: z = -1 gives -1 with
    // w = 1, and z = -101 gives 0.
    const float k = 1.0f / (f - n);
    m[2][2] = -n * k;
    m[2][3] = -(f * n) * k;
    // Makes w equal to -z, the distance in front of the eye, so the division by w shrinks far
    // objects.
    m[3][2] = -1.0f;
}

void C_MTXFrustum(Mtx44 m, float t, float b, float l, float r, float n, float f) {
    std::memset(m, 0, sizeof(Mtx44));
    const float kx = 1.0f / (r - l);
    const float ky = 1.0f / (t - b);
    m[0][0] = 2.0f * n * kx;
    m[0][2] = (r + l) * kx;
    // Shifts an off-centre frustum; it is 0 when l = -r.
    m[1][1] = 2.0f * n * ky;
    m[1][2] = (t + b) * ky;
    PerspectiveDepth(m, n, f);
}

void C_MTXPerspective(Mtx44 m, float fovY, float aspect, float n, float f) {
    std::memset(m, 0, sizeof(Mtx44));
    // For fovY = 90 the half angle is 45 degrees and cot is 1; an aspect of 2 then gives m[0][0] =
    // 0.5.
    const float cot = 1.0f / std::tan(0.5f * fovY * kDegToRad);
    m[0][0] = cot / aspect;
    m[1][1] = cot;
    PerspectiveDepth(m, n, f);
}

void C_MTXOrtho(Mtx44 m, float t, float b, float l, float r, float n, float f) {
    std::memset(m, 0, sizeof(Mtx44));
    const float kx = 1.0f / (r - l);
    const float ky = 1.0f / (t - b);
    const float kz = 1.0f / (f - n);
    m[0][0] = 2.0f * kx;
    // With l = 0 and r = 640 the scale is 1/320 and the offset -1, so x = 0 maps to -1 and x = 640
    // to 1.
    m[0][3] = -(r + l) * kx;
    m[1][1] = 2.0f * ky;
    m[1][3] = -(t + b) * ky;
    m[2][2] = -kz;
    m[2][3] = -f * kz;
    // w stays 1 for every point, so size does not depend on depth.
    m[3][3] = 1.0f;
}

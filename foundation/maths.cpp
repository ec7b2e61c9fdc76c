/*
 * Implements the vector, quaternion, matrix, plane and averaging types, partly on top of the
 * graphics library's PSVEC, PSQUAT and PSMTX44 routines. Matrices act on column vectors and keep
 * their columns one after another in m, so m[12] to m[14] is the translation; the library's types
 * are indexed by row first, which is why the conversions near the end copy element by element. The
 * builders such as Translate, Scale and Rotate replace the whole matrix, and are combined
 * afterwards with operator* or Concat.
 */
#include "foundation/maths.h"

#include <cmath>
#include <cstring>

#include "sdk/mtx/mtx.h"

namespace {

// Rounded to six digits: 90 degrees becomes about 1.570797, a little over a quarter turn, so its
// cosine comes out as a tiny non-zero number.
constexpr float kDegToRad = 0.0174533f;

Vec ToVec(const MTH_CPoint3& p) { return Vec{p.x, p.y, p.z}; }
MTH_CPoint3 ToPoint(const Vec& v) { return MTH_CPoint3(v.x, v.y, v.z); }

bool IsZero(const Vec& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Normalises v unless it is exactly (0, 0, 0).
void NormaliseUnlessZero(Vec& v) {
    // A zero vector has no direction, and normalising it would divide by its length.
    if (!IsZero(v)) PSVECNormalize(&v, &v);
}

// Sine and cosine of an angle in degrees, by the standard runtime in double precision.
void SinCosDegrees(float fDegrees, float& s, float& c) {
    const double a = fDegrees * kDegToRad;
    s = static_cast<float>(std::sin(a));
    c = static_cast<float>(std::cos(a));
}

}  // namespace

// ---- Constants (constant-initialised, so usable by any static initialiser) -----------------

const MTH_CPoint2 MTH_CPoint2::Zero(0.0f, 0.0f);
const MTH_CPoint2 MTH_CPoint2::One(1.0f, 1.0f);
const MTH_CPoint2 MTH_CPoint2::X(1.0f, 0.0f);
const MTH_CPoint2 MTH_CPoint2::Y(0.0f, 1.0f);

const MTH_CPoint3 MTH_CPoint3::gsoZero(0.0f, 0.0f, 0.0f);
const MTH_CPoint3 MTH_CPoint3::gsoX(1.0f, 0.0f, 0.0f);
const MTH_CPoint3 MTH_CPoint3::gsoY(0.0f, 1.0f, 0.0f);
const MTH_CPoint3 MTH_CPoint3::gsoZ(0.0f, 0.0f, 1.0f);

const MTH_CPoint4 MTH_CPoint4::Zero(0.0f, 0.0f, 0.0f, 0.0f);
const MTH_CPoint4 MTH_CPoint4::One(1.0f, 1.0f, 1.0f, 1.0f);
const MTH_CPoint4 MTH_CPoint4::X(1.0f, 0.0f, 0.0f, 0.0f);
const MTH_CPoint4 MTH_CPoint4::Y(0.0f, 1.0f, 0.0f, 0.0f);
const MTH_CPoint4 MTH_CPoint4::Z(0.0f, 0.0f, 1.0f, 0.0f);
const MTH_CPoint4 MTH_CPoint4::W(0.0f, 0.0f, 0.0f, 1.0f);

// The identity rotation; the components are in the order x, y, z, w.
const MTH_Quaternion MTH_Quaternion::Unitary(0.0f, 0.0f, 0.0f, 1.0f);

// ---- Vectors ------------------------------------------------------------------------------

MTH_CPoint3 MTH_CPoint3::operator+(const MTH_CPoint3& o) const {
    const Vec a = ToVec(*this), b = ToVec(o);
    Vec r;
    PSVECAdd(&a, &b, &r);
    return ToPoint(r);
}

MTH_CPoint3 MTH_CPoint3::operator-(const MTH_CPoint3& o) const {
    const Vec a = ToVec(*this), b = ToVec(o);
    Vec r;
    PSVECSubtract(&a, &b, &r);
    return ToPoint(r);
}

void MTH_CPoint4::Unit() {
    // The length must not be zero, since it is divided by.
    const float k = 1.0f / std::sqrt(x * x + y * y + z * z + w * w);
    x *= k;
    y *= k;
    z *= k;
    w *= k;
}

void MTH_CPoint4::FromMatrix(MTH_CMat4x4& mat) {
    // The upper 3x3 part must be a pure rotation, without scale, for the result to stand for the
    // same turn. A half-turn about Z (m00 = m11 = -1, m22 = 1) gives the squares 0, 0, 0, 1, so
    // the last case yields (0, 0, 1, 0).
    const float m00 = mat.El(0, 0), m01 = mat.El(0, 1), m02 = mat.El(0, 2);
    const float m10 = mat.El(1, 0), m11 = mat.El(1, 1), m12 = mat.El(1, 2);
    const float m20 = mat.El(2, 0), m21 = mat.El(2, 1), m22 = mat.El(2, 2);
    // The squares of w, x, y and z.
    const float sw = (1.0f + m00 + m11 + m22) / 4.0f;
    // For a rotation x * x = (1 + m00 - m11 - m22) / 4, which is sw less half of m11 + m22; y and
    // z follow the same pattern.
    const float sq[4] = {sw, sw - (m11 + m22) / 2.0f, sw - (m22 + m00) / 2.0f, sw - (m00 + m11) / 2.0f};
    // The largest; on a tie the later one (x over w, y over x, z over y).
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (!(sq[best] > sq[i])) best = i;
    // The four squares add up to 1, so the largest is at least 1/4 and its root at least 0.5.
    // Dividing by that root keeps the other components accurate; a fixed choice of w would divide
    // by zero on a half-turn.
    const float top = sq[best];
    float qx, qy, qz, qw;
    switch (best) {
        case 0:
            qw = std::sqrt(top);
            qx = (m21 - m12) / (4.0f * qw);
            qy = (m02 - m20) / (4.0f * qw);
            qz = (m10 - m01) / (4.0f * qw);
            break;
        case 1:
            qx = std::sqrt(top);
            qw = (m21 - m12) / (4.0f * qx);
            qy = (m01 + m10) / (4.0f * qx);
            qz = (m02 + m20) / (4.0f * qx);
            break;
        case 2:
            qy = std::sqrt(top);
            qw = (m02 - m20) / (4.0f * qy);
            qx = (m01 + m10) / (4.0f * qy);
            qz = (m12 + m21) / (4.0f * qy);
            break;
        default:
            qz = std::sqrt(top);
            qw = (m10 - m01) / (4.0f * qz);
            qx = (m02 + m20) / (4.0f * qz);
            qy = (m12 + m21) / (4.0f * qz);
            break;
    }
    // q and -q are the same rotation; the one whose w is not negative is kept.
    if (qw < 0.0f) {
        qx = -qx;
        qy = -qy;
        qz = -qz;
        qw = -qw;
    }
    x = qx;
    y = qy;
    z = qz;
    w = qw;
    Unit();
}

// ---- Quaternions --------------------------------------------------------------------------

MTH_Quaternion MTH_Quaternion::operator*(const MTH_Quaternion& b) const {
    // In a * b the rotation b acts first, then a, the same order as for the matrices.
    return MTH_Quaternion(w * b.x + x * b.w + y * b.z - z * b.y,
                          w * b.y + y * b.w + z * b.x - x * b.z,
                          w * b.z + z * b.w + x * b.y - y * b.x,
                          w * b.w - x * b.x - y * b.y - z * b.z);
}

MTH_CPoint3 MTH_Quaternion::operator*(const MTH_CPoint3& v) const {
    // The product q * v * conjugate(q), expanded for a unit quaternion into two cross products. A
    // quarter turn about Z (0, 0, 0.7071, 0.7071) on (1, 0, 0) has t = (0, 0.7071, 0) and ut =
    // (-0.5, 0, 0), which gives (0, 1, 0).
    const Vec u = {x, y, z}, vv = ToVec(v);
    Vec t, ut;
    PSVECCrossProduct(&u, &vv, &t);
    PSVECCrossProduct(&u, &t, &ut);
    return MTH_CPoint3(v.x + 2.0f * w * t.x + 2.0f * ut.x,
                       v.y + 2.0f * w * t.y + 2.0f * ut.y,
                       v.z + 2.0f * w * t.z + 2.0f * ut.z);
}

MTH_Quaternion& MTH_Quaternion::roGetVectorRotations(MTH_CPoint3& from, MTH_CPoint3& to, MTH_CPoint3 up) {
    // The half-turn of opposite directions uses this single-precision value, not the nearest
    // float to pi.
    constexpr float kHalfTurn = 3.141592f;
    // Works on copies, so from and to are not altered and need not be of unit length.
    Vec a = ToVec(from), b = ToVec(to);
    NormaliseUnlessZero(a);
    NormaliseUnlessZero(b);
    const float d = PSVECDotProduct(&a, &b);
    // The directions agree; rounding can push the product slightly above 1.
    if (d >= 1.0f) {
        *this = Unitary;
        return *this;
    }
    Quaternion q;
    // Near opposite directions the cross product and s both approach zero and define no axis, so
    // the axis comes from up or, when up is zero, is made here.
    if (d < -0.999999f) {
        Vec axis = ToVec(up);
        if (IsZero(axis)) {
            const Vec ax = {1.0f, 0.0f, 0.0f}, az = {0.0f, 0.0f, 1.0f};
            // Any axis perpendicular to a will do. X cross a vanishes when a lies along X, and
            // then Z cross a is used: for a = (1, 0, 0) it is (0, 1, 0).
            PSVECCrossProduct(&ax, &a, &axis);
            if (PSVECMag(&axis) == 0.0f) PSVECCrossProduct(&az, &a, &axis);
            NormaliseUnlessZero(axis);
        }
        C_QUATRotAxisRad(&q, &axis, kHalfTurn);
    } else {
        // With t the angle between the vectors, 1 + cos t = 2 * cos(t/2)^2, so s is 2 * cos(t/2).
        // Then s / 2 is w, and the cross product over s has length sin(t/2). A zero input vector
        // gives d = 0 and no cross product, hence the identity.
        const float s = std::sqrt(2.0f * (1.0f + d));
        Vec c;
        PSVECCrossProduct(&a, &b, &c);
        const Quaternion raw = {c.x / s, c.y / s, c.z / s, s / 2.0f};
        PSQUATNormalize(&raw, &q);
    }
    x = q.x;
    y = q.y;
    z = q.z;
    w = q.w;
    return *this;
}

// ---- 3x3 matrix ---------------------------------------------------------------------------

void MTH_CMat3x3::Rotate(char cAxis, float fDegrees) {
    float s, c;
    SinCosDegrees(fDegrees, s, c);
    float r[3][3];
    switch (cAxis) {
        case 'X':
        case 'x': {
            const float a[3][3] = {{1, 0, 0}, {0, c, -s}, {0, s, c}};
            std::memcpy(r, a, sizeof(r));
            break;
        }
        case 'Y':
        case 'y': {
            const float a[3][3] = {{c, 0, s}, {0, 1, 0}, {-s, 0, c}};
            std::memcpy(r, a, sizeof(r));
            break;
        }
        case 'Z':
        case 'z': {
            const float a[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
            std::memcpy(r, a, sizeof(r));
            break;
        }
        default:
            // Any other letter leaves the matrix as it was.
            return;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) El(i, j) = r[i][j];
}

void MTH_CMat3x3::MultVec3(MTH_CPoint3& in, MTH_CPoint3& out) {
    // The copy lets in and out be the same vector.
    const MTH_CPoint3 v = in;
    out.x = El(0, 0) * v.x + El(0, 1) * v.y + El(0, 2) * v.z;
    out.y = El(1, 0) * v.x + El(1, 1) * v.y + El(1, 2) * v.z;
    out.z = El(2, 0) * v.x + El(2, 1) * v.y + El(2, 2) * v.z;
}

// ---- 4x4 matrix ---------------------------------------------------------------------------

namespace {

// The matrix's storage seen as the graphics library's 4x4 (the transpose).
Mtx44Ptr AsMtx44(float* m) { return reinterpret_cast<Mtx44Ptr>(m); }

// Clears the off-diagonal elements too, so callers must set theirs afterwards.
void SetDiagonal(float* m, float a, float b, float c) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = a;
    m[5] = b;
    m[10] = c;
    m[15] = 1.0f;
}

}  // namespace

// The identity equals its transpose, so the library's view of the storage makes no difference.
void MTH_CMat4x4::Identity() { PSMTX44Identity(AsMtx44(m)); }

void MTH_CMat4x4::Translate(const MTH_CPoint3& t) {
    Identity();
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
}

void MTH_CMat4x4::Scale(const MTH_CPoint3& s) { SetDiagonal(m, s.x, s.y, s.z); }

void MTH_CMat4x4::RotateZ(float fDegrees) {
    float s, c;
    SinCosDegrees(fDegrees, s, c);
    SetDiagonal(m, c, c, 1.0f);
    // m[1] is row 1, column 0: a turn of 90 degrees takes (1, 0, 0) to (0, 1, 0).
    m[1] = s;
    m[4] = -s;
}

void MTH_CMat4x4::Rotate(MTH_CPoint3& axis, float fDegrees) {
    float s, c;
    SinCosDegrees(fDegrees, s, c);
    // The axis must have unit length, as it is not normalised here. For the axis (0, 0, 1) the
    // elements reduce to those of RotateZ.
    const float x = axis.x, y = axis.y, z = axis.z;
    const float k = 1.0f - c;
    SetDiagonal(m, x * x + c * (y * y + z * z), y * y + c * (z * z + x * x), z * z + c * (x * x + y * y));
    m[1] = x * y * k + z * s;
    m[2] = x * z * k - y * s;
    m[4] = x * y * k - z * s;
    m[6] = y * z * k + x * s;
    m[8] = x * z * k + y * s;
    m[9] = y * z * k - x * s;
}

void MTH_CMat4x4::Quaternion(float x, float y, float z, float w) {
    // Expects a unit quaternion and is the counterpart of MTH_CPoint4::FromMatrix: m[1] - m[4] is
    // 4 * z * w, the difference from which that method recovers z or w.
    SetDiagonal(m, 1.0f - 2.0f * y * y - 2.0f * z * z, 1.0f - 2.0f * x * x - 2.0f * z * z,
                1.0f - 2.0f * x * x - 2.0f * y * y);
    m[1] = 2.0f * x * y + 2.0f * z * w;
    m[2] = 2.0f * x * z - 2.0f * y * w;
    m[4] = 2.0f * x * y - 2.0f * z * w;
    m[6] = 2.0f * y * z + 2.0f * x * w;
    m[8] = 2.0f * x * z + 2.0f * y * w;
    m[9] = 2.0f * y * z - 2.0f * x * w;
}

void MTH_CMat4x4::Frustum(float fFovDegrees, float fNear, float fFar, float fAspect) {
    // The angle is the full vertical field of view; dividing by 360 instead of 180 halves it while
    // converting to radians. 90 degrees gives t = 1.
    const float t = static_cast<float>(std::tan(fFovDegrees * 3.14159265358979323846 / 360.0));
    std::memset(m, 0, sizeof(m));
    m[0] = 1.0f / (t * fAspect);
    m[5] = 1.0f / t;
    // Depth after the division by w runs from -1 at the near plane to 0 at the far one. With near
    // 1 and far 101, m[10] = -0.01 and m[14] = -1.01: z = -1 gives -1, z = -101 gives 0.
    m[10] = -fNear / (fFar - fNear);
    m[14] = -fNear * fFar / (fFar - fNear);
    // Makes w equal to -z, since the view looks along negative z.
    m[11] = -1.0f;
}

MTH_CMat4x4 MTH_CMat4x4::operator*(const MTH_CMat4x4& b) const {
    MTH_CMat4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            r.El(row, col) = El(row, 0) * b.El(0, col) + El(row, 1) * b.El(1, col) + El(row, 2) * b.El(2, col) +
                             El(row, 3) * b.El(3, col);
    return r;
}

// b goes on the right, so it acts on points before the existing content. The product is built
// apart, so b may be this matrix.
void MTH_CMat4x4::Concat(const MTH_CMat4x4& b) { *this = *this * b; }

// The library sees the storage as the transpose already, but transposing that view still
// transposes this matrix.
void MTH_CMat4x4::Transpose() { PSMTX44Transpose(AsMtx44(m), AsMtx44(m)); }

void MTH_CMat4x4::Transpose(MTH_CMat4x4& src) { PSMTX44Transpose(AsMtx44(src.m), AsMtx44(m)); }

float MTH_CMat4x4::fCofactor(int i, int j) {
    int rows[3], cols[3];
    // Collects the rows other than i and the columns other than j. For i = 1, j = 2 these are rows
    // 0, 2, 3 and columns 0, 1, 3, and the sign is negative because 1 + 2 is odd.
    for (int k = 0, r = 0, c = 0; k < 4; ++k) {
        if (k != i) rows[r++] = k;
        if (k != j) cols[c++] = k;
    }
    float a[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a[r][c] = El(rows[r], cols[c]);
    const float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                      a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                      a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    return (i + j) % 2 ? -det : det;
}

void MTH_CMat4x4::Inverse(MTH_CMat4x4& out) {
    // Every cofactor is taken before out is written, so out may be this matrix.
    float k[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) k[4 * i + j] = fCofactor(i, j);
    // Expansion along row 0. The matrix must be invertible, as this determinant is divided by
    // next.
    const float det = El(0, 0) * k[0] + El(0, 1) * k[1] + El(0, 2) * k[2] + El(0, 3) * k[3];
    const float inv = 1.0f / det;
    // k is filled row by row while m is stored by columns, so this straight copy also transposes
    // the cofactors, as the inverse requires. Writing through El(i, j) would give the transposed
    // inverse.
    for (int n = 0; n < 16; ++n) out.m[n] = inv * k[n];
}

void MTH_CMat4x4::MultVec3(const MTH_CPoint3& p, MTH_CPoint3& out) {
    // Treats p as a point with w = 1 and ignores the bottom row; the copy lets p and out be the
    // same.
    const MTH_CPoint3 v = p;
    out.x = m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12];
    out.y = m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13];
    out.z = m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14];
}

void MTH_CMat4x4::MultAffineVec3t(const MTH_CPoint3& p, MTH_CPoint3& out) {
    // When the bottom row is not exactly 0, 0, 0, 1, out is left untouched.
    if (m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f) MultVec3(p, out);
}

void MTH_CMat4x4::Mult3x3Vec3t(const MTH_CPoint3& v, MTH_CPoint3& out) {
    const MTH_CPoint3 a = v;
    // Multiplies by the transpose of the 3x3 part and leaves out the translation. For a pure
    // rotation this undoes it: after RotateZ(90), (0, 1, 0) comes back as (1, 0, 0).
    out.x = a.x * m[0] + a.y * m[1] + a.z * m[2];
    out.y = a.x * m[4] + a.y * m[5] + a.z * m[6];
    out.z = a.x * m[8] + a.y * m[9] + a.z * m[10];
}

void MTH_CMat4x4::MultVec4(MTH_CPoint4& p, MTH_CPoint4& out) {
    const MTH_CPoint4 v = p;
    // w takes part and is not divided out, so a projected result still needs that division.
    out.x = m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w;
    out.y = m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w;
    out.z = m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w;
    out.w = m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w;
}

void MTH_CMat4x4::GetCol3(MTH_CPoint3* out) const {
    out->x = m[12];
    out->y = m[13];
    out->z = m[14];
}

// ---- Plane ----------------------------------------------------------------------------------

void MTH_CPlane::CreateFromVectors(MTH_CPoint3& a, MTH_CPoint3& b, MTH_CPoint3& p) {
    const Vec va = ToVec(a), vb = ToVec(b), vp = ToVec(p);
    Vec n;
    // Swapping a and b flips the normal. Parallel vectors leave it zero.
    PSVECCrossProduct(&va, &vb, &n);
    NormaliseUnlessZero(n);
    normal = ToPoint(n);
    // Points q of the plane satisfy normal . q + distance = 0. X and Y through (0, 0, 5) give the
    // normal (0, 0, 1) and the distance -5.
    distance = -PSVECDotProduct(&n, &vp);
    point = p;
}

// ---- Conversions to the graphics library's layout --------------------------------------------

void Mth44ToMtx(MTH_CMat4x4& m, Mtx out) {
    // The 3x4 form has no bottom row, so a projection must go through Mth44ToMtx44 instead.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) out[r][c] = m.El(r, c);
}

void Mth44ToMtx44(MTH_CMat4x4& m, Mtx44 out) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r][c] = m.El(r, c);
}

void MtxToMth44(Mtx in, MTH_CMat4x4& m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) m.El(r, c) = in[r][c];
    // Restores the bottom row that the 3x4 form implies.
    m.El(3, 0) = m.El(3, 1) = m.El(3, 2) = 0.0f;
    m.El(3, 3) = 1.0f;
}

void Mtx44ToMth44(Mtx44 in, MTH_CMat4x4& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.El(r, c) = in[r][c];
}

// ---- Averager -----------------------------------------------------------------------------

void MTH_CAverager::Init(float fValue, float fWindow) {
    m_fLastSample = fValue;
    // Starts as if fValue had held for the whole window. fWindow must not be zero, because the
    // next fAverager divides by it.
    m_fWeightedSum = fValue * fWindow;
    m_fWindow = fWindow;
}

float MTH_CAverager::fAverager(float fDt, float fValue, float fWindow) {
    // The window is never shorter than the step, so the weight w - fDt of the old average cannot
    // turn negative; a step as long as the window replaces the average entirely.
    const float w = fDt > fWindow ? fDt : fWindow;
    // Divides by the window the sum was built with, so the caller may pass a different one each
    // time.
    const float oldAverage = m_fWeightedSum / m_fWindow;
    // The step counts with the mean of its two end samples. After Init(10, 1), a call with fDt =
    // 0.25, value 20 and window 1 gives 10 * 0.75 + 0.25 * 15 = 11.25.
    m_fWeightedSum = oldAverage * (w - fDt) + fDt * (m_fLastSample + fValue) / 2.0f;
    m_fLastSample = fValue;
    m_fWindow = w;
    return m_fWeightedSum / w;
}

/*
 * Splits an affine matrix into translation, rotation, scale and the rotation of the axes along
 * which the scale acts. DecompAffine reads the translation and sends the 3 x 3 part through
 * PolarDecomp, which gives an orthogonal factor and a symmetric stretch. SpectralDecomp
 * diagonalises the stretch, and Snuggle reorders its axes to keep their rotation small. The
 * constructor then tidies scales close to one or close to uniform. Input or results that are not
 * finite leave identity parts.
 */
#include "animation/core/matrixdecomposer.h"

#include <cmath>

#include "animation/core/kmath.h"

namespace KCore {

typedef MatrixDecomposer::HMatrix HMatrix;
typedef TQuaternion<float> Quat;

const HMatrix MatrixDecomposer::IdentityMatrix = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

namespace {

enum { X, Y, Z, W };

void Copy4(HMatrix out, const HMatrix in) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = in[i][j];
}
void Transpose3(HMatrix out, const HMatrix in) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = in[j][i];
}
// Fourth row and column of the identity.
void Pad(HMatrix a) {
    a[W][X] = a[X][W] = a[W][Y] = a[Y][W] = a[W][Z] = a[Z][W] = 0.0f;
    a[W][W] = 1.0f;
}
// ab = a b on the 3 x 3 parts.
void Mult3(const HMatrix a, const HMatrix b, HMatrix ab) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ab[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}
float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Cross(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
// The transpose of the inverse times the determinant.
void AdjointTranspose(const HMatrix m, HMatrix madjT) {
    // Each row is the cross product of the other two in cyclic order, so row 0 of m dotted with
    // madjT[0] is the determinant, as PolarDecomp uses it.
    Cross(m[1], m[2], madjT[0]);
    Cross(m[2], m[0], madjT[1]);
    Cross(m[0], m[1], madjT[2]);
}
// One-norm (column sums) with `columns`, infinity norm (row sums) without.
float Norm(const HMatrix m, bool columns) {
    float max = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float sum = columns ? std::fabs(m[0][i]) + std::fabs(m[1][i]) + std::fabs(m[2][i])
                                  : std::fabs(m[i][0]) + std::fabs(m[i][1]) + std::fabs(m[i][2]);
        if (max < sum) max = sum;
    }
    return max;
}
float NormOne(const HMatrix m) { return Norm(m, true); }
float NormInf(const HMatrix m) { return Norm(m, false); }

// u for the Householder reflection that zeroes all of v but its last component.
void MakeReflector(const float* v, float* u) {
    // v and u may be the same array, as in the calls below, because the length is taken before u
    // is written. v must not be zero.
    float s = std::sqrt(Dot(v, v));
    u[0] = v[0];
    u[1] = v[1];
    // Adding the length with the sign of v[2] avoids cancellation.
    u[2] = v[2] + (v[2] < 0.0f ? -s : s);
    // A squared length of 2 saves the factor 2 in the reflections. For v = (0, 0, 3), u becomes
    // (0, 0, sqrt(2)) and v reflects to (0, 0, -3).
    s = std::sqrt(2.0f / Dot(u, u));
    u[0] *= s;
    u[1] *= s;
    u[2] *= s;
}
void ReflectCols(HMatrix m, const float* u) {
    for (int i = 0; i < 3; ++i) {
        const float s = u[0] * m[0][i] + u[1] * m[1][i] + u[2] * m[2][i];
        for (int j = 0; j < 3; ++j) m[j][i] -= u[j] * s;
    }
}
void ReflectRows(HMatrix m, const float* u) {
    for (int i = 0; i < 3; ++i) {
        const float s = Dot(u, m[i]);
        for (int j = 0; j < 3; ++j) m[i][j] -= u[j] * s;
    }
}

void SwapK(float* a, int i, int j) {
    a[3] = a[i];
    a[i] = a[j];
    a[j] = a[3];
}
// Turns (1, 2, 3) into (2, 3, 1) when left is set and into (3, 1, 2) otherwise; a[3] is scratch
// space.
void CycleK(float* a, bool left) {
    if (left) {
        a[3] = a[0]; a[0] = a[1]; a[1] = a[2]; a[2] = a[3];
    } else {
        a[3] = a[2]; a[2] = a[1]; a[1] = a[0]; a[0] = a[3];
    }
}
float Signed(bool negative, float v) { return negative ? -v : v; }

bool IsFinite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
bool IsFinite(const TVector3<float>& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

MatrixDecomposer::MatrixDecomposer(const TMatrix<float>& matrix) {
    SetIdentityParts();
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(matrix.m[i])) return;
    HMatrix a;
    // The working matrices are for column vectors, so the input is transposed and its translation
    // lands in column W.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) a[r][c] = matrix.m[4 * c + r];
    DecompAffine(a);
    if (!IsFinite(mRotation) || !IsFinite(mScaleRotation) || !IsFinite(mScale) || !IsFinite(mTranslation)) {
        // The round count survives the reset and still tells how long the iteration ran.
        const unsigned int rounds = mPolarRounds;
        SetIdentityParts();
        mPolarRounds = rounds;
        return;
    }
    const float e = Math::epsilon;
    const float dx = mScale.x - 1.0f, dy = mScale.y - 1.0f, dz = mScale.z - 1.0f;
    // Compares the squared distance from (1, 1, 1): a scale of (1.002, 1, 1) gives 0.000004 and
    // snaps to one, while (1.01, 1, 1) gives 0.0001 and stays.
    if (dx * dx + dy * dy + dz * dz <= e) {
        mScale = TVector3<float>(1.0f, 1.0f, 1.0f);
        mScaleRotation = Quat();
    } else {
        const float xy = mScale.x - mScale.y, xz = mScale.x - mScale.z;
        // A uniform scale acts the same along any axes, so their rotation carries nothing and is
        // dropped.
        if (xy * xy <= e && xz * xz <= e) mScaleRotation = Quat();
    }
}

void MatrixDecomposer::SetIdentityParts() {
    mRotation = Quat();
    mScaleRotation = Quat();
    mScale = TVector3<float>(1.0f, 1.0f, 1.0f);
    mTranslation = TVector3<float>();
    mSign = 1.0f;
    mPolarRounds = 0;
}

TQuaternion<float> MatrixDecomposer::QuatFromMatrix(const HMatrix mat) {
    // Divides by a large component: w when the trace is not negative, else the one of the largest
    // diagonal element.
    Quat q;
    const float tr = mat[X][X] + mat[Y][Y] + mat[Z][Z];
    if (tr >= 0.0f) {
        float s = std::sqrt(tr + mat[W][W]);
        q.w = s * 0.5f;
        s = 0.5f / s;
        q.x = (mat[Z][Y] - mat[Y][Z]) * s;
        q.y = (mat[X][Z] - mat[Z][X]) * s;
        q.z = (mat[Y][X] - mat[X][Y]) * s;
    } else {
        // h ends up at the largest diagonal element; j and k follow it cyclically, so one set of
        // formulas serves all three axes.
        int h = X;
        if (mat[Y][Y] > mat[X][X]) h = Y;
        if (mat[Z][Z] > mat[h][h]) h = Z;
        const int i = h, j = (h + 1) % 3, k = (h + 2) % 3;
        float* qa[3] = {&q.x, &q.y, &q.z};
        float s = std::sqrt((mat[i][i] - (mat[j][j] + mat[k][k])) + mat[W][W]);
        *qa[i] = s * 0.5f;
        s = 0.5f / s;
        *qa[j] = (mat[i][j] + mat[j][i]) * s;
        *qa[k] = (mat[k][i] + mat[i][k]) * s;
        q.w = (mat[k][j] - mat[j][k]) * s;
    }
    if (mat[W][W] != 1.0f) q = q * (1.0f / std::sqrt(mat[W][W]));
    return q;
}

int MatrixDecomposer::FindMaxCol(const HMatrix m) {
    float max = 0.0f;
    // Stays -1 when no element exceeds 0, which the callers take as a sign of lower rank.
    int col = -1;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const float a = std::fabs(m[i][j]);
            if (a > max) {
                max = a;
                col = j;
            }
        }
    return col;
}

// Finds an orthogonal factor for rank 1 or 0 and overwrites m. Two reflections reduce m to the
// single element m[2][2], whose factor is its sign. The same reflections applied to q carry that
// answer back, since a reflection is its own inverse.
void MatrixDecomposer::DoRank1(HMatrix m, HMatrix q) {
    Copy4(q, IdentityMatrix);
    const int col = FindMaxCol(m);
    if (col < 0) return;  // rank 0
    float v1[3] = {m[0][col], m[1][col], m[2][col]};
    MakeReflector(v1, v1);
    ReflectCols(m, v1);
    float v2[3] = {m[2][0], m[2][1], m[2][2]};
    MakeReflector(v2, v2);
    ReflectRows(m, v2);
    if (m[2][2] < 0.0f) q[2][2] = -1.0f;
    ReflectCols(q, v1);
    ReflectRows(q, v2);
}

// Finds an orthogonal factor for rank 2, also overwriting m. A non-zero column of madjT is
// perpendicular to the columns of m, so reflecting it onto the last axis clears row 2 of m; the
// cross product of the remaining rows clears column 2 likewise. That leaves a 2 x 2 block to solve
// directly.
void MatrixDecomposer::DoRank2(HMatrix m, HMatrix madjT, HMatrix q) {
    const int col = FindMaxCol(madjT);
    if (col < 0) {  // rank below 2
        DoRank1(m, q);
        return;
    }
    float v1[3] = {madjT[0][col], madjT[1][col], madjT[2][col]};
    MakeReflector(v1, v1);
    ReflectCols(m, v1);
    float v2[3];
    Cross(m[0], m[1], v2);
    MakeReflector(v2, v2);
    ReflectRows(m, v2);
    const float w = m[0][0], x = m[0][1], y = m[1][0], z = m[1][1];
    float c, s, d;
    // A positive determinant of the block gives a rotation, otherwise a reflection. With x = y = 0
    // and w = 2, z = 3 gives the diagonal (1, 1) and z = -3 gives (1, -1).
    if (w * z > x * y) {
        c = z + w;
        s = y - x;
        d = std::sqrt(c * c + s * s);
        c /= d;
        s /= d;
        q[0][0] = q[1][1] = c;
        q[0][1] = -(q[1][0] = s);
    } else {
        c = z - w;
        s = y + x;
        d = std::sqrt(c * c + s * s);
        c /= d;
        s /= d;
        q[0][0] = -(q[1][1] = c);
        q[0][1] = q[1][0] = s;
    }
    q[0][2] = q[2][0] = q[1][2] = q[2][1] = 0.0f;
    q[2][2] = 1.0f;
    Pad(q);
    ReflectCols(q, v1);
    ReflectRows(q, v2);
}

// Factors m into q times a symmetric s by repeatedly averaging the iterate with its inverse
// transpose. For m twice the identity, round one has gamma 0.5, g1 0.25 and g2 0.125, so the
// diagonal becomes 0.25 * 2 + 0.125 * 4 = 1; round two changes nothing and ends the loop.
float MatrixDecomposer::PolarDecomp(const HMatrix m, HMatrix q, HMatrix s) {
    const double kTolerance = 1.0e-6;
    HMatrix mk, madjTk, ek;
    float det;
    Transpose3(mk, m);
    float mOne = NormOne(mk), mInf = NormInf(mk), eOne;
    mPolarRounds = 0;
    do {
        ++mPolarRounds;
        AdjointTranspose(mk, madjTk);
        det = Dot(mk[0], madjTk[0]);
        if (det == 0.0f) {
            // The published routine writes the factor over the iterate it reads; a separate matrix
            // keeps the rank-1 path working on the iterate rather than on the identity.
            HMatrix factor;
            DoRank2(mk, madjTk, factor);
            Copy4(mk, factor);
            break;
        }
        const float adjOne = NormOne(madjTk), adjInf = NormInf(madjTk);
        const float gamma = std::sqrt(std::sqrt((adjOne * adjInf) / (mOne * mInf)) / std::fabs(det));
        const float g1 = gamma * 0.5f, g2 = 0.5f / (gamma * det);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                ek[i][j] = mk[i][j];
                mk[i][j] = g1 * mk[i][j] + g2 * madjTk[i][j];
                ek[i][j] -= mk[i][j];
            }
        eOne = NormOne(ek);
        mOne = NormOne(mk);
        mInf = NormInf(mk);
    } while (mPolarRounds < kMaxPolarRounds && eOne > mOne * kTolerance);
    Transpose3(q, mk);
    Pad(q);
    Mult3(mk, m, s);
    Pad(s);
    // Averaging removes rounding differences between mirrored elements, of which SpectralDecomp
    // reads just one.
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j) s[i][j] = s[j][i] = 0.5f * (s[i][j] + s[j][i]);
    // Belongs to the last iterate rather than to m (1, not 8, for twice the identity);
    // DecompAffine uses only its sign.
    return det;
}

// Diagonalises the symmetric s by Jacobi rotations, each clearing one off-diagonal element; the
// columns of u become the axes. u starts as the identity and is only ever rotated, so
// QuatFromMatrix can take it.
TVector4<float> MatrixDecomposer::SpectralDecomp(const HMatrix s, HMatrix u) {
    static const int kNext[3] = {Y, Z, X};
    float diag[3] = {s[X][X], s[Y][Y], s[Z][Z]};
    float offD[3] = {s[Y][Z], s[Z][X], s[X][Y]};  // by the omitted index
    Copy4(u, IdentityMatrix);
    for (int sweep = 20; sweep > 0; --sweep) {
        const float sm = std::fabs(offD[X]) + std::fabs(offD[Y]) + std::fabs(offD[Z]);
        if (sm == 0.0f) break;
        for (int i = Z; i >= X; --i) {
            const int p = kNext[i], q = kNext[p];
            const float fabsOffDi = std::fabs(offD[i]);
            const float g = 100.0f * fabsOffDi;
            if (!(fabsOffDi > 0.0f)) continue;
            const float h = diag[q] - diag[p];
            const float fabsh = std::fabs(h);
            float t;
            // Holds when the element is negligible beside h; theta would then be huge and its
            // square might overflow.
            if (fabsh + g == fabsh) {
                t = offD[i] / h;
            } else {
                const float theta = 0.5f * h / offD[i];
                // Taking the smaller root keeps the turn within 45 degrees. Diagonal values 2 and
                // 2 with 1 off the diagonal give theta 0 and t 1, and become 1 and 3.
                t = 1.0f / (std::fabs(theta) + std::sqrt(theta * theta + 1.0f));
                if (theta < 0.0f) t = -t;
            }
            const float c = 1.0f / std::sqrt(t * t + 1.0f), sn = t * c;
            const float tau = sn / (c + 1.0f), ta = t * offD[i];
            offD[i] = 0.0f;
            diag[p] -= ta;
            diag[q] += ta;
            const float offDq = offD[q];
            offD[q] -= sn * (offD[p] + tau * offD[q]);
            offD[p] += sn * (offDq - tau * offD[p]);
            for (int j = Z; j >= X; --j) {
                const float a = u[j][p], b = u[j][q];
                u[j][p] -= sn * (b + tau * a);
                u[j][q] += sn * (a - tau * b);
            }
        }
    }
    return TVector4<float>(diag[X], diag[Y], diag[Z], 1.0f);
}

// Returns the rotation p that brings q * p close to no rotation, and reorders k to match.
TQuaternion<float> MatrixDecomposer::Snuggle(Quat q, TVector4<float>* k) {
    const float h = Math::sqrtHalf;
    float ka[4] = {k->x, k->y, k->z, 0.0f};
    int turn = -1;
    // turn is the axis whose value differs from the two equal ones, W when all three are equal and
    // -1 when all differ. Two equal values leave the angle within their plane free to choose.
    if (ka[X] == ka[Y])
        turn = ka[X] == ka[Z] ? W : Z;
    else if (ka[X] == ka[Z])
        turn = Y;
    else if (ka[Y] == ka[Z])
        turn = X;
    Quat p;
    if (turn >= 0) {
        static const Quat qxtoz(0, h, 0, h), qytoz(h, 0, 0, h), qppmm(0.5f, 0.5f, -0.5f, -0.5f),
            qpppp(0.5f, 0.5f, 0.5f, 0.5f), qmpmm(-0.5f, 0.5f, -0.5f, -0.5f), qpppm(0.5f, 0.5f, 0.5f, -0.5f),
            q0001(0, 0, 0, 1), q1000(1, 0, 0, 0);
        Quat qtoz;
        switch (turn) {
            default: return q.Conjugate();  // all three equal: any rotation will do
            case X: q = q * (qtoz = qxtoz); SwapK(ka, X, Z); break;
            case Y: q = q * (qtoz = qytoz); SwapK(ka, Y, Z); break;
            case Z: qtoz = q0001; break;
        }
        q = q.Conjugate();
        float mag[3] = {q.z * q.z + q.w * q.w - 0.5f, q.x * q.z - q.y * q.w, q.y * q.z + q.x * q.w};
        bool neg[3];
        for (int i = 0; i < 3; ++i)
            if ((neg[i] = mag[i] < 0.0f)) mag[i] = -mag[i];
        int win;
        if (mag[0] > mag[1])
            win = mag[0] > mag[2] ? 0 : 2;
        else
            win = mag[1] > mag[2] ? 1 : 2;
        switch (win) {
            case 0: p = neg[0] ? q1000 : q0001; break;
            case 1: p = neg[1] ? qppmm : qpppp; CycleK(ka, false); break;
            default: p = neg[2] ? qmpmm : qpppm; CycleK(ka, true); break;
        }
        const Quat qp = q * p;
        // mag[win] is not negative here, so t is at least about 0.707 and can be divided by.
        const float t = std::sqrt(mag[win] + 0.5f);
        p = p * Quat(0.0f, 0.0f, -qp.z / t, qp.w / t);
        p = qtoz * p.Conjugate();
    } else {
        float qa[4] = {q.x, q.y, q.z, q.w}, pa[4] = {0, 0, 0, 0};
        bool neg[4];
        unsigned int par = 0;
        for (int i = 0; i < 4; ++i) {
            if ((neg[i] = qa[i] < 0.0f)) qa[i] = -qa[i];
            par ^= neg[i] ? 1u : 0u;
        }
        // The two largest components, indices in hi and lo.
        unsigned int lo = qa[0] > qa[1] ? 0 : 1, hi = qa[2] > qa[3] ? 2 : 3;
        if (qa[lo] > qa[hi]) {
            if (qa[lo ^ 1] > qa[hi]) {
                hi = lo;
                lo ^= 1;
            } else {
                const unsigned int t = hi;
                hi = lo;
                lo = t;
            }
        } else if (qa[hi ^ 1] > qa[lo]) {
            lo = hi ^ 1;
        }
        // These measure how close q is to axis-permuting rotations with four, two or one non-zero
        // components; the largest wins. Magnitudes (0, 0, 0.6, 0.8) give 0.7, 0.99 and 0.8, so a
        // quarter turn about z is chosen.
        const float all = (qa[0] + qa[1] + qa[2] + qa[3]) * 0.5f;
        const float two = (qa[hi] + qa[lo]) * h;
        const float big = qa[hi];
        if (all > two) {
            if (all > big) {
                for (int i = 0; i < 4; ++i) pa[i] = Signed(neg[i], 0.5f);
                CycleK(ka, par != 0);
            } else {
                pa[hi] = Signed(neg[hi], 1.0f);
            }
        } else if (two > big) {
            pa[hi] = Signed(neg[hi], h);
            pa[lo] = Signed(neg[lo], h);
            if (lo > hi) {
                const unsigned int t = hi;
                hi = lo;
                lo = t;
            }
            if (hi == W) {
                static const unsigned int kAfter[3] = {1, 2, 0};
                // With W in the pair, the turn is about axis lo and the other two values trade
                // places: lo = 2 gives hi = 0 and lo = 3 - 0 - 2 = 1.
                hi = kAfter[lo];
                lo = 3 - hi - lo;
            }
            SwapK(ka, static_cast<int>(hi), static_cast<int>(lo));
        } else {
            pa[hi] = Signed(neg[hi], 1.0f);
        }
        p = Quat(-pa[0], -pa[1], -pa[2], pa[3]);
    }
    k->x = ka[X];
    k->y = ka[Y];
    k->z = ka[Z];
    return p;
}

void MatrixDecomposer::DecompAffine(const HMatrix a) {
    HMatrix q, s, u;
    mTranslation = TVector3<float>(a[X][W], a[Y][W], a[Z][W]);
    const float det = PolarDecomp(a, q, s);
    // Negating all three axes turns a mirroring factor into a rotation, and the sign moves to the
    // scale. A matrix with diagonal (-1, 1, 1) ends as rotation (1, -1, -1) and scale (-1, -1,
    // -1).
    if (det < 0.0f) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) q[i][j] = -q[i][j];
        mSign = -1.0f;
    } else {
        mSign = 1.0f;
    }
    mRotation = QuatFromMatrix(q);
    TVector4<float> k = SpectralDecomp(s, u);
    mScaleRotation = QuatFromMatrix(u);
    const Quat p = Snuggle(mScaleRotation, &k);
    mScaleRotation = mScaleRotation * p;
    // k is read after Snuggle, which may have reordered it.
    mScale = TVector3<float>(k.x * mSign, k.y * mSign, k.z * mSign);
}

}  // namespace KCore

/*
 * Checks the console matrix, vector and quaternion helpers, the engine's own maths types, the
 * table-driven sine and square root, and the time-weighted averager. Hand-worked cases pin down
 * edge behaviour such as singular input, zero lengths and outputs that alias inputs. The
 * cross-checks then feed seeded random data both to the code under test and to a double-precision
 * reference, and compare the two through Diff. Conversion helpers bring both storage layouts, rows
 * for the console and columns for the engine, into one reference form, so a mistake there would
 * affect many tests at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "foundation/fastmath.h"
#include "foundation/maths.h"
#include "sdk/mtx/mtx.h"
#include "tests/support/maths_ref.h"

namespace {

// About eight times the float epsilon of 1.2e-7, which leaves room for a few rounding steps. Diff
// makes it relative for results larger than 1.
constexpr double kTol = 1e-6;

// ---- Helpers: the console matrices as reference matrices (both are row/column as written) ----

using V3 = mref::Vec3<double>;
using V4 = mref::Vec4<double>;
using M3 = mref::Mat3<double>;
using M4 = mref::Mat4<double>;
using Q = mref::Quat<double>;

// A 3x4 matrix has no bottom row, so the copy starts from the identity and keeps (0, 0, 0, 1)
// there. That makes products and inverses of the 4x4 copy match the affine ones.
M4 ToRef(const Mtx m) {
    M4 e = mref::Identity<double, 4>();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) e(r, c) = m[r][c];
    return e;
}

M4 ToRef44(const Mtx44 m) {
    M4 e;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) e(r, c) = m[r][c];
    return e;
}

V3 ToRef(const Vec& v) { return {{{v.x}, {v.y}, {v.z}}}; }
V3 ToRef(const MTH_CPoint3& v) { return {{{v.x}, {v.y}, {v.z}}}; }
V4 ToRef(const MTH_CPoint4& q) { return {{{q.x}, {q.y}, {q.z}, {q.w}}}; }
// Gives quaternions the order x, y, z, w as a vector so that Diff can compare them. A quaternion
// and its negative count as different here, although they turn alike.
V4 Coeffs(const Q& q) { return {{{q.x}, {q.y}, {q.z}, {q.w}}}; }

// The engine matrix: element (r, c) is float 4c + r.
M4 ToRef(const MTH_CMat4x4& m) {
    M4 e;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) e(r, c) = m.m[4 * c + r];
    return e;
}

// Narrows to float, so the engine matrix may differ slightly from its source. The cross-check
// converts the result back with ToRef before using it as a reference, which keeps this rounding
// out of the measured error.
MTH_CMat4x4 FromRef(const M4& e) {
    MTH_CMat4x4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[4 * c + r] = static_cast<float>(e(r, c));
    return m;
}

M3 TopLeft(const M4& m) {
    M3 t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t(r, c) = m(r, c);
    return t;
}

// Drops w without dividing by it, which is right only where w is 1, as after an affine transform.
V3 Head(const V4& v) { return {{{v(0)}, {v(1)}, {v(2)}}}; }

template <int R, int C>
bool operator==(const mref::Mat<double, R, C>& a, const mref::Mat<double, R, C>& b) {
    // Exact comparison over the R * C elements as one run of doubles. It suits constants such as
    // the zero quaternion, not computed results.
    return std::equal(&a.a[0][0], &a.a[0][0] + R * C, &b.a[0][0]);
}

// The engine's degree factor, so that the reference turns by the same angle.
double Radians(float degrees) { return degrees * static_cast<double>(0.0174533f); }

// Largest absolute difference, relative to the size of the reference where that exceeds 1.
template <int R, int C>
double Diff(const mref::Mat<double, R, C>& a, const mref::Mat<double, R, C>& ref) {
    // For example, an error of 0.0001 where the largest reference element is 200 gives 5e-7 and
    // passes kTol, while the same error on elements below 1 gives 0.0001 and fails.
    double diff = 0.0, size = 0.0;
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
            diff = std::max(diff, std::fabs(a(r, c) - ref(r, c)));
            size = std::max(size, std::fabs(ref(r, c)));
        }
    return diff / std::max(1.0, size);
}

// Random test data with a fixed seed.
class Draw {
public:
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_gen); }
    // Braced initialisers are evaluated left to right, so x, y and z are drawn in that order and
    // the data is repeatable.
    Vec V(float lo = -1.0f, float hi = 1.0f) { return {Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi)}; }
    Vec Unit() {
        Vec v;
        // Vectors shorter than 0.1 are drawn again, since normalising a tiny vector would magnify
        // its rounding error.
        do v = V(); while (PSVECMag(&v) < 0.1f);
        PSVECNormalize(&v, &v);
        return v;
    }
    // A well-conditioned affine matrix: rotation, scale in 0.5..2, translation in -10..10.
    void Affine(Mtx m) {
        // Each row of the rotation gets its own scale, so the matrix rotates first and scales
        // afterwards. With scales between 0.5 and 2 the 3x3 part cannot come near singular, which
        // the inverse comparison depends on.
        Quaternion q;
        Vec axis = Unit();
        C_QUATRotAxisRad(&q, &axis, Uniform(-3.0f, 3.0f));
        const M3 rot = mref::RotationMatrix(Q{q.x, q.y, q.z, q.w});
        for (int r = 0; r < 3; ++r) {
            const float s = Uniform(0.5f, 2.0f);
            for (int c = 0; c < 3; ++c) m[r][c] = static_cast<float>(rot(r, c)) * s;
            m[r][3] = Uniform(-10.0f, 10.0f);
        }
    }
    // Nothing keeps these matrices invertible. They serve for products and transposes; the engine
    // cross-check adjusts one before inverting it.
    void Any44(Mtx44 m) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m[r][c] = Uniform(-2.0f, 2.0f);
    }

private:
    // Each Draw starts from the same seed, so a test repeats its data on every run. Adding a draw
    // in the middle of a test shifts the values that follow it.
    std::mt19937 m_gen{20260111u};
};

// Applies a 4x4 projection to an eye-space point and divides by w.
V3 Project(const Mtx44 p, double x, double y, double z) {
    // For the frustum matrices h(3) is -z, the distance in front of the eye, and for the
    // orthographic ones it is 1. A point at the eye would therefore divide by zero under a
    // frustum.
    const V4 h = mref::Mul(ToRef44(p), V4{{{x}, {y}, {z}, {1.0}}});
    return {{{h(0) / h(3)}, {h(1) / h(3)}, {h(2) / h(3)}}};
}

// ---- Console helpers: projections ----------------------------------------------------------

// Each projection maps its near rectangle to x, y = -1..1 at depth -1 and its far plane to
// depth 0, with the eye looking down -Z.
TEST(MtxProjection, NearRectangleToUnitSquareAtMinusOneFarPlaneToZero) {
    struct Case {
        const char* name;
        int kind;  // 0 frustum, 1 perspective, 2 ortho
        float t, b, l, r, n, f;
    };
    // Half of the 60 degree field of view. The top edge of the near rectangle is the near distance
    // times this tangent, 25 * 0.577 = 14.4.
    const float tan30 = std::tan(30.0f * 3.14159265f / 180.0f);
    const Case cases[] = {
        {"symmetric frustum", 0, 1, -1, -1, 1, 1, 101},
        {"off-centre frustum", 0, 2, -0.5f, -3, 1, 2, 50},
        {"perspective 60 deg, 4:3", 1, 25 * tan30, -25 * tan30, -25 * tan30 * 4 / 3, 25 * tan30 * 4 / 3, 25, 250000},
        {"screen ortho", 2, 0, 480, 0, 640, 0, 1},
        {"off-centre ortho", 2, 5, -1, -2, 7, 10, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mtx44 m;
        if (c.kind == 0) C_MTXFrustum(m, c.t, c.b, c.l, c.r, c.n, c.f);
        // The perspective call takes only the near and far distances from the case. The four edges
        // serve as the expected rectangle, which ties the angle and aspect ratio to an equivalent
        // frustum.
        if (c.kind == 1) C_MTXPerspective(m, 60.0f, 4.0f / 3.0f, c.n, c.f);
        if (c.kind == 2) C_MTXOrtho(m, c.t, c.b, c.l, c.r, c.n, c.f);
        const V3 lb = Project(m, c.l, c.b, -c.n);
        const V3 rt = Project(m, c.r, c.t, -c.n);
        EXPECT_NEAR(lb(0), -1.0, 1e-5);
        EXPECT_NEAR(lb(1), -1.0, 1e-5);
        EXPECT_NEAR(lb(2), -1.0, 1e-5);
        EXPECT_NEAR(rt(0), 1.0, 1e-5);
        EXPECT_NEAR(rt(1), 1.0, 1e-5);
        EXPECT_NEAR(rt(2), -1.0, 1e-5);
        // A point of the far plane inside the volume.
        const double k = c.kind == 2 ? 1.0 : c.f / c.n;
        // A frustum widens in proportion to distance, so its centre line is scaled by f / n. In
        // the off-centre case that is 50 / 2 = 25, and the near centre x of -1 becomes -25. An
        // orthographic volume does not widen.
        const V3 far = Project(m, k * (c.l + c.r) / 2, k * (c.b + c.t) / 2, -c.f);
        EXPECT_NEAR(far(0), 0.0, 1e-5);
        EXPECT_NEAR(far(1), 0.0, 1e-5);
        EXPECT_NEAR(far(2), 0.0, 1e-5);
    }
}

TEST(MtxProjection, FrustumAndOrthoElements) {
    Mtx44 f;
    C_MTXFrustum(f, 1, -1, -1, 1, 1, 101);
    // With near 1 and far 101 the depth row is -1/100 and -101/100. At z = -1 that gives (0.01 -
    // 1.01) / 1 = -1, and at z = -101 it gives 0.
    const float want[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -0.01f, -1.01f}, {0, 0, -1, 0}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(f[r][c], want[r][c]) << r << "," << c;

    // The 2-D screen projection of the system screens: y runs down from the top.
    Mtx44 o;
    C_MTXOrtho(o, 0, 480, 0, 640, 0, 1);
    const V3 topLeft = Project(o, 0, 0, 0);
    EXPECT_NEAR(topLeft(0), -1.0, 1e-6);
    EXPECT_NEAR(topLeft(1), 1.0, 1e-6);
    EXPECT_NEAR(topLeft(2), -1.0, 1e-6);
    // The bottom row ends in 1 with no z term, so w stays 1 and depth causes no shrinking.
    EXPECT_EQ(o[3][3], 1.0f);
    EXPECT_EQ(o[3][2], 0.0f);
}

// ---- Console helpers: 3x4 matrices ------------------------------------------------------------

TEST(Mtx, InverseOfSingularMatrixFailsAndLeavesTheOutput) {
    // The second row is twice the first in the 3x3 part. The last column, 4 and 5, does not follow
    // that pattern, but translation has no influence on whether an inverse exists.
    Mtx singular = {{1, 2, 3, 4}, {2, 4, 6, 5}, {0, 1, 0, 6}};
    Mtx out;
    // Fills the output with known values so that a partial write by the failing inverse would
    // show.
    PSMTXTrans(out, 7, 8, 9);
    Mtx before;
    std::memcpy(before, out, sizeof(Mtx));
    EXPECT_EQ(PSMTXInverse(singular, out), 0u);
    EXPECT_EQ(std::memcmp(out, before, sizeof(Mtx)), 0);

    Mtx scale;
    PSMTXScale(scale, 2, 4, 0.5f);
    EXPECT_EQ(MTXInverse(scale, out), 1u);
    EXPECT_FLOAT_EQ(out[0][0], 0.5f);
    EXPECT_FLOAT_EQ(out[1][1], 0.25f);
    EXPECT_FLOAT_EQ(out[2][2], 2.0f);
}

TEST(Mtx, TransposeClearsTheTranslation) {
    Mtx m = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    // Input and output are the same matrix, so this also covers a transpose that must not
    // overwrite elements it has yet to read.
    PSMTXTranspose(m, m);
    const Mtx want = {{1, 5, 9, 0}, {2, 6, 10, 0}, {3, 7, 11, 0}};
    EXPECT_EQ(std::memcmp(m, want, sizeof(Mtx)), 0);
}

// op(in, out) run with out a separate object and with out the input itself gives the same.
template <class T, class Op>
void ExpectSameInPlace(const T& in, Op op) {
    // For matrices T is deduced as an array type, so these are real arrays and not pointers, and
    // sizeof(T) covers every element. The bytes must match exactly, because both calls perform the
    // same arithmetic.
    T apart, same;
    op(in, apart);
    std::memcpy(&same, &in, sizeof(T));
    op(same, same);
    EXPECT_EQ(std::memcmp(&apart, &same, sizeof(T)), 0);
}

TEST(Mtx, OutputsMayBeTheInputs) {
    Draw d;
    Mtx a, b;
    d.Affine(a);
    d.Affine(b);
    // Each operand takes a turn at sharing storage with the output while the other stays fixed. A
    // product that is safe for its left input could still spoil its right one.
    ExpectSameInPlace(a, [&](const Mtx in, Mtx out) { PSMTXConcat(in, b, out); });
    ExpectSameInPlace(b, [&](const Mtx in, Mtx out) { PSMTXConcat(a, in, out); });
    ExpectSameInPlace(a, [&](const Mtx in, Mtx out) { PSMTXInverse(in, out); });
    ExpectSameInPlace(a, [&](const Mtx in, Mtx out) { PSMTXTranspose(in, out); });
    Mtx44 p, q;
    d.Any44(p);
    d.Any44(q);
    ExpectSameInPlace(p, [&](const Mtx44 in, Mtx44 out) { PSMTX44Concat(in, q, out); });
    ExpectSameInPlace(q, [&](const Mtx44 in, Mtx44 out) { PSMTX44Concat(p, in, out); });
    ExpectSameInPlace(p, [&](const Mtx44 in, Mtx44 out) { PSMTX44Transpose(in, out); });
    const Vec w = d.V();
    ExpectSameInPlace(d.V(), [&](const Vec& in, Vec& out) { PSVECCrossProduct(&in, &w, &out); });
    ExpectSameInPlace(d.V(), [&](const Vec& in, Vec& out) { PSVECCrossProduct(&w, &in, &out); });
    ExpectSameInPlace(d.V(), [&](const Vec& in, Vec& out) { PSMTXMultVec(a, &in, &out); });
    ExpectSameInPlace(d.V(), [&](const Vec& in, Vec& out) { PSMTXMultVecSR(a, &in, &out); });
}

TEST(Mtx, LookAtPutsTheEyeAtTheOriginLookingDownMinusZ) {
    const Point3d eye = {100, -200, 50};
    // The offset from the eye is (30, 40, 0), whose length is 50, so the target must land at z =
    // -50.
    const Point3d target = {130, -160, 50};  // 50 away
    const Vec up = {0.2f, 0, 1};              // not perpendicular to the view direction
    Mtx v;
    C_MTXLookAt(v, &eye, &up, &target);
    Vec p;
    MTXMultVec(v, &eye, &p);
    EXPECT_NEAR(mref::Norm(ToRef(p)), 0.0, 1e-4);
    MTXMultVec(v, &target, &p);
    EXPECT_NEAR(p.x, 0.0f, 1e-4);
    EXPECT_NEAR(p.y, 0.0f, 1e-4);
    EXPECT_NEAR(p.z, -50.0f, 1e-4);
    // The up direction points up the screen and not sideways.
    Vec upOnScreen;
    MTXMultVecSR(v, &up, &upOnScreen);
    EXPECT_GT(upOnScreen.y, 0.0f);
    // The screen's sideways axis is perpendicular to both the view direction and up, so up has no
    // sideways part even when it is tilted.
    EXPECT_NEAR(upOnScreen.x, 0.0f, 1e-6);
    // The rotation part is orthonormal.
    const M3 r = TopLeft(ToRef(v));
    // A matrix times its transpose is the identity exactly when its rows are of unit length and
    // mutually perpendicular.
    EXPECT_LT(Diff(mref::Mul(r, mref::Transpose(r)), mref::Identity<double, 3>()), kTol);
}

TEST(MtxStack, PushCopiesPopReturnsThePreviousTopAndTheStackStaysInItsStorage) {
    Mtx storage[4];
    // The stack is told it has three entries while the storage holds four. The filled fourth entry
    // reveals a push that runs past the end.
    std::memset(storage, 0x7F, sizeof(storage));  // entry 3 lies outside the stack
    Mtx sentinel;
    std::memcpy(sentinel, storage[3], sizeof(Mtx));
    MtxStack s;
    // The caller supplies the storage, and the base is set before MTXInitStack is called.
    s.stackBase = storage[0];
    MTXInitStack(&s, 3);
    EXPECT_EQ(MTXGetStackPtr(&s), nullptr);
    EXPECT_EQ(MTXPop(&s), nullptr);

    Mtx m[4];
    for (int i = 0; i < 4; ++i) PSMTXTrans(m[i], static_cast<float>(i), 0, 0);
    EXPECT_EQ(MTXPush(&s, m[0]), storage[0]);
    EXPECT_EQ(MTXPush(&s, m[1]), storage[1]);
    EXPECT_EQ(MTXPush(&s, m[2]), storage[2]);
    EXPECT_EQ(MTXPush(&s, m[3]), nullptr);  // full
    EXPECT_EQ(std::memcmp(storage[3], sentinel, sizeof(Mtx)), 0);
    // The x translation marks which matrix is on top. It still reads 2, so the refused fourth push
    // changed neither the top nor its contents.
    EXPECT_EQ(MTXGetStackPtr(&s)[0][3], 2.0f);

    PSMTXIdentity(m[2]);  // the stack holds copies
    EXPECT_EQ(MTXGetStackPtr(&s)[0][3], 2.0f);
    // Pop returns the entry that is now on top, not the one removed. With three entries the first
    // pop therefore gives storage[1], and removing the last entry gives null.
    EXPECT_EQ(MTXPop(&s), storage[1]);
    EXPECT_EQ(MTXPop(&s), storage[0]);
    EXPECT_EQ(MTXPop(&s), nullptr);
    EXPECT_EQ(MTXGetStackPtr(&s), nullptr);
    // Running empty does not wear the stack out: the next push starts again in the first slot.
    EXPECT_EQ(MTXPush(&s, m[1]), storage[0]);
}

// ---- Console helpers: quaternions ----------------------------------------------------------

TEST(Quat, NormalizeAndAxisRotation) {
    // (0, 3, 0, 4) has length 5 and becomes (0, 0.6, 0, 0.8). Lengths of zero or below 0.00001
    // give four zeros instead of a division by almost nothing; the third case has length
    // 0.0000014.
    struct Case {
        Quaternion q;
        Quaternion want;
    };
    const Case cases[] = {
        {{0, 3, 0, 4}, {0, 0.6f, 0, 0.8f}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{0.000001f, 0, 0, 0.000001f}, {0, 0, 0, 0}},  // shorter than 0.00001
    };
    for (const Case& c : cases) {
        Quaternion u;
        PSQUATNormalize(&c.q, &u);
        EXPECT_FLOAT_EQ(u.x, c.want.x);
        EXPECT_FLOAT_EQ(u.y, c.want.y);
        EXPECT_FLOAT_EQ(u.z, c.want.z);
        EXPECT_FLOAT_EQ(u.w, c.want.w);
    }
    // The axis need not be of unit length.
    Quaternion r;
    const Vec axis = {0, 0, 5};
    // A quaternion holds half the angle, so a quarter-turn gives sin 45 = cos 45 = sqrt(0.5). The
    // axis length of 5 must drop out.
    C_QUATRotAxisRad(&r, &axis, 3.14159265f / 2);
    EXPECT_NEAR(r.x, 0.0f, 1e-7);
    EXPECT_NEAR(r.z, std::sqrt(0.5f), 1e-7);
    EXPECT_NEAR(r.w, std::sqrt(0.5f), 1e-7);
}

// ---- Cross-check of the console helpers against the reference -------------------------------------

TEST(MtxCrossCheck, HelpersAgreeWithTheReference) {
    Draw d;
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        Mtx a, b, m;
        d.Affine(a);
        d.Affine(b);
        const M4 ea = ToRef(a), eb = ToRef(b);
        PSMTXConcat(a, b, m);
        EXPECT_LT(Diff(ToRef(m), mref::Mul(ea, eb)), kTol);
        // Ends the test on failure, because a failed inverse leaves m untouched and the next
        // comparison would then look at the old product.
        ASSERT_EQ(PSMTXInverse(a, m), 1u);
        EXPECT_LT(Diff(ToRef(m), mref::Inverse(ea)), kTol);
        PSMTXTranspose(a, m);
        // Starting from the identity leaves the last column without translation, as PSMTXTranspose
        // does.
        M4 et = mref::Identity<double, 4>();
        const M3 t = mref::Transpose(TopLeft(ea));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) et(r, c) = t(r, c);
        EXPECT_LT(Diff(ToRef(m), et), kTol);

        Vec v = d.V(-10, 10), w = d.V(-10, 10), out;
        const V3 ev = ToRef(v);
        PSMTXMultVec(a, &v, &out);
        // The 1 in the fourth component applies the translation. The SR form below leaves it out
        // and uses only the 3x3 part.
        EXPECT_LT(Diff(ToRef(out), Head(mref::Mul(ea, V4{{{ev(0)}, {ev(1)}, {ev(2)}, {1.0}}}))), kTol);
        PSMTXMultVecSR(a, &v, &out);
        EXPECT_LT(Diff(ToRef(out), mref::Mul(TopLeft(ea), ev)), kTol);

        Mtx44 p, q, pq;
        d.Any44(p);
        d.Any44(q);
        PSMTX44Concat(p, q, pq);
        EXPECT_LT(Diff(ToRef44(pq), mref::Mul(ToRef44(p), ToRef44(q))), kTol);
        PSMTX44Transpose(p, pq);
        EXPECT_LT(Diff(ToRef44(pq), mref::Transpose(ToRef44(p))), kTol);

        // Vector operations on components of -1..1, so that the tolerance stays absolute.
        v = d.V();
        w = d.V();
        const V3 uv = ToRef(v), uw = ToRef(w);
        PSVECCrossProduct(&v, &w, &out);
        EXPECT_LT(Diff(ToRef(out), mref::Cross(uv, uw)), kTol);
        EXPECT_NEAR(PSVECDotProduct(&v, &w), mref::Dot(uv, uw), kTol);
        EXPECT_NEAR(PSVECMag(&v), mref::Norm(uv), kTol);
        PSVECNormalize(&v, &out);
        EXPECT_LT(Diff(ToRef(out), mref::Normalized(uv)), kTol);

        const Vec axis = d.V();
        // Angles up to 6 give half-angles up to 3, where w is negative. The coefficients are
        // compared without a change of sign, so the helper must keep the sign too.
        const float angle = d.Uniform(-6.0f, 6.0f);
        Quaternion r;
        C_QUATRotAxisRad(&r, &axis, angle);
        const Q er = mref::AxisAngle<double>(angle, mref::Normalized(ToRef(axis)));
        EXPECT_LT(Diff(V4{{{r.x}, {r.y}, {r.z}, {r.w}}}, Coeffs(er)), kTol);
    }
}

// ---- Engine types: matrices -------------------------------------------------------------------

TEST(Mth44, FrustumElements) {
    MTH_CMat4x4 f;
    // The arguments are field of view, near, far and aspect ratio. At 90 degrees the half-angle
    // tangent is 1, hence the ones at floats 0 and 5. Columns are stored one after another, so
    // float 14 is row 2, column 3 and float 11 is row 3, column 2.
    f.Frustum(90, 1, 101, 1);
    for (int k = 0; k < 16; ++k) {
        float want = 0.0f;
        if (k == 0 || k == 5) want = 1.0f;
        if (k == 10) want = -0.01f;
        if (k == 14) want = -1.01f;
        if (k == 11) want = -1.0f;
        EXPECT_FLOAT_EQ(f.m[k], want) << "float " << k;
    }
    // The same projection as the graphics library builds, transposed.
    Mtx44 gx, converted;
    C_MTXPerspective(gx, 60, 1.5f, 25, 250000);
    f.Frustum(60, 25, 250000, 1.5f);
    Mth44ToMtx44(f, converted);
    EXPECT_LT(Diff(ToRef44(converted), ToRef44(gx)), kTol);
}

TEST(Mth44, InverseOfASingularMatrixIsNotFinite) {
    MTH_CMat4x4 singular, out;
    // The zero scale along y makes the determinant zero. Unlike PSMTXInverse, this inverse reports
    // no failure, and a caller can recognise the case only by infinities or NaNs in the result.
    singular.Scale(MTH_CPoint3(1, 0, 2));
    singular.Inverse(out);
    int nonFinite = 0;
    for (float f : out.m) nonFinite += !std::isfinite(f);
    EXPECT_GT(nonFinite, 0);
}

TEST(Mth44, InverseMayWriteIntoItsOwnMatrix) {
    MTH_CMat4x4 a, inv;
    a.RotateZ(30);
    // Float 12 is the x translation, so the inverse has more than a plain transpose to work out.
    a.m[12] = 5;
    a.Inverse(inv);
    a.Inverse(a);
    EXPECT_EQ(std::memcmp(a.m, inv.m, sizeof(a.m)), 0);
}

TEST(Mth44, PointTransforms) {
    MTH_CMat4x4 m;
    m.Frustum(60, 1, 100, 1);  // bottom row not (0, 0, 0, 1)
    m.m[12] = 7;
    const MTH_CPoint3 p(1, 2, -3);
    MTH_CPoint3 out(9, 9, 9);
    // This call requires a bottom row of (0, 0, 0, 1). The frustum has (0, 0, -1, 0), so the
    // output keeps its earlier nines.
    m.MultAffineVec3t(p, out);
    EXPECT_EQ(out.x, 9.0f);
    EXPECT_EQ(out.y, 9.0f);
    EXPECT_EQ(out.z, 9.0f);
    m.MultVec3(p, out);  // bottom row ignored
    // Only the first row counts: m[0] * 1 plus the translation 7, because the y and z terms of
    // this frustum are zero.
    EXPECT_FLOAT_EQ(out.x, m.m[0] * 1 + 7);
    EXPECT_FLOAT_EQ(out.z, m.m[10] * -3 + m.m[14]);

    MTH_CMat4x4 t, r;
    t.Translate(MTH_CPoint3(10, 20, 30));
    r.RotateZ(90);
    MTH_CMat4x4 tr = t * r;  // rotate, then translate
    MTH_CPoint3 q(1, 0, 0);
    // The rotation takes (1, 0, 0) to (0, 1, 0), and the translation then gives (10, 21, 30). The
    // opposite order would turn the translation as well.
    tr.MultAffineVec3t(q, q);  // in and out the same object
    EXPECT_NEAR(q.x, 10.0f, 1e-5);
    EXPECT_NEAR(q.y, 21.0f, 1e-5);
    EXPECT_NEAR(q.z, 30.0f, 1e-5);
    MTH_CPoint3 col;
    tr.GetCol3(&col);
    EXPECT_EQ(col.y, 20.0f);
    // The transposed 3x3 product turns it back.
    tr.Mult3x3Vec3t(MTH_CPoint3(0, 1, 0), q);
    // For a rotation the transpose equals the inverse, so (0, 1, 0) returns to (1, 0, 0). The
    // translation of 10, 20, 30 plays no part.
    EXPECT_NEAR(q.x, 1.0f, 1e-6);
    EXPECT_NEAR(q.y, 0.0f, 1e-6);

    tr.Concat(tr);  // the argument may be the matrix itself
    // Evaluated from the left as ((t * r) * t) * r, while Concat squares the finished product. The
    // results are compared byte for byte.
    MTH_CMat4x4 twice = t * r * t * r;
    EXPECT_EQ(std::memcmp(tr.m, twice.m, sizeof(tr.m)), 0);
}

// The engine matrix and the graphics library's transform a point alike after conversion.
TEST(Mth44, ConversionsKeepTheTransformation) {
    MTH_CMat4x4 m, back;
    MTH_CPoint3 axis(0, 0.6f, 0.8f);
    // The axis (0, 0.6, 0.8) already has length 1. A tilted axis and three different translations
    // make a swapped row or column show up.
    m.Rotate(axis, 40);
    m.m[12] = 1;
    m.m[13] = -2;
    m.m[14] = 3;
    Mtx gx;
    Mth44ToMtx(m, gx);
    const MTH_CPoint3 p(4, 5, 6);
    MTH_CPoint3 engine;
    m.MultVec3(p, engine);
    const Vec v = {4, 5, 6};
    Vec platform;
    PSMTXMultVec(gx, &v, &platform);
    EXPECT_FLOAT_EQ(engine.x, platform.x);
    EXPECT_FLOAT_EQ(engine.y, platform.y);
    EXPECT_FLOAT_EQ(engine.z, platform.z);

    m.m[3] = 0.5f;  // the 3x4 form drops the bottom row...
    Mth44ToMtx(m, gx);
    MtxToMth44(gx, back);
    // Float 3 is row 3, column 0. Its 0.5 has no place in a 3x4 matrix, so the way back restores
    // (0, 0, 0, 1).
    EXPECT_EQ(back.m[3], 0.0f);
    EXPECT_EQ(back.m[15], 1.0f);
    EXPECT_EQ(back.m[13], -2.0f);
    Mtx44 gx44;  // ...the 4x4 form keeps it
    Mth44ToMtx44(m, gx44);
    EXPECT_EQ(gx44[3][0], 0.5f);
    EXPECT_EQ(gx44[1][3], -2.0f);
    Mtx44ToMth44(gx44, back);
    EXPECT_EQ(std::memcmp(back.m, m.m, sizeof(m.m)), 0);
}

TEST(Mth33, RotateAboutOneAxis) {
    struct Case {
        char axis;
        MTH_CPoint3 in, want;
    };
    // Positive angles follow the right-hand rule: x turns y into z, y turns z into x, and z turns
    // x into y. Each letter appears in both cases, since either must work.
    const Case cases[] = {
        {'x', {0, 1, 0}, {0, 0, 1}}, {'X', {0, 0, 1}, {0, -1, 0}}, {'y', {0, 0, 1}, {1, 0, 0}},
        {'Y', {1, 0, 0}, {0, 0, -1}}, {'z', {1, 0, 0}, {0, 1, 0}}, {'Z', {0, 1, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        MTH_CMat3x3 m;
        m.Rotate(c.axis, 90);
        MTH_CPoint3 in = c.in, out;
        m.MultVec3(in, out);
        EXPECT_NEAR(out.x, c.want.x, 1e-6);
        EXPECT_NEAR(out.y, c.want.y, 1e-6);
        EXPECT_NEAR(out.z, c.want.z, 1e-6);
    }
    MTH_CMat3x3 m;
    for (int i = 0; i < 9; ++i) m.m[i] = static_cast<float>(i);
    // An unknown axis letter must leave the matrix as it was. The values 0 to 8 would expose a
    // reset to the identity.
    m.Rotate('w', 90);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m.m[i], static_cast<float>(i));
}

// ---- Engine types: quaternions -----------------------------------------------------------------

TEST(MthQuaternion, FromMatrix) {
    // A half-turn has w = 0, so deriving the other components by dividing by w would fail. The
    // three half-turns make x, y and z the largest component in turn, and the identity does so for
    // w. In the tie, w and x are both sqrt(0.5).
    struct Case {
        const char* name;
        float m[9];  // rows of the upper 3x3
        MTH_CPoint4 want;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0, 1}},
        {"half-turn about Y", {-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 1, 0, 0}},
        {"half-turn about X", {1, 0, 0, 0, -1, 0, 0, 0, -1}, {1, 0, 0, 0}},
        {"half-turn about Z", {-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 1, 0}},
        {"quarter-turn about X (tie of w and x)", {1, 0, 0, 0, 0, -1, 0, 1, 0}, {h, 0, 0, h}},
        {"quarter-turn about Z, clockwise", {0, 1, 0, -1, 0, 0, 0, 0, 1}, {0, 0, -h, h}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MTH_CMat4x4 m;
        m.Identity();
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col) m.El(r, col) = c.m[3 * r + col];
        // The nines show whether FromMatrix writes all four components.
        MTH_Quaternion q(9, 9, 9, 9);
        q.FromMatrix(m);
        EXPECT_NEAR(q.x, c.want.x, 1e-6);
        EXPECT_NEAR(q.y, c.want.y, 1e-6);
        EXPECT_NEAR(q.z, c.want.z, 1e-6);
        EXPECT_NEAR(q.w, c.want.w, 1e-6);
    }
}

// Lengths do not matter, and a zero vector gives the identity. Opposite vectors have a zero cross
// product and so no axis of their own: up is used if given, else (1, 0, 0) x from, else Y when
// from lies along X. For from = (0, 0, 1) the fallback axis is (0, -1, 0).
TEST(MthQuaternion, VectorRotations) {
    struct Case {
        const char* name;
        MTH_CPoint3 from, to, up;
        MTH_CPoint4 want;
    };
    const float h = std::sqrt(0.5f);
    // The half-turn is by 3.141592 radians: w = cos(3.141592 / 2), not 0.
    const float halfTurnW = std::cos(3.141592f / 2.0f);
    const Case cases[] = {
        {"equal", {0, 2, 0}, {0, 5, 0}, {0, 0, 0}, {0, 0, 0, 1}},
        {"zero from", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}},
        {"zero to", {0, 0, 3}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}},
        {"quarter-turn", {1, 0, 0}, {0, 3, 0}, {0, 0, 0}, {0, 0, h, h}},
        {"opposite, no up: about Y", {1, 0, 0}, {-1, 0, 0}, {0, 0, 0}, {0, 1, 0, halfTurnW}},
        {"opposite, no up: about (1,0,0) x from", {0, 0, 1}, {0, 0, -1}, {0, 0, 0}, {0, -1, 0, halfTurnW}},
        {"opposite, about up (not unit)", {0, 1, 0}, {0, -1, 0}, {0, 0, 4}, {0, 0, 1, halfTurnW}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MTH_CPoint3 from = c.from, to = c.to;
        MTH_Quaternion q;
        MTH_Quaternion& r = q.roGetVectorRotations(from, to, c.up);
        // The call returns the object itself, so the result can be used directly without a copy.
        EXPECT_EQ(&r, &q);
        EXPECT_NEAR(q.x, c.want.x, 1e-6);
        EXPECT_NEAR(q.y, c.want.y, 1e-6);
        EXPECT_NEAR(q.z, c.want.z, 1e-6);
        EXPECT_NEAR(q.w, c.want.w, 1e-6);
    }
}

// A fresh quaternion does not stand for a rotation. Code that needs no turn has to start from
// Unitary instead.
TEST(MthQuaternion, DefaultIsZeroNotIdentity) {
    MTH_Quaternion q;
    EXPECT_TRUE(ToRef(q) == (V4{{{0}, {0}, {0}, {0}}}));
    EXPECT_TRUE(ToRef(MTH_Quaternion::Unitary) == (V4{{{0}, {0}, {0}, {1}}}));
}

// ---- Engine types: plane, rectangle, points -----------------------------------------------------

TEST(MthPlane, CreateFromVectors) {
    // The normal is a x b scaled to unit length, and the distance is minus its dot product with
    // the point. For the floor that is -(0 * 7 + 0 * 7 + 1 * 2) = -2. Parallel or zero directions
    // give a zero normal and distance, yet the point is still stored.
    struct Case {
        const char* name;
        MTH_CPoint3 a, b, point, normal;
        float distance;
    };
    const Case cases[] = {
        {"floor at height 2", {3, 0, 0}, {0, 5, 0}, {7, 7, 2}, {0, 0, 1}, -2},
        {"wall x = -4", {0, 1, 0}, {0, 0, 1}, {-4, 1, 1}, {1, 0, 0}, 4},
        {"parallel directions", {1, 2, 3}, {2, 4, 6}, {5, 5, 5}, {0, 0, 0}, 0},
        {"zero direction", {0, 0, 0}, {0, 1, 0}, {5, 5, 5}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MTH_CPlane plane;
        MTH_CPoint3 a = c.a, b = c.b, p = c.point;
        plane.CreateFromVectors(a, b, p);
        EXPECT_FLOAT_EQ(plane.normal.x, c.normal.x);
        EXPECT_FLOAT_EQ(plane.normal.y, c.normal.y);
        EXPECT_FLOAT_EQ(plane.normal.z, c.normal.z);
        EXPECT_FLOAT_EQ(plane.distance, c.distance);
        EXPECT_EQ(plane.point.x, c.point.x);
    }
}

TEST(MthValues, RectanglePointsAndConstants) {
    E3D_CRect r;
    // The last two arguments are width and height, so right is 10 + 100 and bottom is 20 + 50.
    r.Set(10, 20, 100, 50);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(r.bottom, 70);

    // (1, 2) + (1, 1) - (0, 1) = (2, 2), and times 3 that is (6, 6).
    const MTH_CPoint2 p = (MTH_CPoint2(1, 2) + MTH_CPoint2::One - MTH_CPoint2::Y) * 3;
    EXPECT_EQ(p.x, 6.0f);
    EXPECT_EQ(p.y, 6.0f);
    const MTH_CPoint3 d = MTH_CPoint3(1, 2, 3) - MTH_CPoint3::roY() + MTH_CPoint3::roZ() + MTH_CPoint3::roZero();
    EXPECT_TRUE(ToRef(d) == (V3{{{1}, {1}, {4}}}));
    EXPECT_TRUE(ToRef(MTH_CPoint3::gsoX) == (V3{{{1}, {0}, {0}}}));
    EXPECT_TRUE(ToRef(MTH_CPoint4::W) == (V4{{{0}, {0}, {0}, {1}}}));

    // The length is sqrt(1 + 4 + 4 + 16) = 5, so w takes part in it like the other components.
    MTH_CPoint4 q(1, 2, 2, 4);
    q.Unit();
    EXPECT_FLOAT_EQ(q.x, 0.2f);
    EXPECT_FLOAT_EQ(q.w, 0.8f);
}

// ---- Cross-check of the engine types against the reference ----------------------------------------------

TEST(MthCrossCheck, MatricesAndQuaternionsAgreeWithTheReference) {
    Draw d;
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        // Products and inverses of general (well-conditioned) matrices.
        Mtx44 g1, g2;
        d.Any44(g1);
        d.Any44(g2);
        M4 a = ToRef44(g1);
        // Halving brings the elements into -1..1, and adding 2 lifts the diagonal to 1..3. This
        // moves the matrix away from singular, so the inverse can be held to kTol.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) a(r, c) = a(r, c) / 2 + (r == c ? 2.0 : 0.0);
        const M4 b = ToRef44(g2);
        MTH_CMat4x4 ma = FromRef(a), mb = FromRef(b), out;
        EXPECT_LT(Diff(ToRef(ma * mb), mref::Mul(ToRef(ma), ToRef(mb))), kTol);
        ma.Inverse(out);
        EXPECT_LT(Diff(ToRef(out), mref::Inverse(ToRef(ma))), kTol);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                // Collects the nine elements outside row r and column c. mr and mc advance only
                // for kept rows and columns, so they stay in 0..2. The cofactor is this
                // determinant with its sign flipped where r + c is odd.
                M3 minor;
                for (int rr = 0, mr = 0; rr < 4; ++rr) {
                    if (rr == r) continue;
                    for (int cc = 0, mc = 0; cc < 4; ++cc)
                        if (cc != c) minor(mr, mc++) = ToRef(ma)(rr, cc);
                    ++mr;
                }
                EXPECT_NEAR(ma.fCofactor(r, c), ((r + c) % 2 ? -1 : 1) * mref::Determinant(minor), 1e-5);
            }
        MTH_CPoint4 p(d.Uniform(-1, 1), d.Uniform(-1, 1), d.Uniform(-1, 1), d.Uniform(-1, 1)), p4;
        // Here w is a random number and not 1, so the fourth column and the bottom row both count.
        mb.MultVec4(p, p4);
        EXPECT_LT(Diff(ToRef(p4), mref::Mul(ToRef(mb), ToRef(p))), kTol);

        // Rotations about an axis and from a quaternion.
        const Vec axisV = d.Unit();
        MTH_CPoint3 axis(axisV.x, axisV.y, axisV.z);
        const float degrees = d.Uniform(-180, 180);
        MTH_CMat4x4 rot;
        rot.Rotate(axis, degrees);
        M4 want = mref::Identity<double, 4>();
        // The reference angle goes through Radians, because a more exact degree factor would show
        // up as an error of the engine.
        const M3 aa = mref::AxisAngleMatrix(Radians(degrees), ToRef(axis));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) want(r, c) = aa(r, c);
        EXPECT_LT(Diff(ToRef(rot), want), kTol);

        const Q eq = mref::AxisAngle(Radians(degrees), ToRef(axis));
        MTH_Quaternion q(static_cast<float>(eq.x), static_cast<float>(eq.y), static_cast<float>(eq.z),
                         static_cast<float>(eq.w));
        MTH_CMat4x4 qm;
        qm.Quaternion(q.x, q.y, q.z, q.w);
        EXPECT_LT(Diff(ToRef(qm), want), kTol);
        // Back from the matrix: the same rotation with w >= 0.
        MTH_Quaternion back;
        back.FromMatrix(qm);
        // Both signs of a quaternion build the same matrix, so the original sign cannot be
        // recovered. The reference is brought to w >= 0 before its coefficients are compared.
        const V4 canonical = eq.w < 0 ? V4{{{-eq.x}, {-eq.y}, {-eq.z}, {-eq.w}}} : Coeffs(eq);
        EXPECT_LT(Diff(ToRef(back), canonical), kTol);

        // Hamilton product and rotation of a vector.
        const Vec axis2 = d.Unit();
        const Q eq2 = mref::AxisAngle<double>(d.Uniform(-3, 3), ToRef(axis2));
        const MTH_Quaternion q2(static_cast<float>(eq2.x), static_cast<float>(eq2.y), static_cast<float>(eq2.z),
                                static_cast<float>(eq2.w));
        // The order of the factors matters, since rotations about different axes do not commute.
        EXPECT_LT(Diff(ToRef(q * q2), Coeffs(mref::Mul(eq, eq2))), kTol);
        const Vec vv = d.V();
        const MTH_CPoint3 v(vv.x, vv.y, vv.z);
        EXPECT_LT(Diff(ToRef(q * v), mref::Rotate(eq, ToRef(v))), kTol);

        // Shortest rotation between two directions (of any length).
        const Vec f = d.V(), t = d.V();
        MTH_CPoint3 from(f.x, f.y, f.z), to(t.x, t.y, t.z);
        MTH_Quaternion arc;
        // The up vector matters only for opposite directions, so passing zero is enough for these
        // draws.
        arc.roGetVectorRotations(from, to, MTH_CPoint3::roZero());
        const Q earc = mref::FromTwoVectors(ToRef(from), ToRef(to));
        EXPECT_LT(Diff(ToRef(arc), Coeffs(earc)), kTol);
    }
}

// ---- Table sine, cosine and square root ----------------------------------------------------------

TEST(FastTrig, SineAndCosineReadTheNearestEntry) {
    const float pi = 3.14159265f;
    struct Case {
        const char* name;
        float (*fn)(float);
        float x;
        float want;
    };
    // Neighbouring entries are pi / 4096 apart and entry 8192 stands for 0, so pi / 2 is 2048
    // entries further on, at 10240. The whole table runs from -2 pi at entry 0 to 2 pi at entry
    // 16384. Arguments too large to reduce must still give an index within these ends, although
    // the result is then no real sine.
    const Case cases[] = {
        {"sin 0 (entry 8192)", fSin, 0.0f, f4PISINTABLE[8192]},
        {"sin pi/2 (entry 10240)", fSin, pi / 2, 1.0f},
        {"sin -pi/2 (entry 6144)", fSin, -pi / 2, -1.0f},
        {"cos 0", fCos, 0.0f, 1.0f},
        {"cos pi", fCos, pi, -1.0f},
        {"sin 7pi/2, several turns", fSin, 7 * pi / 2, -1.0f},
        {"huge positive argument stays in the table", fSin, 3.0e38f, f4PISINTABLE[16384]},
        {"huge negative argument stays in the table", fSin, -3.0e38f, f4PISINTABLE[0]},
        {"infinity stays in the table", fSin, INFINITY, f4PISINTABLE[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact equality is meant: the functions return a table entry as it stands, with no
        // interpolation.
        EXPECT_EQ(c.fn(c.x), c.want);
    }
    EXPECT_EQ(f4PISINTABLE[8192], 0.0f);
    EXPECT_EQ(f4PISINTABLE[2048], 1.0f);
    EXPECT_EQ(f4PISINTABLE[6144], -1.0f);
}

// Within half a table step of the runtime's sine and cosine over ordinary arguments.
TEST(FastTrig, AgreesWithTheRuntimeWithinHalfAStep) {
    // The nearest entry is at most half a step away from the argument. Sine and cosine never
    // change faster than their argument, so the value is off by no more than that either.
    const double halfStep = 3.14159265358979 / 8192;
    for (float x = -20.0f; x <= 20.0f; x += 0.001f) {
        ASSERT_NEAR(fSin(x), std::sin(static_cast<double>(x)), halfStep + 1e-6) << x;
        ASSERT_NEAR(fCos(x), std::cos(static_cast<double>(x)), halfStep + 1e-6) << x;
    }
}

TEST(FastSqrt, KnownValuesAndAccuracy) {
    EXPECT_EQ(fSqrt(4.0f), 2.0f);
    EXPECT_EQ(fSqrt(1.0f), 1.0f);
    EXPECT_EQ(fSqrt(0.0f), 0.0f);
    EXPECT_EQ(fSqrt(0.25f), 0.5f);
    EXPECT_NEAR(fSqrt(2.0f), 1.41421f, 1e-5);
    // Zero needs its own entry in the table for fSqrt(0) to come out as exactly 0.
    EXPECT_EQ(gfSqrtTab[32768], 0.0f);
    // Within 2^-16 relative of the runtime over positive normal floats of every exponent.
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
    // With a mantissa from 1 to 2, these exponents cover the normal floats and leave out the
    // denormals, for which no accuracy is tested.
    std::uniform_int_distribution<int> exponent(-126, 127);
    for (int i = 0; i < 100000; ++i) {
        const float x = std::ldexp(mantissa(gen), exponent(gen));
        // The tolerance scales with the root, which makes the bound relative and equally strict
        // for tiny and huge values.
        ASSERT_NEAR(fSqrt(x), std::sqrt(x), std::sqrt(x) / 65536.0f) << x;
    }
}

// ---- Averager -------------------------------------------------------------------------------

TEST(Averager, TimeWeightedAverage) {
    MTH_CAverager a;
    EXPECT_EQ(a.m_fWindow, 1.0f);
    // Starts with an average of 10, which also serves as the last sample, and a window of one
    // second.
    a.Init(10, 1);
    // A frame longer than the window: the mean of the last two samples.
    EXPECT_FLOAT_EQ(a.fAverager(2.5f, 20, 1), 15.0f);
    // The window grows to the frame length, since an average cannot cover less time than the step
    // just taken.
    EXPECT_FLOAT_EQ(a.m_fWindow, 2.5f);
    // Back to a one-second window: the old average stands for 0.75 s, the trapezoid of
    // 20 and 40 for the last 0.25 s.
    EXPECT_FLOAT_EQ(a.fAverager(0.25f, 40, 1), 15.0f * 0.75f + 0.25f * 30.0f);

    // A constant input stays constant, whatever the steps.
    a.Init(3.5f, 0.1f);
    // The steps include zero and one of 0.3, longer than the 0.1 window. Neither may disturb an
    // average that already equals its input.
    for (float dt : {0.0f, 0.016f, 0.05f, 0.3f, 0.001f}) EXPECT_FLOAT_EQ(a.fAverager(dt, 3.5f, 0.1f), 3.5f);
}

}  // namespace

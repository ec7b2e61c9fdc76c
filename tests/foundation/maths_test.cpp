#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <cmath>
#include <cstring>
#include <random>

#include "sdk/mtx/mtx.h"

namespace {

constexpr double kTol = 1e-6;

// ---- Helpers: the console matrices as Eigen matrices (both are row/column as written) ------

Eigen::Matrix4d ToEigen(const Mtx m) {
    Eigen::Matrix4d e = Eigen::Matrix4d::Identity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) e(r, c) = m[r][c];
    return e;
}

Eigen::Matrix4d ToEigen44(const Mtx44 m) {
    Eigen::Matrix4d e;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) e(r, c) = m[r][c];
    return e;
}

Eigen::Vector3d ToEigen(const Vec& v) { return {v.x, v.y, v.z}; }

// Largest absolute difference, relative to the size of the reference where that exceeds 1.
double Diff(const Eigen::MatrixXd& a, const Eigen::MatrixXd& ref) {
    return (a - ref).cwiseAbs().maxCoeff() / std::max(1.0, ref.cwiseAbs().maxCoeff());
}

// Random test data with a fixed seed.
class Draw {
public:
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_gen); }
    Vec V(float lo = -1.0f, float hi = 1.0f) { return {Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi)}; }
    Vec Unit() {
        Vec v;
        do v = V(); while (PSVECMag(&v) < 0.1f);
        PSVECNormalize(&v, &v);
        return v;
    }
    // A well-conditioned affine matrix: rotation, scale in 0.5..2, translation in -10..10.
    void Affine(Mtx m) {
        Quaternion q;
        Vec axis = Unit();
        C_QUATRotAxisRad(&q, &axis, Uniform(-3.0f, 3.0f));
        Eigen::Matrix3d rot = Eigen::Quaterniond(q.w, q.x, q.y, q.z).toRotationMatrix();
        for (int r = 0; r < 3; ++r) {
            const float s = Uniform(0.5f, 2.0f);
            for (int c = 0; c < 3; ++c) m[r][c] = static_cast<float>(rot(r, c)) * s;
            m[r][3] = Uniform(-10.0f, 10.0f);
        }
    }
    void Any44(Mtx44 m) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m[r][c] = Uniform(-2.0f, 2.0f);
    }

private:
    std::mt19937 m_gen{20260111u};
};

// Applies a 4x4 projection to an eye-space point and divides by w.
Eigen::Vector3d Project(const Mtx44 p, double x, double y, double z) {
    Eigen::Vector4d h = ToEigen44(p) * Eigen::Vector4d(x, y, z, 1.0);
    return h.head<3>() / h.w();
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
        if (c.kind == 1) C_MTXPerspective(m, 60.0f, 4.0f / 3.0f, c.n, c.f);
        if (c.kind == 2) C_MTXOrtho(m, c.t, c.b, c.l, c.r, c.n, c.f);
        Eigen::Vector3d lb = Project(m, c.l, c.b, -c.n);
        Eigen::Vector3d rt = Project(m, c.r, c.t, -c.n);
        EXPECT_NEAR(lb.x(), -1.0, 1e-5);
        EXPECT_NEAR(lb.y(), -1.0, 1e-5);
        EXPECT_NEAR(lb.z(), -1.0, 1e-5);
        EXPECT_NEAR(rt.x(), 1.0, 1e-5);
        EXPECT_NEAR(rt.y(), 1.0, 1e-5);
        EXPECT_NEAR(rt.z(), -1.0, 1e-5);
        // A point of the far plane inside the volume.
        const double k = c.kind == 2 ? 1.0 : c.f / c.n;
        Eigen::Vector3d far = Project(m, k * (c.l + c.r) / 2, k * (c.b + c.t) / 2, -c.f);
        EXPECT_NEAR(far.x(), 0.0, 1e-5);
        EXPECT_NEAR(far.y(), 0.0, 1e-5);
        EXPECT_NEAR(far.z(), 0.0, 1e-5);
    }
}

TEST(MtxProjection, FrustumAndOrthoElements) {
    Mtx44 f;
    C_MTXFrustum(f, 1, -1, -1, 1, 1, 101);
    const float want[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -0.01f, -1.01f}, {0, 0, -1, 0}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(f[r][c], want[r][c]) << r << "," << c;

    // The 2-D screen projection of the system screens: y runs down from the top.
    Mtx44 o;
    C_MTXOrtho(o, 0, 480, 0, 640, 0, 1);
    Eigen::Vector3d topLeft = Project(o, 0, 0, 0);
    EXPECT_NEAR(topLeft.x(), -1.0, 1e-6);
    EXPECT_NEAR(topLeft.y(), 1.0, 1e-6);
    EXPECT_NEAR(topLeft.z(), -1.0, 1e-6);
    EXPECT_EQ(o[3][3], 1.0f);
    EXPECT_EQ(o[3][2], 0.0f);
}

// ---- Console helpers: 3x4 matrices ------------------------------------------------------------

TEST(Mtx, InverseOfSingularMatrixFailsAndLeavesTheOutput) {
    Mtx singular = {{1, 2, 3, 4}, {2, 4, 6, 5}, {0, 1, 0, 6}};
    Mtx out;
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
    PSMTXTranspose(m, m);
    const Mtx want = {{1, 5, 9, 0}, {2, 6, 10, 0}, {3, 7, 11, 0}};
    EXPECT_EQ(std::memcmp(m, want, sizeof(Mtx)), 0);
}

// op(in, out) run with out a separate object and with out the input itself gives the same.
template <class T, class Op>
void ExpectSameInPlace(const T& in, Op op) {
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
    const Point3d target = {130, -160, 50};  // 50 away
    const Vec up = {0.2f, 0, 1};              // not perpendicular to the view direction
    Mtx v;
    C_MTXLookAt(v, &eye, &up, &target);
    Vec p;
    MTXMultVec(v, &eye, &p);
    EXPECT_NEAR(ToEigen(p).norm(), 0.0, 1e-4);
    MTXMultVec(v, &target, &p);
    EXPECT_NEAR(p.x, 0.0f, 1e-4);
    EXPECT_NEAR(p.y, 0.0f, 1e-4);
    EXPECT_NEAR(p.z, -50.0f, 1e-4);
    // The up direction points up the screen and not sideways.
    Vec upOnScreen;
    MTXMultVecSR(v, &up, &upOnScreen);
    EXPECT_GT(upOnScreen.y, 0.0f);
    EXPECT_NEAR(upOnScreen.x, 0.0f, 1e-6);
    // The rotation part is orthonormal.
    Eigen::Matrix3d r = ToEigen(v).topLeftCorner<3, 3>();
    EXPECT_LT(Diff(r * r.transpose(), Eigen::Matrix3d::Identity()), kTol);
}

TEST(MtxStack, PushCopiesPopReturnsThePreviousTopAndTheStackStaysInItsStorage) {
    Mtx storage[4];
    std::memset(storage, 0x7F, sizeof(storage));  // entry 3 lies outside the stack
    Mtx sentinel;
    std::memcpy(sentinel, storage[3], sizeof(Mtx));
    MtxStack s;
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
    EXPECT_EQ(MTXGetStackPtr(&s)[0][3], 2.0f);

    PSMTXIdentity(m[2]);  // the stack holds copies
    EXPECT_EQ(MTXGetStackPtr(&s)[0][3], 2.0f);
    EXPECT_EQ(MTXPop(&s), storage[1]);
    EXPECT_EQ(MTXPop(&s), storage[0]);
    EXPECT_EQ(MTXPop(&s), nullptr);
    EXPECT_EQ(MTXGetStackPtr(&s), nullptr);
    EXPECT_EQ(MTXPush(&s, m[1]), storage[0]);
}

// ---- Console helpers: quaternions ----------------------------------------------------------

TEST(Quat, NormalizeAndAxisRotation) {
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
    C_QUATRotAxisRad(&r, &axis, 3.14159265f / 2);
    EXPECT_NEAR(r.x, 0.0f, 1e-7);
    EXPECT_NEAR(r.z, std::sqrt(0.5f), 1e-7);
    EXPECT_NEAR(r.w, std::sqrt(0.5f), 1e-7);
}

// ---- Cross-check of the console helpers against Eigen -------------------------------------

TEST(MtxCrossCheck, HelpersAgreeWithEigen) {
    Draw d;
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        Mtx a, b, m;
        d.Affine(a);
        d.Affine(b);
        const Eigen::Matrix4d ea = ToEigen(a), eb = ToEigen(b);
        PSMTXConcat(a, b, m);
        EXPECT_LT(Diff(ToEigen(m), ea * eb), kTol);
        ASSERT_EQ(PSMTXInverse(a, m), 1u);
        EXPECT_LT(Diff(ToEigen(m), ea.inverse()), kTol);
        PSMTXTranspose(a, m);
        Eigen::Matrix4d et = Eigen::Matrix4d::Identity();
        et.topLeftCorner<3, 3>() = ea.topLeftCorner<3, 3>().transpose();
        EXPECT_LT(Diff(ToEigen(m), et), kTol);

        Vec v = d.V(-10, 10), w = d.V(-10, 10), out;
        const Eigen::Vector3d ev = ToEigen(v), ew = ToEigen(w);
        PSMTXMultVec(a, &v, &out);
        EXPECT_LT(Diff(ToEigen(out), (ea * ev.homogeneous()).head<3>()), kTol);
        PSMTXMultVecSR(a, &v, &out);
        EXPECT_LT(Diff(ToEigen(out), ea.topLeftCorner<3, 3>() * ev), kTol);

        Mtx44 p, q, pq;
        d.Any44(p);
        d.Any44(q);
        PSMTX44Concat(p, q, pq);
        EXPECT_LT(Diff(ToEigen44(pq), ToEigen44(p) * ToEigen44(q)), kTol);
        PSMTX44Transpose(p, pq);
        EXPECT_LT(Diff(ToEigen44(pq), ToEigen44(p).transpose()), kTol);

        // Vector operations on components of -1..1, so that the tolerance stays absolute.
        v = d.V();
        w = d.V();
        const Eigen::Vector3d uv = ToEigen(v), uw = ToEigen(w);
        PSVECCrossProduct(&v, &w, &out);
        EXPECT_LT(Diff(ToEigen(out), uv.cross(uw)), kTol);
        EXPECT_NEAR(PSVECDotProduct(&v, &w), uv.dot(uw), kTol);
        EXPECT_NEAR(PSVECMag(&v), uv.norm(), kTol);
        PSVECNormalize(&v, &out);
        EXPECT_LT(Diff(ToEigen(out), uv.normalized()), kTol);

        const Vec axis = d.V();
        const float angle = d.Uniform(-6.0f, 6.0f);
        Quaternion r;
        C_QUATRotAxisRad(&r, &axis, angle);
        Eigen::Quaterniond er(Eigen::AngleAxisd(angle, ToEigen(axis).normalized()));
        EXPECT_LT(Diff(Eigen::Vector4d(r.x, r.y, r.z, r.w), er.coeffs()), kTol);
    }
}

}  // namespace

// The animation core library's maths types against an independent linear-algebra library. KCore
// matrices are row-major for row vectors, so a rotation matrix is the transpose of the reference's.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "animation/core/compressed.h"
#include "animation/core/matrix.h"
#include "animation/core/quaternion.h"
#include "animation/library/keytrack.h"
#include "animation/library/linearinterpolator.h"
#include "tests/support/maths_ref.h"

namespace {

typedef KCore::TQuaternion<float> Quat;
typedef KCore::TMatrix<float> Matrix;
// Absolute bound for the entries of a rotation matrix, which lie between -1 and 1; the tests on
// larger values pass wider bounds of their own.
constexpr float kTol = 2e-5f;

typedef mref::Quat<float> RefQuat;
typedef mref::Vec3<float> RefVec;

RefQuat ToRef(const Quat& q) { return {q.x, q.y, q.z, q.w}; }

// Four independent normal draws point in a uniformly distributed direction, so normalising them
// spreads the rotations evenly, with both signs of w. The order in which the four arguments are
// drawn is up to the compiler, so a seed need not give the same quaternion everywhere.
Quat RandomUnit(std::mt19937& rng) {
    std::normal_distribution<float> n(0.0f, 1.0f);
    Quat q(n(rng), n(rng), n(rng), n(rng));
    return q.Normalize();
}

// Compares the components themselves, so q and -q count as different. Callers for which the sign
// does not matter go through ExpectSameRotation.
void ExpectQuatNear(const Quat& q, const RefQuat& e, float tol, const char* what) {
    EXPECT_NEAR(q.x, e.x, tol) << what;
    EXPECT_NEAR(q.y, e.y, tol) << what;
    EXPECT_NEAR(q.z, e.z, tol) << what;
    EXPECT_NEAR(q.w, e.w, tol) << what;
}

// Equal as rotations: q or -q. The trace branch divides by sqrt(trace + 1) down to 1e-5, so
// rotations near a half turn lose a few digits in single precision.
void ExpectSameRotation(const Quat& q, const RefQuat& e, const char* what) {
    // A negative dot product means that q is nearer to -e. For q = (0, 0, 0, -1) and e = (0, 0, 0,
    // 1) it is -1, so q is negated before the comparison and passes.
    const float sign = (q.x * e.x + q.y * e.y + q.z * e.z + q.w * e.w) < 0 ? -1.0f : 1.0f;
    ExpectQuatNear(q * sign, e, 1e-3f, what);
}

// The operands are deliberately not normalised: the product formula has to hold for any length,
// not just for rotations.
TEST(KCoreMaths, QuaternionProductIsTheHamiltonProduct) {
    std::mt19937 rng(7);
    std::normal_distribution<float> n(0.0f, 2.0f);
    for (int i = 0; i < 200; ++i) {
        const Quat a(n(rng), n(rng), n(rng), n(rng)), b(n(rng), n(rng), n(rng), n(rng));
        ExpectQuatNear(a * b, mref::Mul(ToRef(a), ToRef(b)), 1e-4f, "product");
    }
}

TEST(KCoreMaths, QuaternionRotatesVectors) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-10.0f, 10.0f);
    for (int i = 0; i < 200; ++i) {
        const Quat q = RandomUnit(rng);
        const KCore::TVector3<float> v(u(rng), u(rng), u(rng));
        const KCore::TVector3<float> r = q * v;
        const RefVec e = mref::Rotate(ToRef(q), RefVec{{{v.x}, {v.y}, {v.z}}});
        EXPECT_NEAR(r.x, e(0), 1e-4f);
        EXPECT_NEAR(r.y, e(1), 1e-4f);
        EXPECT_NEAR(r.z, e(2), 1e-4f);
        // The row-vector matrix does the same.
        const KCore::TVector3<float> m = q.ToMatrix().Mul(v);
        // Both ways of rotating are held against the same reference vector, so a sign or transpose
        // error in just one of them shows up.
        EXPECT_NEAR(m.x, e(0), 1e-4f);
        EXPECT_NEAR(m.y, e(1), 1e-4f);
        EXPECT_NEAR(m.z, e(2), 1e-4f);
    }
}

TEST(KCoreMaths, ToMatrixIsTheTransposeOfTheReferences) {
    std::mt19937 rng(13);
    for (int i = 0; i < 200; ++i) {
        const Quat q = RandomUnit(rng);
        const Matrix m = q.ToMatrix();
        const mref::Mat3<float> e = mref::RotationMatrix(ToRef(q));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(m(r, c), e(c, r), kTol);
        // The fourth row and column are constants, not results of arithmetic, so they are compared
        // exactly.
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(m(3, k), 0.0f);
            EXPECT_EQ(m(k, 3), 0.0f);
        }
        EXPECT_EQ(m(3, 3), 1.0f);
    }
}

// Which way ConvertFromMatrix goes for a matrix: 0 trace, 1-3 the largest diagonal element.
int Branch(const Matrix& m) {
    // For a unit quaternion the trace plus 1 equals 4w², so the diagonal branches are reached only
    // when |w| is below about 0.0016, that is, close to a half turn.
    if (m(0, 0) + m(1, 1) + m(2, 2) + 1 > 0.00001f) return 0;
    // Ties go to the lower index: a half turn about (1, 1, 0) has the diagonal (0, 0, -1) and
    // gives 1.
    if (m(0, 0) >= m(1, 1) && m(0, 0) >= m(2, 2)) return 1;
    return m(1, 1) >= m(2, 2) ? 2 : 3;
}

TEST(KCoreMaths, ConvertFromMatrixInAllFourBranches) {
    std::mt19937 rng(17);
    int seen[4] = {};
    auto check = [&](const RefQuat& e) {
        const mref::Mat3<float> r = mref::RotationMatrix(e);
        Matrix m;
        // The indices are swapped to turn the reference's column-vector matrix into the library's
        // row-vector form.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m(i, j) = r(j, i);
        // Counted by this test's own copy of the selection rule, so Branch has to change together
        // with ConvertFromMatrix or the counts mean nothing.
        ++seen[Branch(m)];
        Quat q;
        q.ConvertFromMatrix(m);
        ExpectSameRotation(q, e, "ConvertFromMatrix");
    };
    for (int i = 0; i < 100; ++i) check(ToRef(RandomUnit(rng)));
    // Half turns (trace -1) about axes that make each diagonal element the largest.
    const RefVec axes[] = {{{{1}, {0}, {0}}},       {{{0}, {1}, {0}}},       {{{0}, {0}, {1}}},
                           {{{1}, {0.3f}, {0.2f}}}, {{{0.2f}, {1}, {0.4f}}}, {{{0.1f}, {0.3f}, {1}}}};
    // The diagonal of a half turn is 2a² - 1 for each component a of the unit axis. The axis (1,
    // 0.3, 0.2) gives about (0.77, -0.84, -0.93) and so the first diagonal branch.
    for (const RefVec& axis : axes) check(mref::AxisAngle(float(M_PI), mref::Normalized(axis)));
    // Random rotations practically always take the trace branch; without this check a diagonal
    // branch could go untested unnoticed.
    for (int b = 0; b < 4; ++b) EXPECT_GT(seen[b], 0) << "branch " << b;
}

TEST(KCoreMaths, SlerpTakesTheShorterArcLikeTheReference) {
    std::mt19937 rng(19);
    std::uniform_real_distribution<float> t01(0.0f, 1.0f);
    for (int i = 0; i < 200; ++i) {
        const Quat a = RandomUnit(rng);
        Quat b = RandomUnit(rng);
        // Negating b keeps the rotation but flips the sign of the dot product with a, so Slerp has
        // to handle both cases.
        if (i % 2) b = -b;  // opposite signs half of the time
        const float t = t01(rng);
        ExpectQuatNear(a.Slerp(b, t), mref::Slerp(ToRef(a), t, ToRef(b)), 1e-4f, "slerp");
    }
    // Nearly equal rotations fall back to the linear weights.
    const Quat a(0, 0, 0, 1), b(0, 0, 0.000001f, 1);
    // The dot product is exactly 1 here, so weights divided by the sine of the angle would be 0/0.
    // Half of 0.000001 is the expected z.
    const Quat s = a.Slerp(b, 0.5f);
    EXPECT_NEAR(s.z, 0.0000005f, 1e-9f);
}

TEST(KCoreMaths, LinearQuaternionBlendFixesTheSignAndNormalises) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> t01(0.0f, 1.0f);
    for (int i = 0; i < 100; ++i) {
        const Quat a = RandomUnit(rng);
        Quat b = RandomUnit(rng);
        if (i % 2) b = -b;
        Kinema::QuaternionKeyTrack track;
        track.SetNumKeys(2);
        track.SetKey(0, 0.0f, a);
        // With the keys at times 0 and 1, the time passed to the track is also the blend fraction.
        track.SetKey(1, 1.0f, b);
        track.SetInterpolator(new Kinema::LinearQuaternionInterpolator<KCore::TCompressedQuaternion<float, short>>());
        const float t = t01(rng);
        const Quat got = track.GetValueAtTime(t);
        // The keys as stored, blended and normalised by the reference.
        const RefQuat e0 = ToRef(track.GetKey(0).GetValue()), e1 = ToRef(track.GetKey(1).GetValue());
        // Only the second key's weight changes sign. With t = 0.25 and a negative dot product the
        // weights are 0.75 and -0.25, which blends along the shorter arc.
        const float u = e0.x * e1.x + e0.y * e1.y + e0.z * e1.z + e0.w * e1.w < 0 ? -t : t;
        const RefQuat expected = mref::Normalized(RefQuat{(1 - t) * e0.x + u * e1.x, (1 - t) * e0.y + u * e1.y,
                                                          (1 - t) * e0.z + u * e1.z, (1 - t) * e0.w + u * e1.w});
        ExpectQuatNear(got, expected, 1e-5f, "linear quaternion blend");
        EXPECT_NEAR(got.Length(), 1.0f, 1e-5f);
    }
}

TEST(KCoreMaths, MatrixInverseAndProductMatchTheReference) {
    std::mt19937 rng(29);
    std::uniform_real_distribution<float> u(-3.0f, 3.0f);
    for (int i = 0; i < 100; ++i) {
        Matrix a, b;
        mref::Mat4<float> ea, eb;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                // The last column (0, 0, 0, 1) makes a affine with its translation in row 3, while
                // b is random in all sixteen entries.
                a(r, c) = (c == 3) ? (r == 3 ? 1.0f : 0.0f) : u(rng);
                b(r, c) = u(rng);
                ea(r, c) = a(r, c);
                eb(r, c) = b(r, c);
            }
        // A nearly singular matrix magnifies rounding errors beyond the tolerance, so the whole
        // round is dropped, including its product check.
        if (std::fabs(mref::Determinant(ea)) < 0.1f) continue;
        // Inverse works in place, and a itself is still needed for the product below.
        Matrix inv = a;
        inv.Inverse();
        const mref::Mat4<float> einv = mref::Inverse(ea);
        // The bound grows with the entry: 0.001 near zero, 0.01 for an entry of 9.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(inv(r, c), einv(r, c), 1e-3f * (1 + std::fabs(einv(r, c))));
        const Matrix p = a * b;
        const mref::Mat4<float> ep = mref::Mul(ea, eb);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(p(r, c), ep(r, c), 1e-4f * (1 + std::fabs(ep(r, c))));
    }
    Matrix t;
    t.SetRotationMatrixZ(0.5f);
    // For row vectors the positive sine stands above the diagonal; a column-vector matrix would
    // have it below.
    EXPECT_FLOAT_EQ(t(0, 1), std::sin(0.5f));
    EXPECT_FLOAT_EQ(t(1, 0), -std::sin(0.5f));
    Matrix tt = t;
    tt.Transpose();
    EXPECT_FLOAT_EQ(tt(0, 1), -std::sin(0.5f));
}

TEST(KCoreMaths, NormalizingAZeroQuaternionGivesTheIdentity) {
    // The second case has a length above zero, so a test for exactly zero would not be enough:
    // dividing by 1e-9 would give (1, 0, 0, 0). NaN and infinity must not spread into the result
    // either.
    const Quat cases[] = {{0, 0, 0, 0}, {1e-9f, 0, 0, 0}, {NAN, 0, 0, 1}, {INFINITY, 0, 0, 1}};
    for (const Quat& c : cases) {
        Quat q = c;
        q.Normalize();
        EXPECT_EQ(q, Quat(0, 0, 0, 1));
    }
    // The length is 5, which gives 3/5 and 4/5.
    Quat q(0, 3, 0, 4);
    q.Normalize();
    EXPECT_FLOAT_EQ(q.y, 0.6f);
    EXPECT_FLOAT_EQ(q.w, 0.8f);
    EXPECT_EQ(Quat(0, 0, 0, 0).Inverse(), Quat(0, 0, 0, 1));
}

TEST(KCoreMaths, CompressedQuaternionTruncatesAndReadsBack) {
    const KCore::TCompressedQuaternion<float, short> c(Quat(0.7071f, 0, 0, 0.7071f));
    // 0.7071 * 32767 is about 23169.55; rounding to nearest would give 23170.
    EXPECT_EQ(c.x, 23169);
    EXPECT_EQ(c.y, 0);
    EXPECT_EQ(c.w, 23169);
    EXPECT_FLOAT_EQ(c.ToQuaternion().x, static_cast<float>(23169 * 0.000030518509448));
    const KCore::TCompressedQuaternion<float, short> neg(Quat(-0.5f, 1.0f, -1.0f, 2.0f));
    // -0.5 * 32767 is -16383.5, and dropping the fraction leaves -16383. The range is symmetric,
    // so -1 becomes -32767 and not -32768.
    EXPECT_EQ(neg.x, -16383);  // toward zero
    EXPECT_EQ(neg.y, 32767);
    EXPECT_EQ(neg.z, -32767);
    EXPECT_EQ(neg.w, 32767);  // out of range: held at the limit
    // A default-constructed value is the identity, w at full scale. The extra parentheses keep the
    // comma between the template arguments from splitting the macro's arguments.
    EXPECT_EQ((KCore::TCompressedQuaternion<float, short>().w), 32767);
}

}  // namespace

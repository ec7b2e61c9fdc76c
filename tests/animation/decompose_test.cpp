// The matrix decomposer: the pinned cases (identity, uniform scale with a translation, a mirror,
// a near-unit scale, the zero matrix, non-finite input) and the polar factors of an independent
// singular value decomposition on random, near-singular and mirrored affine matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "animation/core/matrix.h"
#include "animation/core/matrixdecomposer.h"
#include "tests/support/maths_ref.h"
#include "tests/support/test_support.h"

namespace {

typedef KCore::TMatrix<float> Matrix;
typedef KCore::TQuaternion<float> Quat;
typedef KCore::TVector3<float> Vec3;
using KCore::MatrixDecomposer;

// Compared exactly, so it suits only the cases where the decomposer must give the identity itself
// and not a result close to it.
void ExpectIdentityQuat(const Quat& q, const char* what) {
    EXPECT_EQ(q.x, 0.0f) << what;
    EXPECT_EQ(q.y, 0.0f) << what;
    EXPECT_EQ(q.z, 0.0f) << what;
    EXPECT_EQ(q.w, 1.0f) << what;
}
void ExpectVecNear(const Vec3& v, const Vec3& e, float tol, const char* what) {
    EXPECT_NEAR(v.x, e.x, tol) << what;
    EXPECT_NEAR(v.y, e.y, tol) << what;
    EXPECT_NEAR(v.z, e.z, tol) << what;
}
Matrix Scaled(const Vec3& s, const Vec3& t = Vec3()) {
    Matrix m;
    m.SetScaleMatrix(s);
    m.SetTranslation(t);
    return m;
}
// The row-vector matrix of a column-vector affine map (the transpose).
typedef mref::Mat3<double> RefMat;
typedef mref::Vec3<double> RefVec;

// Indices are swapped on the way: element (r, c) of the reference goes to (c, r), because the
// engine multiplies row vectors. The translation therefore lands in row 3.
Matrix FromRef(const RefMat& a, const RefVec& t) {
    Matrix m;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m(c, r) = static_cast<float>(a(r, c));
        m(3, r) = static_cast<float>(t(r));
    }
    return m;
}
RefMat RotationOf(const Quat& q) { return mref::RotationMatrix(mref::Quat<double>{q.x, q.y, q.z, q.w}); }
// A random rotation from a quaternion of the given components, normalised.
RefMat RandomRotation(double w, double x, double y, double z) {
    // The parameters take w first, the reference quaternion takes it last. Four normally
    // distributed components, once normalised, give rotations spread evenly over all directions.
    return mref::RotationMatrix(mref::Normalized(mref::Quat<double>{x, y, z, w}));
}
RefVec V(double x, double y, double z) { return {{{x}, {y}, {z}}}; }
RefMat Diagonal(const RefVec& d) {
    // The braces set all elements to zero, and only the diagonal is written afterwards.
    RefMat m{};
    for (int i = 0; i < 3; ++i) m(i, i) = d(i);
    return m;
}
double MaxAbs(const RefMat& m) {
    double most = 0.0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) most = std::max(most, std::fabs(m(r, c)));
    return most;
}
RefMat Minus(const RefMat& a, const RefMat& b) {
    RefMat m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m(r, c) = a(r, c) - b(r, c);
    return m;
}

TEST(MatrixDecomposer, IdentityGivesTheIdentityParts) {
    // The braces matter: with round brackets, d(Matrix()) would declare a function instead of an
    // object.
    const MatrixDecomposer d{Matrix()};
    ExpectIdentityQuat(d.GetRotation(), "rotation");
    ExpectIdentityQuat(d.GetScaleRotation(), "scale rotation");
    EXPECT_TRUE(d.GetScale() == Vec3(1, 1, 1));
    EXPECT_TRUE(d.GetTranslation() == Vec3());
    EXPECT_EQ(d.GetDeterminantSign(), 1.0f);
}

TEST(MatrixDecomposer, UniformScaleAndTranslationComeBack) {
    const MatrixDecomposer d(Scaled(Vec3(2, 2, 2), Vec3(1, 2, 3)));
    ExpectVecNear(d.GetScale(), Vec3(2, 2, 2), 1e-6f, "scale");
    ExpectIdentityQuat(d.GetScaleRotation(), "scale rotation");
    EXPECT_TRUE(d.GetTranslation() == Vec3(1, 2, 3));
    EXPECT_NEAR(d.GetRotation().w, 1.0f, 1e-6f);
    EXPECT_EQ(d.GetDeterminantSign(), 1.0f);
}

TEST(MatrixDecomposer, MirrorGivesSignMinusOneNegativeScaleAndProperRotation) {
    Matrix turn;
    turn.SetRotationMatrixZ(0.7f);
    // diag(-1,1,1) is minus diag(1,-1,-1). The minus goes into all three scale values, which is
    // why they come out as -1 and not only x, and the half turn diag(1,-1,-1) goes into the
    // rotation, which stays proper.
    const MatrixDecomposer d(Scaled(Vec3(-1, 1, 1)) * turn);
    EXPECT_EQ(d.GetDeterminantSign(), -1.0f);
    EXPECT_LT(d.GetScale().x, 0.0f);
    EXPECT_LT(d.GetScale().y, 0.0f);
    EXPECT_LT(d.GetScale().z, 0.0f);
    ExpectVecNear(d.GetScale(), Vec3(-1, -1, -1), 1e-5f, "scale");
    EXPECT_NEAR(d.GetRotation().Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(mref::Determinant(RotationOf(d.GetRotation())), 1.0, 1e-5);
}

TEST(MatrixDecomposer, NearUnitScaleIsReportedAsExactlyOne) {
    Matrix turn;
    turn.SetRotationMatrixY(0.3f);
    // Values 0.001 away from 1 still count as 1. The scale is then compared exactly, and the scale
    // rotation must be the identity too.
    const MatrixDecomposer d(Scaled(Vec3(1.001f, 0.999f, 1.001f)) * turn);
    EXPECT_TRUE(d.GetScale() == Vec3(1, 1, 1));
    ExpectIdentityQuat(d.GetScaleRotation(), "scale rotation");
}

TEST(MatrixDecomposer, ZeroMatrixTakesTheRankDeficientPathToFiniteParts) {
    Matrix zero;
    zero.Zero();
    const MatrixDecomposer d(zero);
    EXPECT_TRUE(d.GetScale() == Vec3(0, 0, 0));
    EXPECT_TRUE(d.GetTranslation() == Vec3(0, 0, 0));
    ExpectIdentityQuat(d.GetRotation(), "rotation");
    // One round of the polar iteration is enough to find that the rank is missing.
    EXPECT_EQ(d.GetPolarRounds(), 1u);
}

TEST(MatrixDecomposer, NonFiniteInputGivesTheIdentityPartsAtOnce) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (float value : bad)
        for (int element : {0, 5, 13}) {
            Matrix m = Scaled(Vec3(2, 3, 4), Vec3(5, 6, 7));
            m.m[element] = value;
            const MatrixDecomposer d(m);
            // No rounds at all: the input is tested before the iteration starts.
            EXPECT_EQ(d.GetPolarRounds(), 0u) << value << " at " << element;
            ExpectIdentityQuat(d.GetRotation(), "rotation");
            ExpectIdentityQuat(d.GetScaleRotation(), "scale rotation");
            EXPECT_TRUE(d.GetScale() == Vec3(1, 1, 1));
            EXPECT_TRUE(d.GetTranslation() == Vec3());
            EXPECT_EQ(d.GetDeterminantSign(), 1.0f);
        }
}

TEST(MatrixDecomposer, HugeElementsGiveFinitePartsWithoutHanging) {
    // Products of these elements leave the range of a float: 3e30 times 2e35 is beyond its largest
    // value, about 3.4e38. Only finite parts and a bounded number of rounds are asked for, not
    // exact values.
    const MatrixDecomposer d(Scaled(Vec3(3e30f, 1e-30f, 2e35f)));
    EXPECT_LE(d.GetPolarRounds(), MatrixDecomposer::kMaxPolarRounds);
    EXPECT_TRUE(std::isfinite(d.GetScale().x) && std::isfinite(d.GetScale().y) && std::isfinite(d.GetScale().z));
    EXPECT_TRUE(std::isfinite(d.GetRotation().w));
}

enum class Kind { Random, NearSingular, Mirrored };

// Polar factors from the singular value decomposition A = U S V^T: Q = U V^T (a proper rotation
// times the determinant's sign), stretch values S.
void CheckAgainstSvd(Kind kind, unsigned int seed) {
    // The fixed seed repeats the same matrices on each run. The standard fixes the engine's
    // sequence but not the distributions', so another standard library may give other matrices.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> stretch(0.3, 3.0), coord(-50.0, 50.0);
    std::normal_distribution<double> n(0.0, 1.0);
    unsigned int maxRounds = 0;
    for (int trial = 0; trial < 200; ++trial) {
        const RefMat turn = RandomRotation(n(rng), n(rng), n(rng), n(rng));
        const RefMat axes = RandomRotation(n(rng), n(rng), n(rng), n(rng));
        RefVec k = V(stretch(rng), stretch(rng), stretch(rng));
        // The axis that is nearly flattened changes with each trial: 0, 1, 2, then 0 again.
        if (kind == Kind::NearSingular) k(trial % 3) = 1e-3;
        // A rotation times a symmetric stretch: axes K axes^T stretches by k along the axes, and
        // turn is then the rotation factor.
        RefMat a = mref::Mul(mref::Mul(mref::Mul(turn, axes), Diagonal(k)), mref::Transpose(axes));
        // Flipping Y on the right makes the determinant negative and changes the polar factors.
        // The expected values are therefore computed from the finished matrix and not taken from
        // turn and k.
        if (kind == Kind::Mirrored) a = mref::Mul(a, Diagonal(V(1, -1, 1)));
        const RefVec t = V(coord(rng), coord(rng), coord(rng));
        const Matrix input = FromRef(a, t);
        RefMat af;  // the matrix as the decomposer sees it (single precision)
        // Swaps the indices back and picks up the rounding to float, so that the reference and the
        // decomposer start from the same values.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) af(r, c) = input(c, r);

        const MatrixDecomposer d(input);
        maxRounds = std::max(maxRounds, d.GetPolarRounds());
        double want[3];
        // The reference returns the orthogonal factor, which can be a reflection, and writes the
        // three stretch values to want.
        RefMat q = mref::PolarRotation(af, want);
        const double sign = mref::Determinant(q) < 0 ? -1.0 : 1.0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) q(r, c) *= sign;
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        EXPECT_EQ(d.GetDeterminantSign(), static_cast<float>(sign));
        // A stretch of 1e-3 magnifies errors in the rotation about a thousand times: float
        // rounding of some 1e-7 grows to about 1e-4, too much for the tighter bound.
        const double rotationTol = kind == Kind::NearSingular ? 2e-3 : 1e-4;
        EXPECT_LT(MaxAbs(Minus(RotationOf(d.GetRotation()), q)), rotationTol);

        // Multiplying by the sign takes it out of the scale again, since the reference stretch
        // values are not negative.
        double got[3] = {d.GetScale().x * sign, d.GetScale().y * sign, d.GetScale().z * sign};
        // The two methods may list the stretch values in different orders, so both are sorted.
        // Which value belongs to which axis is checked by the rebuilt matrix below.
        std::sort(got, got + 3);
        std::sort(want, want + 3);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-4 * (1.0 + want[i]));
        EXPECT_NEAR(d.GetTranslation().x, t(0), 1e-4 * (1.0 + std::fabs(t(0))));
        EXPECT_NEAR(d.GetTranslation().y, t(1), 1e-4 * (1.0 + std::fabs(t(1))));
        EXPECT_NEAR(d.GetTranslation().z, t(2), 1e-4 * (1.0 + std::fabs(t(2))));

        // A = R U diag(scale) U^T: the sign folds into the scale.
        const RefMat u = RotationOf(d.GetScaleRotation());
        const RefVec scale = V(d.GetScale().x, d.GetScale().y, d.GetScale().z);
        // Scale and scale rotation are used together in the order reported, so a value paired with
        // the wrong axis shows here. The bound grows with the largest element of the matrix.
        const RefMat rebuilt =
            mref::Mul(mref::Mul(mref::Mul(RotationOf(d.GetRotation()), u), Diagonal(scale)), mref::Transpose(u));
        EXPECT_LT(MaxAbs(Minus(rebuilt, af)), 1e-4 * (1.0 + MaxAbs(af)));
    }
    EXPECT_LT(maxRounds, 30u);
}

TEST(MatrixDecomposer, MatchesThePolarFactorsOfAnSvdOnRandomAffineMatrices) { CheckAgainstSvd(Kind::Random, 11); }
TEST(MatrixDecomposer, MatchesThePolarFactorsOfAnSvdOnNearSingularMatrices) { CheckAgainstSvd(Kind::NearSingular, 12); }
TEST(MatrixDecomposer, MatchesThePolarFactorsOfAnSvdOnMirroredMatrices) { CheckAgainstSvd(Kind::Mirrored, 13); }

TEST(DecomposeTool, PrintsThePartsOneALine) {
    const std::string tool = std::string(FC_FCTOOL) + " anim decompose ";
    // Sixteen numbers row by row, with the translation in the last row. The determinant of the 3x3
    // part is -8, so the sign is -1 and the whole mirror goes into the scale, leaving the identity
    // as rotation.
    const CommandResult mirror = RunCommand(tool + "-2 0 0 0  0 -2 0 0  0 0 -2 0  1 2 3 1");
    ASSERT_EQ(mirror.status, 0) << mirror.err;
    EXPECT_EQ(mirror.out,
              "rotation 0 0 0 1\nscale rotation 0 0 0 1\nscale -2 -2 -2\ntranslation 1 2 3\nsign -1\n");
    // "nan" counts as a number: the tool succeeds and prints the identity parts, while the "x"
    // below is refused.
    const CommandResult nan = RunCommand(tool + "nan 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1");
    ASSERT_EQ(nan.status, 0) << nan.err;
    EXPECT_EQ(nan.out, "rotation 0 0 0 1\nscale rotation 0 0 0 1\nscale 1 1 1\ntranslation 0 0 0\nsign 1\n");
    // Too few numbers, one too many, none, and a last word that is not a number. Each must give
    // status 2 and a message on the error stream, with nothing on the output.
    for (const char* args : {"1 2 3", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 5", "", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 x"}) {
        const CommandResult bad = RunCommand(tool + args);
        EXPECT_EQ(bad.status, 2) << args;
        EXPECT_TRUE(bad.out.empty()) << args;
        EXPECT_FALSE(bad.err.empty()) << args;
    }
    EXPECT_NE(RunCommand(tool + "1 2 3").err.find("takes 16 numbers (the matrix row by row), not 3"),
              std::string::npos);
}

}  // namespace

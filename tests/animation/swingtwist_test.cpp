// Swing-and-twist limits and the root solver: the pinned clamps, swings and twists built with an
// independent geometry library, the pinned roots, random cubics and quartics against the
// eigenvalues of their companion matrices, and the ellipse clamp whose quartic has no real root.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "animation/core/matrix.h"
#include "animation/core/rootsolver.h"
#include "animation/core/swingandtwist.h"
#include "tests/support/maths_ref.h"

namespace {

// Matrices here act on row vectors, the transpose of what the reference library builds, so a
// reference rotation has to pass through FromRef before it is compared or decomposed.
typedef KCore::TMatrix<float> Matrix;
typedef KCore::TVector2<float> Vec2;
using KCore::RootSolver;
using KCore::SwingAndTwist;

// Starts from the identity and then overwrites the two fields, so the clamp tests feed exact swing
// and twist values and do not depend on the decomposition.
SwingAndTwist WithSwing(float x, float y, float twist = 0.0f) {
    SwingAndTwist st{Matrix()};
    st.mSwing = Vec2(x, y);
    st.mTwist = twist;
    return st;
}

// The row-vector matrix of a column-vector rotation (the transpose).
Matrix FromRef(const mref::Mat3<float>& r) {
    // Only the 3x3 part is filled below. The fourth row and column keep the identity values of a
    // default matrix, which the tests that compare all 16 elements rely on.
    Matrix m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m(i, j) = r(j, i);
    return m;
}

// ---- Clamps -----------------------------------------------------------------------------------

TEST(SwingAndTwist, EllipseClampMovesOutsidePointsToTheNearestBorderPoint) {
    // Each case gives a swing, the semi-axes a and b, the expected swing and the expected return
    // value. The third point is inside because 0.3² + (0.2 / 0.5)² = 0.09 + 0.16 = 0.25. The
    // fourth gives exactly 1, and the border counts as inside, so the clamp must return false.
    struct Case {
        float x, y, a, b, wantX, wantY;
        bool moved;
    } cases[] = {
        {2.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true},
        {0.0f, 2.0f, 1.0f, 0.5f, 0.0f, 0.5f, true},
        {0.3f, -0.2f, 1.0f, 0.5f, 0.3f, -0.2f, false},  // inside
        {0.0f, -0.5f, 1.0f, 0.5f, 0.0f, -0.5f, false},  // on the border
        {-3.0f, 0.0f, 0.5f, 2.0f, -0.5f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SwingAndTwist st = WithSwing(c.x, c.y);
        EXPECT_EQ(st.ConstrainSwingWithEllipse(Vec2(c.a, c.b)), c.moved) << c.x << "," << c.y;
        EXPECT_NEAR(st.mSwing.x, c.wantX, 1e-5f) << c.x << "," << c.y;
        EXPECT_NEAR(st.mSwing.y, c.wantY, 1e-5f) << c.x << "," << c.y;
    }
}

TEST(SwingAndTwist, EllipseClampIsTheNearestPointOfTheBorder) {
    // Against a fine sampling of the border.
    std::mt19937 rng(5);
    // The semi-axes stay at 0.1 or more. A very thin ellipse is clamped as a rectangle, whose
    // corners would fail the on-border check below.
    std::uniform_real_distribution<float> axis(0.1f, 2.0f), coord(-4.0f, 4.0f);
    int checked = 0;
    while (checked < 200) {
        const float a = axis(rng), b = axis(rng), x = coord(rng), y = coord(rng);
        // Points inside or on the ellipse are drawn again without counting, because the clamp
        // would leave them alone and return false. The loop therefore ends after 200 real clamps.
        if ((x / a) * (x / a) + (y / b) * (y / b) <= 1.0f) continue;
        SwingAndTwist st = WithSwing(x, y);
        ASSERT_TRUE(st.ConstrainSwingWithEllipse(Vec2(a, b)));
        // The clamped point is put into the ellipse equation. This has to hold as well as the
        // distance check, since a point that stopped short of the border on the near side would be
        // closer than any border sample.
        const float onBorder = (st.mSwing.x / a) * (st.mSwing.x / a) + (st.mSwing.y / b) * (st.mSwing.y / b);
        EXPECT_NEAR(onBorder, 1.0f, 2e-3f) << x << "," << y << " over " << a << "," << b;
        double best = 1e30;
        // The samples are 2π / 20000, about 0.0003 radians, apart, so with semi-axes up to 2
        // neighbours lie less than 0.0007 apart. The best sample can only be slightly farther than
        // the true nearest point, which the 1% and 1e-3 of slack more than cover.
        for (int k = 0; k < 20000; ++k) {
            const double t = 2.0 * M_PI * k / 20000;
            best = std::min(best, std::hypot(a * std::cos(t) - x, b * std::sin(t) - y));
        }
        EXPECT_LT(std::hypot(st.mSwing.x - x, st.mSwing.y - y), best * 1.01 + 1e-3) << x << "," << y;
        ++checked;
    }
}

TEST(SwingAndTwist, EllipseWithoutARealRootScalesTheSwingRadially) {
    // In single precision the quartic of this point has no real root.
    const float x = -1.1f, y = 2.3f, a = 1.0f, b = 2.7f;
    const float r = a / b;
    // The condition for the nearest border point (a cos t, b sin t), written in u = tan(t / 2) and
    // divided by b, lowest power first. Here it is about {-2.3, 3.84, 0, -5.47, 2.3}. The
    // assertion below pins the precondition: if the solver found a root, the radial fallback would
    // not be reached.
    const float c[5] = {-y, 2 * x * r + 2 * (b - a * r), 0, 2 * x * r - 2 * (b - a * r), y};
    float roots[4];
    ASSERT_EQ(RootSolver::SolveQuartic(c, roots), 0);
    SwingAndTwist st = WithSwing(x, y);
    EXPECT_TRUE(st.ConstrainSwingWithEllipse(Vec2(a, b)));
    // The expected result is the swing scaled along its own direction onto the border: 1.21 +
    // 0.7257 = 1.9357, so k is about 0.7188 and the swing becomes about (-0.791, 1.653).
    const float k = 1.0f / std::sqrt((x / a) * (x / a) + (y / b) * (y / b));
    EXPECT_FLOAT_EQ(st.mSwing.x, x * k);
    EXPECT_FLOAT_EQ(st.mSwing.y, y * k);
    EXPECT_NEAR((st.mSwing.x / a) * (st.mSwing.x / a) + (st.mSwing.y / b) * (st.mSwing.y / b), 1.0f, 1e-5f);
}

TEST(SwingAndTwist, ThinEllipseIsTheRectangle) {
    const Vec2 limits(0.04f, 1.0f);
    // The swings exceed the x limit, the y limit, neither and both. The last one must land on the
    // corner (-0.04, -1), which lies outside the ellipse, so the exact comparisons show that the
    // rectangle clamp was used.
    for (const Vec2& swing : {Vec2(0.3f, 0.5f), Vec2(-0.02f, 1.5f), Vec2(0.01f, -0.2f), Vec2(-2.0f, -2.0f)}) {
        SwingAndTwist ellipse = WithSwing(swing.x, swing.y), rectangle = WithSwing(swing.x, swing.y);
        EXPECT_EQ(ellipse.ConstrainSwingWithEllipse(limits), rectangle.ConstrainSwingWithRectangle(limits));
        EXPECT_EQ(ellipse.mSwing.x, rectangle.mSwing.x);
        EXPECT_EQ(ellipse.mSwing.y, rectangle.mSwing.y);
    }
    // The loop only compares the two clamps with each other, so the rectangle's own result is
    // pinned here, with each axis clamped separately and its sign kept.
    SwingAndTwist st = WithSwing(0.3f, -1.5f);
    EXPECT_TRUE(st.ConstrainSwingWithRectangle(limits));
    EXPECT_EQ(st.mSwing.x, 0.04f);
    EXPECT_EQ(st.mSwing.y, -1.0f);
}

TEST(SwingAndTwist, TwistIsClampedToItsRange) {
    // The limits are passed as (minimum, maximum). A twist equal to a limit, as in the last case,
    // is in range and must not be reported as moved.
    const struct {
        float twist, want;
        bool moved;
    } cases[] = {{0.2f, 0.2f, false}, {0.7f, 0.5f, true}, {-0.9f, -0.5f, true}, {0.5f, 0.5f, false}};
    for (const auto& c : cases) {
        SwingAndTwist st = WithSwing(0, 0, c.twist);
        EXPECT_EQ(st.ConstrainTwist(Vec2(-0.5f, 0.5f)), c.moved) << c.twist;
        EXPECT_EQ(st.mTwist, c.want) << c.twist;
    }
}

// ---- Decomposition and rebuild ----------------------------------------------------------------

TEST(SwingAndTwist, NoRotationAndATurnAboutZ) {
    // The braces matter: with parentheses, none(Matrix()) would declare a function instead of an
    // object.
    const SwingAndTwist none{Matrix()};
    EXPECT_EQ(none.mSwing.x, 0.0f);
    EXPECT_EQ(none.mSwing.y, 0.0f);
    EXPECT_EQ(none.mTwist, 0.0f);
    const Matrix back = none.ToMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(back.m[i], Matrix().m[i], 1e-7f) << i;

    // A turn about Z is pure twist, so the whole 0.3 must appear in mTwist and nothing in the
    // swing.
    Matrix z;
    z.SetRotationMatrixZ(0.3f);
    const SwingAndTwist turn(z);
    EXPECT_NEAR(turn.mSwing.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turn.mSwing.y, 0.0f, 1e-6f);
    EXPECT_NEAR(turn.mTwist, 0.3f, 1e-6f);
}

TEST(SwingAndTwist, SplitsSwingsAndTwistsBuiltIndependently) {
    std::mt19937 rng(7);
    // Angles stay below π in size, since a larger turn would come back as its wrapped equivalent
    // and miss the expected value. The swing angle is not negative because phi already covers
    // every direction.
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f), swing(0.0f, 2.5f);
    for (int i = 0; i < 300; ++i) {
        const float phi = angle(rng), alpha = swing(rng), tau = angle(rng);
        // The swing axis lies in the XY plane, so the swing itself has no part about Z. For column
        // vectors the product applies the twist first and the swing second.
        const mref::Vec3<float> axis{{{std::cos(phi)}, {std::sin(phi)}, {0.0f}}};
        const mref::Mat3<float> r = mref::RotationMatrix(
            mref::Mul(mref::AxisAngle(alpha, axis), mref::AxisAngle(tau, mref::Vec3<float>{{{0.0f}, {0.0f}, {1.0f}}})));
        const SwingAndTwist st(FromRef(r));
        SCOPED_TRACE(testing::Message() << "phi " << phi << " alpha " << alpha << " tau " << tau);
        // Single precision loses a few digits near half turns.
        EXPECT_NEAR(st.mTwist, tau, 6e-4f);
        // The swing is stored as its axis times its angle: phi 0 and alpha 1 give (1, 0).
        EXPECT_NEAR(st.mSwing.x, alpha * axis(0), 6e-4f);
        EXPECT_NEAR(st.mSwing.y, alpha * axis(1), 6e-4f);
        // The rebuild is compared for small swings only, because ToMatrix is not the exact inverse
        // of the decomposition for large ones.
        if (alpha < 0.2f) {
            const Matrix back = st.ToMatrix(), want = FromRef(r);
            for (int k = 0; k < 16; ++k) EXPECT_NEAR(back.m[k], want.m[k], 2e-3f) << k;
        }
    }
}

TEST(SwingAndTwist, AxisAngleMatrixMatchesAnIndependentRotation) {
    // The axis has length of about 2.14 on purpose. The method gets it unscaled while the
    // reference gets it normalised, so the method must normalise it itself.
    const mref::Vec3<float> axis{{{0.3f}, {-2.0f}, {0.7f}}};
    Matrix m;
    m.SetRotationMatrixAxisAngle(KCore::TVector3<float>(axis(0), axis(1), axis(2)), 1.1f);
    const Matrix want = FromRef(mref::AxisAngleMatrix(1.1f, mref::Normalized(axis)));
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(m.m[k], want.m[k], 1e-6f) << k;
    // A zero axis cannot be normalised, and the result must be exactly the identity rather than a
    // matrix of NaNs.
    m.SetRotationMatrixAxisAngle(KCore::TVector3<float>(0, 0, 0), 1.1f);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(m.m[k], Matrix().m[k]) << k;
}

// ---- Root solver ------------------------------------------------------------------------------

TEST(RootSolver, PinnedCubicAndQuartic) {
    // Coefficients go lowest power first: x³ - 6x² + 11x - 6 = (x - 1)(x - 2)(x - 3). The checks
    // also pin the order in which the solver returns these roots.
    const float cubic[4] = {-6, 11, -6, 1};
    float s[4];
    ASSERT_EQ(RootSolver::SolveCubic(cubic, s), 3);
    EXPECT_NEAR(s[0], 3.0f, 1e-5f);
    EXPECT_NEAR(s[1], 2.0f, 1e-5f);
    EXPECT_NEAR(s[2], 1.0f, 1e-5f);
    // x⁴ - 1 also has the roots i and -i, which must not be counted.
    const float quartic[5] = {-1, 0, 0, 0, 1};
    ASSERT_EQ(RootSolver::SolveQuartic(quartic, s), 2);
    EXPECT_NEAR(s[0], 1.0f, 1e-6f);
    EXPECT_NEAR(s[1], -1.0f, 1e-6f);
}

// The real eigenvalues of the companion matrix, in double precision.
std::vector<double> CompanionRoots(const std::vector<double>& c) {
    const int n = static_cast<int>(c.size()) - 1;
    std::vector<double> companion(n * n, 0.0);  // row by row
    for (int i = 1; i < n; ++i) companion[i * n + i - 1] = 1.0;
    for (int i = 0; i < n; ++i) companion[i * n + n - 1] = -c[i] / c[n];
    const std::vector<std::complex<double>> values = mref::Eigenvalues(companion, n);
    std::vector<double> roots;
    for (int i = 0; i < n; ++i)
        if (std::fabs(values[i].imag()) < 1e-9) roots.push_back(values[i].real());
    std::sort(roots.begin(), roots.end());
    return roots;
}

// Polynomials with well separated real roots (and for quartics possibly a complex pair).
void CheckRandomPolynomials(int degree, unsigned int seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> root(-5.0, 5.0), scale(0.5, 3.0), imag(0.5, 3.0);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<std::complex<double>> roots;
        // Every second quartic starts with a conjugate pair, which keeps the coefficients real.
        // Its imaginary part is at least 0.5, so rounding cannot turn the pair into real roots.
        if (degree == 4 && trial % 2) {
            const double re = root(rng), im = imag(rng);
            roots = {{re, im}, {re, -im}};
        }
        // Real roots closer than 0.5 to an earlier real one are drawn again. Near a double root,
        // rounding the coefficients to float could change the number of real roots.
        while (static_cast<int>(roots.size()) < degree) {
            const double r = root(rng);
            bool apart = true;
            for (const auto& o : roots) apart = apart && (o.imag() != 0.0 || std::fabs(o.real() - r) > 0.5);
            if (apart) roots.push_back({r, 0.0});
        }
        std::vector<std::complex<double>> poly = {scale(rng)};  // leading first
        for (const auto& r : roots) {
            poly.push_back(0.0);
            // Multiplies by (x - r) in place, from the back so that poly[i - 1] still holds its
            // old value. {2} with root 3 becomes {2, -6}, and then with root 1 becomes {2, -8, 6}.
            for (size_t i = poly.size() - 1; i > 0; --i) poly[i] -= r * poly[i - 1];
        }
        std::vector<double> c(poly.size());
        float cf[5];
        for (size_t i = 0; i < poly.size(); ++i) {
            cf[i] = static_cast<float>(poly[poly.size() - 1 - i].real());
            // The reference takes the coefficients after rounding to float, so both sides solve
            // the same polynomial and rounding is not counted as a solver error.
            c[i] = cf[i];
        }
        const std::vector<double> want = CompanionRoots(c);
        float s[4];
        const int n = degree == 3 ? RootSolver::SolveCubic(cf, s) : RootSolver::SolveQuartic(cf, s);
        std::vector<double> got(s, s + n);
        std::sort(got.begin(), got.end());
        SCOPED_TRACE(testing::Message() << "degree " << degree << " trial " << trial);
        ASSERT_EQ(got.size(), want.size());
        // The tolerance is 1e-3 for roots up to 1 in size and grows with larger ones: a root at 4
        // may be off by 4e-3.
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3 * std::max(1.0, std::fabs(want[i])));
    }
}

TEST(RootSolver, RandomCubicsMatchTheCompanionMatrix) { CheckRandomPolynomials(3, 21); }
TEST(RootSolver, RandomQuarticsMatchTheCompanionMatrix) { CheckRandomPolynomials(4, 22); }

}  // namespace

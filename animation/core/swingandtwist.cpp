/*
 * The constructor turns a matrix into a quaternion and splits that into swing and twist, the
 * constraint methods move these two values in place, and ToMatrix builds a rotation from whatever
 * they then hold. Swing and twist are limited independently, so the constraints can run in either
 * order.
 */
#include "animation/core/swingandtwist.h"

#include <cmath>
#include <utility>

#include "animation/core/quaternion.h"
#include "animation/core/rootsolver.h"

namespace KCore {

SwingAndTwist::SwingAndTwist(const TMatrix<float>& matrix) {
    TQuaternion<float> q;
    q.ConvertFromMatrix(matrix);
    // The z and w parts hold the sine and cosine of half the twist, both scaled by the cosine of
    // half the swing.
    const float h = std::atan2(q.z, q.w);
    mTwist = 2.0f * h;
    const float r = std::sqrt(q.z * q.z + q.w * q.w);
    const float s = std::sqrt(q.x * q.x + q.y * q.y);
    const float a = std::atan2(s, r);  // half the swing angle
    const float c = std::cos(h), n = std::sin(h);
    // Turning (x, y) by half the twist takes the twist out of the swing axis.
    mSwing = TVector2<float>(c * q.x - n * q.y, n * q.x + c * q.y);
    // The vector has length sin(a), so this factor stretches it to the full angle 2a; 2 is the
    // limit as a nears 0, where the division would be 0/0.
    const float k = a == 0.0f ? 2.0f : 2.0f * a / std::sin(a);
    mSwing.x *= k;
    mSwing.y *= k;
}

TMatrix<float> SwingAndTwist::ToMatrix() const {
    const float angle = std::sqrt(mSwing.x * mSwing.x + mSwing.y * mSwing.y);
    TVector3<float> d(std::sin(mSwing.y), std::sin(-mSwing.x), std::cos(angle));
    const double length = std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y +
                                     static_cast<double>(d.z) * d.z);
    // With swing about one axis d already has length 1; with both it generally does not, and acos
    // below needs a unit vector's z.
    d *= static_cast<float>(1.0 / length);
    // Rounding can take the cosine a little past 1.
    const float cosine = d.z > 1.0f ? 1.0f : (d.z < -1.0f ? -1.0f : d.z);
    TMatrix<float> swing, twist;
    swing.SetRotationMatrixAxisAngle(TVector3<float>(-d.y, d.x, 0.0f), std::acos(cosine));
    twist.SetRotationMatrixZ(mTwist);
    // Vectors are rows, so the left factor, the twist, acts first.
    return twist * swing;
}

bool SwingAndTwist::ConstrainSwingWithRectangle(const TVector2<float>& limits) {
    bool moved = false;
    if (mSwing.x < -limits.x) { mSwing.x = -limits.x; moved = true; }
    else if (mSwing.x > limits.x) { mSwing.x = limits.x; moved = true; }
    if (mSwing.y < -limits.y) { mSwing.y = -limits.y; moved = true; }
    else if (mSwing.y > limits.y) { mSwing.y = limits.y; moved = true; }
    return moved;
}

bool SwingAndTwist::ConstrainSwingWithEllipse(const TVector2<float>& halfAxes) {
    const float a = halfAxes.x, b = halfAxes.y;
    if ((a > -0.05f && a < 0.05f) || (b > -0.05f && b < 0.05f)) return ConstrainSwingWithRectangle(halfAxes);
    float x = mSwing.x, y = mSwing.y;
    const float inside = (x / a) * (x / a) + (y / b) * (y / b);
    if (inside - 1.0f <= 0.0f) return false;
    // The larger coordinate goes second so that the quartic's leading coefficient is not 0.
    const bool swapped = std::fabs(x) > std::fabs(y);
    float A = a, B = b;
    if (swapped) {
        std::swap(x, y);
        std::swap(A, B);
    }
    // Roots t give the ellipse points P(t) whose normal passes through (x, y).
    const float r = A / B;
    // Coefficients run from the constant up to t^4. For half-axes (1, 0.5) and swing (0, 1) they
    // are -1, -3, 0, 3, 1; root t = 1 gives (0, 0.5), the nearest point.
    const float c[5] = {-y, 2.0f * x * r + 2.0f * (B - A * r), 0.0f, 2.0f * x * r - 2.0f * (B - A * r), y};
    float roots[4];
    const int num = RootSolver::SolveQuartic(c, roots);
    if (num == 0) {
        // No root in single precision: radially onto the ellipse.
        const float k = 1.0f / std::sqrt(inside);
        mSwing.x *= k;
        mSwing.y *= k;
        return true;
    }
    // Roots include far-side points as well, so the smallest squared distance decides.
    float bestX = 0.0f, bestY = 0.0f, bestDistance = 0.0f;
    for (int i = 0; i < num; ++i) {
        const float t = roots[i], t2 = t * t;
        const float px = A * (1.0f - t2) / (1.0f + t2), py = 2.0f * B * t / (1.0f + t2);
        const float distance = (px - x) * (px - x) + (py - y) * (py - y);
        if (i == 0 || distance < bestDistance) {
            bestX = px;
            bestY = py;
            bestDistance = distance;
        }
    }
    if (swapped) std::swap(bestX, bestY);
    mSwing = TVector2<float>(bestX, bestY);
    return true;
}

bool SwingAndTwist::ConstrainTwist(const TVector2<float>& limits) {
    if (mTwist < limits.x) {
        mTwist = limits.x;
        return true;
    }
    if (mTwist > limits.y) {
        mTwist = limits.y;
        return true;
    }
    return false;
}

}  // namespace KCore

// KCore::Compare: closeness tests of vectors and quaternions.
#pragma once

#include <cmath>

#include "animation/core/quaternion.h"
#include "animation/core/vector.h"

namespace KCore {

template <typename T>
struct Compare;

template <typename T>
struct Compare<TVector3<T>> {
    // The squared length of a - b is at most epsilon.
    static bool IsClose(const TVector3<T>& a, const TVector3<T>& b, T epsilon) {
        const TVector3<T> d(a.x - b.x, a.y - b.y, a.z - b.z);
        return d.x * d.x + d.y * d.y + d.z * d.z <= epsilon;
    }
};

template <typename T>
struct Compare<TQuaternion<T>> {
    // Angles 2 acos(w) and axes (x, y, z) / sin(angle / 2) (axis (0, 1, 0) when that sine is not
    // above 0) differ by at most epsilon each. w is clamped into [-1, 1] first.
    static bool IsClose(const TQuaternion<T>& a, const TQuaternion<T>& b, T epsilon) {
        T angleA, angleB;
        TVector3<T> axisA, axisB;
        AngleAxis(a, &angleA, &axisA);
        AngleAxis(b, &angleB, &axisB);
        return std::fabs(angleA - angleB) <= epsilon && std::fabs(axisA.x - axisB.x) <= epsilon &&
               std::fabs(axisA.y - axisB.y) <= epsilon && std::fabs(axisA.z - axisB.z) <= epsilon;
    }
    static void AngleAxis(const TQuaternion<T>& q, T* angle, TVector3<T>* axis) {
        const T w = q.w > T(1) ? T(1) : q.w < T(-1) ? T(-1) : q.w;
        *angle = T(2) * std::acos(w);
        const T s = std::sin(*angle / T(2));
        *axis = s > T(0) ? TVector3<T>(q.x / s, q.y / s, q.z / s) : TVector3<T>(0, 1, 0);
    }
};

}  // namespace KCore

// Quaternion value type (x, y, z, w); products are Hamilton products.
#pragma once

#include <cmath>

#include "animation/core/vector.h"

namespace KCore {

template <typename T>
struct TMatrix;

template <typename T>
struct TQuaternion {
    T x, y, z, w;
    TQuaternion() : x(0), y(0), z(0), w(1) {}
    TQuaternion(T fx, T fy, T fz, T fw) : x(fx), y(fy), z(fz), w(fw) {}

    // Hamilton product: (this * o) applies o first when rotating vectors.
    TQuaternion operator*(const TQuaternion& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    // The vector rotated by this quaternion: q v q*.
    TVector3<T> operator*(const TVector3<T>& v) const {
        const TQuaternion r = *this * TQuaternion(v.x, v.y, v.z, 0) * Conjugate();
        return {r.x, r.y, r.z};
    }
    // Component-wise arithmetic, for blends.
    TQuaternion operator*(T s) const { return {x * s, y * s, z * s, w * s}; }
    TQuaternion operator+(const TQuaternion& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    TQuaternion operator-() const { return {-x, -y, -z, -w}; }
    bool operator==(const TQuaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

    T Dot(const TQuaternion& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    T SquareLength() const { return Dot(*this); }
    T Length() const { return std::sqrt(SquareLength()); }
    TQuaternion Conjugate() const { return {-x, -y, -z, w}; }
    // The conjugate divided by the squared length.
    TQuaternion Inverse() const {
        const T len2 = SquareLength();
        if (!(len2 > 0)) return TQuaternion();
        const T k = T(1) / len2;
        return {-x * k, -y * k, -z * k, w * k};
    }
    // Scales to unit length; a quaternion without length (or not finite) becomes the identity.
    TQuaternion& Normalize() {
        const T len = Length();
        if (!(len >= T(0.00001)) || !std::isfinite(len)) {
            *this = TQuaternion();
            return *this;
        }
        const T k = T(1) / len;
        x *= k; y *= k; z *= k; w *= k;
        return *this;
    }
    TQuaternion Normalized() const { return TQuaternion(*this).Normalize(); }

    // Spherical interpolation toward `to` along the shorter arc; the result is not normalised.
    TQuaternion Slerp(const TQuaternion& to, T t) const {
        T d = Dot(to);
        T sign = 1;
        if (d < 0) {
            d = -d;
            sign = -1;
        }
        T w0, w1;
        if (1 - d > T(0.00001)) {
            const T theta = std::acos(d);
            const T s = std::sin(theta);
            w0 = std::sin((1 - t) * theta) / s;
            w1 = std::sin(t * theta) / s;
        } else {
            w0 = 1 - t;
            w1 = t;
        }
        w1 *= sign;
        return {x * w0 + to.x * w1, y * w0 + to.y * w1, z * w0 + to.z * w1, w * w0 + to.w * w1};
    }

    // Rotation matrix for row vectors (defined in matrix.h); not normalised first.
    TMatrix<T> ToMatrix() const;
    // The rotation of the matrix's upper-left 3 x 3 part (defined in matrix.h).
    void ConvertFromMatrix(const TMatrix<T>& m);
};

}  // namespace KCore

#include "animation/core/matrix.h"

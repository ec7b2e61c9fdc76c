// Vector and colour value types of the animation library (row vectors throughout).
#pragma once

#include <cmath>

namespace KCore {

// These templates are plain values with public components and no invariant to keep, so callers may
// write the fields directly. Vectors start at zero and a colour starts as opaque black. Arithmetic
// is given only to the three-component vector, where the compound assignments change the object
// and the other operators return a new one.
template <typename T>
struct TVector2 {
    T x, y;
    TVector2() : x(0), y(0) {}
    TVector2(T fx, T fy) : x(fx), y(fy) {}
};

template <typename T>
struct TVector3 {
    T x, y, z;
    TVector3() : x(0), y(0), z(0) {}
    TVector3(T fx, T fy, T fz) : x(fx), y(fy), z(fz) {}

    TVector3 operator+(const TVector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    TVector3 operator-(const TVector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    TVector3 operator-() const { return {-x, -y, -z}; }
    TVector3 operator*(T s) const { return {x * s, y * s, z * s}; }
    TVector3& operator+=(const TVector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    TVector3& operator-=(const TVector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    TVector3& operator*=(T s) { x *= s; y *= s; z *= s; return *this; }
    // Compares exactly, without a tolerance, so rounding differences count and a NaN component
    // makes a vector unequal to itself.
    bool operator==(const TVector3& o) const { return x == o.x && y == o.y && z == o.z; }

    T Dot(const TVector3& o) const { return x * o.x + y * o.y + z * o.z; }
    // Order matters: (1, 0, 0) crossed with (0, 1, 0) gives (0, 0, 1), and swapping the operands
    // negates it.
    TVector3 Cross(const TVector3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    T SquareLength() const { return x * x + y * y + z * z; }
    T Length() const { return std::sqrt(SquareLength()); }
};

template <typename T>
struct TVector4 {
    T x, y, z, w;
    TVector4() : x(0), y(0), z(0), w(0) {}
    TVector4(T fx, T fy, T fz, T fw) : x(fx), y(fy), z(fz), w(fw) {}
};

template <typename T>
struct TRGBAColor {
    T r, g, b, a;
    TRGBAColor() : r(0), g(0), b(0), a(1) {}
    TRGBAColor(T fr, T fg, T fb, T fa) : r(fr), g(fg), b(fb), a(fa) {}
    bool operator==(const TRGBAColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

}  // namespace KCore

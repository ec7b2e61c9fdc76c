// Compressed values of animation keys and morph data.
//
// A compressed quaternion keeps each component times 32767 truncated toward zero in 16 bits and
// reads back with the double 0.000030518509448; a compressed float keeps a fraction of its range
// in 16 bits; a compressed 3-vector keeps three fractions of a range given from outside.
#pragma once

#include <cmath>

#include "animation/core/quaternion.h"
#include "animation/core/vector.h"

namespace KCore {

template <typename T, typename S>
struct TCompressedQuaternion;

template <>
struct TCompressedQuaternion<float, short> {
    short x, y, z, w;

    TCompressedQuaternion() : x(0), y(0), z(0), w(32767) {}
    TCompressedQuaternion(short sx, short sy, short sz, short sw) : x(sx), y(sy), z(sz), w(sw) {}
    explicit TCompressedQuaternion(const TQuaternion<float>& q) { FromQuaternion(q); }

    void FromQuaternion(const TQuaternion<float>& q) {
        x = Pack(q.x);
        y = Pack(q.y);
        z = Pack(q.z);
        w = Pack(q.w);
    }
    // Read back, not normalised.
    TQuaternion<float> ToQuaternion() const {
        return {Unpack(x), Unpack(y), Unpack(z), Unpack(w)};
    }

    static short Pack(float c) {
        const float v = c * 32767.0f;
        if (!(v > -32768.0f)) return -32768;  // also NaN
        if (v > 32767.0f) return 32767;
        return static_cast<short>(v);
    }
    static float Unpack(short s) { return static_cast<float>(s * 0.000030518509448); }
};

template <typename T, typename S>
struct TCompressedFloat;

template <>
struct TCompressedFloat<float, unsigned short> {
    unsigned short value;

    TCompressedFloat() : value(0) {}
    explicit TCompressedFloat(unsigned short v) : value(v) {}

    // A value of [minimum, maximum] (clamped into it).
    void FromFloat(float v, float minimum, float maximum) {
        const float f = (v - minimum) / (maximum - minimum) * 65535.0f;
        value = !(f > 0.0f) ? 0 : f >= 65535.0f ? 65535 : static_cast<unsigned short>(f);
    }
    float ToFloat(float minimum, float maximum) const { return minimum + value * (maximum - minimum) / 65535.0f; }
    // The range 0 to 1: the value times the single-precision 1 / 65535.
    float ToFloat() const { return value * (1.0f / 65535.0f); }
};

template <typename T, typename S>
struct TCompressedVector3 {
    S x, y, z;
    static constexpr float kMax = static_cast<float>(static_cast<S>(~S(0)));

    TCompressedVector3() : x(0), y(0), z(0) {}
    // Factor M / (maximum - minimum) cut to an integer, held in 32 bits; each component stored
    // as (component - minimum) x factor cut to an integer and clamped to 0 ... M. A range without
    // width (or reversed) stores 0.
    void FromVector3(const TVector3<T>& v, T minimum, T maximum) {
        const double width = static_cast<double>(maximum) - static_cast<double>(minimum);
        double factor = width > 0 ? std::floor(kMax / width) : 0.0;
        if (!(factor <= 4294967295.0)) factor = width > 0 ? 4294967295.0 : 0.0;  // also NaN
        const unsigned int f = static_cast<unsigned int>(factor);
        x = Store(v.x, minimum, f);
        y = Store(v.y, minimum, f);
        z = Store(v.z, minimum, f);
    }
    static S Store(T component, T minimum, unsigned int factor) {
        const double s = std::trunc((static_cast<double>(component) - static_cast<double>(minimum)) * factor);
        if (!(s > 0)) return 0;  // also NaN
        return s >= kMax ? static_cast<S>(~S(0)) : static_cast<S>(s);
    }
    TVector3<T> ToVector3(T minimum, T maximum) const {
        const T k = (maximum - minimum) / kMax;
        return {minimum + x * k, minimum + y * k, minimum + z * k};
    }
};

}  // namespace KCore

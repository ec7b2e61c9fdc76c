// Linear interpolators: (1 - u) p0 + u p1 per component; the quaternion form blends along the
// shorter arc and normalises (a normalised linear blend, not a spherical one).
#pragma once

#include "animation/library/interpolator.h"
#include "animation/library/keytrack.h"
#include "sdk/mtx/mtx.h"

namespace Kinema {

// Finds the value between two neighbouring keys of the interpolator's key track: the key at
// startKey is mixed with the one after it by t, the share of the way to the second. The quaternion
// class derives from the general one and replaces only the computation, so it reports the same
// type and type string. In both, the last key has nothing after it and is returned as it is.
template <typename V, typename S>
class LinearInterpolator : public Interpolator<V, S> {
public:
    V Interpolate(unsigned int startKey, float t) const override {
        const KeyTrack<V, S>* track = this->mKeyTrack;
        const V p0 = track->GetKey(static_cast<unsigned short>(startKey)).GetValue();
        // GetKey has already run for startKey, so startKey itself must be a valid index. With 10
        // keys, startKey 9 returns key 9 and t is ignored.
        if (startKey + 1 >= track->GetNumKeys()) return p0;
        const V p1 = track->GetKey(static_cast<unsigned short>(startKey + 1)).GetValue();
        return p0 * (1.0f - t) + p1 * t;
    }
    unsigned int GetType() const override { return INTERPOLATOR_LINEAR; }
    const char* GetTypeString() const override { return "LinearInterpolator"; }
};

template <typename S>
class LinearQuaternionInterpolator : public LinearInterpolator<KCore::TQuaternion<float>, S> {
public:
    KCore::TQuaternion<float> Interpolate(unsigned int startKey, float t) const override {
        const KeyTrack<KCore::TQuaternion<float>, S>* track = this->mKeyTrack;
        const KCore::TQuaternion<float> a = track->GetKey(static_cast<unsigned short>(startKey)).GetValue();
        if (startKey + 1 >= track->GetNumKeys()) return a;
        const KCore::TQuaternion<float> b = track->GetKey(static_cast<unsigned short>(startKey + 1)).GetValue();
        const Quaternion q0 = {a.x, a.y, a.z, a.w};
        const Quaternion q1 = {b.x, b.y, b.z, b.w};
        // q and -q are the same rotation, so a negative dot product is handled by negating the
        // weight of q1. With t = 0.25 the weights are then 0.75 and -0.25.
        const float u = PSQUATDotProduct(&q0, &q1) < 0.0f ? -t : t;
        const float k = 1.0f - t;
        const Quaternion blend = {k * q0.x + u * q1.x, k * q0.y + u * q1.y, k * q0.z + u * q1.z, k * q0.w + u * q1.w};
        Quaternion unit;
        // The weighted sum is shorter than a unit quaternion between two different keys: halfway
        // between two with a dot product of 0 its length is about 0.707.
        PSQUATNormalize(&blend, &unit);
        return {unit.x, unit.y, unit.z, unit.w};
    }
};

extern template class LinearInterpolator<float, float>;
extern template class LinearInterpolator<KCore::TVector3<float>, KCore::TVector3<float>>;
extern template class LinearInterpolator<KCore::TQuaternion<float>, KCore::TCompressedQuaternion<float, short>>;
extern template class LinearInterpolator<float, KCore::TCompressedFloat<float, unsigned short>>;
extern template class LinearQuaternionInterpolator<KCore::TCompressedQuaternion<float, short>>;

}  // namespace Kinema

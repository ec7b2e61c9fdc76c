/*
 * Mirrors, chains and inverts rotation and position pairs, where a transform rotates a point first
 * and then moves it.
 */
#include "animation/library/localtransform.h"

namespace Kinema {

void LocalTransform::Mirror(const KCore::TVector3<float>& n) {
    // With the normal (1, 0, 0), position (3, 4, 5) becomes (-3, 4, 5) and rotation (x, y, z, w)
    // becomes (-x, y, z, -w).
    const float d = 2.0f * (n.x * mRotation.x + n.y * mRotation.y + n.z * mRotation.z);
    mRotation.x -= d * n.x;
    mRotation.y -= d * n.y;
    mRotation.z -= d * n.z;
    mRotation.w = -mRotation.w;
    mPosition -= n * (2.0f * n.Dot(mPosition));
}

void LocalTransform::Multiply(const LocalTransform& other, LocalTransform* out) const {
    // Both parts are computed before either is written, since out may be one of the inputs.
    const KCore::TQuaternion<float> rotation = mRotation * other.mRotation;
    const KCore::TVector3<float> position = other.mRotation * mPosition + other.mPosition;
    out->mRotation = rotation;
    out->mPosition = position;
}

void LocalTransform::Inverse(LocalTransform* out) const {
    const KCore::TQuaternion<float> rotation = mRotation.Inverse();
    const KCore::TVector3<float> position = rotation * -mPosition;
    out->mRotation = rotation;
    out->mPosition = position;
}

}  // namespace Kinema

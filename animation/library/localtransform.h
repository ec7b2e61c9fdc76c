// Kinema::LocalTransform: a node's rotation and position relative to its parent (no scale).
#pragma once

#include "animation/core/quaternion.h"
#include "animation/core/vector.h"

namespace Kinema {

struct LocalTransform {
    KCore::TQuaternion<float> mRotation;
    KCore::TVector3<float> mPosition;

    LocalTransform() {}
    // The scale arguments are not kept.
    LocalTransform(const KCore::TVector3<float>& position, const KCore::TQuaternion<float>& rotation,
                   const KCore::TVector3<float>& scale = KCore::TVector3<float>(1, 1, 1),
                   const KCore::TQuaternion<float>& scaleRotation = KCore::TQuaternion<float>())
        : mRotation(rotation), mPosition(position) {
        (void)scale;
        (void)scaleRotation;
    }

    // Reflects the transform in the plane through the origin with this (unit) normal: the
    // rotation's vector part and the position lose twice their share along the normal, and the
    // rotation's w changes sign.
    void Mirror(const KCore::TVector3<float>& planeNormal);
    // out.rotation = this rotation * other rotation; out.position = this position rotated by the
    // other rotation, plus the other position. `out` may be this transform or `other`.
    void Multiply(const LocalTransform& other, LocalTransform* out) const;
    // out.rotation = the inverse rotation; out.position = the negated position rotated by it.
    void Inverse(LocalTransform* out) const;
};

}  // namespace Kinema

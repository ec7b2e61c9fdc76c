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
};

}  // namespace Kinema

// Kinema::LocalPose: one local transform per node of an actor, indexed by node index.
#pragma once

#include "animation/core/array.h"
#include "animation/library/localtransform.h"

namespace Kinema {

class LocalPose {
public:
    LocalPose() : mTransforms(501) {}

    // Grows the storage to exactly count entries, new entries taking the identity rotation, or
    // lowers the length; with freeExtraMemory the capacity is then cut to the length.
    void SetNumTransforms(unsigned int count, bool freeExtraMemory);
    unsigned int GetNumTransforms() const { return mTransforms.GetLength(); }
    unsigned int GetMaxTransforms() const { return mTransforms.GetMaxLength(); }
    LocalTransform& operator[](unsigned int node) { return mTransforms[node]; }
    const LocalTransform& operator[](unsigned int node) const { return mTransforms[node]; }
    LocalTransform* GetTransforms() { return mTransforms.GetPtr(); }

private:
    KCore::Array<LocalTransform> mTransforms;
};

}  // namespace Kinema

// Kinema::TransformData: the per-node transform arrays of a skeleton.
//
// World, local and inverse bind-pose matrices (each array 32-byte aligned inside a block of
// n x 64 + 32 bytes), local and bind-pose local transforms, and a flags word per node (bit 0:
// the local transform changed since the local matrix was rebuilt). The ownership word says
// which arrays this object allocates and frees; a cleared bit means the array is an actor's,
// shared. All storage goes through the allocation hooks with memory category 500.
#pragma once

#include "animation/core/matrix.h"
#include "animation/core/vector.h"
#include "animation/library/localtransform.h"

namespace Kinema {

class Actor;

class TransformData {
public:
    enum ECloneFlags : unsigned int {
        CLONE_WORLDMATRICES = 1,
        CLONE_LOCALMATRICES = 2,
        CLONE_INVBINDMATRICES = 4,
        CLONE_BINDPOSELOCALTRANSFORMS = 8,
        CLONE_LOCALTRANSFORMS = 16,
        CLONE_ALL = 31,
    };
    enum { FLAG_LOCALCHANGED = 1 };

    TransformData();
    ~TransformData();

    // Frees the owned arrays and the flags; the ownership word stays.
    void Release();
    // Grows every owned array to exactly n entries when the capacity is at most n; sets the count.
    void SetNumTransforms(unsigned int n);
    // One more entry (growing to count + 10 when full), left for the caller to fill.
    void AddTransform();
    // Owns the arrays of `flags` and shares the actor's others; the pose starts at the actor's bind
    // pose with identity matrices and every flag 7.
    void InitFromActor(Actor* actor, unsigned int flags);
    // Copies a node's local transform; owning both local arrays it changes only what moved.
    void SetLocalTransform(unsigned int node, const LocalTransform& t);
    void SetLocalPos(unsigned int node, const KCore::TVector3<float>& p);

    unsigned int GetNumTransforms() const { return mNumTransforms; }
    unsigned int GetMaxTransforms() const { return mMaxTransforms; }
    unsigned int GetOwnership() const { return mOwnership; }
    KCore::TMatrix<float>* GetWorldMatrices() const { return mWorldMatrices; }
    KCore::TMatrix<float>* GetLocalMatrices() const { return mLocalMatrices; }
    KCore::TMatrix<float>* GetInvBindMatrices() const { return mInvBindMatrices; }
    LocalTransform* GetLocalTransforms() const { return mLocalTransforms; }
    LocalTransform* GetOrgTransforms() const { return mOrgTransforms; }
    unsigned int* GetFlags() const { return mFlags; }

private:
    TransformData(const TransformData&) = delete;
    TransformData& operator=(const TransformData&) = delete;
    // Reallocates every owned array and the flags to n entries.
    void Reallocate(unsigned int n);

    void* mWorldBlock;
    void* mLocalBlock;
    void* mInvBindBlock;
    KCore::TMatrix<float>* mWorldMatrices;
    KCore::TMatrix<float>* mLocalMatrices;
    KCore::TMatrix<float>* mInvBindMatrices;
    LocalTransform* mLocalTransforms;
    LocalTransform* mOrgTransforms;
    unsigned int* mFlags;
    unsigned int mNumTransforms;
    unsigned int mMaxTransforms;
    unsigned int mOwnership;
};

}  // namespace Kinema

/*
 * Manages the storage of a skeleton's per-node arrays and the writes to its local pose. The
 * ownership word steers everything: Release, Reallocate and InitFromActor allocate or free just
 * the arrays whose bit is set, while the flags array is always the object's own. Growth goes
 * through Reallocate, which raises the capacity only when all its arrays could be had, so the
 * count never passes what is allocated. The setters write the local pose and mark the node in its
 * flags word.
 */
#include "animation/library/transformdata.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "animation/core/memory.h"
#include "animation/library/actor.h"

namespace Kinema {

namespace {

constexpr unsigned short kCategory = 500;
typedef KCore::TMatrix<float> Matrix;

// A matrix array of n entries in a block of n x 64 + 32 bytes, starting at the next 32-byte
// boundary; the first `keep` entries of `old` are carried over and its block freed.
bool ReallocMatrices(void*& block, Matrix*& array, unsigned int n, unsigned int keep) {
    // The extra 32 bytes leave room for the shift to the boundary: a block at 0x1010 gives (0x1010
    // + 31) & ~31 = 0x1020. The block pointer is kept beside the array because it is the one to
    // free.
    void* fresh = KCore::Allocate(static_cast<size_t>(n) * sizeof(Matrix) + 32, kCategory, 32);
    // On failure the old block and array stay in place and usable.
    if (!fresh) return false;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(fresh) + 31) & ~static_cast<uintptr_t>(31);
    Matrix* aligned = reinterpret_cast<Matrix*>(start);
    if (array && keep) std::memcpy(static_cast<void*>(aligned), static_cast<const void*>(array), keep * sizeof(Matrix));
    KCore::Free(block);
    block = fresh;
    array = aligned;
    return true;
}

template <typename T>
bool ReallocArray(T*& array, unsigned int n) {
    // The result is held apart so that a failure does not overwrite the caller's pointer with
    // null.
    void* grown = KCore::Realloc(array, static_cast<size_t>(n) * sizeof(T), kCategory, 16);
    if (!grown) return false;
    array = static_cast<T*>(grown);
    return true;
}

bool Owns(unsigned int ownership, unsigned int bit) { return (ownership & bit) != 0; }

}  // namespace

TransformData::TransformData()
    : mWorldBlock(nullptr),
      mLocalBlock(nullptr),
      mInvBindBlock(nullptr),
      mWorldMatrices(nullptr),
      mLocalMatrices(nullptr),
      mInvBindMatrices(nullptr),
      mLocalTransforms(nullptr),
      mOrgTransforms(nullptr),
      mFlags(nullptr),
      mNumTransforms(0),
      mMaxTransforms(0),
      mOwnership(CLONE_ALL) {}

TransformData::~TransformData() { Release(); }

// Clearing the pointers and counts lets it run again, as when the destructor follows a failed
// InitFromActor.
void TransformData::Release() {
    if (Owns(mOwnership, CLONE_WORLDMATRICES)) KCore::Free(mWorldBlock);
    if (Owns(mOwnership, CLONE_LOCALMATRICES)) KCore::Free(mLocalBlock);
    if (Owns(mOwnership, CLONE_INVBINDMATRICES)) KCore::Free(mInvBindBlock);
    if (Owns(mOwnership, CLONE_BINDPOSELOCALTRANSFORMS)) KCore::Free(mOrgTransforms);
    if (Owns(mOwnership, CLONE_LOCALTRANSFORMS)) KCore::Free(mLocalTransforms);
    KCore::Free(mFlags);
    mWorldBlock = mLocalBlock = mInvBindBlock = nullptr;
    mWorldMatrices = mLocalMatrices = mInvBindMatrices = nullptr;
    mLocalTransforms = mOrgTransforms = nullptr;
    mFlags = nullptr;
    mNumTransforms = mMaxTransforms = 0;
}

void TransformData::Reallocate(unsigned int n) {
    const unsigned int keep = mNumTransforms < n ? mNumTransforms : n;
    // The &= does not short-circuit, so each owned array is tried even after a failure. Arrays
    // that did grow are then merely larger than the recorded capacity.
    bool ok = true;
    if (Owns(mOwnership, CLONE_WORLDMATRICES)) ok &= ReallocMatrices(mWorldBlock, mWorldMatrices, n, keep);
    if (Owns(mOwnership, CLONE_LOCALMATRICES)) ok &= ReallocMatrices(mLocalBlock, mLocalMatrices, n, keep);
    if (Owns(mOwnership, CLONE_INVBINDMATRICES)) ok &= ReallocMatrices(mInvBindBlock, mInvBindMatrices, n, keep);
    if (Owns(mOwnership, CLONE_BINDPOSELOCALTRANSFORMS)) ok &= ReallocArray(mOrgTransforms, n);
    if (Owns(mOwnership, CLONE_LOCALTRANSFORMS)) ok &= ReallocArray(mLocalTransforms, n);
    ok &= ReallocArray(mFlags, n);
    if (ok) mMaxTransforms = n;
}

void TransformData::SetNumTransforms(unsigned int n) {
    // A count equal to the capacity reallocates too. If growing from 10 to 12 fails, the count
    // stops at 10.
    if (mMaxTransforms <= n) Reallocate(n);
    mNumTransforms = n <= mMaxTransforms ? n : mMaxTransforms;
}

void TransformData::AddTransform() {
    if (mNumTransforms + 1 > mMaxTransforms) {
        // With 10 of 10 used this asks for 21, so the next ten calls after this one need no
        // allocation.
        Reallocate(mNumTransforms + 1 + 10);
        if (mNumTransforms + 1 > mMaxTransforms) return;
    }
    ++mNumTransforms;
}

void TransformData::InitFromActor(Actor* actor, unsigned int flags) {
    // Must come before the new ownership word is stored: the old bits say which of the present
    // arrays to free.
    Release();
    mOwnership = flags;
    const unsigned int n = actor->GetNumNodes();
    if (n == 0) return;
    TransformData& source = actor->GetTransformData();
    // Own arrays are allocated, the others are the actor's.
    if (Owns(flags, CLONE_WORLDMATRICES)) ReallocMatrices(mWorldBlock, mWorldMatrices, n, 0);
    else mWorldMatrices = source.mWorldMatrices;
    if (Owns(flags, CLONE_LOCALMATRICES)) ReallocMatrices(mLocalBlock, mLocalMatrices, n, 0);
    else mLocalMatrices = source.mLocalMatrices;
    if (Owns(flags, CLONE_INVBINDMATRICES)) ReallocMatrices(mInvBindBlock, mInvBindMatrices, n, 0);
    else mInvBindMatrices = source.mInvBindMatrices;
    if (Owns(flags, CLONE_LOCALTRANSFORMS)) ReallocArray(mLocalTransforms, n);
    else mLocalTransforms = source.mLocalTransforms;
    if (Owns(flags, CLONE_BINDPOSELOCALTRANSFORMS)) ReallocArray(mOrgTransforms, n);
    else mOrgTransforms = source.mOrgTransforms;
    ReallocArray(mFlags, n);
    // A null array, owned or shared, empties the object; callers can tell by a count of 0.
    if (!mWorldMatrices || !mLocalMatrices || !mInvBindMatrices || !mLocalTransforms || !mOrgTransforms || !mFlags) {
        Release();
        return;
    }
    mNumTransforms = mMaxTransforms = n;
    // A shared bind pose is the source itself and needs no copy.
    if (mOrgTransforms != source.mOrgTransforms)
        std::memcpy(static_cast<void*>(mOrgTransforms), source.mOrgTransforms, n * sizeof(LocalTransform));
    if (mLocalTransforms != source.mOrgTransforms)
        std::memcpy(static_cast<void*>(mLocalTransforms), source.mOrgTransforms, n * sizeof(LocalTransform));
    for (unsigned int i = 0; i < n; ++i) {
        mLocalMatrices[i].Identity();
        mWorldMatrices[i].Identity();
        mInvBindMatrices[i].Identity();
        // 7 includes FLAG_LOCALCHANGED, so each node starts out marked as changed.
        mFlags[i] = 7;
    }
}

void TransformData::SetLocalTransform(unsigned int node, const LocalTransform& t) {
    LocalTransform& stored = mLocalTransforms[node];
    if (Owns(mOwnership, CLONE_LOCALMATRICES) && Owns(mOwnership, CLONE_LOCALTRANSFORMS)) {
        // The squared length is compared, so the limit is a distance of 0.001. Small moves are
        // measured from the stored position and add up: 0.0006 is ignored, but 0.0012 in the next
        // call is stored.
        if ((t.mPosition - stored.mPosition).SquareLength() > 1e-6f) {
            stored.mPosition = t.mPosition;
            mFlags[node] |= FLAG_LOCALCHANGED;
        }
        const KCore::TQuaternion<float>& a = t.mRotation;
        const KCore::TQuaternion<float>& b = stored.mRotation;
        // Compared by component, so a quaternion and its negation count as different although they
        // are the same rotation.
        if (std::fabs(a.x - b.x) > 1e-5f || std::fabs(a.y - b.y) > 1e-5f || std::fabs(a.z - b.z) > 1e-5f ||
            std::fabs(a.w - b.w) > 1e-5f) {
            stored.mRotation = t.mRotation;
            mFlags[node] |= FLAG_LOCALCHANGED;
        }
        return;
    }
    // Unless both local arrays are owned, the whole transform is stored and the node marked,
    // however small the change.
    stored = t;
    mFlags[node] |= FLAG_LOCALCHANGED;
}

void TransformData::SetLocalPos(unsigned int node, const KCore::TVector3<float>& p) {
    LocalTransform& stored = mLocalTransforms[node];
    if (Owns(mOwnership, CLONE_LOCALMATRICES) && Owns(mOwnership, CLONE_LOCALTRANSFORMS)) {
        // The limit here is a distance of about 0.0032: a move of 0.002 (4e-6 squared) is ignored,
        // though SetLocalTransform would store it.
        if ((p - stored.mPosition).SquareLength() > 1e-5f) {
            stored.mPosition = p;
            mFlags[node] |= FLAG_LOCALCHANGED;
        }
        return;
    }
    stored.mPosition = p;
    mFlags[node] |= FLAG_LOCALCHANGED;
}

}  // namespace Kinema

/*
 * Implements a node of an actor's hierarchy, which refers to its parent and children by index and
 * holds meshes and deformer stacks per level of detail. Attributes belong to the node alone, while
 * meshes can be shared with its clones. Index lookups go through the actor, so the indices mean
 * something only together with it.
 */
#include "animation/library/node.h"

#include "animation/library/actor.h"
#include "animation/library/kinema.h"
#include "animation/library/mesh.h"
#include "animation/library/meshdeformer.h"
#include "animation/library/nodeattribute.h"

namespace Kinema {

Node::Node(const char* name, Actor* actor)
    : mNodeIndex(kNone),
      mParentIndex(kNone),
      mMotionLODLevels(0xFFFFFFFFu),
      mSkeletalLODLevels(0xFFFFFFFFu),
      mID(GenerateID(name)),
      mImportanceFactor(1.0f),
      mActor(actor),
      mLODs(400),
      mAttributes(400),
      mChildIndices(400),
      mFlags(FLAG_INCLUDEINBOUNDSCALC) {
    // Level 0 exists from the start, so the first AddLOD call returns 1.
    mLODs.Add();
}

Node::~Node() {
    for (unsigned int i = mAttributes.GetLength(); i-- > 0;) delete mAttributes[i];
    mAttributes.Clear(true);
    for (unsigned int lod = 0; lod < mLODs.GetLength(); ++lod) {
        mLODs[lod].mMesh.Release();
        mLODs[lod].mStack.Release();
        mLODs[lod].mCollisionMesh.Release();
        mLODs[lod].mCollisionStack.Release();
    }
}

Node* Node::Clone(Actor* actor, unsigned int flags) const {
    Node* clone = new Node(GetName(), actor);
    if (!clone) return nullptr;
    clone->mParentIndex = mParentIndex;
    clone->mNodeIndex = mNodeIndex;
    clone->mID = mID;
    clone->mSkeletalLODLevels = mSkeletalLODLevels;
    clone->mMotionLODLevels = mMotionLODLevels;
    // Parent, child and own indices are copied as numbers, so the target actor must keep its nodes
    // in the same order.
    clone->mChildIndices = mChildIndices;
    clone->mImportanceFactor = mImportanceFactor;
    clone->mFlags = mFlags;
    // Attributes are copied, not shared, because each node's destructor deletes its own.
    if (flags & CLONE_ATTRIBUTES)
        for (unsigned int i = 0; i < mAttributes.GetLength(); ++i) clone->AddAttribute(mAttributes[i]->Clone());

    // Asking for cloned meshes brings their stacks along. Without either flag the clone gets no
    // stack, whereas an uncloned mesh is shared.
    const bool cloneStacks = (flags & (CLONE_MESHDEFORMERS | CLONE_MESHES)) != 0;
    const bool cloneCollisionStacks = (flags & (CLONE_COLLISIONMESHDEFORMERS | CLONE_COLLISIONMESHES)) != 0;
    while (clone->mLODs.GetLength() < mLODs.GetLength()) clone->mLODs.Add();
    for (unsigned int lod = 0; lod < mLODs.GetLength(); ++lod) {
        const LODData& source = mLODs[lod];
        LODData& target = clone->mLODs[lod];
        if (!source.mMesh.IsNull())
            target.mMesh = (flags & CLONE_MESHES) ? KCore::Pointer<Mesh>(source.mMesh->Clone(actor, clone)) : source.mMesh;
        if (!source.mCollisionMesh.IsNull())
            target.mCollisionMesh = (flags & CLONE_COLLISIONMESHES)
                                        ? KCore::Pointer<Mesh>(source.mCollisionMesh->Clone(actor, clone))
                                        : source.mCollisionMesh;
        // Has to follow the mesh step, because the new stack is given the clone's mesh, which is
        // the shared one when only the deformers are cloned.
        if (cloneStacks && !source.mStack.IsNull())
            target.mStack = KCore::Pointer<MeshDeformerStack>(source.mStack->Clone(target.mMesh.GetPointer(), actor));
        if (cloneCollisionStacks && !source.mCollisionStack.IsNull())
            target.mCollisionStack = KCore::Pointer<MeshDeformerStack>(
                source.mCollisionStack->Clone(target.mCollisionMesh.GetPointer(), actor));
    }
    return clone;
}

const char* Node::GetName() const { return NameOfID(mID); }

Node* Node::GetParentNode() const {
    // Gives null for a root, for a node without an actor and for an index out of range, such as 7
    // among 5 nodes.
    if (mParentIndex == kNone || !mActor || mParentIndex >= mActor->GetNumNodes()) return nullptr;
    return mActor->GetNode(mParentIndex);
}

void Node::SetIncludeInBoundsCalc(bool include) {
    if (include)
        mFlags |= FLAG_INCLUDEINBOUNDSCALC;
    else
        mFlags &= static_cast<unsigned char>(~FLAG_INCLUDEINBOUNDSCALC);
}

// The node takes ownership and deletes the attribute in its destructor; null is ignored.
void Node::AddAttribute(NodeAttribute* attribute) {
    if (attribute) mAttributes.Add(attribute);
}

unsigned int Node::AddLOD() {
    mLODs.Add();
    return mLODs.GetLength() - 1;
}

// Looks at level 0 only, so a mesh present just at a higher level does not count; a collision mesh
// does.
bool Node::HasMesh() const {
    return mLODs.GetLength() && (!mLODs[0].mMesh.IsNull() || !mLODs[0].mCollisionMesh.IsNull());
}

}  // namespace Kinema

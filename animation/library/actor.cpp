/*
 * Holds a character's shared data: nodes, materials and morph setups per detail level, node
 * groups, dependencies on other actors and the base transforms. Nodes are addressed by their index
 * in mNodes, and Clone keeps those indices. Materials, morph setups and each node's meshes are
 * kept per level, so AddLODModel extends them together and mNumLODs counts the levels.
 * UpdateMeshDeformers runs the deformers for one instance's level, and the Calc methods turn local
 * transforms into matrices, parents before children.
 */
#include "animation/library/actor.h"

#include <cstring>

#include "animation/library/actorinstance.h"
#include "animation/library/actormanager.h"
#include "animation/library/kinema.h"
#include "animation/library/material.h"
#include "animation/library/meshdeformer.h"
#include "animation/library/motionevent.h"
#include "animation/library/node.h"
#include "animation/library/nodegroup.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/softskin.h"

namespace Kinema {

Actor::Actor(const char* name)
    : mNodes(401),
      mDependencies(401),
      mName(name ? name : ""),
      mRootNodes(401),
      mMaterials(401),
      mMorphSetups(401),
      mRepositioningNode(kNone),
      mNumLODs(1),
      mNodeMotionSources(nullptr),
      mRetargetRootOffset(0.0f),
      mRepositioningMask(REPOSITION_POSITION),
      mMultiplicationOrder(ROTATION_SCALE_TRANSLATION) {
    // Level 0 exists from the start, with an empty material list and an empty morph setup slot, to
    // match mNumLODs being 1.
    mMaterials.Reserve(4);
    mMaterials.Add(KCore::Array<KCore::Pointer<Material>>(401));
    mMorphSetups.Reserve(4);
    mMorphSetups.Add();
}

Actor::~Actor() {
    KCore::Free(mNodeMotionSources);
    mNodeMotionSources = nullptr;
    for (unsigned int lod = 0; lod < mMaterials.GetLength(); ++lod)
        while (mMaterials[lod].GetLength()) mMaterials[lod].RemoveLast();
    for (unsigned int i = 0; i < mNodes.GetLength(); ++i) delete mNodes[i];
    // The list is emptied before RemoveAllMorphSetups, which walks mNodes when asked to remove
    // deformers and would otherwise touch deleted nodes.
    mNodes.Clear(true);
    RemoveAllMorphSetups(true);
    for (unsigned short i = 0; i < mNodeGroups.GetLength(); ++i) delete mNodeGroups[i];
    mNodeGroups.Clear();
    // gKinema and its managers may already be gone when an actor dies, hence the tests. The event
    // handler is told last and receives an actor whose nodes, materials and groups no longer
    // exist.
    if (gKinema && gKinema->GetActorManager()) gKinema->GetActorManager()->UnregisterMasterActor(this);
    MotionEventManager* events = gKinema ? gKinema->GetMotionEventManager() : nullptr;
    if (events && events->GetMotionEventHandler()) events->GetMotionEventHandler()->OnDeleteActor(this);
}

void Actor::SetName(const char* name) {
    if (!name) name = "";
    mName.Copy(name, static_cast<unsigned int>(std::strlen(name)));
}

// Changes only the list of pointers: node objects dropped from it are not deleted here.
void Actor::SetNumNodes(unsigned int n) {
    if (n == 0) {
        mNodes.Clear(false);
        return;
    }
    mNodes.Resize(n);
}

// A linear search that passes over empty slots and returns the first match, or null. The ID is a
// value kept by the node, not its index.
Node* Actor::FindNodeByID(unsigned int id) const {
    for (unsigned int i = 0; i < mNodes.GetLength(); ++i)
        if (mNodes[i] && mNodes[i]->GetID() == id) return mNodes[i];
    return nullptr;
}

bool Actor::HasMeshes() const {
    for (unsigned int i = 0; i < mNodes.GetLength(); ++i)
        if (mNodes[i] && mNodes[i]->HasMesh()) return true;
    return false;
}

Node* Actor::GetRepositioningNode() const {
    // An index outside the list, as when no node is chosen, gives null.
    return mRepositioningNode < mNodes.GetLength() ? mNodes[mRepositioningNode] : nullptr;
}

// Makes the table once, as an identity map: three nodes give 0, 1, 2. Later calls return the
// existing table with its changes. It is sized by the node count of the first call, so the nodes
// must be set before. The actor owns it and frees it in its destructor.
unsigned short* Actor::AllocateNodeMotionSources() {
    if (mNodeMotionSources) return mNodeMotionSources;
    const unsigned int n = mNodes.GetLength();
    // At least one element is requested, so a null result means failure even for an actor without
    // nodes.
    mNodeMotionSources = static_cast<unsigned short*>(KCore::Allocate((n ? n : 1) * sizeof(unsigned short), 401));
    if (!mNodeMotionSources) return nullptr;
    for (unsigned int i = 0; i < n; ++i) mNodeMotionSources[i] = static_cast<unsigned short>(i);
    return mNodeMotionSources;
}

// Adds the whole chain, depth first: if actor depends on B and B on C, both B and C are added. The
// recursion ends at actors without dependencies, so these must not form a cycle.
void Actor::RecursiveAddDependencies(Actor* actor) {
    for (unsigned int i = 0; i < actor->mDependencies.GetLength(); ++i) {
        const Dependency dependency = actor->mDependencies[i];
        AddDependency(dependency);
        RecursiveAddDependencies(dependency.mActor);
    }
}

// Takes level 0 of lodActor as this actor's next level. Nodes are matched by ID, so the two actors
// may order them differently. Further levels of lodActor are not used, and with deleteLODActor set
// the caller's pointer is dead on return.
void Actor::AddLODModel(Actor* lodActor, bool deleteLODActor) {
    for (unsigned int i = 0; i < mNodes.GetLength(); ++i) {
        Node* node = mNodes[i];
        Node* match = lodActor->FindNodeByID(node->GetID());
        // Done before the match is tested: a node without a counterpart still gets the level,
        // empty, so level numbers stay the same across all nodes.
        const unsigned int lod = node->AddLOD();
        if (!match) continue;
        // The mesh pointer is shared, but the deformer stacks below are cloned, because they are
        // bound to a mesh and an actor. The meshes must be set first, as the clones are given the
        // new level's mesh.
        node->GetMesh(lod) = match->GetMesh(0);
        node->GetCollisionMesh(lod) = match->GetCollisionMesh(0);
        if (!match->GetMeshDeformerStack(0).IsNull())
            node->SetMeshDeformerStack(
                KCore::Pointer<MeshDeformerStack>(match->GetMeshDeformerStack(0)->Clone(node->GetMesh(lod).GetPointer(), this)),
                lod);
        if (!match->GetCollisionMeshDeformerStack(0).IsNull())
            node->SetCollisionMeshDeformerStack(KCore::Pointer<MeshDeformerStack>(match->GetCollisionMeshDeformerStack(0)->Clone(
                                                    node->GetCollisionMesh(lod).GetPointer(), this)),
                                                lod);
    }
    // The old count is the new level's index: with one level the list grows to two, entry 1 is
    // filled, and the count is raised only at the end.
    mMaterials.Resize(mNumLODs + 1);
    KCore::Array<KCore::Pointer<Material>>& list = mMaterials[mNumLODs];
    list.SetMemoryCategory(401);
    list.Reserve(lodActor->GetNumMaterials(0));
    for (unsigned int i = 0; i < lodActor->GetNumMaterials(0); ++i) list.Add(lodActor->GetMaterial(0, i));
    mMorphSetups.Add(lodActor->GetMorphSetup(0));
    ++mNumLODs;
    if (deleteLODActor) delete lodActor;
}

void Actor::RemoveAllMorphSetups(bool removeMorphDeformers) {
    // Only the contents go; the slots stay, so the list still has one entry per level.
    for (unsigned int lod = 0; lod < mMorphSetups.GetLength(); ++lod) mMorphSetups[lod].Release();
    if (!removeMorphDeformers) return;
    for (unsigned int i = 0; i < mNodes.GetLength(); ++i) {
        Node* node = mNodes[i];
        for (unsigned int lod = 0; lod < mNumLODs && lod < node->GetNumLODs(); ++lod) {
            // A reference to the node's slot, so Release below empties the node's own entry. A
            // stack that still holds another deformer, such as skinning, is kept.
            KCore::Pointer<MeshDeformerStack>& stack = node->GetMeshDeformerStack(lod);
            if (stack.IsNull()) continue;
            stack->RemoveAllDeformersByType(DEFORMER_PMORPH);
            if (stack->GetNumDeformers() == 0) stack.Release();
        }
    }
}

// Covers only the instance's enabled nodes at its current level. A node with fewer levels is left
// out.
void Actor::UpdateMeshDeformers(ActorInstance* instance, float timeDelta) {
    const unsigned int lod = instance->GetLODLevel();
    for (unsigned int i = 0; i < instance->GetNumEnabledNodes(); ++i) {
        Node* node = mNodes[instance->GetEnabledNode(i)];
        if (lod >= node->GetNumLODs()) continue;
        if (!node->GetMeshDeformerStack(lod).IsNull()) node->GetMeshDeformerStack(lod)->Update(instance, node, timeDelta);
        if (!node->GetCollisionMeshDeformerStack(lod).IsNull()) {
            // Collision meshes are read by the processor, not drawn.
            SoftSkinDeferral now(false);
            node->GetCollisionMeshDeformerStack(lod)->Update(instance, node, timeDelta);
        }
    }
}

Actor* Actor::Clone(unsigned int flags) {
    Actor* clone = new Actor(GetName());
    if (!clone) return nullptr;
    clone->mNumLODs = mNumLODs;
    clone->mRepositioningMask = mRepositioningMask;
    clone->mMultiplicationOrder = mMultiplicationOrder;
    clone->mRootNodes = mRootNodes;
    clone->mRepositioningNode = mRepositioningNode;
    clone->mRetargetRootOffset = mRetargetRootOffset;

    // Without CLONE_MESHES the clone goes on using this actor's meshes, so it records a dependency
    // on it. The next line adds what this actor itself depends on.
    if (HasMeshes() && !(flags & CLONE_MESHES)) clone->AddDependency({this, DEPENDENCY_CLONE});
    clone->RecursiveAddDependencies(this);

    for (unsigned short i = 0; i < mNodeGroups.GetLength(); ++i) {
        NodeGroup* group = mNodeGroups[i]->Clone();
        if (group) clone->AddNodeGroup(group);
    }

    clone->mMaterials.Resize(mNumLODs);
    for (unsigned int lod = 0; lod < mMaterials.GetLength() && lod < mNumLODs; ++lod) {
        KCore::Array<KCore::Pointer<Material>>& list = clone->mMaterials[lod];
        list.SetMemoryCategory(401);
        list.Reserve(mMaterials[lod].GetLength());
        // Without CLONE_MATERIALS both actors point to the same material objects, so a change to
        // one shows in the other.
        for (unsigned int m = 0; m < mMaterials[lod].GetLength(); ++m)
            list.Add((flags & CLONE_MATERIALS) ? mMaterials[lod][m]->Clone() : mMaterials[lod][m]);
    }

    unsigned int nodeFlags = 0;
    if (flags & CLONE_NODEATTRIBUTES) nodeFlags |= Node::CLONE_ATTRIBUTES;
    if (flags & CLONE_MESHES) nodeFlags |= Node::CLONE_MESHES;
    if (flags & CLONE_COLLISIONMESHES) nodeFlags |= Node::CLONE_COLLISIONMESHES;
    clone->mNodes.Resize(mNodes.GetLength());
    // Each clone lands at its original's index, so indices copied from this actor, such as
    // mRepositioningNode, still name the right node.
    for (unsigned int i = 0; i < mNodes.GetLength(); ++i) clone->mNodes[i] = mNodes[i]->Clone(clone, nodeFlags);

    clone->mMorphSetups.Resize(mMorphSetups.GetLength());
    for (unsigned int lod = 0; lod < mMorphSetups.GetLength(); ++lod)
        if (!mMorphSetups[lod].IsNull())
            clone->mMorphSetups[lod] = KCore::Pointer<PMorphSetup>(mMorphSetups[lod]->Clone());

    clone->mTransformData.InitFromActor(this, TransformData::CLONE_ALL);
    clone->mLocalPoses[0].SetNumTransforms(mNodes.GetLength(), true);
    clone->mLocalPoses[1].SetNumTransforms(mNodes.GetLength(), true);

    if (mNodeMotionSources) {
        // Needs the clone's node list at full size, since the table is sized from it; the identity
        // values it starts with are then overwritten.
        unsigned short* sources = clone->AllocateNodeMotionSources();
        if (sources) std::memcpy(sources, mNodeMotionSources, mNodes.GetLength() * sizeof(unsigned short));
    }
    return clone;
}

void Actor::CalcLocalSpaceMatrix(unsigned int node, const LocalTransform* transforms, KCore::TMatrix<float>* out) const {
    out->SetRotationTranslationMatrix(transforms[node].mRotation, transforms[node].mPosition);
}

// Uses the original transforms, not a current pose; together with CalcWorldMatrices it gives the
// bind pose in world space.
void Actor::CalcBindPoseLocalMatrices(KCore::Array<KCore::TMatrix<float>>& out) const {
    out.Resize(mNodes.GetLength());
    for (unsigned int i = 0; i < mNodes.GetLength(); ++i)
        CalcLocalSpaceMatrix(i, mTransformData.GetOrgTransforms(), &out[i]);
}

// One pass suffices only because a parent comes before its children in mNodes: world[parent] must
// already be computed. For a chain 0, 1, 2 the last result is local[2] * local[1] * local[0]; the
// order of the factors matters. `local` needs an entry for every node.
void Actor::CalcWorldMatrices(const KCore::Array<KCore::TMatrix<float>>& local,
                              KCore::Array<KCore::TMatrix<float>>& world) const {
    world.Resize(mNodes.GetLength());
    for (unsigned int i = 0; i < mNodes.GetLength(); ++i) {
        const unsigned int parent = mNodes[i]->GetParentIndex();
        world[i] = parent == Node::kNone ? local[i] : local[i] * world[parent];
    }
}

}  // namespace Kinema

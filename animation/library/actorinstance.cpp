/*
 * Keeps the pose of one instance of an actor up to date. An update runs the motion system, applies
 * the morph targets, rebuilds the changed local matrices, multiplies them into world matrices and
 * lets the world-space controllers alter the result, then passes matrices on to attached instances
 * and refreshes the bounds. Attachments form a tree through mAttachedTo and mSelfAttachment, and
 * an instance must be updated before those attached to it if they are to follow without lagging an
 * update behind. Mesh deformers run in a separate call, once the matrices are done.
 */
#include "animation/library/actorinstance.h"

#include <cmath>

#include "animation/core/kmath.h"
#include "animation/library/actormanager.h"
#include "animation/library/attachment.h"
#include "animation/library/kinema.h"
#include "animation/library/localspacecontroller.h"
#include "animation/library/material.h"
#include "animation/library/motionevent.h"
#include "animation/library/motionlayersystem.h"
#include "animation/library/node.h"
#include "animation/library/nodegroup.h"
#include "animation/library/pmorphtarget.h"
#include "animation/library/random.h"
#include "animation/library/softskin.h"
#include "animation/library/worldpose.h"
#include "animation/library/worldspacecontroller.h"

namespace Kinema {

namespace {

// Null while the library object does not exist, so callers test the result and otherwise carry on
// without a manager.
ActorManager* Manager() { return gKinema ? gKinema->GetActorManager() : nullptr; }

}  // namespace

// The steps depend on each other: the enabled nodes and transform data must exist before the first
// update, that update before the inverse bind matrices, and all of these before the deformers run.
// Registration with the manager comes last, when the instance is complete. The bounds start inside
// out (minimum above maximum), so the first point taken in sets both corners.
ActorInstance::ActorInstance(Actor* actor, unsigned int flags)
    : mBoundsMin(FLT_MAX, FLT_MAX, FLT_MAX),
      mBoundsMax(-FLT_MAX, -FLT_MAX, -FLT_MAX),
      mLocalScale(1, 1, 1),
      mAttachments(402),
      mDependencies(402),
      mLocalControllers(402),
      mWorldControllers(402),
      mEnabledNodes(402),
      mMaterials(402),
      mActor(actor),
      mAttachedTo(nullptr),
      mSelfAttachment(nullptr),
      mMotionSystem(nullptr) {
    const unsigned int numNodes = actor->GetNumNodes();
    mEnabledNodes.Reserve(numNodes);
    // Filled in ascending node order, because UpdateWorldMatrices goes through this list once and
    // needs a parent's matrix finished before its children use it.
    for (unsigned int i = 0; i < numNodes; ++i) mEnabledNodes.Add(static_cast<unsigned short>(i));
    for (unsigned short g = 0; g < actor->GetNumNodeGroups(); ++g)
        if (!actor->GetNodeGroup(g)->IsEnabledOnDefault()) actor->GetNodeGroup(g)->DisableNodes(this);
    // Drops the nodes whose lowest skeletal level bit is clear: bits 5 (binary 101) keep a node
    // enabled, bits 6 (binary 110) disable it.
    for (unsigned int i = 0; i < numNodes; ++i)
        if (!(actor->GetNode(i)->GetSkeletalLODLevelBits() & 1)) DisableNode(static_cast<unsigned short>(i));

    mBoundsUpdateFrequency = 0.1f;
    // The timer starts somewhere in [0, 2] s so that many instances refresh on different frames.
    mBoundsUpdatePassedTime = static_cast<float>(2.0 * Random::Next() / Random::kMax);
    mBoundsMode = 0;
    mBoundsNodeStep = 1;
    mLODLevel = 0;
    mMotionLODLevel = 0;
    mMotionLODMaxError = -1.0f;
    mMotionLODErrorScale = 0.8f;
    mNumAttachmentRefs = 0;
    mFlags = FLAG_BOUNDSUPDATE | FLAG_RENDER | FLAG_MOTIONLOD;

    mTransformData.InitFromActor(actor, flags);
    // Without storage for every node (an allocation failed) no node is updated.
    if (mTransformData.GetNumTransforms() < numNodes) mEnabledNodes.Clear(true);
    mMotionSystem = new MotionLayerSystem(this);
    // Has to precede the loop below, which inverts the world matrices this update leaves behind.
    UpdateTransformations(0.0f, true);
    Matrix* world = mTransformData.GetWorldMatrices();
    Matrix* invBind = mTransformData.GetInvBindMatrices();
    for (unsigned int i = 0; i < mTransformData.GetNumTransforms(); ++i) {
        invBind[i] = world[i];
        invBind[i].Inverse();
    }

    mDependencies.Add(Actor::Dependency{actor, DEPENDENCY_INSTANCE});
    for (unsigned int i = 0; i < actor->GetNumDependencies(); ++i) mDependencies.Add(actor->GetDependency(i));
    mMaterials.Reserve(actor->GetNumMaterialLists());
    for (unsigned int lod = 0; lod < actor->GetNumMaterialLists(); ++lod) {
        // Stops when a list cannot be added, since the next lines index the entry this call should
        // have made. The lists hold shared references, so the instance can swap a material in its
        // own list without touching the actor's.
        if (!mMaterials.Add(KCore::Array<KCore::Pointer<Material>>(402))) break;
        mMaterials[lod].Reserve(actor->GetNumMaterials(lod));
        for (unsigned int i = 0; i < actor->GetNumMaterials(lod); ++i) mMaterials[lod].Add(actor->GetMaterial(lod, i));
    }
    // Set up from level 0 alone. ApplyMorphSetup finds the weights for other levels by target ID,
    // so a target there needs an ID that also occurs at level 0 to have any effect.
    mMorphSetupInstance.Init(actor->GetMorphSetup(0).GetPointer());
    actor->UpdateMeshDeformers(this, 0.0f);
    if (ActorManager* manager = Manager()) manager->RegisterActorInstance(this);
}

// The controllers handed to this instance are owned by it and deleted here, as are its attachment
// records. Its links to children and parent are cut before the manager and the event handler are
// told.
ActorInstance::~ActorInstance() {
    SoftSkinDeformer::SkinPendingOf(this);  // they read this instance's matrices
    for (unsigned int i = 0; i < mLocalControllers.GetLength(); ++i) delete mLocalControllers[i];
    mLocalControllers.Clear(true);
    for (unsigned int i = 0; i < mWorldControllers.GetLength(); ++i) delete mWorldControllers[i];
    mWorldControllers.Clear(true);
    delete mMotionSystem;
    mMotionSystem = nullptr;

    for (unsigned int i = 0; i < mAttachments.GetLength(); ++i) {
        Attachment* attachment = mAttachments[i];
        // The child's mSelfAttachment points at the record, so it is detached before the record is
        // deleted.
        if (ActorInstance* attached = attachment->GetAttachedInstance()) Detach(attached);
        delete attachment;
    }
    mAttachments.Clear(true);
    // The record that attaches this instance goes with it: nobody else refers to it.
    if (mAttachedTo) {
        // RemoveAttachment, called on the parent, also detaches this instance and, when there is a
        // manager, puts the remaining tree back on the schedule without it.
        const unsigned int at = mAttachedTo->mAttachments.Find(mSelfAttachment);
        if (at != KCore::Array<Attachment*>::kNotFound) mAttachedTo->RemoveAttachment(at, true);
    }

    if (ActorManager* manager = Manager()) manager->UnregisterActorInstance(this);
    MotionEventManager* events = gKinema ? gKinema->GetMotionEventManager() : nullptr;
    if (events && events->GetMotionEventHandler()) events->GetMotionEventHandler()->OnDeleteActorInstance(this);
}

// Clears the child's side of the link; the record stays in the parent's list until the caller
// removes it. The pointers are reset before the manager is told, so it sees an unattached
// instance. With the parent matrix at identity, the next world update places the instance by its
// own local matrix.
void ActorInstance::Detach(ActorInstance* instance) {
    instance->mSelfAttachment = nullptr;
    instance->mAttachedTo = nullptr;
    if (instance->mNumAttachmentRefs) --instance->mNumAttachmentRefs;
    if (ActorManager* manager = Manager()) manager->UpdateActorInstanceStatus(instance);
    instance->mParentMatrix.Identity();
}

// An instance whose attachment has entries takes node transforms from its parent. If it is also
// driven by the parent, its own morphs, matrices and world-space controllers are skipped, while
// its motion system still advances in time. Without updateMatrices nothing but the motion system
// runs, and the bounds timer stands still too.
void ActorInstance::UpdateTransformations(float timeDelta, bool updateMatrices) {
    const bool nodeByNode = mSelfAttachment && mSelfAttachment->GetNumEntries() > 0;
    const bool drivenByParent = nodeByNode && mSelfAttachment->GetIsDrivenByParent();
    if (mMotionSystem) mMotionSystem->Update(timeDelta, updateMatrices && !drivenByParent);
    if (!updateMatrices) return;

    if (!drivenByParent) {
        // Sits between the motion system and the matrix loop, so that a transform which a morph
        // target changes and marks is rebuilt in this same update.
        ApplyMorphSetup();
        Matrix scale, rotation;
        scale.SetScaleMatrix(mLocalScale);
        rotation.SetRotationMatrix(mLocalRot);
        // With row vectors the scale acts first, then the rotation, and the translation set
        // afterwards is not scaled. With scale 2, no rotation and position (5, 0, 0), the point
        // (1, 0, 0) lands on (7, 0, 0).
        mLocalMatrix = scale * rotation;
        mLocalMatrix.SetTranslation(mLocalPos);

        const LocalTransform* transforms = mTransformData.GetLocalTransforms();
        const unsigned int* flags = mTransformData.GetFlags();
        Matrix* local = mTransformData.GetLocalMatrices();
        for (unsigned int i = 0; i < mEnabledNodes.GetLength(); ++i) {
            const unsigned short node = mEnabledNodes[i];
            if (flags[node] & TransformData::FLAG_LOCALCHANGED)
                CalcLocalTM(node, KCore::TQuaternion<float>(), transforms[node].mRotation, transforms[node].mPosition,
                            KCore::TVector3<float>(1, 1, 1), &local[node]);
        }
        UpdateWorldMatrices();
    }
    // Follows the instance's own world matrices, so that for an instance not fully driven the
    // transferred nodes override its own result.
    if (nodeByNode && mAttachedTo) mSelfAttachment->UpdateNodeTransforms();
    if (!drivenByParent) {
        // The flags are cleared before the controllers run: the local matrices they overwrite stay
        // marked, so that the next update rebuilds them from the local transforms.
        unsigned int* flags = mTransformData.GetFlags();
        for (unsigned int i = 0; i < mTransformData.GetNumTransforms(); ++i) flags[i] &= ~TransformData::FLAG_LOCALCHANGED;
        UpdateWorldSpaceControllers(timeDelta);
    }
    // Runs after the controllers, so that attached instances follow the final matrices and not the
    // ones from before the controllers.
    UpdateAttachmentParentMatrices();
    UpdateBounds(timeDelta);
}

// Recomputes the box once enough time has gathered. From 0, with a period of 0.1 s and steps of
// 0.04 s, the sums are 0.04, 0.08 and 0.12, so the third call does the work; the timer then
// returns to 0 and the extra 0.02 is dropped. The box encloses node positions, not mesh vertices,
// and stays inside out when no node counts.
void ActorInstance::UpdateBounds(float timeDelta) {
    if (!(mFlags & FLAG_BOUNDSUPDATE) || mBoundsMode != 0) return;
    mBoundsUpdatePassedTime += timeDelta;
    if (mBoundsUpdatePassedTime < mBoundsUpdateFrequency) return;
    mBoundsMin = KCore::TVector3<float>(FLT_MAX, FLT_MAX, FLT_MAX);
    mBoundsMax = KCore::TVector3<float>(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    // The step is a 16-bit number; 0 would never advance and counts as 1.
    const unsigned int step = (mBoundsNodeStep & 0xFFFF) ? (mBoundsNodeStep & 0xFFFF) : 1;
    const Matrix* world = mTransformData.GetWorldMatrices();
    // The step moves through the enabled list, not through node indices: with 10 enabled nodes and
    // step 3, entries 0, 3, 6 and 9 are read.
    for (unsigned int i = 0; i < mEnabledNodes.GetLength(); i += step) {
        const unsigned short node = mEnabledNodes[i];
        if (!mActor->GetNode(node)->GetIncludeInBoundsCalc()) continue;
        const KCore::TVector3<float> p = world[node].GetTranslation();
        mBoundsMin = KCore::TVector3<float>(KCore::Min(mBoundsMin.x, p.x), KCore::Min(mBoundsMin.y, p.y),
                                            KCore::Min(mBoundsMin.z, p.z));
        mBoundsMax = KCore::TVector3<float>(KCore::Max(mBoundsMax.x, p.x), KCore::Max(mBoundsMax.y, p.y),
                                            KCore::Max(mBoundsMax.z, p.z));
    }
    mBoundsUpdatePassedTime = 0.0f;
}

// UpdateTransformations does not call this; run it afterwards for the deformers to work from the
// new matrices.
void ActorInstance::UpdateMeshDeformers(float timeDelta) { mActor->UpdateMeshDeformers(this, timeDelta); }

// One pass suffices as long as parents precede their children in the enabled list. A root hangs
// from the instance's world matrix. A child of a disabled node uses that parent's matrix as it
// last stood.
void ActorInstance::UpdateWorldMatrices() {
    mWorldMatrix = mLocalMatrix * mParentMatrix;
    const Matrix* local = mTransformData.GetLocalMatrices();
    Matrix* world = mTransformData.GetWorldMatrices();
    for (unsigned int i = 0; i < mEnabledNodes.GetLength(); ++i) {
        const unsigned short node = mEnabledNodes[i];
        const unsigned int parent = mActor->GetNode(node)->GetParentIndex();
        world[node] = local[node] * (parent == Node::kNone ? mWorldMatrix : world[parent]);
    }
}

// With newWorld, sets the node's world matrix and derives a local one to match; the descendants,
// called with null, are then recomputed from their unchanged locals. It follows child links, so
// disabled nodes are updated too. A caller's own worldArray must already hold the parent's matrix,
// and the locals are written to the instance even then.
void ActorInstance::RecursiveUpdateWorldTM(unsigned int node, const Matrix* newWorld, Matrix* worldArray) {
    if (!worldArray) worldArray = mTransformData.GetWorldMatrices();
    Matrix* local = mTransformData.GetLocalMatrices();
    const Node* n = mActor->GetNode(node);
    const unsigned int parent = n->GetParentIndex();
    if (newWorld) {
        worldArray[node] = *newWorld;
        if (parent == Node::kNone) {
            local[node] = *newWorld;
        } else {
            // World is local times parent, so local is world times the inverse parent. In
            // translations along x: a parent at 10 and a new world of 13 give local 3, and a child
            // with local 2 moves to 15.
            Matrix inverse = worldArray[parent];
            inverse.Inverse();
            local[node] = *newWorld * inverse;
        }
    } else if (parent != Node::kNone) {
        worldArray[node] = local[node] * worldArray[parent];
    }
    for (unsigned int c = 0; c < n->GetNumChildNodes(); ++c) RecursiveUpdateWorldTM(n->GetChildIndex(c), nullptr, worldArray);
}

// Uses just the rotation and position; the unnamed arguments, a first quaternion and a scale, have
// no effect on the matrix.
void ActorInstance::CalcLocalTM(unsigned int, const KCore::TQuaternion<float>&, const KCore::TQuaternion<float>& rotation,
                                const KCore::TVector3<float>& position, const KCore::TVector3<float>&, Matrix* out) const {
    out->SetRotationTranslationMatrix(rotation, position);
}

void ActorInstance::ApplyMorphSetup() {
    if (mLODLevel >= mActor->GetNumMorphSetupEntries()) return;
    PMorphSetup* setup = mActor->GetMorphSetup(mLODLevel).GetPointer();
    if (!setup) return;
    for (unsigned int i = 0; i < setup->GetNumMorphTargets(); ++i) {
        PMorphTarget* target = setup->GetMorphTarget(i);
        const unsigned int entry = mMorphSetupInstance.FindMorphTargetIndexByID(target->GetID());
        if (entry == PMorphSetupInstance::kNone) continue;
        const float weight = mMorphSetupInstance.GetMorphTarget(entry).mWeight;
        if (std::fabs(weight) > 0.0001f) target->Apply(this, weight);
    }
}

// A node that is already gone is left alone, so the constructor may rule out the same node by its
// group and again by its level bits.
void ActorInstance::DisableNode(unsigned short node) {
    const unsigned int at = mEnabledNodes.Find(node);
    if (at != KCore::Array<unsigned short>::kNotFound) mEnabledNodes.Remove(at);
}

// The working pose belongs to the actor and is shared by its instances, so two instances of one
// actor must not run this at the same time.
void ActorInstance::UpdateWorldSpaceControllers(float timeDelta) {
    if (mWorldControllers.IsEmpty()) return;
    WorldPose& pose = mActor->GetWorldPose();
    bool first = true;
    for (unsigned int i = 0; i < mWorldControllers.GetLength(); ++i) {
        WorldSpaceController* controller = mWorldControllers[i];
        // Advances even at weight 0, so that a controller can fade in. The test below is written
        // so that a NaN weight is skipped as well.
        controller->UpdateWeight(timeDelta);
        if (!(controller->GetWeight() > 0.0f)) continue;
        // Refilled for each controller, so that each one starts from the matrices the one before
        // has blended in. A pose with the wrong matrix count, as when its storage could not be
        // had, ends the whole pass.
        pose.InitFromActorInstance(this);
        if (pose.GetNumMatrices() != mActor->GetNumNodes()) return;
        if (first) {
            KCore::TVector3<float>* scales = pose.GetScales();
            for (unsigned int n = 0; n < pose.GetNumMatrices(); ++n) scales[n] = mLocalScale;
            first = false;
        }
        controller->Update(&pose, timeDelta);
        pose.BlendAndUpdateActorMatrices(this, controller->GetWeight(), &controller->GetNodeMask());
    }
}

// On true the instance owns the controller and deletes it in the destructor, which is why a second
// copy of the same pointer is refused. On false the caller keeps it.
bool ActorInstance::AddLocalSpaceController(LocalSpaceController* controller) {
    return controller && !mLocalControllers.Contains(controller) && mLocalControllers.Add(controller);
}

// Same ownership rule as for local-space controllers. Controllers run in the order they were
// added.
bool ActorInstance::AddWorldSpaceController(WorldSpaceController* controller) {
    return controller && !mWorldControllers.Contains(controller) && mWorldControllers.Add(controller);
}

// Too high a level falls back to the last one: with 3 levels, 5 becomes 2. An actor without levels
// gives 0.
void ActorInstance::SetLODLevel(unsigned int level) {
    const unsigned int count = mActor->GetNumLODLevels();
    mLODLevel = level < count ? level : (count ? count - 1 : 0);
}

// Takes over the record on success; on false neither instance has changed and the caller keeps it.
// The parent node is checked here because UpdateAttachmentParentMatrices indexes with it
// unchecked.
bool ActorInstance::AddAttachment(Attachment* attachment) {
    ActorInstance* attached = attachment ? attachment->GetAttachedInstance() : nullptr;
    if (!attached || attached->mAttachedTo || attachment->GetParentNode() >= mActor->GetNumNodes())
        return false;
    // Refuses cycles, which would make FindAttachmentRoot loop forever. If A carries B and B
    // carries C, attaching A to C walks C, B, A and stops. Starting at this also refuses attaching
    // an instance to itself.
    for (ActorInstance* up = this; up; up = up->mAttachedTo)
        if (up == attached) return false;
    if (!mAttachments.Add(attachment)) return false;
    attached->mAttachedTo = this;
    attached->mSelfAttachment = attachment;
    ++attached->mNumAttachmentRefs;
    if (ActorManager* manager = Manager()) manager->UpdateActorInstanceStatus(attached);
    return true;
}

// The whole tree leaves the schedule before the link is cut, because the child can no longer be
// reached from the root afterwards. The child is scheduled on its own only when the record is
// kept; the destructor passes true, since an instance being destroyed must not be scheduled again.
void ActorInstance::RemoveAttachment(unsigned int index, bool deleteIt) {
    if (index >= mAttachments.GetLength()) return;
    ActorManager* manager = Manager();
    ActorInstance* root = FindAttachmentRoot();
    if (manager) manager->GetScheduler()->RecursiveRemoveActorInstance(root, 0);
    Attachment* attachment = mAttachments[index];
    ActorInstance* attached = attachment->GetAttachedInstance();
    if (attached) Detach(attached);
    if (deleteIt) delete attachment;
    mAttachments.Remove(index);
    if (manager) {
        manager->GetScheduler()->RecursiveInsertActorInstance(root, 0);
        if (!deleteIt && attached) manager->GetScheduler()->RecursiveInsertActorInstance(attached, 0);
    }
}

// Without entries the attached instance hangs from a single node and takes that node's world
// matrix as parent. With entries it takes this instance's world matrix, and each driven entry gets
// copies of its source node's matrices. AddAttachment admits no record without an attached
// instance, so the pointer is not tested.
void ActorInstance::UpdateAttachmentParentMatrices() {
    const Matrix* local = mTransformData.GetLocalMatrices();
    const Matrix* world = mTransformData.GetWorldMatrices();
    for (unsigned int i = 0; i < mAttachments.GetLength(); ++i) {
        Attachment* attachment = mAttachments[i];
        ActorInstance* attached = attachment->GetAttachedInstance();
        if (attachment->GetNumEntries() == 0) {
            attached->mParentMatrix = world[attachment->GetParentNode()];
            continue;
        }
        attached->mParentMatrix = mWorldMatrix;
        for (unsigned int j = 0; j < attachment->GetNumEntries(); ++j) {
            Attachment::NodeTransfer& entry = attachment->GetEntry(j);
            if (entry.mParentNode == Attachment::kNotDriven) continue;
            entry.mLocalMatrix = local[entry.mParentNode];
            entry.mWorldMatrix = world[entry.mParentNode];
        }
    }
}

// Returns this instance itself when it is not attached.
ActorInstance* ActorInstance::FindAttachmentRoot() {
    ActorInstance* root = this;
    while (root->mAttachedTo) root = root->mAttachedTo;
    return root;
}

}  // namespace Kinema

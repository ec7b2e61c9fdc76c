// Kinema::ActorInstance: one placed, animated copy of an actor.
//
// It owns its pose (transform data: which arrays it owns and which it shares with the actor is
// chosen at construction), its placement (local scale, rotation and position giving the local
// matrix; world matrix = local matrix x parent matrix), its motion system, its morph weights, its
// controllers, its attachments and a box of its node positions, and shares everything else with
// the actor. Matrices are for row vectors: a node's world matrix is its local matrix times its
// parent node's world matrix (the instance's world matrix for a root node).
//
// Instances are made by the actor manager (ActorManager::CreateInstance) and register themselves
// with it. Their owner updates them once per frame: UpdateTransformations(dt, true), then
// UpdateMeshDeformers(dt).
#pragma once

#include <cfloat>

#include "animation/core/array.h"
#include "animation/core/matrix.h"
#include "animation/core/memory.h"
#include "animation/core/pointer.h"
#include "animation/core/quaternion.h"
#include "animation/core/vector.h"
#include "animation/library/actor.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/transformdata.h"

namespace Kinema {

class Attachment;
class LocalSpaceController;
class Material;
class MotionSystem;
class WorldSpaceController;

class ActorInstance {
public:
    KCORE_MEMORY_CATEGORY(402)
    typedef KCore::TMatrix<float> Matrix;

    enum EFlags : unsigned char {
        FLAG_BOUNDSUPDATE = 1,  // the box of node positions is refreshed
        FLAG_VISIBLE = 2,       // read by the update scheduler
        FLAG_RENDER = 4,        // the scheduler's render callback runs
        FLAG_MOTIONLOD = 8,     // motion level-of-detail mode of the skeletal motions
    };
    // The dependency word of the instance's own actor.
    enum { DEPENDENCY_INSTANCE = 2 };

    // Enables every node but those of node groups off by default and those whose skeletal LOD
    // bit 0 is clear; takes the actor's bind pose into transform data owning the arrays of
    // `flags` (TransformData::ECloneFlags; 0 shares every array with the actor); computes the
    // matrices and inverse bind matrices; shares the actor's materials; sizes the morph weights
    // to the actor's level-0 targets; runs the deformers once and registers with the actor
    // manager when the library is started.
    ActorInstance(Actor* actor, unsigned int flags);
    // Destroys the controllers and the motion system, detaches the attached instances (destroying
    // their records), leaves its own parent, unregisters and tells the motion event handler.
    ~ActorInstance();

    // The per-frame update: motions, then (with updateMatrices) morphs, the local matrix, the
    // changed nodes' local matrices, the world matrices, world-space controllers, the change
    // flags cleared, the attached instances' parent matrices and the bounds.
    void UpdateTransformations(float timeDelta, bool updateMatrices);
    // Runs the actor's deformer stacks for this instance.
    void UpdateMeshDeformers(float timeDelta);
    // The world matrix and every enabled node's world matrix from the local matrices.
    void UpdateWorldMatrices();
    // With newWorld: the node takes it as its world matrix and its local matrix becomes newWorld x
    // inverse(parent's world in worldArray) (newWorld for a root); without: a node with a parent
    // recomputes its world matrix (local x parent's world). Then every child recursively without
    // newWorld. worldArray defaults to the instance's world matrices.
    void RecursiveUpdateWorldTM(unsigned int node, const Matrix* newWorld = nullptr, Matrix* worldArray = nullptr);
    // out = the rotation-and-position matrix; the scale and its rotation are not used.
    void CalcLocalTM(unsigned int node, const KCore::TQuaternion<float>& scaleRotation,
                     const KCore::TQuaternion<float>& rotation, const KCore::TVector3<float>& position,
                     const KCore::TVector3<float>& scale, Matrix* out) const;
    // Applies every morph target of the current level whose weight exceeds 0.0001 in magnitude.
    void ApplyMorphSetup();
    // Removes the first occurrence of the node from the enabled nodes (order kept); nothing when
    // it is absent.
    void DisableNode(unsigned short node);
    // Runs the world-space controllers in list order over the actor's world pose: each fades, and
    // one of weight above 0 starts from the instance's world matrices and is blended back by its
    // weight (the first also sets every pose scale to the instance's local scale).
    void UpdateWorldSpaceControllers(float timeDelta);
    // Appends a controller, which the instance owns from then on; false when it cannot be added.
    bool AddWorldSpaceController(WorldSpaceController* controller);
    // Appends a local-space controller, which the instance owns from then on; false when it
    // cannot be added.
    bool AddLocalSpaceController(LocalSpaceController* controller);
    unsigned int GetNumLocalSpaceControllers() const { return mLocalControllers.GetLength(); }
    LocalSpaceController* GetLocalSpaceController(unsigned int i) const { return mLocalControllers[i]; }
    unsigned int GetNumWorldSpaceControllers() const { return mWorldControllers.GetLength(); }
    WorldSpaceController* GetWorldSpaceController(unsigned int i) const { return mWorldControllers[i]; }

    // Attachments. AddAttachment attaches the record's instance to this one (this instance owns
    // the record); it refuses an instance already attached, this instance or one above it, and a
    // parent node beyond the actor's nodes.
    bool AddAttachment(Attachment* attachment);
    // Detaches the instance of attachment `index` (it becomes a root instance with an identity
    // parent matrix), destroys the record when asked and removes it from the list; nothing for an
    // index beyond the list.
    void RemoveAttachment(unsigned int index, bool deleteIt);
    // Hands this instance's world matrix or node matrices to the attached instances.
    void UpdateAttachmentParentMatrices();
    // The topmost instance of the chain this instance is attached in.
    ActorInstance* FindAttachmentRoot();
    unsigned int GetNumAttachments() const { return mAttachments.GetLength(); }
    Attachment* GetAttachment(unsigned int index) const { return mAttachments[index]; }
    ActorInstance* GetAttachedTo() const { return mAttachedTo; }
    Attachment* GetSelfAttachment() const { return mSelfAttachment; }
    unsigned char GetNumAttachmentRefs() const { return mNumAttachmentRefs; }

    Actor* GetActor() const { return mActor; }
    TransformData& GetTransformData() { return mTransformData; }
    MotionSystem* GetMotionSystem() const { return mMotionSystem; }
    PMorphSetupInstance& GetMorphSetupInstance() { return mMorphSetupInstance; }

    // Placement.
    const KCore::TVector3<float>& GetLocalPos() const { return mLocalPos; }
    void SetLocalPos(const KCore::TVector3<float>& position) { mLocalPos = position; }
    const KCore::TQuaternion<float>& GetLocalRot() const { return mLocalRot; }
    void SetLocalRot(const KCore::TQuaternion<float>& rotation) { mLocalRot = rotation; }
    const KCore::TVector3<float>& GetLocalScale() const { return mLocalScale; }
    void SetLocalScale(const KCore::TVector3<float>& scale) { mLocalScale = scale; }
    const Matrix& GetLocalMatrix() const { return mLocalMatrix; }
    const Matrix& GetWorldMatrix() const { return mWorldMatrix; }
    const Matrix& GetParentMatrix() const { return mParentMatrix; }

    // Enabled nodes, in node order.
    unsigned int GetNumEnabledNodes() const { return mEnabledNodes.GetLength(); }
    unsigned short GetEnabledNode(unsigned int i) const { return mEnabledNodes[i]; }
    const unsigned short* GetEnabledNodes() const { return mEnabledNodes.GetPtr(); }

    // Bounds: the box of the include-in-bounds nodes' positions, refreshed every interval from
    // every step-th enabled node.
    const KCore::TVector3<float>& GetBoundsMin() const { return mBoundsMin; }
    const KCore::TVector3<float>& GetBoundsMax() const { return mBoundsMax; }
    float GetBoundsUpdateFrequency() const { return mBoundsUpdateFrequency; }
    void SetBoundsUpdateFrequency(float seconds) { mBoundsUpdateFrequency = seconds; }
    float GetBoundsUpdatePassedTime() const { return mBoundsUpdatePassedTime; }
    unsigned int GetBoundsNodeStep() const { return mBoundsNodeStep; }
    void SetBoundsNodeStep(unsigned int step) { mBoundsNodeStep = step; }
    unsigned int GetBoundsMode() const { return mBoundsMode; }
    void SetBoundsMode(unsigned int mode) { mBoundsMode = mode; }

    // Levels of detail: the level is held below the actor's level count.
    unsigned int GetLODLevel() const { return mLODLevel; }
    void SetLODLevel(unsigned int level);
    unsigned int GetMotionLODLevel() const { return mMotionLODLevel; }
    void SetMotionLODLevel(unsigned int level) { mMotionLODLevel = level; }
    float GetMotionLODMaxError() const { return mMotionLODMaxError; }
    void SetMotionLODMaxError(float error) { mMotionLODMaxError = error; }
    float GetMotionLODErrorScale() const { return mMotionLODErrorScale; }
    void SetMotionLODErrorScale(float scale) { mMotionLODErrorScale = scale; }

    unsigned char GetFlags() const { return mFlags; }
    void SetFlag(unsigned char flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }

    unsigned int GetNumDependencies() const { return mDependencies.GetLength(); }
    const Actor::Dependency& GetDependency(unsigned int i) const { return mDependencies[i]; }
    // The materials of a level (shared with the actor at construction).
    unsigned int GetNumMaterialLists() const { return mMaterials.GetLength(); }
    unsigned int GetNumMaterials(unsigned int lod) const { return mMaterials[lod].GetLength(); }
    KCore::Pointer<Material>& GetMaterial(unsigned int lod, unsigned int i) { return mMaterials[lod][i]; }

private:
    ActorInstance(const ActorInstance&) = delete;
    ActorInstance& operator=(const ActorInstance&) = delete;

    // Step 11 of the update.
    void UpdateBounds(float timeDelta);
    // The instance loses its link to the parent; the manager makes it a root instance again.
    static void Detach(ActorInstance* instance);

    TransformData mTransformData;
    Matrix mLocalMatrix;
    Matrix mWorldMatrix;
    Matrix mParentMatrix;
    KCore::TVector3<float> mBoundsMin;
    KCore::TVector3<float> mBoundsMax;
    KCore::TVector3<float> mLocalPos;
    KCore::TVector3<float> mLocalScale;
    KCore::TQuaternion<float> mLocalRot;
    KCore::Array<Attachment*> mAttachments;
    KCore::Array<Actor::Dependency> mDependencies;
    KCore::Array<LocalSpaceController*> mLocalControllers;
    KCore::Array<WorldSpaceController*> mWorldControllers;
    PMorphSetupInstance mMorphSetupInstance;
    KCore::Array<unsigned short> mEnabledNodes;
    KCore::Array<KCore::Array<KCore::Pointer<Material>>> mMaterials;
    Actor* mActor;
    ActorInstance* mAttachedTo;
    Attachment* mSelfAttachment;
    MotionSystem* mMotionSystem;
    float mBoundsUpdateFrequency;
    float mBoundsUpdatePassedTime;
    float mMotionLODMaxError;
    float mMotionLODErrorScale;
    unsigned int mLODLevel;
    unsigned int mMotionLODLevel;
    unsigned int mBoundsNodeStep;
    unsigned int mBoundsMode;
    unsigned char mNumAttachmentRefs;
    unsigned char mFlags;
};

}  // namespace Kinema

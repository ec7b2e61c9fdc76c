// Kinema::PMorphMeshDeformer: adds the weighted vertex offsets of morph targets to a mesh's
// current positions and normals, one deform pass per (target, deform data).
#pragma once

#include "animation/core/array.h"
#include "animation/library/meshdeformer.h"

namespace Kinema {

class PMorphTarget;

class PMorphMeshDeformer : public MeshDeformer {
public:
    struct DeformPass {
        PMorphTarget* mMorphTarget;  // not owned; only its ID is used when updating
        unsigned int mDeformDataNr;  // into the target's deform datas
        bool mLastNearZero;          // the last update found the weight near zero

        DeformPass() : mMorphTarget(nullptr), mDeformDataNr(0xFFFFFFFFu), mLastNearZero(false) {}
        DeformPass(PMorphTarget* target, unsigned int deformDataNr)
            : mMorphTarget(target), mDeformDataNr(deformDataNr), mLastNearZero(false) {}
    };

    explicit PMorphMeshDeformer(Mesh* mesh) : MeshDeformer(mesh), mPasses(203), mChecks(203) {}

    // With the morph setup of the instance's level of detail: when a pass's target is in it, the
    // mesh's current positions and normals are restored from their originals; then each pass adds
    // its deform data's offsets scaled by the target's instance weight (clamped into its range;
    // 0 without an instance entry; nothing below 0.0001). Records whose vertex lies beyond the
    // mesh are left out: each deform data is checked once, when first met, with one warning.
    void Update(ActorInstance* actorInstance, Node* node, float timeDelta) override;
    // Forgets the checks (the mesh or the targets' data may have changed).
    void Reinitialize(Actor* actor) override;
    // A deformer of the given mesh with the same passes, none near zero.
    MeshDeformer* Clone(Mesh* mesh, Actor* actor) override;
    unsigned int GetType() const override { return DEFORMER_PMORPH; }
    unsigned int GetSubType() const override { return 1; }

    // Appends a copy of a pass.
    void AddDeformPass(const DeformPass& pass);
    // Room for n passes in all (never shrinks, adds none).
    void ReserveDeformPasses(unsigned int n) {
        mPasses.Reserve(n);
        mChecks.Reserve(n);
    }
    unsigned int GetNumDeformPasses() const { return mPasses.GetLength(); }
    const DeformPass& GetDeformPass(unsigned int i) const { return mPasses[i]; }

private:
    // What the last check of a pass's deform data found.
    struct PassCheck {
        const void* mDeformData;  // the deform data checked (null: none yet)
        bool mAllInside;          // every record's vertex lies inside the mesh
    };

    KCore::Array<DeformPass> mPasses;
    KCore::Array<PassCheck> mChecks;  // one per pass
};

}  // namespace Kinema

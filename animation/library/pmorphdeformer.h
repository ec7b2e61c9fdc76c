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

    explicit PMorphMeshDeformer(Mesh* mesh) : MeshDeformer(mesh), mPasses(203) {}

    // Stand-in until morph deformation is built: the mesh is left as it is.
    void Update(ActorInstance* actorInstance, Node* node, float timeDelta) override;
    // A deformer of the given mesh with the same passes, none near zero.
    MeshDeformer* Clone(Mesh* mesh, Actor* actor) override;
    unsigned int GetType() const override { return DEFORMER_PMORPH; }
    unsigned int GetSubType() const override { return 1; }

    // Appends a copy of a pass.
    void AddDeformPass(const DeformPass& pass) { mPasses.Add(pass); }
    unsigned int GetNumDeformPasses() const { return mPasses.GetLength(); }
    const DeformPass& GetDeformPass(unsigned int i) const { return mPasses[i]; }

private:
    KCore::Array<DeformPass> mPasses;
};

}  // namespace Kinema

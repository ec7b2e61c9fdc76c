// Kinema::SoftSkinDeformer: linear-blend skinning of a mesh on the main processor, and
// Kinema::SoftSkinManager, which makes these deformers.
#pragma once

#include "animation/core/array.h"
#include "animation/core/matrix.h"
#include "animation/core/vector.h"
#include "animation/library/meshdeformer.h"

namespace Kinema {

class SoftSkinDeformer : public MeshDeformer {
public:
    // A node influencing the mesh and its skinning matrix of the current frame.
    struct BoneInfo {
        unsigned int mNodeNr;
        KCore::TMatrix<float> mMatrix;
        bool operator==(const BoneInfo& o) const { return mNodeNr == o.mNodeNr; }
    };

    SoftSkinDeformer(Mesh* mesh, Actor* actor);

    // Stand-in until skinning is built: the bone table and the cached layer data stay as they are.
    void Reinitialize(Actor* actor) override;
    // Stand-in until skinning is built: the output arrays are left as they are.
    void Update(ActorInstance* actorInstance, Node* node, float timeDelta) override;
    // A deformer of the given mesh with a copy of the bone table.
    MeshDeformer* Clone(Mesh* mesh, Actor* actor) override;
    unsigned int GetType() const override { return DEFORMER_SOFTSKIN; }
    unsigned int GetSubType() const override { return 1; }

    // Room in the bone table (loaders reserve it from the file).
    void ReserveBones(unsigned int count) { mBones.Reserve(count); }
    unsigned int GetNumBones() const { return mBones.GetLength(); }
    unsigned int GetMaxBones() const { return mBones.GetMaxLength(); }
    const BoneInfo& GetBone(unsigned int i) const { return mBones[i]; }

private:
    KCore::Array<BoneInfo> mBones;
    KCore::TVector3<float>* mPositions;  // the mesh's first position layer (not owned)
    KCore::TVector3<float>* mNormals;    // the mesh's first normal layer (not owned)
    unsigned int* mOrgVerts;             // the mesh's first original-vertex-number layer (not owned)
    unsigned int mNumVertices;
};

class SoftSkinManager {
public:
    KCORE_MEMORY_CATEGORY(203)

    // A new skinning deformer of the mesh (null when it cannot be allocated).
    SoftSkinDeformer* CreateDeformer(Mesh* mesh, Actor* actor);
};

}  // namespace Kinema

// Kinema::SoftSkinDeformer: linear-blend skinning of a mesh on the main processor, and
// Kinema::SoftSkinManager, which makes these deformers.
//
// Reinitialize builds the bone table (each influencing node once, in order of first appearance),
// writes each influence's bone number and checks the mesh once: original vertex numbers beyond
// the influence rows, a missing original-number layer (vertex v then stands for original v) and
// influences on nodes beyond the actor are left out with one warning. From the checked data it
// keeps a per-vertex list of (bone, weight), so that Update reads nothing out of range and
// allocates nothing: per frame one matrix per bone, then per vertex the weighted sum of its bones'
// matrices applied to its current position (as a point) and normal (as a direction, not
// renormalised). A vertex left without influence keeps its input position and normal.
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
    // One checked influence of a vertex.
    struct VertexInfluence {
        unsigned int mBone;  // into the bone table
        float mWeight;
    };

    SoftSkinDeformer(Mesh* mesh, Actor* actor);

    // Rebuilds the bone table and the checked per-vertex influences from the mesh's first
    // position, normal, original-number and skin layers (see above).
    void Reinitialize(Actor* actor) override;
    // Skins the mesh's current positions and normals into its output arrays with the actor
    // instance's world and inverse bind matrices, in the space of the mesh's node.
    void Update(ActorInstance* actorInstance, Node* node, float timeDelta) override;
    // A deformer of the given mesh with a copy of the bone table; it skins after Reinitialize.
    MeshDeformer* Clone(Mesh* mesh, Actor* actor) override;
    unsigned int GetType() const override { return DEFORMER_SOFTSKIN; }
    unsigned int GetSubType() const override { return 1; }

    // Room in the bone table (loaders reserve it from the file).
    void ReserveBones(unsigned int count) { mBones.Reserve(count); }
    unsigned int GetNumBones() const { return mBones.GetLength(); }
    unsigned int GetMaxBones() const { return mBones.GetMaxLength(); }
    const BoneInfo& GetBone(unsigned int i) const { return mBones[i]; }
    // The checked influences of vertex v (valid after Reinitialize).
    unsigned int GetNumVertexInfluences(unsigned int v) const { return mVertexStart[v + 1] - mVertexStart[v]; }
    const VertexInfluence& GetVertexInfluence(unsigned int v, unsigned int i) const {
        return mInfluences[mVertexStart[v] + i];
    }

private:
    KCore::Array<BoneInfo> mBones;
    KCore::TVector3<float>* mPositions;  // the mesh's first position layer (not owned)
    KCore::TVector3<float>* mNormals;    // the mesh's first normal layer (not owned)
    unsigned int* mOrgVerts;             // the mesh's first original-vertex-number layer (not owned)
    unsigned int mNumVertices;
    KCore::Array<unsigned int> mVertexStart;         // vertex v's influences: [start[v], start[v + 1])
    KCore::Array<VertexInfluence> mInfluences;       // checked influences, vertex by vertex
};

class SoftSkinManager {
public:
    KCORE_MEMORY_CATEGORY(203)

    // A new skinning deformer of the mesh (null when it cannot be allocated).
    SoftSkinDeformer* CreateDeformer(Mesh* mesh, Actor* actor);
};

}  // namespace Kinema

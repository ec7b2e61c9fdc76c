// Kinema::SoftSkinDeformer: linear-blend skinning of a mesh on the main processor, and
// Kinema::SoftSkinManager, which makes these deformers.
//
// Reinitialize builds the bone table (each influencing node once, in order of first appearance),
// writes each influence's bone number and checks the mesh once: original vertex numbers beyond
// the influence rows, a missing original-number layer (vertex v then stands for original v) and
// influences on nodes beyond the actor are left out with one warning. Update reads the skin
// layer's influences afresh, so that later changes to them show: per frame one matrix per bone,
// then per vertex the weighted sum of its bones' matrices applied to its current position (as a
// point) and normal (as a direction, not renormalised). An influence whose bone number no longer
// names its node's entry (added or changed since) is found by its node. Nothing is read out of
// range and nothing is allocated. A vertex left without influence, and every vertex of a mesh
// without a skin or a position layer, keeps its input position and normal.
//
// While a SoftSkinDeferral lives, Update takes the bone matrices but leaves the vertices pending
// until SkinPending (or the deformer's next Reinitialize); whoever reads the output arrays calls it
// first (the game's graphics layer does on every read of vertex arrays). A pending deformer's next
// Update replaces what was pending: the output arrays are the same as if every Update had skinned
// at once, whenever they are read.
#pragma once

#include "animation/core/array.h"
#include "animation/core/matrix.h"
#include "animation/core/vector.h"
#include "animation/library/meshdeformer.h"

namespace Kinema {

struct SkinInfluence;

class SoftSkinDeformer : public MeshDeformer {
public:
    // A node influencing the mesh and its skinning matrix of the current frame.
    struct BoneInfo {
        unsigned int mNodeNr;
        KCore::TMatrix<float> mMatrix;
        bool operator==(const BoneInfo& o) const { return mNodeNr == o.mNodeNr; }
    };

    SoftSkinDeformer(Mesh* mesh, Actor* actor);
    ~SoftSkinDeformer() override;

    // Rebuilds the bone table from the mesh's first skin layer and takes its first position,
    // normal and original-number layers (see above).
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

    // The vertices of every deformer left pending, skinned now.
    static void SkinPending();
    // Those of the deformers left pending by an update of this actor instance.
    static void SkinPendingOf(const ActorInstance* actorInstance);
    // Forgets every pending deformer without touching it: the library's memory goes whole.
    static void ForgetPending() { sFirstPending = nullptr; }
    // This deformer's, when pending.
    void SkinPendingVertices();
    // Runs fn(ctx, i) for i in [0, n) on any threads, in any order; returns when all are done.
    typedef void (*ParallelFor)(int n, void (*fn)(void* ctx, int i), void* ctx);
    // Skinning splits a mesh of many vertices into parts of kPartVertices and runs them through
    // parallelFor (null: all on the calling thread, as a mesh of fewer vertices). Every vertex is
    // skinned alone, so the output is the same however the parts run.
    static void SetParallelFor(ParallelFor parallelFor) { sParallelFor = parallelFor; }
    static constexpr unsigned int kPartVertices = 1024;
    bool IsPending() const { return mPendingInstance != nullptr; }
private:
    friend class SoftSkinDeferral;
    static bool sDeferring;
    static ParallelFor sParallelFor;
    // The skinning matrix of an influence (see above); null when its node is beyond the actor.
    const float* InfluenceMatrix(const SkinInfluence& influence, const KCore::TMatrix<float>* world,
                                 const KCore::TMatrix<float>* invBind, unsigned int numNodes,
                                 const KCore::TMatrix<float>& toMesh, KCore::TMatrix<float>& scratch) const;
    // The input positions and normals into the output arrays, vertices [first, end).
    void PassThrough(unsigned int first, unsigned int end) const;
    // The per-vertex part of Update, with the bone matrices taken.
    void SkinVertices(ActorInstance* actorInstance);
    // InfluenceMatrix for the per-vertex loop (its context holds the deformer and the pose).
    static const float* OtherMatrix(void* context, const SkinInfluence& influence);
    void Unlink();

    KCore::Array<BoneInfo> mBones;
    KCore::Array<unsigned int> mBoneOfNode;  // the bone table entry of each node, or none
    KCore::TVector3<float>* mPositions;      // the mesh's first position layer (not owned)
    KCore::TVector3<float>* mNormals;        // the mesh's first normal layer (not owned)
    unsigned int* mOrgVerts;                 // the mesh's first original-vertex-number layer (not owned)
    unsigned int mNumVertices;
    bool mReinitialized;                     // nothing is written before the first Reinitialize
    // Pending: the instance of the update (null when nothing is pending), the mesh node's
    // inverse world matrix then, and the list of pending deformers.
    ActorInstance* mPendingInstance;
    KCore::TMatrix<float> mToMesh;
    SoftSkinDeformer* mPrevPending;
    SoftSkinDeformer* mNextPending;
    static SoftSkinDeformer* sFirstPending;
};

// Skinning deformers updated while one made with true lives leave their vertices pending (see
// above); one made with false skins at once within it. Its end brings the previous choice back.
class SoftSkinDeferral {
public:
    explicit SoftSkinDeferral(bool defer = true) : mWas(SoftSkinDeformer::sDeferring) {
        SoftSkinDeformer::sDeferring = defer;
    }
    ~SoftSkinDeferral() { SoftSkinDeformer::sDeferring = mWas; }
    SoftSkinDeferral(const SoftSkinDeferral&) = delete;
    SoftSkinDeferral& operator=(const SoftSkinDeferral&) = delete;

private:
    bool mWas;
};

class SoftSkinManager {
public:
    KCORE_MEMORY_CATEGORY(203)

    // A new skinning deformer of the mesh (null when it cannot be allocated).
    SoftSkinDeformer* CreateDeformer(Mesh* mesh, Actor* actor);
};

}  // namespace Kinema

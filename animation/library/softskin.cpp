/*
 * Moves mesh vertices by the weighted matrices of the nodes that influence them. Reinitialize
 * caches the vertex pointers and builds a bone table from the influences; until it has run, Update
 * writes no vertices. Update computes the bone matrices and then either skins at once or, when
 * deferring, puts the deformer on a static linked list that the pending methods drain later.
 * SkinVertices packs everything into a job, which runs whole or in parts through the installed
 * parallel function. The list is changed without a lock, so calls that touch it must not overlap.
 */
#include "animation/library/softskin.h"

#include <cstdio>

#include "animation/core/log.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/mesh.h"
#include "animation/library/node.h"
#include "animation/library/skinninglayer.h"
#include "animation/library/softskin_rows.h"
#include "animation/library/transformdata.h"
#include "animation/library/vertexlayer.h"

namespace Kinema {

namespace {

typedef KCore::TVector3<float> Vec3;
typedef KCore::TMatrix<float> Matrix;

constexpr unsigned int kNoBone = 0xFFFFFFFFu;

// One matrix row as a vector of four floats, and the same read from a matrix's floats.
typedef float Row __attribute__((vector_size(16)));
// The matrix floats are read with only 4-byte alignment assumed, so the compiler may not use loads
// that need 16, and may_alias permits reading them through a vector type.
typedef float MatrixRow __attribute__((vector_size(16), aligned(4), may_alias));

}  // namespace

bool SoftSkinDeformer::sDeferring = false;
SoftSkinDeformer::ParallelFor SoftSkinDeformer::sParallelFor = nullptr;
SoftSkinDeformer* SoftSkinDeformer::sFirstPending = nullptr;

SoftSkinDeformer::SoftSkinDeformer(Mesh* mesh, Actor*)
    : MeshDeformer(mesh),
      mBones(203),
      mBoneOfNode(203),
      mPositions(nullptr),
      mNormals(nullptr),
      mOrgVerts(nullptr),
      mNumVertices(0),
      mReinitialized(false),
      mPendingInstance(nullptr),
      mPrevPending(nullptr),
      mNextPending(nullptr) {}

SoftSkinDeformer::~SoftSkinDeformer() { Unlink(); }

void SoftSkinDeformer::Unlink() {
    // A null instance marks a deformer that is not on the list. Without this return, its null
    // mPrevPending would make the next statement overwrite the list head and lose the other
    // pending deformers.
    if (!mPendingInstance) return;
    (mPrevPending ? mPrevPending->mNextPending : sFirstPending) = mNextPending;
    if (mNextPending) mNextPending->mPrevPending = mPrevPending;
    mPrevPending = mNextPending = nullptr;
    mPendingInstance = nullptr;
}

void SoftSkinDeformer::SkinPendingVertices() {
    if (!mPendingInstance) return;
    // Unlink clears mPendingInstance, so it is copied first. Leaving the list before skinning is
    // also what ends the loop in SkinPending.
    ActorInstance* instance = mPendingInstance;
    Unlink();
    SkinVertices(instance);
}

void SoftSkinDeformer::SkinPending() {
    while (sFirstPending) sFirstPending->SkinPendingVertices();
}

void SoftSkinDeformer::SkinPendingOf(const ActorInstance* actorInstance) {
    for (SoftSkinDeformer* d = sFirstPending; d;) {
        // The successor is read first because skinning unlinks d and clears its pointers.
        SoftSkinDeformer* next = d->mNextPending;
        if (d->mPendingInstance == actorInstance) d->SkinPendingVertices();
        d = next;
    }
}

namespace {

SkinningInfoVertexAttributeLayer* SkinLayerOf(const Mesh* mesh) {
    return dynamic_cast<SkinningInfoVertexAttributeLayer*>(
        mesh->FindSharedVertexAttributeLayer(SHAREDLAYERTYPE_SKINNINGINFO, 0));
}

// An instance's world and inverse bind matrices.
struct Pose {
    unsigned int numNodes;
    const Matrix* world;
    const Matrix* invBind;
};
Pose PoseOf(ActorInstance* actorInstance) {
    TransformData& data = actorInstance->GetTransformData();
    return Pose{data.GetNumTransforms(), data.GetWorldMatrices(), data.GetInvBindMatrices()};
}

}  // namespace

void SoftSkinDeformer::Reinitialize(Actor* actor) {
    // Pending work still relies on the old pointers and bone table, so it is finished before they
    // are cleared.
    SkinPendingVertices();
    mBones.Clear(false);
    mBoneOfNode.Clear(true);
    mPositions = mNormals = nullptr;
    mOrgVerts = nullptr;
    mNumVertices = 0;
    if (!mMesh) return;
    mReinitialized = true;

    const unsigned int numVerts = mMesh->GetNumVertices();
    mPositions = static_cast<Vec3*>(mMesh->FindCheckedVertexData(LAYERTYPE_POSITIONS, sizeof(Vec3)));
    mNormals = static_cast<Vec3*>(mMesh->FindCheckedVertexData(LAYERTYPE_NORMALS, sizeof(Vec3)));
    mOrgVerts = static_cast<unsigned int*>(mMesh->FindCheckedVertexData(LAYERTYPE_ORGVTXNUMBERS, 4));
    mNumVertices = numVerts;
    SkinningInfoVertexAttributeLayer* skin = SkinLayerOf(mMesh);
    if (!skin || !mPositions || numVerts == 0) return;

    // Bone table by first appearance over the rows; influences on nodes beyond the actor, or
    // lying outside the element array, are left out.
    KCore::Array2D<SkinInfluence>& table = skin->GetArray2D();
    const unsigned int numRows = table.GetNumRows();
    const unsigned int numElements = table.GetData().GetLength();
    // Node numbers are 16 bits wide, so without an actor 0x10000 entries cover each possible one.
    const unsigned int numNodes = actor ? actor->GetNumNodes() : 0x10000u;
    if (!mBoneOfNode.Resize(numNodes)) return;
    for (unsigned int n = 0; n < numNodes; ++n) mBoneOfNode[n] = kNoBone;
    unsigned int badNodes = 0, outsideTable = 0;
    for (unsigned int r = 0; r < numRows; ++r) {
        const KCore::Array2D<SkinInfluence>::TableEntry& row = table.GetIndexTable()[r];
        for (unsigned int i = 0; i < row.mNumElements; ++i) {
            // The sum is 64 bits wide so that a start near the 32-bit limit cannot wrap back into
            // range. For a row of 5 starting at 98 in 100 elements, i = 2 reaches 100, and the
            // remaining 3 are counted as left out.
            const unsigned long long at = static_cast<unsigned long long>(row.mStartIndex) + i;
            if (at >= numElements) {
                outsideTable += row.mNumElements - i;
                break;
            }
            SkinInfluence& influence = table.GetData()[static_cast<unsigned int>(at)];
            if (influence.mNodeNr >= numNodes) {
                ++badNodes;
                continue;
            }
            // Nodes 7, 3, 7 get bones 0, 1, 0: the lookup hands a repeated node the bone it
            // already has. The number is written back into the mesh's layer, where InfluenceMatrix
            // tries it first.
            unsigned int& bone = mBoneOfNode[influence.mNodeNr];
            if (bone == kNoBone) {
                BoneInfo entry;
                entry.mNodeNr = influence.mNodeNr;
                if (!mBones.Add(entry)) return;
                bone = mBones.GetLength() - 1;
            }
            influence.mBoneNr = static_cast<unsigned short>(bone);
        }
    }
    unsigned int badOriginals = 0;
    for (unsigned int v = 0; v < numVerts; ++v)
        if ((mOrgVerts ? mOrgVerts[v] : v) >= numRows) ++badOriginals;

    if (mOrgVerts && !badOriginals && !badNodes && !outsideTable) return;
    // Four short pieces at most: the buffer holds them all.
    char problems[512] = "";
    size_t used = 0;
    if (!mOrgVerts)
        used += std::snprintf(problems + used, sizeof(problems) - used,
                              "; no original vertex numbers (vertex v stands for original v)");
    if (badOriginals)
        used += std::snprintf(problems + used, sizeof(problems) - used,
                              "; %u vertices with an original number beyond the %u influence rows keep their place",
                              badOriginals, numRows);
    if (badNodes)
        used += std::snprintf(problems + used, sizeof(problems) - used,
                              "; %u influences on nodes beyond the actor's %u nodes left out", badNodes, numNodes);
    if (outsideTable)
        std::snprintf(problems + used, sizeof(problems) - used, "; %u influences outside the influence table left out",
                      outsideTable);
    // Each piece starts with a semicolon and a space, which the offset of 2 drops from the first.
    KCore::LogWarning("Kinema::SoftSkinDeformer::Reinitialize() - mesh of %u vertices: %s", numVerts, problems + 2);
}

void SoftSkinDeformer::PassThrough(unsigned int first, unsigned int end) const {
    Vec3* outPos = mMesh->GetOutPositions();
    Vec3* outNrm = mMesh->GetOutNormals();
    for (unsigned int v = first; v < end; ++v) {
        if (mPositions) outPos[v] = mPositions[v];
        if (mNormals) outNrm[v] = mNormals[v];
    }
}

const float* SoftSkinDeformer::InfluenceMatrix(const SkinInfluence& influence, const Matrix* world,
                                               const Matrix* invBind, unsigned int numNodes, const Matrix& toMesh,
                                               Matrix& scratch) const {
    const unsigned int node = influence.mNodeNr;
    unsigned int bone = influence.mBoneNr;
    // The stored bone number counts only if that bone belongs to the same node, because the layer
    // can change after the table was built. Otherwise the node is looked up, and failing that its
    // matrix is computed into scratch, where the next such call overwrites it. Null tells the
    // caller to skip the influence.
    if (bone < mBones.GetLength() && mBones[bone].mNodeNr == node) return mBones[bone].mMatrix.m;
    bone = node < mBoneOfNode.GetLength() ? mBoneOfNode[node] : kNoBone;
    if (bone != kNoBone) return mBones[bone].mMatrix.m;
    if (node >= numNodes) return nullptr;
    scratch = invBind[node] * world[node] * toMesh;
    return scratch.m;
}

void SoftSkinDeformer::Update(ActorInstance* actorInstance, Node* node, float) {
    // What was pending is replaced: every output vertex is written below or when skinned.
    Unlink();
    if (!mReinitialized || !mMesh || !mNumVertices) return;
    SkinningInfoVertexAttributeLayer* skin = SkinLayerOf(mMesh);
    if (!skin || !mPositions || !actorInstance || !node) {
        PassThrough(0, mNumVertices);
        return;
    }
    const Pose pose = PoseOf(actorInstance);
    const unsigned int numNodes = pose.numNodes;
    const Matrix *world = pose.world, *invBind = pose.invBind;
    mToMesh = Matrix();
    if (node->GetNodeIndex() < numNodes) {
        // The inverse takes world space back into the space of the mesh's node, in which the
        // output vertices are expressed.
        mToMesh = world[node->GetNodeIndex()];
        mToMesh.Inverse();
    }
    // Points are row vectors, so the product reads left to right: out of the bind pose, into the
    // current world pose, into the mesh's space. These matrices are fixed here even when skinning
    // is deferred.
    for (unsigned int b = 0; b < mBones.GetLength(); ++b) {
        BoneInfo& bone = mBones[b];
        if (bone.mNodeNr < numNodes)
            bone.mMatrix = invBind[bone.mNodeNr] * world[bone.mNodeNr] * mToMesh;
        else
            bone.mMatrix.Identity();
    }
    if (!sDeferring) {
        SkinVertices(actorInstance);
        return;
    }
    // The instance is kept as a plain pointer and read again by SkinVertices, so it must outlive
    // the pending work; SkinPendingOf finishes that work for one instance.
    mPendingInstance = actorInstance;
    mPrevPending = nullptr;
    mNextPending = sFirstPending;
    if (sFirstPending) sFirstPending->mPrevPending = this;
    sFirstPending = this;
}

namespace {

// The matrix of an influence not in the bone table (see InfluenceMatrix), for SkinRows; the
// scratch matrix is the part's own.
struct OtherMatrices {
    const SoftSkinDeformer* deformer;
    const Matrix* world;
    const Matrix* invBind;
    unsigned int numNodes;
    const Matrix* toMesh;
    Matrix scratch;
};

void SkinJob(const SkinRowsJob& job) {
    if (!SkinRowsAvx(job)) SkinRows(job);
}

// A job split into parts of kPartVertices vertices, each with its own scratch matrix.
struct SkinParts {
    const SkinRowsJob* job;
    const OtherMatrices* other;
    unsigned int partVertices;
};

void SkinPart(void* context, int part) {
    const SkinParts& parts = *static_cast<const SkinParts*>(context);
    // Parts may run at the same time, and OtherMatrix writes to the scratch matrix, so each part
    // needs its own copy.
    OtherMatrices other = *parts.other;
    SkinRowsJob job = *parts.job;
    job.context = &other;
    job.firstVertex = static_cast<unsigned int>(part) * parts.partVertices;
    // numVertices serves as the end index here, not as a count. With 2500 vertices in parts of
    // 1000, part 0 covers 0 to 999, and part 2 starts at 2000 and keeps the end of 2500. The
    // ranges do not overlap, so neither do the vertices written.
    if (job.numVertices - job.firstVertex > parts.partVertices) job.numVertices = job.firstVertex + parts.partVertices;
    SkinJob(job);
}

}  // namespace

const float* SoftSkinDeformer::OtherMatrix(void* context, const SkinInfluence& influence) {
    OtherMatrices& o = *static_cast<OtherMatrices*>(context);
    return o.deformer->InfluenceMatrix(influence, o.world, o.invBind, o.numNodes, *o.toMesh, o.scratch);
}

void SoftSkinDeformer::SkinVertices(ActorInstance* actorInstance) {
    SkinningInfoVertexAttributeLayer* skin = SkinLayerOf(mMesh);
    if (!skin) {  // taken away while pending
        PassThrough(0, mNumVertices);
        return;
    }
    const Pose pose = PoseOf(actorInstance);
    OtherMatrices other{this, pose.world, pose.invBind, pose.numNodes, &mToMesh, Matrix()};
    const KCore::Array2D<SkinInfluence>& table = skin->GetArray2D();
    const SkinRowsJob job{table.GetIndexTable().GetPtr(),
                          table.GetNumRows(),
                          table.GetData().GetPtr(),
                          table.GetData().GetLength(),
                          mOrgVerts,
                          mNumVertices,
                          mPositions,
                          mNormals,
                          mMesh->GetOutPositions(),
                          mMesh->GetOutNormals(),
                          mBones.GetPtr(),
                          mBones.GetLength(),
                          &OtherMatrix,
                          &other,
                          0};
    // The division rounds up, so 2500 vertices in parts of 1000 would make 3 parts.
    const unsigned int numParts = (mNumVertices + kPartVertices - 1) / kPartVertices;
    if (!sParallelFor || numParts < 2) {
        SkinJob(job);
        return;
    }
    const SkinParts parts{&job, &other, kPartVertices};
    // The job and its context live on this stack frame, so the parallel function must not return
    // before each part is done.
    sParallelFor(static_cast<int>(numParts), &SkinPart, const_cast<SkinParts*>(&parts));
}

void SkinRows(const SkinRowsJob& job) {
    // Per vertex: the weighted sum of its bones' matrices, then one point and one direction
    // transform. A matrix is four rows of four floats, summed a row at a time; each lane does the
    // same operations in the same order as the scalar sums.
    const Vec3* inPos = job.inPos;
    const Vec3* inNrm = job.inNrm;
    Vec3* outPos = job.outPos;
    Vec3* outNrm = job.outNrm;
    for (unsigned int v = job.firstVertex; v < job.numVertices; ++v) {
        Row m[4];
        bool any = false;
        unsigned int start, end;
        InfluencesOf(job, v, start, end);
        for (unsigned int i = start; i < end; ++i) {
            const SkinInfluence& e = job.elements[i];
            const float* a = InfluenceMatrixOf(job, e);
            // A skipped influence is not made up for: weights are used as stored and not rescaled
            // to a sum of 1.
            if (!a) continue;
            const float w = e.mWeight;
            const MatrixRow* r = reinterpret_cast<const MatrixRow*>(a);
            if (any) {
                m[0] += w * r[0], m[1] += w * r[1], m[2] += w * r[2], m[3] += w * r[3];
            } else {
                // m is uninitialised until the first usable matrix, which is therefore assigned
                // rather than added.
                m[0] = w * r[0], m[1] = w * r[1], m[2] = w * r[2], m[3] = w * r[3];
                any = true;
            }
        }
        if (!any) {
            outPos[v] = inPos[v];
            if (inNrm) outNrm[v] = inNrm[v];
            continue;
        }
        const Vec3 p = inPos[v];
        // Row 3 is the translation. Two bones of weight 0.5 that shift x by 0 and 4 blend to a
        // shift of 2.
        const Row q = p.x * m[0] + p.y * m[1] + p.z * m[2] + m[3];
        outPos[v] = Vec3(q[0], q[1], q[2]);
        if (inNrm) {
            const Vec3 n = inNrm[v];
            // Directions leave out row 3, so normals turn but do not shift; their length is not
            // restored afterwards.
            const Row d = n.x * m[0] + n.y * m[1] + n.z * m[2];
            outNrm[v] = Vec3(d[0], d[1], d[2]);
        }
    }
}

MeshDeformer* SoftSkinDeformer::Clone(Mesh* mesh, Actor* actor) {
    SoftSkinDeformer* clone = new SoftSkinDeformer(mesh, actor);
    // Only the bone table is copied; the clone must go through Reinitialize before its Update
    // writes vertices.
    if (clone) clone->mBones = mBones;
    return clone;
}

SoftSkinDeformer* SoftSkinManager::CreateDeformer(Mesh* mesh, Actor* actor) { return new SoftSkinDeformer(mesh, actor); }

}  // namespace Kinema

#include "animation/library/softskin.h"

#include <cstdio>

#include "animation/core/log.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/mesh.h"
#include "animation/library/node.h"
#include "animation/library/skinninglayer.h"
#include "animation/library/transformdata.h"
#include "animation/library/vertexlayer.h"

namespace Kinema {

namespace {

typedef KCore::TVector3<float> Vec3;
typedef KCore::TMatrix<float> Matrix;

constexpr unsigned int kNoBone = 0xFFFFFFFFu;

}  // namespace

SoftSkinDeformer::SoftSkinDeformer(Mesh* mesh, Actor*)
    : MeshDeformer(mesh),
      mBones(203),
      mPositions(nullptr),
      mNormals(nullptr),
      mOrgVerts(nullptr),
      mNumVertices(0),
      mVertexStart(203),
      mInfluences(203) {}

void SoftSkinDeformer::Reinitialize(Actor* actor) {
    mBones.Clear(false);
    mVertexStart.Clear(true);
    mInfluences.Clear(true);
    mPositions = mNormals = nullptr;
    mOrgVerts = nullptr;
    mNumVertices = 0;
    if (!mMesh) return;

    const unsigned int numVerts = mMesh->GetNumVertices();
    mPositions = static_cast<Vec3*>(mMesh->FindCheckedVertexData(LAYERTYPE_POSITIONS, sizeof(Vec3)));
    mNormals = static_cast<Vec3*>(mMesh->FindCheckedVertexData(LAYERTYPE_NORMALS, sizeof(Vec3)));
    mOrgVerts = static_cast<unsigned int*>(mMesh->FindCheckedVertexData(LAYERTYPE_ORGVTXNUMBERS, 4));
    auto* skin = dynamic_cast<SkinningInfoVertexAttributeLayer*>(
        mMesh->FindSharedVertexAttributeLayer(SHAREDLAYERTYPE_SKINNINGINFO, 0));
    if (!skin || !mPositions || numVerts == 0) return;

    // Bone table by first appearance over the rows; influences on nodes beyond the actor, or
    // lying outside the element array, are left out.
    KCore::Array2D<SkinInfluence>& table = skin->GetArray2D();
    const unsigned int numRows = table.GetNumRows();
    const unsigned int numElements = table.GetData().GetLength();
    const unsigned int numNodes = actor ? actor->GetNumNodes() : 0x10000u;
    KCore::Array<unsigned int> boneOfNode(203);
    if (!boneOfNode.Resize(numNodes)) return;
    for (unsigned int n = 0; n < numNodes; ++n) boneOfNode[n] = kNoBone;
    unsigned int badNodes = 0, outsideTable = 0;
    for (unsigned int r = 0; r < numRows; ++r) {
        const KCore::Array2D<SkinInfluence>::TableEntry& row = table.GetIndexTable()[r];
        for (unsigned int i = 0; i < row.mNumElements; ++i) {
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
            unsigned int& bone = boneOfNode[influence.mNodeNr];
            if (bone == kNoBone) {
                BoneInfo entry;
                entry.mNodeNr = influence.mNodeNr;
                if (!mBones.Add(entry)) return;
                bone = mBones.GetLength() - 1;
            }
            influence.mBoneNr = static_cast<unsigned short>(bone);
        }
    }

    // The checked influences of every vertex, through its original number.
    unsigned int badOriginals = 0;
    unsigned long long total = 0;
    for (unsigned int v = 0; v < numVerts; ++v) {
        const unsigned int o = mOrgVerts ? mOrgVerts[v] : v;
        if (o < numRows) total += table.GetIndexTable()[o].mNumElements;
    }
    if (total > 0xFFFFFFF0ull || !mVertexStart.Resize(numVerts + 1) ||
        !mInfluences.Reserve(static_cast<unsigned int>(total ? total : 1))) {
        mVertexStart.Clear(true);
        mInfluences.Clear(true);
        return;
    }
    for (unsigned int v = 0; v < numVerts; ++v) {
        mVertexStart[v] = mInfluences.GetLength();
        const unsigned int o = mOrgVerts ? mOrgVerts[v] : v;
        if (o >= numRows) {
            ++badOriginals;
            continue;
        }
        const KCore::Array2D<SkinInfluence>::TableEntry& row = table.GetIndexTable()[o];
        for (unsigned int i = 0; i < row.mNumElements; ++i) {
            const unsigned long long at = static_cast<unsigned long long>(row.mStartIndex) + i;
            if (at >= numElements) break;
            const SkinInfluence& influence = table.GetData()[static_cast<unsigned int>(at)];
            if (influence.mNodeNr >= numNodes) continue;
            mInfluences.Add(VertexInfluence{boneOfNode[influence.mNodeNr], influence.mWeight});
        }
    }
    mVertexStart[numVerts] = mInfluences.GetLength();
    mNumVertices = numVerts;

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
    KCore::LogWarning("Kinema::SoftSkinDeformer::Reinitialize() - mesh of %u vertices: %s", numVerts, problems + 2);
}

void SoftSkinDeformer::Update(ActorInstance* actorInstance, Node* node, float) {
    if (!mNumVertices || !actorInstance || !node) return;
    TransformData& data = actorInstance->GetTransformData();
    const unsigned int numNodes = data.GetNumTransforms();
    const Matrix* world = data.GetWorldMatrices();
    const Matrix* invBind = data.GetInvBindMatrices();
    Matrix toMesh;
    if (node->GetNodeIndex() < numNodes) {
        toMesh = world[node->GetNodeIndex()];
        toMesh.Inverse();
    }
    for (unsigned int b = 0; b < mBones.GetLength(); ++b) {
        BoneInfo& bone = mBones[b];
        if (bone.mNodeNr < numNodes)
            bone.mMatrix = invBind[bone.mNodeNr] * world[bone.mNodeNr] * toMesh;
        else
            bone.mMatrix.Identity();
    }

    // Per vertex: the weighted sum of its bones' matrices, then one point and one direction
    // transform. The 16-float sums vectorise.
    const BoneInfo* bones = mBones.GetPtr();
    const VertexInfluence* influences = mInfluences.GetPtr();
    const unsigned int* start = mVertexStart.GetPtr();
    const Vec3* inPos = mPositions;
    const Vec3* inNrm = mNormals;
    Vec3* outPos = mMesh->GetOutPositions();
    Vec3* outNrm = mMesh->GetOutNormals();
    for (unsigned int v = 0; v < mNumVertices; ++v) {
        const unsigned int first = start[v], end = start[v + 1];
        if (first == end) {
            outPos[v] = inPos[v];
            if (inNrm) outNrm[v] = inNrm[v];
            continue;
        }
        float m[16];
        {
            const float w = influences[first].mWeight;
            const float* a = bones[influences[first].mBone].mMatrix.m;
            for (int k = 0; k < 16; ++k) m[k] = w * a[k];
        }
        for (unsigned int i = first + 1; i < end; ++i) {
            const float w = influences[i].mWeight;
            const float* a = bones[influences[i].mBone].mMatrix.m;
            for (int k = 0; k < 16; ++k) m[k] += w * a[k];
        }
        const Vec3 p = inPos[v];
        outPos[v] = Vec3(p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                         p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
        if (inNrm) {
            const Vec3 n = inNrm[v];
            outNrm[v] = Vec3(n.x * m[0] + n.y * m[4] + n.z * m[8], n.x * m[1] + n.y * m[5] + n.z * m[9],
                             n.x * m[2] + n.y * m[6] + n.z * m[10]);
        }
    }
}

MeshDeformer* SoftSkinDeformer::Clone(Mesh* mesh, Actor* actor) {
    SoftSkinDeformer* clone = new SoftSkinDeformer(mesh, actor);
    if (clone) clone->mBones = mBones;
    return clone;
}

SoftSkinDeformer* SoftSkinManager::CreateDeformer(Mesh* mesh, Actor* actor) { return new SoftSkinDeformer(mesh, actor); }

}  // namespace Kinema

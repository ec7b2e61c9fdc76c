/*
 * Builds a morph target from the difference between a neutral and a posed actor, and blends the
 * node part of it into an actor instance by weight. InitFromPose matches nodes by ID, hands mesh
 * pairs to CaptureMeshDeformation, which stores compressed vertex offsets and adds a deform pass
 * to the neutral node, then records the node transformations. ApplyTransformation and Apply clamp
 * the weight, use it directly for offsets and pass its normalised form to BlendRotation. The
 * vertex offsets are not applied here; that is left to the mesh deformer.
 */
#include "animation/library/pmorphtarget.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "animation/core/compare.h"
#include "animation/core/log.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/kinema.h"
#include "animation/library/mesh.h"
#include "animation/library/meshdeformer.h"
#include "animation/library/node.h"
#include "animation/library/pmorphdeformer.h"
#include "animation/library/transformdata.h"
#include "animation/library/vertexlayer.h"

namespace Kinema {

typedef KCore::TVector3<float> Vec3;
typedef KCore::TQuaternion<float> Quat;

PMorphTarget::PMorphTarget(const char* name)
    : mNameID(GenerateID(name)), mRangeMin(0.0f), mRangeMax(1.0f), mPhonemeSets(PHONEMESET_NONE) {}

const char* PMorphTarget::GetName() const { return NameOfID(mNameID); }

// With range [-1, 2], a weight of 3 gives 2 and -5 gives -1. The upper bound is applied last, so
// it wins if the minimum is ever set above the maximum.
float PMorphTarget::ClampWeight(float weight) const { return std::min(std::max(weight, mRangeMin), mRangeMax); }

float PMorphTarget::CalcNormalizedWeight(float weight) const {
    const float width = mRangeMax - mRangeMin;
    // With range [-1, 1], weight 0 gives (0 + 1) / 2 = 0.5. The width test keeps a range of equal
    // ends from dividing by zero.
    return std::fabs(width) > 0.0f ? (weight - mRangeMin) / width : 0.0f;
}

void PMorphTarget::CopyBaseClassMemberValues(PMorphTarget* other) const {
    other->mNameID = mNameID;
    other->mRangeMin = mRangeMin;
    other->mRangeMax = mRangeMax;
    other->mPhonemeSets = mPhonemeSets;
}

KCore::String PMorphTarget::GetPhonemeSetString(unsigned int phonemeSets) {
    // Indexed by bit number, so the order must follow the values of EPhonemeSet.
    static const char* const kNames[12] = {"NEUTRAL_POSE", "M_B_P_X", "AA_AO_OW", "IH_AE_AH_EY_AY_H",
                                           "AW",           "N_NG_CH_J_DH_D_G_T_K_Z_ZH_TH_S_SH",
                                           "IY_EH_Y",      "UW_UH_OY", "F_V",      "L_EL",
                                           "W",            "R_ER"};
    KCore::String text("");
    for (unsigned int bit = 0; bit < 12; ++bit) {
        // Bits from 12 up are never looked at, so unknown sets leave no trace in the text.
        if (!(phonemeSets & (1u << bit))) continue;
        // The comma goes in front of every name and the Trim below takes off the leading one: 0x6
        // builds ",M_B_P_X,AA_AO_OW" and returns "M_B_P_X,AA_AO_OW".
        text.Concat(",", 1);
        text.Concat(kNames[bit], static_cast<unsigned int>(std::strlen(kNames[bit])));
    }
    text.Trim(',');
    return text;
}

PMorphTargetStandard::DeformData::DeformData(unsigned int nodeIndex, unsigned int numVerts)
    : mDeltas(nullptr), mNumVerts(0), mNodeIndex(nodeIndex), mMinValue(-10.0f), mMaxValue(10.0f) {
    if (numVerts) {
        mDeltas = static_cast<VertexDelta*>(KCore::Allocate(static_cast<size_t>(numVerts) * sizeof(VertexDelta), 205));
        // The count is set only once the memory exists, so a failed allocation leaves 0 records
        // and a caller can detect it by comparing mNumVerts with what it asked for.
        if (mDeltas) mNumVerts = numVerts;
    }
}

PMorphTargetStandard::DeformData::~DeformData() { KCore::Free(mDeltas); }

PMorphTargetStandard::PMorphTargetStandard(const char* name)
    : PMorphTarget(name), mTransforms(205), mDeformDatas(205) {}

PMorphTargetStandard::~PMorphTargetStandard() {
    for (unsigned int i = 0; i < mDeformDatas.GetLength(); ++i) delete mDeformDatas[i];
}

// Blends from the bind rotation to the target rotation, takes the turn that leads from bind to
// that blend, and appends it to the given rotation. A normalised weight of 0 makes the blend equal
// to the bind rotation, so the turn is the identity and an animated rotation stays as it was.
void PMorphTargetStandard::BlendRotation(ActorInstance* actorInstance, const Transformation& transformation,
                                         float normalized, Quat& rotation) const {
    const Quat bind = actorInstance->GetTransformData().GetOrgTransforms()[transformation.mNodeIndex].mRotation;
    // A quaternion and its negative are the same rotation. Flipping the sign when the dot product
    // is negative makes the blend take the shorter way round.
    const float share = bind.Dot(transformation.mRotation) < 0.0f ? -normalized : normalized;
    // The weighted sum of two unit quaternions is shorter than unit length between the ends, hence
    // the normalising.
    const Quat blended = (bind * (1.0f - normalized) + transformation.mRotation * share).Normalize();
    rotation = (rotation * (bind.Inverse() * blended)).Normalize();
}

void PMorphTargetStandard::ApplyTransformation(ActorInstance* actorInstance, unsigned int nodeIndex, Vec3& position,
                                               Quat& rotation, Vec3& scale, float weight) {
    // BlendRotation reads the bind pose at this index without a check of its own, so the test has
    // to come first.
    if (nodeIndex >= actorInstance->GetTransformData().GetNumTransforms()) return;
    for (unsigned int i = 0; i < mTransforms.GetLength(); ++i) {
        const Transformation& t = mTransforms[i];
        if (t.mNodeIndex != nodeIndex) continue;
        const float w = ClampWeight(weight);
        position += t.mPosition * w;
        scale += t.mScale * w;
        BlendRotation(actorInstance, t, CalcNormalizedWeight(w), rotation);
        return;
    }
}

// Adds to the current local transforms, so calling it twice without resetting the pose in between
// adds the offsets twice.
void PMorphTargetStandard::Apply(ActorInstance* actorInstance, float weight) {
    TransformData& data = actorInstance->GetTransformData();
    const float w = ClampWeight(weight);
    // Offsets and rotation use different weights: with range [0, 2] and weight 1 the position
    // offset is added in full, while the rotation goes half way to the target.
    const float normalized = CalcNormalizedWeight(w);
    for (unsigned int i = 0; i < mTransforms.GetLength(); ++i) {
        const Transformation& t = mTransforms[i];
        if (t.mNodeIndex >= data.GetNumTransforms()) continue;
        // Works on a copy and hands it back through SetLocalTransform, instead of writing into the
        // array.
        LocalTransform local = data.GetLocalTransforms()[t.mNodeIndex];
        local.mPosition += t.mPosition * w;
        BlendRotation(actorInstance, t, normalized, local.mRotation);
        data.SetLocalTransform(t.mNodeIndex, local);
    }
}

namespace {

// Vertices grouped by original vertex: vertex `items[starts[o] + k]` is the k-th vertex (in
// vertex order) made from original o, and rank[v] is that k for vertex v. Vertices whose
// original number lies beyond the original count are in no list.
struct WorkMesh {
    KCore::Array<unsigned int> starts{205}, items{205}, rank{205};

    bool Build(const Mesh& mesh) {
        const unsigned int numOrg = mesh.GetNumOrgVertices(), numVerts = mesh.GetNumVertices();
        const auto* orgs = static_cast<const unsigned int*>(mesh.FindCheckedVertexData(LAYERTYPE_ORGVTXNUMBERS, 4, true));
        // starts has one entry more than there are originals, so that Count can read starts[o + 1]
        // for the last one. The other arrays get at least one entry even for a mesh without
        // vertices.
        if (!starts.Resize(numOrg + 1) || !items.Resize(numVerts ? numVerts : 1) || !rank.Resize(numVerts ? numVerts : 1))
            return false;
        for (unsigned int o = 0; o <= numOrg; ++o) starts[o] = 0;
        for (unsigned int v = 0; v < numVerts; ++v) {
            const unsigned int o = Org(orgs, v);
            // The count for original o is gathered one slot higher, so the running sum below turns
            // the counts into start offsets in place.
            if (o < numOrg) ++starts[o + 1];
        }
        // For originals 0, 2, 0, 2 and an original count of 3, the counts 0, 2, 0, 2 become starts
        // 0, 2, 2, 4. The next pass then gives items 0, 2, 1, 3 and ranks 0, 0, 1, 1.
        for (unsigned int o = 0; o < numOrg; ++o) starts[o + 1] += starts[o];
        KCore::Array<unsigned int> filled(205);
        if (!filled.Resize(numOrg ? numOrg : 1)) return false;
        for (unsigned int o = 0; o < numOrg; ++o) filled[o] = 0;
        for (unsigned int v = 0; v < numVerts; ++v) {
            const unsigned int o = Org(orgs, v);
            // This mark stays on vertices that are in no list; their rank must not be used as an
            // index.
            rank[v] = 0xFFFFFFFFu;
            if (o >= numOrg) continue;
            rank[v] = filled[o];
            items[starts[o] + filled[o]++] = v;
        }
        mOrgs = orgs;
        return true;
    }
    unsigned int Org(unsigned int v) const { return Org(mOrgs, v); }
    // Reads starts unchecked, so o must be below the original count; the same holds for Vertex,
    // with k below Count(o).
    unsigned int Count(unsigned int o) const { return starts[o + 1] - starts[o]; }
    unsigned int Vertex(unsigned int o, unsigned int k) const { return items[starts[o] + k]; }

private:
    // A mesh without the original-number layer treats each vertex as its own original.
    static unsigned int Org(const unsigned int* orgs, unsigned int v) { return orgs ? orgs[v] : v; }
    const unsigned int* mOrgs = nullptr;
};

}  // namespace

// Both nodes must have a mesh at level 0, which InitFromPose checks before calling. The work is
// done in two passes: the first finds the moved vertices and the range of their offsets, the
// second compresses the offsets, which needs the final range. A mesh in which nothing moved gets
// neither a deform data nor a pass.
void PMorphTargetStandard::CaptureMeshDeformation(Actor* neutralPose, unsigned int neutralNode, Actor* targetPose,
                                                  unsigned int poseNode) {
    Node* node = neutralPose->GetNode(neutralNode);
    Mesh* base = node->GetMesh(0).GetPointer();
    const Mesh* pose = targetPose->GetNode(poseNode)->GetMesh(0).GetPointer();
    if (base->GetNumOrgVertices() != pose->GetNumOrgVertices()) {
        KCore::LogWarning("Kinema::PMorphTargetStandard::InitFromPose() - Number of original vertices from base mesh (%d "
                          "org verts) differs from morph target num org vertices (%d verts)",
                          static_cast<int>(base->GetNumOrgVertices()), static_cast<int>(pose->GetNumOrgVertices()));
        return;
    }
    // Differing vertex counts are allowed because vertices are matched through their original
    // numbers, not by index.
    if (base->GetNumVertices() != pose->GetNumVertices())
        KCore::LogInfo("Kinema::PMorphTargetStandard::InitFromPose() - Number of vertices of base mesh (%d verts) is "
                       "different from the number of morph target vertices (%d verts). This can lead to some visual "
                       "shading errors.",
                       static_cast<int>(base->GetNumVertices()), static_cast<int>(pose->GetNumVertices()));
    const auto* basePos = static_cast<const Vec3*>(base->FindCheckedVertexData(LAYERTYPE_POSITIONS, 12, true));
    const auto* posePos = static_cast<const Vec3*>(pose->FindCheckedVertexData(LAYERTYPE_POSITIONS, 12, true));
    // Positions are required. Normals and tangents are optional, and their offsets are stored as
    // zero when either mesh lacks them.
    if (!basePos || !posePos) return;
    const auto* baseNrm = static_cast<const Vec3*>(base->FindCheckedVertexData(LAYERTYPE_NORMALS, 12, true));
    const auto* poseNrm = static_cast<const Vec3*>(pose->FindCheckedVertexData(LAYERTYPE_NORMALS, 12, true));
    const auto* baseTan = static_cast<const float*>(base->FindCheckedVertexData(LAYERTYPE_TANGENTS, 16, true));
    const auto* poseTan = static_cast<const float*>(pose->FindCheckedVertexData(LAYERTYPE_TANGENTS, 16, true));
    WorkMesh baseWork, poseWork;
    if (!baseWork.Build(*base) || !poseWork.Build(*pose)) return;

    // The vertices that move and the box of their offsets.
    KCore::Array<unsigned int> moved(205);
    Vec3 lo(0, 0, 0), hi(0, 0, 0);
    for (unsigned int v = 0; v < base->GetNumVertices(); ++v) {
        const unsigned int o = baseWork.Org(v);
        // The range test must stay in front, since Count would read past starts for an original
        // beyond the count. Originals without a pose vertex cannot be compared and are skipped.
        if (o >= base->GetNumOrgVertices() || poseWork.Count(o) == 0) continue;
        const Vec3 d = posePos[poseWork.Vertex(o, 0)] - basePos[v];
        // Only the position decides: a vertex whose normal alone changes is not recorded.
        if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= 0.0001f) continue;
        // The box starts at the first moved offset, so the origin is not forced into it.
        if (moved.IsEmpty()) lo = hi = d;
        lo = Vec3(std::min(lo.x, d.x), std::min(lo.y, d.y), std::min(lo.z, d.z));
        hi = Vec3(std::max(hi.x, d.x), std::max(hi.y, d.y), std::max(hi.z, d.z));
        if (!moved.Add(v)) return;
    }
    if (moved.IsEmpty()) return;
    // One range serves x, y and z, so it spans the smallest and largest component over all axes.
    float minimum = std::min(lo.x, std::min(lo.y, lo.z)), maximum = std::max(hi.x, std::max(hi.y, hi.z));
    // Widens a narrow range on the sides next to zero: offsets from -0.2 to 0.3 are stored over
    // [-1, 1], and offsets from 0.1 to 0.3 over [0.1, 1].
    if (maximum - minimum < 1.0f) {
        if (minimum > -1.0f && minimum < 0.0f) minimum = -1.0f;
        if (maximum > 0.0f && maximum < 1.0f) maximum = 1.0f;
    }

    DeformData* data = new DeformData(neutralNode, moved.GetLength());
    if (!data) return;
    // A smaller count means the record memory could not be allocated, and the loop below would
    // write through null.
    if (data->mNumVerts != moved.GetLength()) {
        delete data;
        return;
    }
    data->mMinValue = minimum;
    data->mMaxValue = maximum;
    for (unsigned int k = 0; k < moved.GetLength(); ++k) {
        const unsigned int v = moved[k], o = baseWork.Org(v);
        // With equal counts, the k-th copy of an original pairs with the k-th copy in the pose,
        // which lets copies with different normals keep their own offsets. With unequal counts the
        // ranks do not correspond, so the first pose copy serves all.
        const unsigned int match =
            baseWork.Count(o) == poseWork.Count(o) ? poseWork.Vertex(o, baseWork.rank[v]) : poseWork.Vertex(o, 0);
        VertexDelta& delta = data->mDeltas[k];
        delta.mPosition.FromVector3(posePos[match] - basePos[v], minimum, maximum);
        delta.mNormal.FromVector3(baseNrm && poseNrm ? poseNrm[match] - baseNrm[v] : Vec3(), -1.0f, 1.0f);
        // Tangents are four floats per vertex; the offset covers the first three, and the fourth
        // is left out.
        const Vec3 tangent = baseTan && poseTan ? Vec3(poseTan[4 * match] - baseTan[4 * v],
                                                       poseTan[4 * match + 1] - baseTan[4 * v + 1],
                                                       poseTan[4 * match + 2] - baseTan[4 * v + 2])
                                                : Vec3();
        delta.mTangent.FromVector3(tangent, -1.0f, 1.0f);
        delta.mVertexNr = v;
    }
    AddDeformData(data);

    // An existing stack is kept, so deformers already on the mesh stay in place.
    if (node->GetMeshDeformerStack(0).IsNull())
        node->SetMeshDeformerStack(KCore::Pointer<MeshDeformerStack>(new MeshDeformerStack(base)), 0);
    MeshDeformerStack* stack = node->GetMeshDeformerStack(0).GetPointer();
    if (!stack) return;
    // One morph deformer is shared by all targets that move this mesh, each adding its own pass.
    auto* deformer = static_cast<PMorphMeshDeformer*>(stack->FindDeformerByType(DEFORMER_PMORPH, 0));
    if (!deformer) {
        deformer = new PMorphMeshDeformer(base);
        if (!deformer) return;
        stack->InsertDeformer(0, deformer);
    }
    // The pass refers to the data by this target and its index, so the data must be appended
    // before this line and its position in the array should not change afterwards.
    deformer->AddDeformPass(PMorphMeshDeformer::DeformPass(this, GetNumDeformDatas() - 1));
}

// Walks the pose actor's nodes, so neutral nodes without a counterpart are ignored. True means
// both actors were given, not that a difference was found. On a null actor it returns before the
// deletion, leaving the pose actor with the caller.
bool PMorphTargetStandard::InitFromPose(bool captureTransforms, bool captureMeshDeforms, Actor* neutralPose,
                                        Actor* targetPose, bool delPoseFromMem) {
    if (!neutralPose || !targetPose) return false;
    for (unsigned int i = 0; captureMeshDeforms && i < targetPose->GetNumNodes(); ++i) {
        Node* poseNode = targetPose->GetNode(i);
        Node* neutralNode = neutralPose->FindNodeByID(poseNode->GetID());
        if (!neutralNode || poseNode->GetNumLODs() == 0 || neutralNode->GetNumLODs() == 0) continue;
        if (poseNode->GetMesh(0).IsNull() || neutralNode->GetMesh(0).IsNull()) continue;
        CaptureMeshDeformation(neutralPose, neutralNode->GetNodeIndex(), targetPose, i);
    }
    const TransformData& neutralData = neutralPose->GetTransformData();
    const TransformData& poseData = targetPose->GetTransformData();
    for (unsigned int i = 0; captureTransforms && i < targetPose->GetNumNodes(); ++i) {
        const Node* neutralNode = neutralPose->FindNodeByID(targetPose->GetNode(i)->GetID());
        if (!neutralNode || i >= poseData.GetNumTransforms() ||
            neutralNode->GetNodeIndex() >= neutralData.GetNumTransforms())
            continue;
        const LocalTransform& pose = poseData.GetOrgTransforms()[i];
        const LocalTransform& neutral = neutralData.GetOrgTransforms()[neutralNode->GetNodeIndex()];
        // A node is skipped only if position and rotation both match closely; a change in either
        // one stores both.
        if (KCore::Compare<Vec3>::IsClose(pose.mPosition, neutral.mPosition, 0.0001f) &&
            KCore::Compare<Quat>::IsClose(pose.mRotation, neutral.mRotation, 0.0001f))
            continue;
        Transformation t;
        // The rotation is stored whole and the position as an offset, because BlendRotation blends
        // toward a rotation while the apply methods add a weighted position.
        t.mRotation = pose.mRotation;
        t.mPosition = pose.mPosition - neutral.mPosition;
        t.mNodeIndex = neutralNode->GetNodeIndex();
        AddTransformation(t);
    }
    // Must come last, as poseData and the meshes read above belong to this actor.
    if (delPoseFromMem) delete targetPose;
    return true;
}

void PMorphTargetStandard::AddDeformData(DeformData* data) {
    if (data) mDeformDatas.Add(data);
}

bool PMorphTargetStandard::Influences(unsigned int nodeIndex) const {
    for (unsigned int i = 0; i < mDeformDatas.GetLength(); ++i)
        if (mDeformDatas[i]->mNodeIndex == nodeIndex) return true;
    for (unsigned int i = 0; i < mTransforms.GetLength(); ++i)
        if (mTransforms[i].mNodeIndex == nodeIndex) return true;
    return false;
}

// Deform datas are copied in order with their own record memory, so either target can be deleted
// alone. No deform pass is added for the clone here.
PMorphTarget* PMorphTargetStandard::Clone() {
    PMorphTargetStandard* clone = new PMorphTargetStandard(GetName());
    if (!clone) return nullptr;
    clone->mRangeMin = mRangeMin;
    clone->mRangeMax = mRangeMax;
    clone->mPhonemeSets = mPhonemeSets;
    clone->mTransforms = mTransforms;
    for (unsigned int i = 0; i < mDeformDatas.GetLength(); ++i) {
        const DeformData* source = mDeformDatas[i];
        DeformData* copy = new DeformData(source->mNodeIndex, source->mNumVerts);
        if (!copy) continue;
        copy->mMinValue = source->mMinValue;
        copy->mMaxValue = source->mMaxValue;
        // If the record memory could not be allocated, the copy is still added with 0 records,
        // which keeps later indices the same as in the source.
        if (copy->mDeltas && source->mDeltas)
            std::memcpy(copy->mDeltas, source->mDeltas, source->mNumVerts * sizeof(VertexDelta));
        clone->AddDeformData(copy);
    }
    return clone;
}

}  // namespace Kinema

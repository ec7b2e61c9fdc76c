/*
 * Rebuilds a mesh's working vertices from its originals and adds morph offsets scaled by the
 * weights held in the actor instance. Update first finds out whether any pass concerns the current
 * level of detail, then restores the vertices, then lets the passes add up on top of each other.
 * Each pass has a check record at the same index that remembers whether its deform data fits the
 * mesh.
 */
#include "animation/library/pmorphdeformer.h"

#include <cmath>
#include <cstring>

#include "animation/core/log.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/mesh.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/pmorphtarget.h"
#include "animation/library/vertexlayer.h"

namespace Kinema {

typedef KCore::TVector3<float> Vec3;

void PMorphMeshDeformer::AddDeformPass(const DeformPass& pass) {
    // If the check record cannot be added the pass is taken back, because Update reads mChecks[i]
    // for every pass without testing the length.
    if (mPasses.Add(pass) && !mChecks.Add(PassCheck{nullptr, false})) mPasses.RemoveLast();
}

void PMorphMeshDeformer::Reinitialize(Actor*) {
    for (unsigned int i = 0; i < mChecks.GetLength(); ++i) mChecks[i] = PassCheck{nullptr, false};
}

void PMorphMeshDeformer::Update(ActorInstance* actorInstance, Node*, float) {
    if (!actorInstance || !mMesh) return;
    Actor* actor = actorInstance->GetActor();
    const unsigned int lod = actorInstance->GetLODLevel();
    if (lod >= actor->GetNumMorphSetupEntries()) return;
    const PMorphSetup* setup = actor->GetMorphSetup(lod).GetPointer();
    if (!setup) return;

    bool any = false;
    for (unsigned int i = 0; i < mPasses.GetLength() && !any; ++i)
        any = mPasses[i].mMorphTarget && setup->FindMorphTargetByID(mPasses[i].mMorphTarget->GetID());
    // Leaving before the restore means that a mesh without a matching target keeps its current
    // vertices.
    if (!any) return;
    const unsigned int numVerts = mMesh->GetNumVertices();
    auto* positions = static_cast<Vec3*>(mMesh->FindCheckedVertexData(LAYERTYPE_POSITIONS, sizeof(Vec3)));
    auto* normals = static_cast<Vec3*>(mMesh->FindCheckedVertexData(LAYERTYPE_NORMALS, sizeof(Vec3)));
    if (!positions) return;
    const void* orgPositions = mMesh->FindOriginalVertexData(LAYERTYPE_POSITIONS);
    // The offsets are added in place, so without this copy they would pile up from one update to
    // the next. The pointer test avoids copying a buffer onto itself.
    if (orgPositions != positions) std::memcpy(positions, orgPositions, numVerts * sizeof(Vec3));
    if (normals) {
        const void* orgNormals = mMesh->FindOriginalVertexData(LAYERTYPE_NORMALS);
        if (orgNormals != normals) std::memcpy(normals, orgNormals, numVerts * sizeof(Vec3));
    }

    PMorphSetupInstance& weights = actorInstance->GetMorphSetupInstance();
    for (unsigned int i = 0; i < mPasses.GetLength(); ++i) {
        DeformPass& pass = mPasses[i];
        if (!pass.mMorphTarget) continue;
        // The pass's own target serves only for its ID; the deform data comes from the target in
        // the current level's setup.
        PMorphTarget* found = setup->FindMorphTargetByID(pass.mMorphTarget->GetID());
        if (!found || found->GetType() != 1) continue;
        auto* target = static_cast<PMorphTargetStandard*>(found);
        if (pass.mDeformDataNr >= target->GetNumDeformDatas()) continue;
        const PMorphTargetStandard::DeformData* data = target->GetDeformData(pass.mDeformDataNr);
        if (!data->mDeltas || data->mNumVerts > numVerts) continue;

        PassCheck& check = mChecks[i];
        // The check is tied to the data pointer, so a level change that brings other deform data
        // causes a new scan, while unchanged data is scanned only once.
        if (check.mDeformData != data) {
            unsigned int outside = 0;
            for (unsigned int k = 0; k < data->mNumVerts; ++k)
                if (data->mDeltas[k].mVertexNr >= numVerts) ++outside;
            check = PassCheck{data, outside == 0};
            if (outside)
                KCore::LogWarning("Kinema::PMorphMeshDeformer - %u deform records of morph target '%s' lie beyond the "
                                  "mesh's %u vertices and are left out",
                                  outside, target->GetName(), numVerts);
        }

        const unsigned int entry = weights.FindMorphTargetIndexByID(target->GetID());
        // The clamp comes after the default of 0, so a target whose range is 0.2 to 1 still counts
        // with 0.2 when it has no entry.
        const float w = target->ClampWeight(entry == PMorphSetupInstance::kNone ? 0.0f : weights.GetMorphTarget(entry).mWeight);
        pass.mLastNearZero = std::fabs(w) < 0.0001f;
        if (pass.mLastNearZero) continue;

        // offset = w * (minimum + stored * (maximum - minimum) / 65535), normal w * (-1 + stored * 2 / 255).
        const float base = w * data->mMinValue, scale = w * (data->mMaxValue - data->mMinValue) / 65535.0f;
        // With w = 0.5, nBase is -0.5 and nScale is 1/255, so a stored 0 adds -0.5 and a stored
        // 255 adds 0.5. The summed normals are not brought back to unit length here.
        const float nBase = -w, nScale = w * 2.0f / 255.0f;
        const PMorphTargetStandard::VertexDelta* deltas = data->mDeltas;
        for (unsigned int k = 0; k < data->mNumVerts; ++k) {
            const PMorphTargetStandard::VertexDelta& d = deltas[k];
            const unsigned int v = d.mVertexNr;
            // Data found to lie wholly inside skips the comparison; otherwise this keeps the
            // writes within the vertex arrays.
            if (!check.mAllInside && v >= numVerts) continue;
            Vec3& p = positions[v];
            p.x += base + d.mPosition.x * scale;
            p.y += base + d.mPosition.y * scale;
            p.z += base + d.mPosition.z * scale;
            if (!normals) continue;
            Vec3& n = normals[v];
            n.x += nBase + d.mNormal.x * nScale;
            n.y += nBase + d.mNormal.y * nScale;
            n.z += nBase + d.mNormal.z * nScale;
        }
    }
}

MeshDeformer* PMorphMeshDeformer::Clone(Mesh* mesh, Actor*) {
    PMorphMeshDeformer* clone = new PMorphMeshDeformer(mesh);
    if (!clone) return nullptr;
    // The passes are built anew, so the near-zero flags and checks start fresh and the clone is
    // measured against its own mesh, while the targets stay shared.
    for (unsigned int i = 0; i < mPasses.GetLength(); ++i)
        clone->AddDeformPass(DeformPass(mPasses[i].mMorphTarget, mPasses[i].mDeformDataNr));
    return clone;
}

}  // namespace Kinema

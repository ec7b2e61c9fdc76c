/*
 * Runs an ordered list of deformers over one mesh and manages their lifetime. Update first scans
 * the list to find the last enabled deformer and to finish skinning left pending by disabled ones,
 * then runs the enabled ones in order. The order of the list therefore decides both the result and
 * which deformer may postpone its output.
 */
#include "animation/library/meshdeformer.h"

#include "animation/library/mesh.h"
#include "animation/library/softskin.h"

namespace Kinema {

MeshDeformerStack::~MeshDeformerStack() {
    for (unsigned int i = mDeformers.GetLength(); i-- > 0;) delete mDeformers[i];
    mDeformers.Clear(true);
}

void MeshDeformerStack::AddDeformer(MeshDeformer* deformer) {
    if (deformer) mDeformers.Add(deformer);
}

void MeshDeformerStack::InsertDeformer(unsigned int position, MeshDeformer* deformer) {
    if (deformer) mDeformers.Insert(position, deformer);
}

MeshDeformer* MeshDeformerStack::FindDeformerByType(unsigned int type, unsigned int occurrence) const {
    unsigned int seen = 0;
    for (unsigned int i = 0; i < mDeformers.GetLength(); ++i) {
        if (mDeformers[i]->GetType() != type) continue;
        if (seen++ == occurrence) return mDeformers[i];
    }
    return nullptr;
}

void MeshDeformerStack::ReinitializeDeformers(Actor* actor) {
    for (unsigned int i = 0; i < mDeformers.GetLength(); ++i) mDeformers[i]->Reinitialize(actor);
}

void MeshDeformerStack::Update(ActorInstance* actorInstance, Node* node, float timeDelta) {
    // A skinning left pending reads the mesh as it is now: done before the deformers change it
    // when no update replaces it. Only the last deformer may leave its output pending.
    unsigned int last = mDeformers.GetLength();
    for (unsigned int i = 0; i < mDeformers.GetLength(); ++i) {
        MeshDeformer* deformer = mDeformers[i];
        // For enabled, disabled, enabled, last ends as 2. With none enabled it keeps the list
        // length, which matches no index.
        if (deformer->IsEnabled()) last = i;
        else if (auto* skin = dynamic_cast<SoftSkinDeformer*>(deformer)) skin->SkinPendingVertices();
    }
    bool reset = false;
    for (unsigned int i = 0; i < mDeformers.GetLength(); ++i) {
        MeshDeformer* deformer = mDeformers[i];
        if (!deformer->IsEnabled()) continue;
        if (!reset) {
            if (mMesh) mMesh->ResetToOriginalData();
            reset = true;
        }
        if (i == last) {
            deformer->Update(actorInstance, node, timeDelta);
        } else {
            // Lives until the closing brace, so it covers exactly this one Update call; a later
            // deformer needs the finished output of this one.
            SoftSkinDeferral now(false);
            deformer->Update(actorInstance, node, timeDelta);
        }
    }
}

unsigned int MeshDeformerStack::RemoveAllDeformersByType(unsigned int type) {
    unsigned int removed = 0;
    unsigned int i = 0;
    while (i < mDeformers.GetLength()) {
        if (mDeformers[i]->GetType() != type) {
            ++i;
            continue;
        }
        // The index is not advanced after a removal, since another entry may now stand at i. The
        // pointer is saved first because the slot no longer holds it afterwards.
        MeshDeformer* deformer = mDeformers[i];
        mDeformers.Remove(i);
        delete deformer;
        ++removed;
    }
    return removed;
}

// The new stack and its deformers refer to the given mesh, which must outlive their use of it.
MeshDeformerStack* MeshDeformerStack::Clone(Mesh* mesh, Actor* actor) const {
    MeshDeformerStack* clone = new MeshDeformerStack(mesh);
    if (!clone) return nullptr;
    clone->mDeformers.Reserve(mDeformers.GetLength());
    for (unsigned int i = 0; i < mDeformers.GetLength(); ++i) clone->AddDeformer(mDeformers[i]->Clone(mesh, actor));
    return clone;
}

}  // namespace Kinema

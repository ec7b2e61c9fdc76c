#include "animation/library/meshdeformer.h"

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

}  // namespace Kinema

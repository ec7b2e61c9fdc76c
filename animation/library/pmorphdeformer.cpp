#include "animation/library/pmorphdeformer.h"

namespace Kinema {

void PMorphMeshDeformer::Update(ActorInstance*, Node*, float) {}

MeshDeformer* PMorphMeshDeformer::Clone(Mesh* mesh, Actor*) {
    PMorphMeshDeformer* clone = new PMorphMeshDeformer(mesh);
    if (!clone) return nullptr;
    for (unsigned int i = 0; i < mPasses.GetLength(); ++i)
        clone->AddDeformPass(DeformPass(mPasses[i].mMorphTarget, mPasses[i].mDeformDataNr));
    return clone;
}

}  // namespace Kinema

#include "animation/library/softskin.h"

namespace Kinema {

SoftSkinDeformer::SoftSkinDeformer(Mesh* mesh, Actor*)
    : MeshDeformer(mesh), mBones(203), mPositions(nullptr), mNormals(nullptr), mOrgVerts(nullptr), mNumVertices(0) {}

void SoftSkinDeformer::Reinitialize(Actor*) {}

void SoftSkinDeformer::Update(ActorInstance*, Node*, float) {}

MeshDeformer* SoftSkinDeformer::Clone(Mesh* mesh, Actor* actor) {
    SoftSkinDeformer* clone = new SoftSkinDeformer(mesh, actor);
    if (clone) clone->mBones = mBones;
    return clone;
}

SoftSkinDeformer* SoftSkinManager::CreateDeformer(Mesh* mesh, Actor* actor) { return new SoftSkinDeformer(mesh, actor); }

}  // namespace Kinema

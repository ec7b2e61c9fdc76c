#include "animation/library/actor.h"

#include <cstring>

#include "animation/library/kinema.h"
#include "animation/library/material.h"
#include "animation/library/motionevent.h"
#include "animation/library/node.h"
#include "animation/library/nodegroup.h"
#include "animation/library/pmorphsetup.h"

namespace Kinema {

Actor::Actor(const char* name)
    : mNodes(401),
      mDependencies(401),
      mName(name ? name : ""),
      mRootNodes(401),
      mMaterials(401),
      mMorphSetups(401),
      mRepositioningNode(kNone),
      mNumLODs(1),
      mNodeMotionSources(nullptr),
      mRetargetRootOffset(0.0f),
      mRepositioningMask(REPOSITION_POSITION),
      mMultiplicationOrder(ROTATION_SCALE_TRANSLATION) {
    mMaterials.Reserve(4);
    mMaterials.Add(KCore::Array<KCore::Pointer<Material>>(401));
    mMorphSetups.Reserve(4);
    mMorphSetups.Add();
}

Actor::~Actor() {
    KCore::Free(mNodeMotionSources);
    mNodeMotionSources = nullptr;
    for (unsigned int lod = 0; lod < mMaterials.GetLength(); ++lod)
        while (mMaterials[lod].GetLength()) mMaterials[lod].RemoveLast();
    for (unsigned int i = 0; i < mNodes.GetLength(); ++i) delete mNodes[i];
    mNodes.Clear(true);
    for (unsigned int lod = 0; lod < mMorphSetups.GetLength(); ++lod) mMorphSetups[lod].Release();
    for (unsigned short i = 0; i < mNodeGroups.GetLength(); ++i) delete mNodeGroups[i];
    mNodeGroups.Clear();
    MotionEventManager* events = gKinema ? gKinema->GetMotionEventManager() : nullptr;
    if (events && events->GetMotionEventHandler()) events->GetMotionEventHandler()->OnDeleteActor(this);
}

void Actor::SetName(const char* name) {
    if (!name) name = "";
    mName.Copy(name, static_cast<unsigned int>(std::strlen(name)));
}

void Actor::SetNumNodes(unsigned int n) {
    if (n == 0) {
        mNodes.Clear(false);
        return;
    }
    mNodes.Resize(n);
}

Node* Actor::FindNodeByID(unsigned int id) const {
    for (unsigned int i = 0; i < mNodes.GetLength(); ++i)
        if (mNodes[i] && mNodes[i]->GetID() == id) return mNodes[i];
    return nullptr;
}

bool Actor::HasMeshes() const {
    for (unsigned int i = 0; i < mNodes.GetLength(); ++i)
        if (mNodes[i] && mNodes[i]->HasMesh()) return true;
    return false;
}

Node* Actor::GetRepositioningNode() const {
    return mRepositioningNode < mNodes.GetLength() ? mNodes[mRepositioningNode] : nullptr;
}

unsigned short* Actor::AllocateNodeMotionSources() {
    if (mNodeMotionSources) return mNodeMotionSources;
    const unsigned int n = mNodes.GetLength();
    mNodeMotionSources = static_cast<unsigned short*>(KCore::Allocate((n ? n : 1) * sizeof(unsigned short), 401));
    if (!mNodeMotionSources) return nullptr;
    for (unsigned int i = 0; i < n; ++i) mNodeMotionSources[i] = static_cast<unsigned short>(i);
    return mNodeMotionSources;
}

}  // namespace Kinema

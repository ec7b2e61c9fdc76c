// Kinema::WorldPose: the working pose of the world-space controllers, the world matrices and
// scales of all of an actor's nodes. Each actor owns one, used by its instances in turn.
#pragma once

#include "animation/core/array.h"
#include "animation/core/matrix.h"
#include "animation/core/memory.h"
#include "animation/core/vector.h"

namespace Kinema {

class ActorInstance;

class WorldPose {
public:
    KCORE_MEMORY_CATEGORY(502)

    WorldPose() : mMatrices(502), mScales(502) {}

    // Sized to the actor's nodes; the instance's world matrix of every enabled node copied in.
    void InitFromActorInstance(ActorInstance* instance);
    // Blends the pose into the instance's masked enabled nodes: a weight of 1 or more takes the
    // world matrices, a lower one the blend of the local transforms; at most 0.0001 nothing.
    void BlendAndUpdateActorMatrices(ActorInstance* instance, float weight, const KCore::Array<bool>* mask);

    unsigned int GetNumMatrices() const { return mMatrices.GetLength(); }
    KCore::TMatrix<float>* GetMatrices() { return mMatrices.GetPtr(); }
    KCore::TVector3<float>* GetScales() { return mScales.GetPtr(); }

private:
    KCore::Array<KCore::TMatrix<float>> mMatrices;
    KCore::Array<KCore::TVector3<float>> mScales;
};

}  // namespace Kinema

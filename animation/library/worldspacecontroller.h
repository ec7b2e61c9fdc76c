// Kinema::WorldSpaceController: changes an actor instance's pose in world space after its world
// matrices are built, with a fading weight and a per-node mask of the nodes it blends.
//
// The instance owns its controllers and runs them in list order each update
// (ActorInstance::UpdateWorldSpaceControllers): a controller of weight 0 is skipped.
#pragma once

#include "animation/core/array.h"
#include "animation/core/memory.h"

namespace Kinema {

class ActorInstance;
class WorldPose;

class WorldSpaceController {
public:
    KCORE_MEMORY_CATEGORY(101)

    // Weight 0, not fading, the node mask sized to the actor's nodes and all false.
    explicit WorldSpaceController(ActorInstance* instance);
    virtual ~WorldSpaceController() {}
    virtual unsigned int GetType() const = 0;
    virtual const char* GetTypeString() const = 0;
    virtual WorldSpaceController* Clone(ActorInstance* instance) = 0;
    virtual void Update(WorldPose* pose, float timeDelta) = 0;
    virtual void Activate(float fadeTime) { SetWeight(1.0f, fadeTime); }
    virtual void Deactivate(float fadeTime) { SetWeight(0.0f, fadeTime); }
    virtual void OnFullyDeactivated() {}
    virtual void OnFullyActivated() {}

    // At once for a blend time of 0 (then a notification at either end), else a fade at the speed
    // that reaches the weight in blendTime seconds.
    void SetWeight(float weight, float blendTime);
    // Advances a running fade; its end notifies.
    void UpdateWeight(float timeDelta);
    // The node and its whole subtree.
    void RecursiveSetNodeMask(unsigned int node, bool value);
    void CopyBaseClassWeightSettings(WorldSpaceController* source);

    ActorInstance* GetActorInstance() const { return mActorInstance; }
    const KCore::Array<bool>& GetNodeMask() const { return mNodeMask; }
    float GetWeight() const { return mWeight; }
    float GetTargetWeight() const { return mTargetWeight; }
    float GetWeightSpeed() const { return mWeightSpeed; }
    bool IsFading() const { return mFading; }

protected:
    KCore::Array<bool> mNodeMask;
    ActorInstance* mActorInstance;
    float mWeight;
    float mTargetWeight;
    float mWeightSpeed;
    bool mFading;

private:
    WorldSpaceController(const WorldSpaceController&) = delete;
    WorldSpaceController& operator=(const WorldSpaceController&) = delete;
};

}  // namespace Kinema

// Kinema::ActorInstance: one placed, animated copy of an actor.
//
// Stand-in until actor instances are built: it holds only the shared actor, the list of enabled
// nodes (the nodes that are updated, in node order) and the level of detail, which is what the
// actor's deformer update and node groups use.
#pragma once

#include "animation/core/array.h"
#include "animation/core/memory.h"

namespace Kinema {

class Actor;

class ActorInstance {
public:
    KCORE_MEMORY_CATEGORY(402)

    // Every node of the actor enabled, level of detail 0.
    explicit ActorInstance(Actor* actor);

    Actor* GetActor() const { return mActor; }
    unsigned int GetNumEnabledNodes() const { return mEnabledNodes.GetLength(); }
    unsigned short GetEnabledNode(unsigned int i) const { return mEnabledNodes[i]; }
    // Removes the first occurrence of the node from the enabled nodes (order kept); nothing when
    // it is absent.
    void DisableNode(unsigned short node);
    unsigned int GetLODLevel() const { return mLODLevel; }
    void SetLODLevel(unsigned int level) { mLODLevel = level; }
    // Runs the actor's deformer stacks for this instance.
    void UpdateMeshDeformers(float timeDelta);

private:
    ActorInstance(const ActorInstance&) = delete;
    ActorInstance& operator=(const ActorInstance&) = delete;

    KCore::Array<unsigned short> mEnabledNodes;
    Actor* mActor;
    unsigned int mLODLevel;
};

}  // namespace Kinema

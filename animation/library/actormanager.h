// Kinema::ActorManager: the registry of loaded actors and of actor instances, with the update
// scheduler and the update callback it drives.
//
// Master actors are kept in groups: entry 0 the registered actor, entries 1... its pre-made
// clones (owned). Every instance registers itself at construction; the root instances are the
// registered instances not attached to another one. The game updates its instances itself; the
// scheduler is kept informed and can run the callback over the roots and what hangs below them.
#pragma once

#include "animation/core/array.h"
#include "animation/core/memory.h"

namespace Kinema {

class Actor;
class ActorInstance;
class ActorManager;

// What the scheduler calls per instance; the base only logs that it should be replaced.
class ActorUpdateCallBack {
public:
    KCORE_MEMORY_CATEGORY(603)

    virtual ~ActorUpdateCallBack() {}
    virtual void OnUpdateVisibilityFlags(ActorInstance* actorInstance, float timeDelta);
    virtual void OnUpdate(ActorInstance* actorInstance, float timeDelta);
    virtual void OnRender(ActorInstance* actorInstance, float timeDelta);
};

class ActorUpdateScheduler {
public:
    KCORE_MEMORY_CATEGORY(604)

    virtual ~ActorUpdateScheduler() {}
    virtual const char* GetName() const = 0;
    virtual unsigned int GetType() const = 0;
    virtual void Execute(float timeDelta) = 0;
    virtual void Clear() = 0;
    virtual void Optimize() {}
    virtual void Print() {}
    virtual void SetNumCPUs(unsigned int) {}
    virtual unsigned int GetNumCPUs() const { return 1; }
    virtual void RecursiveInsertActorInstance(ActorInstance* actorInstance, unsigned int startIndex) = 0;
    virtual void RecursiveRemoveActorInstance(ActorInstance* actorInstance, unsigned int startIndex) = 0;
    virtual bool RemoveActorInstance(ActorInstance* actorInstance, unsigned int startIndex) = 0;
};

// Runs on one processor straight from the manager's lists: every instance's visibility flags,
// then every visible root instance's update and render and those of the instances attached to
// it, depth first.
class SingleProcessorScheduler : public ActorUpdateScheduler {
public:
    explicit SingleProcessorScheduler(ActorManager* manager) : mManager(manager) {}

    const char* GetName() const override { return "SingleProcessorScheduler"; }
    unsigned int GetType() const override { return 1; }
    void Execute(float timeDelta) override;
    void Clear() override {}
    void RecursiveInsertActorInstance(ActorInstance*, unsigned int) override {}
    void RecursiveRemoveActorInstance(ActorInstance*, unsigned int) override {}
    bool RemoveActorInstance(ActorInstance*, unsigned int) override { return false; }

private:
    // The instances attached to this one, depth first in attachment order.
    void RecursiveExecuteActorInstance(ActorInstance* actorInstance, float timeDelta);

    ActorManager* mManager;
};

class ActorManager {
public:
    KCORE_MEMORY_CATEGORY(603)

    // Empty lists with room for 200 master groups, a base callback and a single-processor scheduler.
    ActorManager();
    // Empties the lists (instances are not destroyed), clears the scheduler, destroys every
    // group's clones (not the masters), the callback and the scheduler.
    ~ActorManager();
    // Both the callback and the scheduler exist.
    bool IsValid() const { return mCallBack && mScheduler; }

    // A group of the actor and numClones clones of it (every clone flag).
    void RegisterMasterActor(Actor* actor, unsigned int numClones);
    // Removes the group whose entry 0 is the actor, destroying its clones; nothing for any other.
    void UnregisterMasterActor(Actor* actor);
    // A new instance on the actor or one of its clones (entry Random::Next() modulo the group
    // size), or null when the actor was never registered.
    ActorInstance* CreateInstance(Actor* actor, unsigned int flags);
    unsigned int GetNumMasterActors() const { return mMasterActors.GetLength(); }
    unsigned int GetNumClones(unsigned int group) const { return mMasterActors[group].GetLength() - 1; }
    // Entry `i` of a group: 0 the master, 1... its clones.
    Actor* GetMasterActor(unsigned int group, unsigned int i = 0) const { return mMasterActors[group][i]; }

    // Appends the instance (no duplicate test) and makes it a root instance unless attached.
    void RegisterActorInstance(ActorInstance* actorInstance);
    // The root rule alone: attached instances leave the roots, others join them once.
    void UpdateActorInstanceStatus(ActorInstance* actorInstance);
    // Removes the first occurrence from the instances and the roots.
    void UnregisterActorInstance(ActorInstance* actorInstance);
    unsigned int GetNumActorInstances() const { return mActorInstances.GetLength(); }
    ActorInstance* GetActorInstance(unsigned int i) const { return mActorInstances[i]; }
    unsigned int GetNumRootActorInstances() const { return mRootActorInstances.GetLength(); }
    ActorInstance* GetRootActorInstance(unsigned int i) const { return mRootActorInstances[i]; }

    ActorUpdateCallBack* GetCallBack() const { return mCallBack; }
    // Installs a callback the manager owns from then on; the current one is destroyed (null is
    // ignored).
    void SetCallBack(ActorUpdateCallBack* callBack);
    ActorUpdateScheduler* GetScheduler() const { return mScheduler; }

private:
    ActorManager(const ActorManager&) = delete;
    ActorManager& operator=(const ActorManager&) = delete;

    // Destroys a group's clones.
    static void DestroyClones(KCore::Array<Actor*>& group);

    KCore::Array<ActorInstance*> mActorInstances;
    KCore::Array<KCore::Array<Actor*>> mMasterActors;
    KCore::Array<ActorInstance*> mRootActorInstances;
    ActorUpdateCallBack* mCallBack;
    ActorUpdateScheduler* mScheduler;
};

}  // namespace Kinema

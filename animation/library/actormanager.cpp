/*
 * Keeps the lists of master actors, live instances and root instances, and walks the instance
 * lists to call a replaceable callback. Registration places an instance in the full list and,
 * unless it is attached, in the root list too; the status update must run again whenever its
 * attachment changes. The scheduler keeps no list of its own and reads the manager's on each run,
 * reaching attached instances through their parents. Clones belong to the manager, while masters
 * and instances are only referenced.
 */
#include "animation/library/actormanager.h"

#include "animation/core/log.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/attachment.h"
#include "animation/library/random.h"

namespace Kinema {

void ActorUpdateCallBack::OnUpdateVisibilityFlags(ActorInstance*, float) {
    KCore::LOG("ActorUpdateCallBack::OnUpdateVisibilityFlags() - You have to implement your own ActorUpdateCallBack "
               "inherited class and use KNM_ACTORMANAGER.SetCallBack( new YourCallBack() ) to activate it!");
}

void ActorUpdateCallBack::OnUpdate(ActorInstance*, float) {
    KCore::LOG("ActorUpdateCallBack::OnUpdate() - You have to implement your own ActorUpdateCallBack inherited class "
               "and use KNM_ACTORMANAGER.SetCallBack( new YourCallBack() ) to activate it!");
}

void ActorUpdateCallBack::OnRender(ActorInstance*, float) {
    KCore::LOG("ActorUpdateCallBack::OnRender() - You have to implement your own ActorUpdateCallBack inherited class "
               "and use KNM_ACTORMANAGER.SetCallBack( new YourCallBack() ) to activate it!");
}

void SingleProcessorScheduler::Execute(float timeDelta) {
    // The callback and the instance count are read once for the pass, so a callback must neither
    // replace itself through SetCallBack nor unregister instances while this runs.
    ActorUpdateCallBack* callBack = mManager->GetCallBack();
    const unsigned int numInstances = mManager->GetNumActorInstances();
    for (unsigned int i = 0; i < numInstances; ++i)
        callBack->OnUpdateVisibilityFlags(mManager->GetActorInstance(i), timeDelta);
    const unsigned int numRoots = mManager->GetNumRootActorInstances();
    for (unsigned int i = 0; i < numRoots; ++i) {
        ActorInstance* root = mManager->GetRootActorInstance(i);
        // A hidden root skips its whole attachment tree; below a visible root, the visible flag of
        // attached instances is not tested.
        if (!(root->GetFlags() & ActorInstance::FLAG_VISIBLE)) continue;
        callBack->OnUpdate(root, timeDelta);
        if (root->GetFlags() & ActorInstance::FLAG_RENDER) callBack->OnRender(root, timeDelta);
        // Descends after the root's own update, so parent matrices which that update hands down
        // are in place before the attached instances update.
        RecursiveExecuteActorInstance(root, timeDelta);
    }
}

void SingleProcessorScheduler::RecursiveExecuteActorInstance(ActorInstance* actorInstance, float timeDelta) {
    ActorUpdateCallBack* callBack = mManager->GetCallBack();
    for (unsigned int i = 0; i < actorInstance->GetNumAttachments(); ++i) {
        ActorInstance* attached = actorInstance->GetAttachment(i)->GetAttachedInstance();
        callBack->OnUpdate(attached, timeDelta);
        if (attached->GetFlags() & ActorInstance::FLAG_RENDER) callBack->OnRender(attached, timeDelta);
        RecursiveExecuteActorInstance(attached, timeDelta);
    }
}

ActorManager::ActorManager()
    : mActorInstances(603),
      mMasterActors(603),
      mRootActorInstances(603),
      mCallBack(new ActorUpdateCallBack()),
      mScheduler(new SingleProcessorScheduler(this)) {
    mMasterActors.Reserve(200);
}

ActorManager::~ActorManager() {
    mActorInstances.Clear(true);
    mRootActorInstances.Clear(true);
    if (mScheduler) mScheduler->Clear();
    // A clone's own destruction looks for it among the masters: the groups stay until all are gone.
    for (unsigned int g = 0; g < mMasterActors.GetLength(); ++g) DestroyClones(mMasterActors[g]);
    mMasterActors.Clear(true);
    delete mCallBack;
    delete mScheduler;
}

// Starts at 1 to spare the master. Each slot is nulled before its delete, so a lookup made during
// the clone's destruction meets null, not a dying object. The group keeps its length: {A, c1, c2}
// becomes {A, null, null}, and the caller must drop it.
void ActorManager::DestroyClones(KCore::Array<Actor*>& group) {
    for (unsigned int i = 1; i < group.GetLength(); ++i) {
        Actor* clone = group[i];
        group[i] = nullptr;
        delete clone;
    }
}

void ActorManager::RegisterMasterActor(Actor* actor, unsigned int numClones) {
    KCore::Array<Actor*> group(603);
    group.Reserve(numClones + 1);
    group.Add(actor);
    for (unsigned int i = 0; i < numClones; ++i)
        if (Actor* clone = actor->Clone(31)) group.Add(clone);  // every clone flag
    if (!mMasterActors.Add(group)) DestroyClones(group);
}

void ActorManager::UnregisterMasterActor(Actor* actor) {
    for (unsigned int g = 0; g < mMasterActors.GetLength(); ++g) {
        if (mMasterActors[g][0] != actor) continue;
        DestroyClones(mMasterActors[g]);
        mMasterActors.Remove(g);
        return;
    }
}

ActorInstance* ActorManager::CreateInstance(Actor* actor, unsigned int flags) {
    for (unsigned int g = 0; g < mMasterActors.GetLength(); ++g) {
        const KCore::Array<Actor*>& group = mMasterActors[g];
        if (group[0] != actor) continue;
        // With 4 entries, a random value of 10 picks entry 2, the second clone.
        Actor* picked = group[Random::Next() % group.GetLength()];
        return new ActorInstance(picked, flags);
    }
    return nullptr;
}

void ActorManager::RegisterActorInstance(ActorInstance* actorInstance) {
    mActorInstances.Add(actorInstance);
    UpdateActorInstanceStatus(actorInstance);
}

// Safe to repeat: the root list is searched first, so an unattached instance is not added twice.
void ActorManager::UpdateActorInstanceStatus(ActorInstance* actorInstance) {
    const unsigned int root = mRootActorInstances.Find(actorInstance);
    if (actorInstance->GetAttachedTo()) {
        if (root != KCore::Array<ActorInstance*>::kNotFound) mRootActorInstances.Remove(root);
        mScheduler->RecursiveRemoveActorInstance(actorInstance, 0);
    } else if (root == KCore::Array<ActorInstance*>::kNotFound) {
        mRootActorInstances.Add(actorInstance);
    }
}

void ActorManager::UnregisterActorInstance(ActorInstance* actorInstance) {
    const unsigned int at = mActorInstances.Find(actorInstance);
    if (at != KCore::Array<ActorInstance*>::kNotFound) mActorInstances.Remove(at);
    const unsigned int root = mRootActorInstances.Find(actorInstance);
    if (root != KCore::Array<ActorInstance*>::kNotFound) mRootActorInstances.Remove(root);
    mScheduler->RemoveActorInstance(actorInstance, 0);
}

void ActorManager::SetCallBack(ActorUpdateCallBack* callBack) {
    // Reinstalling the current callback must return early, or the delete below would destroy the
    // object being installed.
    if (!callBack || callBack == mCallBack) return;
    delete mCallBack;
    mCallBack = callBack;
}

}  // namespace Kinema

/*
 * Plays motion instances as a stack inserted by priority, index 0 on top, and turns that stack
 * into local transforms. An update advances time first, then prunes the stack, then lets the queue
 * push one instance in through StartMotion, and only then blends the pose from the last index up
 * to 0. Removing a layer deletes its instance, so a layer pointer kept across these steps must be
 * checked against the stack before use.
 */
#include "animation/library/motionlayersystem.h"

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/localpose.h"
#include "animation/library/motion.h"
#include "animation/library/motionevent.h"
#include "animation/library/motioninstance.h"
#include "animation/library/motionqueue.h"
#include "animation/library/node.h"
#include "animation/library/pmorphlayerpass.h"
#include "animation/library/repositioninglayerpass.h"

namespace Kinema {

namespace {

// Whether the node is animated at the actor instance's motion LOD level.
bool IsAnimatedAtLevel(const Node* node, unsigned int level) {
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined; such
    // levels count as not animated. Level 3 tests mask 8.
    return level < 32 && (node->GetMotionLODLevelBits() & (1u << level)) != 0;
}

}  // namespace

MotionLayerSystem::MotionLayerSystem(ActorInstance* actorInstance)
    : MotionSystem(actorInstance), mLayerPasses(301), mRepositioningPass(nullptr), mUpdateList(301) {
    if (LayerPass* morphPass = new PMorphLayerPass(this)) mLayerPasses.Add(morphPass);
    // Kept apart from the list so that Update can run it after the passes in the list.
    mRepositioningPass = new RepositioningLayerPass(this);
}

MotionLayerSystem::~MotionLayerSystem() {
    for (unsigned int i = 0; i < mLayerPasses.GetLength(); ++i) delete mLayerPasses[i];
    mLayerPasses.Clear(true);
    delete mRepositioningPass;
    mRepositioningPass = nullptr;
}

void MotionLayerSystem::StartMotion(MotionInstance* instance, PlayBackInfo* info) {
    PlayBackInfo defaults;
    if (!info) info = &defaults;
    if (Motion* motion = instance->GetMotion()) motion->CreateMotionLinks(mActorInstance->GetActor(), instance);
    // The end is the default, for an instance of lower priority than all others. With priorities
    // 5, 3, 1 a new 3 stops at index 1, above the old 3.
    unsigned int at = mMotionInstances.GetLength();
    for (unsigned int i = 0; i < mMotionInstances.GetLength(); ++i)
        if (mMotionInstances[i]->GetPriorityLevel() <= instance->GetPriorityLevel()) {
            at = i;
            break;
        }
    mMotionInstances.Insert(at, instance);
    // The handler runs before the three calls below, so they override what it sets for pause,
    // activity or weight.
    if (MotionEventHandler* handler = CurrentMotionEventHandler()) handler->OnStartMotionInstance(instance, info);
    instance->UnPause();
    instance->SetActive(true);
    instance->SetWeight(info->mTargetWeight, info->mBlendInTime);
}

MotionInstance* MotionLayerSystem::FindFirstNonMixingMotionInst() {
    for (unsigned int i = 0; i < mMotionInstances.GetLength(); ++i)
        if (!mMotionInstances[i]->GetMixMode()) return mMotionInstances[i];
    return nullptr;
}

void MotionLayerSystem::Update(float timeDelta, bool updateNodes) {
    // A layer a handler removed meanwhile is skipped; one it added waits for the next update.
    mUpdateList.Clear(false);
    for (unsigned int i = 0; i < mMotionInstances.GetLength(); ++i) mUpdateList.Add(mMotionInstances[i]);
    for (unsigned int i = 0; i < mUpdateList.GetLength(); ++i)
        if (HasMotionInstance(mUpdateList[i])) mUpdateList[i]->Update(timeDelta);
    UpdateMotionTree();
    // Runs after the pruning, so an entry can start in the update that emptied the stack, and
    // before UpdateNodes, so the new layer can join this pose.
    if (mMotionQueue) mMotionQueue->Update();
    if (updateNodes) UpdateNodes();
    for (unsigned int i = 0; i < mLayerPasses.GetLength(); ++i) mLayerPasses[i]->Process();
    if (mRepositioningPass) mRepositioningPass->Process();
}

void MotionLayerSystem::UpdateMotionTree() {
    MotionEventHandler* handler = CurrentMotionEventHandler();
    // The index moves on only when a layer stays, because a removal shifts the next layer into the
    // same place.
    for (unsigned int i = 0; i < mMotionInstances.GetLength();) {
        MotionInstance* instance = mMotionInstances[i];
        if (!instance->IsStopping()) {
            const bool ended = instance->HasEnded();
            const bool freezes = instance->GetFreezeAtLastFrame();
            if (instance->GetBlendOutBeforeEnded()) {
                // Holds only in the last of a finite number of loops. With 3 loops and a blend-out
                // time of 0.5, the first update that finds 2 loops done and 0.48 left starts a
                // fade of 0.48, which ends with the motion.
                const bool inLastFade = instance->GetMaxLoops() != MotionInstance::kForever &&
                                        instance->GetNumLoops() == instance->GetMaxLoops() - 1 &&
                                        instance->GetTimeLeft() <= instance->GetBlendOutTime() && !freezes;
                if (ended)
                    instance->Stop(0.0f);
                else if (inLastFade)
                    instance->Stop(instance->GetTimeLeft());
            } else if (ended && !freezes) {
                instance->Stop();
            }
            if (ended && handler) handler->OnHasReachedMaxNumLoops(instance);
            if (instance->GetMaxPlayTime() > 0.0f && instance->GetTotalPlayTime() >= instance->GetMaxPlayTime()) {
                if (handler) handler->OnHasReachedMaxPlayTime(instance);
                instance->Stop();
            }
        }
        // A layer still blending is neither removed nor allowed to remove those below it, which
        // may still show through.
        if (instance->IsBlending()) {
            ++i;
            continue;
        }
        if (instance->GetWeight() <= 0.0f && (instance->GetDeleteOnZeroWeight() || instance->IsStopping())) {
            RemoveMotionInstance(instance);
            continue;
        }
        if (instance->GetWeight() >= 1.0f && !instance->GetMixMode() &&
            instance->GetBlendMode() == MotionInstance::BLEND_OVERWRITE && instance->GetCanOverwrite()) {
            // A group container has no motion of its own and clears everything below it.
            const Motion* motion = instance->GetMotion();
            if (!motion || motion->GetDoesOverwriteInNonMixMode()) {
                while (mMotionInstances.GetLength() > i + 1) RemoveMotionInstance(mMotionInstances.GetLast());
            } else {
                RemoveLayersBelow(instance);
            }
        }
        ++i;
    }
}

unsigned int MotionLayerSystem::RemoveLayersBelow(MotionInstance* instance) {
    const unsigned int at = mMotionInstances.Find(instance);
    if (at == KCore::Array<MotionInstance*>::kNotFound || !instance->GetMotion()) return 0;
    const unsigned int type = instance->GetMotion()->GetType();
    unsigned int removed = 0;
    // Counting down keeps the remaining indices right after a removal. With the instance at 1 and
    // 4 layers, indices 3 and 2 are visited. Containers have no motion type to compare and stay.
    for (unsigned int i = mMotionInstances.GetLength(); i-- > at + 1;) {
        const Motion* below = mMotionInstances[i]->GetMotion();
        if (below && below->GetType() == type) {
            RemoveMotionInstance(mMotionInstances[i]);
            ++removed;
        }
    }
    return removed;
}

void MotionLayerSystem::UpdateNodes() {
    ActorInstance* actorInstance = mActorInstance;
    Actor* actor = actorInstance->GetActor();
    TransformData& data = actorInstance->GetTransformData();
    const LocalTransform* bind = data.GetOrgTransforms();
    const unsigned int numNodes = actor->GetNumNodes();
    const unsigned int numEnabled = actorInstance->GetNumEnabledNodes();
    const unsigned short* enabled = actorInstance->GetEnabledNodes();
    // Base gathers the result and layer holds one instance's output at a time. Both belong to the
    // actor, so its instances share them and their contents count only within this call.
    LocalPose& base = actor->GetLocalPose(0);
    LocalPose& layer = actor->GetLocalPose(1);
    // An actor whose loader did not size the scratch poses gets them sized here.
    if (base.GetNumTransforms() != numNodes) base.SetNumTransforms(numNodes, true);
    if (layer.GetNumTransforms() != numNodes) layer.SetNumTransforms(numNodes, true);
    for (unsigned int i = 0; i < numEnabled; ++i) base[enabled[i]] = bind[enabled[i]];

    for (unsigned int i = mMotionInstances.GetLength(); i-- > 0;) {
        MotionInstance* instance = mMotionInstances[i];
        if (!instance || !instance->IsActive() || instance->GetWeight() < kMinWeight) continue;
        // An instance with neither members nor a motion must skip the blend, since layer would
        // still hold the output of the instance before it.
        if (instance->GetMotionGroup().GetNumMembers())
            instance->GetMotionGroup().Output(&base, &layer);
        else if (instance->GetMotion())
            instance->GetMotion()->Update(&base, &layer, instance);
        else
            continue;
        base.Blend(&layer, instance->GetWeight(), instance);
    }

    const unsigned int level = actorInstance->GetMotionLODLevel();
    // A node switched off at this level gets its bind transform and its blended value is dropped.
    // Nodes that are not enabled are not written at all.
    for (unsigned int i = 0; i < numEnabled; ++i) {
        const unsigned short n = enabled[i];
        data.SetLocalTransform(n, IsAnimatedAtLevel(actor->GetNode(n), level) ? base[n] : bind[n]);
    }
}

}  // namespace Kinema

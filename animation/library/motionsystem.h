// Kinema::MotionSystem: what plays motions on an actor instance and blends them into its local
// transforms; every actor instance owns one (a MotionLayerSystem).
//
// It makes motion instances from play-back info and keeps them as a stack of layers (index 0 the
// top, the last index the bottom; it owns them), and a queue of instances waiting to start.
#pragma once

#include "animation/core/array.h"
#include "animation/core/memory.h"

namespace Kinema {

class ActorInstance;
class Motion;
class MotionInstance;
class MotionQueue;
struct PlayBackInfo;

class MotionSystem {
public:
    KCORE_MEMORY_CATEGORY(301)

    explicit MotionSystem(ActorInstance* actorInstance);
    // Deletes the instances from the last to the first, then the queue (and what it holds).
    virtual ~MotionSystem();
    // A new instance of the motion set up from the info (the defaults for null; additive blending
    // turns mixing on in it), started at once or queued paused and inactive; null for a null
    // motion.
    virtual MotionInstance* PlayMotion(Motion* motion, PlayBackInfo* info = nullptr);
    // The same for a group container playing the motions with their infos (null entries: the
    // defaults); null for a count of 0 or when no motion is given.
    virtual MotionInstance* PlayMotionGroup(Motion** motions, PlayBackInfo** infos, unsigned int count,
                                            PlayBackInfo* groupInfo);
    virtual MotionInstance* PlayMotionGroup(Motion* motion1, Motion* motion2, PlayBackInfo* info1, PlayBackInfo* info2,
                                            PlayBackInfo* groupInfo);
    virtual MotionInstance* PlayMotionGroup(Motion* motion1, Motion* motion2, Motion* motion3, PlayBackInfo* info1,
                                            PlayBackInfo* info2, PlayBackInfo* info3, PlayBackInfo* groupInfo);
    virtual MotionInstance* PlayMotionGroup(Motion* motion1, Motion* motion2, Motion* motion3, Motion* motion4,
                                            PlayBackInfo* info1, PlayBackInfo* info2, PlayBackInfo* info3,
                                            PlayBackInfo* info4, PlayBackInfo* groupInfo);
    virtual unsigned int GetType() const = 0;
    virtual const char* GetTypeString() const = 0;
    // Advances the motions and, with updateNodes, blends them into the instance's local transforms.
    virtual void Update(float timeDelta, bool updateNodes) = 0;
    // Takes the instance out of the layers (order kept) and deletes it; false when it is not there.
    virtual bool RemoveMotionInstance(MotionInstance* instance);
    // The first layer from the top that does not mix; null when none.
    virtual MotionInstance* FindFirstNonMixingMotionInst() = 0;
    // Puts the instance on the layer stack and starts it.
    virtual void StartMotion(MotionInstance* instance, PlayBackInfo* info) = 0;

    // Room for n instances at once, allocated now (later plays then add none while n are
    // enough).
    virtual void ReserveMotionInstances(unsigned int n) { mMotionInstances.Reserve(n); }

    // Stop() on every instance, or on every instance of the motion.
    void StopAllMotions();
    void StopAllMotions(Motion* motion);

    ActorInstance* GetActorInstance() const { return mActorInstance; }
    unsigned int GetNumMotionInstances() const { return mMotionInstances.GetLength(); }
    MotionInstance* GetMotionInstance(unsigned int i) const { return mMotionInstances[i]; }
    bool HasMotionInstance(const MotionInstance* instance) const;
    MotionQueue* GetMotionQueue() const { return mMotionQueue; }

protected:
    // Sets up a made instance and starts or queues it (the play calls' last steps).
    MotionInstance* Launch(MotionInstance* instance, PlayBackInfo* info);

    KCore::Array<MotionInstance*> mMotionInstances;
    ActorInstance* mActorInstance;
    MotionQueue* mMotionQueue;

private:
    MotionSystem(const MotionSystem&) = delete;
    MotionSystem& operator=(const MotionSystem&) = delete;
};

}  // namespace Kinema

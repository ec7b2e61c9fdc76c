// Kinema::MotionQueue: motion instances waiting, paused and inactive, to start on a motion
// system, first in first out. An entry starts at once when no layer plays, otherwise when the top
// non-mixing layer is about to end: stopping, ended, or within the entry's blend-in time plus
// its own blend-out time of its maximum play time or of the end of its last loop. At most one
// entry starts per update.
#pragma once

#include "animation/core/array.h"
#include "animation/core/memory.h"
#include "animation/library/playbackinfo.h"

namespace Kinema {

class ActorInstance;
class MotionInstance;
class MotionSystem;

class MotionQueue {
public:
    KCORE_MEMORY_CATEGORY(309)

    struct Entry {
        MotionInstance* mInstance;
        PlayBackInfo mPlayBackInfo;
    };

    MotionQueue(ActorInstance* actorInstance, MotionSystem* motionSystem);
    // Hands each queued instance to the system's RemoveMotionInstance and deletes it itself when
    // the system does not hold it.
    ~MotionQueue();

    void AddEntry(MotionInstance* instance, const PlayBackInfo& info);
    unsigned int GetNumEntries() const { return mEntries.GetLength(); }
    const Entry& GetEntry(unsigned int i) const { return mEntries[i]; }
    void Update();

private:
    MotionQueue(const MotionQueue&) = delete;
    MotionQueue& operator=(const MotionQueue&) = delete;

    // Removes the first entry and starts its instance.
    void StartFirst();

    KCore::Array<Entry> mEntries;
    MotionSystem* mMotionSystem;
    ActorInstance* mActorInstance;
};

}  // namespace Kinema

// Kinema::MotionGroup: several motion instances played as one layer with relative weights. It is
// embedded in every motion instance; an instance whose group has members (a group container) has
// no motion of its own, and the layer system takes its pose from the group's Output.
#pragma once

#include "animation/core/array.h"

namespace Kinema {

class LocalPose;
class Motion;
class MotionInstance;
struct PlayBackInfo;

class MotionGroup {
public:
    MotionGroup() : mMembers(1), mParent(nullptr) {}
    // Deletes the members.
    ~MotionGroup();

    void LinkToMotionInstance(MotionInstance* parent) { mParent = parent; }
    MotionInstance* GetParent() const { return mParent; }
    // A new member playing the motion on the parent's actor instance from the start node, set up
    // from the info (the defaults for null) and linked to the actor's nodes; null for a null
    // motion.
    MotionInstance* AddMotion(Motion* motion, PlayBackInfo* info, unsigned int startNode);
    unsigned int GetNumMembers() const { return mMembers.GetLength(); }
    MotionInstance* GetMember(unsigned int i) const { return mMembers[i]; }
    // Updates every member.
    void Update(float timeDelta);
    // out = the members' poses over `in`, weighted by their weights renormalised to a sum of 1
    // (rotations summed on one side of the first member's and normalised); `in` itself when
    // the members weigh nothing.
    void Output(const LocalPose* in, LocalPose* out);

private:
    MotionGroup(const MotionGroup&) = delete;
    MotionGroup& operator=(const MotionGroup&) = delete;

    KCore::Array<MotionInstance*> mMembers;
    MotionInstance* mParent;
};

}  // namespace Kinema

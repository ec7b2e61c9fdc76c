// Kinema::MotionInstance: one playing copy of a motion on one actor instance.
//
// Stand-in until motion instances are built: it holds what the pose blends read (the per-node
// motion links, the per-node weight table, the blend mode and the mix flag), the motion and the
// actor instance.
#pragma once

#include "animation/core/array.h"
#include "animation/core/memory.h"

namespace Kinema {

class ActorInstance;
class Motion;

class MotionInstance {
public:
    KCORE_MEMORY_CATEGORY(300)
    static constexpr unsigned short kNoLink = 0xFFFF;
    enum EFlags : unsigned short { FLAG_MIX = 0x0008 };
    enum EBlendMode : unsigned int { BLEND_OVERWRITE = 0, BLEND_ADDITIVE = 1 };

    // One motion link per node of the actor, none linked; overwrite mode, not mixing.
    MotionInstance(Motion* motion, ActorInstance* actorInstance, unsigned int startNode);

    Motion* GetMotion() const { return mMotion; }
    ActorInstance* GetActorInstance() const { return mActorInstance; }
    // The sub-motion driving a node, kNoLink for none.
    unsigned short GetMotionLink(unsigned int node) const { return mMotionLinks[node]; }
    KCore::Array<unsigned short>& GetMotionLinks() { return mMotionLinks; }
    // One weight byte per node (255 = full); empty unless the owner fills it.
    KCore::Array<unsigned char>& GetNodeWeights() { return mNodeWeights; }
    const KCore::Array<unsigned char>& GetNodeWeights() const { return mNodeWeights; }
    unsigned int GetBlendMode() const { return mBlendMode; }
    void SetBlendMode(unsigned int mode) { mBlendMode = mode; }
    bool GetMixMode() const { return (mFlags & FLAG_MIX) != 0; }
    void SetMixMode(bool mix) { mFlags = mix ? (mFlags | FLAG_MIX) : (mFlags & ~FLAG_MIX); }

private:
    MotionInstance(const MotionInstance&) = delete;
    MotionInstance& operator=(const MotionInstance&) = delete;

    KCore::Array<unsigned short> mMotionLinks;
    KCore::Array<unsigned char> mNodeWeights;
    Motion* mMotion;
    ActorInstance* mActorInstance;
    unsigned int mBlendMode;
    unsigned short mFlags;
};

}  // namespace Kinema

// Kinema::Motion: shared, read-only animation data that motion instances play on actor
// instances. It carries its event table, its length and its motion level-of-detail limits; the
// name is kept only as its identifier.
#pragma once

#include <cfloat>

#include "animation/core/memory.h"
#include "animation/library/motionevent.h"

namespace Kinema {

class Actor;
class LocalPose;
struct LocalTransform;
class MotionInstance;

enum EMotionType : unsigned int { MOTION_SKELETAL = 1, MOTION_PMORPH = 2, MOTION_CONTROLLED = 5 };

class Motion {
public:
    static constexpr unsigned int kNoID = 0xFFFFFFFFu;

    struct MotionLODStats {
        unsigned int mNumSubMotions = 0;
        unsigned int mNumOptimized = 0;
        unsigned int mNumFullQuality = 0;
        unsigned int mNumBlended = 0;
        unsigned int mNumAnimated = 0;
        unsigned int mNumAnimatedOptimized = 0;
        float mAnimatedOptimizedPercentage = 0.0f;
        float mOptimizedPercentage = 0.0f;
    };

    // The ID comes from the name (none without a name).
    explicit Motion(const char* name = nullptr);
    // Tells the motion event handler.
    virtual ~Motion();
    virtual unsigned int GetType() const = 0;
    virtual const char* GetTypeString() const = 0;
    virtual void InitMotionLOD(Actor* actor, float timeStep) {}
    // The default leaves out untouched, which matches GetSupportsCalcNodeTransform returning
    // false; a subclass that overrides one of the two has to override the other.
    virtual void CalcNodeTransform(MotionInstance* instance, LocalTransform* out, Actor* actor, unsigned int node,
                                   float time, bool enableRetargeting) {}
    // MotionGroup::AddMotion calls this after the instance has read its playback options and
    // before it joins the group. The links start as kNoLink, one per actor node, so a node this
    // method leaves alone has no sub-motion.
    virtual void CreateMotionLinks(Actor* actor, MotionInstance* instance) = 0;
    virtual void UpdateMaxTime() = 0;
    virtual bool GetDoesOverwriteInNonMixMode() const = 0;
    virtual bool GetSupportsCalcNodeTransform() const { return false; }
    virtual void MakeLoopable(float fadeTime) = 0;
    // MotionGroup::Output passes its own input as inPose and a scratch pose with the same
    // transform count as outPose, then applies the member's weight to the result itself.
    virtual void Update(const LocalPose* inPose, LocalPose* outPose, MotionInstance* instance) = 0;
    virtual void SetRetargetSource(Actor* actor) {}
    // The default does not write to stats, so a caller that hands in a fresh MotionLODStats reads
    // zeros.
    virtual void CalcMotionLODStats(Actor* actor, float maxError, float errorScale, bool clampToMotion,
                                    MotionLODStats* stats) {}

    unsigned int GetID() const { return mID; }
    // The name's text ("" without one).
    const char* GetName() const;
    MotionEventTable& GetEventTable() { return mEventTable; }
    const MotionEventTable& GetEventTable() const { return mEventTable; }
    float GetMaxTime() const { return mMaxTime; }
    // Playing instances read this length at each clock step instead of keeping a copy, so a change
    // moves their wrap point from the next step on.
    void SetMaxTime(float seconds) { mMaxTime = seconds; }
    float GetFPS() const { return mFPS; }
    void SetFPS(float fps) { mFPS = fps; }
    float GetMaxMotionLODError() const { return mMaxMotionLODError; }
    float GetMaxAcceptableError() const { return mMaxAcceptableError; }
    void SetMaxAcceptableError(float error) { mMaxAcceptableError = error; }

protected:
    MotionEventTable mEventTable;
    float mMaxTime;
    float mFPS;
    float mMaxMotionLODError;
    float mMaxAcceptableError;
    unsigned int mID;

private:
    Motion(const Motion&) = delete;
    Motion& operator=(const Motion&) = delete;
};

}  // namespace Kinema

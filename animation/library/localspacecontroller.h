// Kinema::LocalSpaceController: changes the local pose of some nodes of an actor instance by code
// instead of by key frames, playing on the motion layer system like any motion.
//
// Each controller owns a ControlledMotion, a motion whose only data is the controller: activating
// the controller plays that motion as a mixing layer with a priority and a fade-in, and the layer
// system then calls the controller (through the motion) to link the nodes it drives and to write
// their transforms every frame; mixing passes every other node through. Inactive -> Activate ->
// active -> Deactivate(t) -> inactive (the layer fades out over t and the layer system removes
// it, or it is deleted at once for t = 0).
#pragma once

#include "animation/core/memory.h"
#include "animation/library/motion.h"

namespace Kinema {

class ActorInstance;
class LocalSpaceController;

class ControlledMotion : public Motion {
public:
    KCORE_MEMORY_CATEGORY(304)

    // Unnamed.
    explicit ControlledMotion(LocalSpaceController* controller) : Motion(nullptr), mController(controller) {}

    unsigned int GetType() const override { return MOTION_CONTROLLED; }
    const char* GetTypeString() const override { return "ControlledMotion"; }
    // Both hand over to the controller.
    void CreateMotionLinks(Actor* actor, MotionInstance* instance) override;
    void Update(const LocalPose* inPose, LocalPose* outPose, MotionInstance* instance) override;
    void UpdateMaxTime() override { mMaxTime = 0.0f; }
    bool GetDoesOverwriteInNonMixMode() const override { return true; }
    void MakeLoopable(float) override {}

    LocalSpaceController* GetController() const { return mController; }

private:
    LocalSpaceController* mController;  // the owner
};

class LocalSpaceController {
public:
    KCORE_MEMORY_CATEGORY(304)

    // Inactive, with its controlled motion.
    explicit LocalSpaceController(ActorInstance* actorInstance);
    // Deactivate(0), then the controlled motion is deleted.
    virtual ~LocalSpaceController();
    virtual unsigned int GetType() const = 0;
    virtual const char* GetTypeString() const = 0;
    virtual LocalSpaceController* Clone(ActorInstance* actorInstance, bool flag) = 0;
    // Fills the instance's motion links of the nodes it drives.
    virtual void CreateMotionLinks(Actor* actor, MotionInstance* instance) = 0;
    // Writes the driven nodes into the output pose.
    virtual void Update(const LocalPose* inPose, LocalPose* outPose, MotionInstance* instance) = 0;
    // Plays the controlled motion at once as a mixing layer of that priority fading in; nothing
    // when already active.
    virtual void Activate(unsigned int priority, float fadeInTime);
    // Fades the layer out over fadeOutTime (removes it at once for exactly 0); a layer the motion
    // system no longer holds is only forgotten. Inactive afterwards.
    virtual void Deactivate(float fadeOutTime);

    // For a subclass's Clone: with flag false, activates this controller as the source plays
    // (its layer's priority, a 0.3 s fade-in) when the source's layer is still playing.
    void CopyBaseControllerSettings(LocalSpaceController* source, bool flag);

    bool IsActive() const { return mMotionInstance != nullptr; }
    ControlledMotion* GetControlledMotion() const { return mMotion; }
    ActorInstance* GetActorInstance() const { return mActorInstance; }
    MotionInstance* GetMotionInstance() const { return mMotionInstance; }

private:
    LocalSpaceController(const LocalSpaceController&) = delete;
    LocalSpaceController& operator=(const LocalSpaceController&) = delete;

    // The layer the controller plays as, when the motion system still holds it.
    bool IsLayerPlaying() const;

    ControlledMotion* mMotion;  // owned
    ActorInstance* mActorInstance;
    MotionInstance* mMotionInstance;  // owned by the motion system
};

}  // namespace Kinema

/*
 * Lets code that poses nodes run as a motion layer. Activate plays the controller's own motion on
 * the actor instance's motion system, and that motion passes the link and update calls back to the
 * controller. The remembered motion instance belongs to the motion system and may be gone by the
 * time it is needed, so it is looked up there before use.
 */
#include "animation/library/localspacecontroller.h"

#include "animation/library/actorinstance.h"
#include "animation/library/motioninstance.h"
#include "animation/library/motionsystem.h"
#include "animation/library/playbackinfo.h"

namespace Kinema {

void ControlledMotion::CreateMotionLinks(Actor* actor, MotionInstance* instance) {
    mController->CreateMotionLinks(actor, instance);
}

void ControlledMotion::Update(const LocalPose* inPose, LocalPose* outPose, MotionInstance* instance) {
    mController->Update(inPose, outPose, instance);
}

LocalSpaceController::LocalSpaceController(ActorInstance* actorInstance)
    : mMotion(new ControlledMotion(this)), mActorInstance(actorInstance), mMotionInstance(nullptr) {}

LocalSpaceController::~LocalSpaceController() {
    // A fade time of 0 takes a playing layer out at once, before its motion is deleted; a layer
    // still fading would go on using that motion.
    Deactivate(0.0f);
    delete mMotion;
}

bool LocalSpaceController::IsLayerPlaying() const {
    MotionSystem* system = mActorInstance->GetMotionSystem();
    // The pointer may outlive its instance, so it is only handed to the system for a lookup here
    // and not dereferenced.
    return mMotionInstance && system && system->HasMotionInstance(mMotionInstance);
}

void LocalSpaceController::Activate(unsigned int priority, float fadeInTime) {
    if (mMotionInstance || !mMotion || !mActorInstance->GetMotionSystem()) return;
    PlayBackInfo info;
    info.mBlendInTime = fadeInTime;
    info.mPriorityLevel = priority;
    info.mMix = true;
    mMotionInstance = mActorInstance->GetMotionSystem()->PlayMotion(mMotion, &info);
}

void LocalSpaceController::Deactivate(float fadeOutTime) {
    if (!mMotionInstance) return;
    if (IsLayerPlaying()) {
        if (fadeOutTime == 0.0f)
            mActorInstance->GetMotionSystem()->RemoveMotionInstance(mMotionInstance);
        else
            mMotionInstance->Stop(fadeOutTime);
    }
    // Cleared also when the layer had already ended, so that Activate can start a new one.
    mMotionInstance = nullptr;
}

void LocalSpaceController::CopyBaseControllerSettings(LocalSpaceController* source, bool flag) {
    // The source's instance is read only after this test has shown that the motion system still
    // holds it.
    if (flag || !source->IsLayerPlaying()) return;
    Activate(source->mMotionInstance->GetPriorityLevel(), 0.3f);
}

}  // namespace Kinema

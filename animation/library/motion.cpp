/*
 * Sets up a motion with default rate and error limits, keeps its name as a number, and notifies
 * any current event handler on destruction.
 */
#include "animation/library/motion.h"

#include "animation/library/kinema.h"

namespace Kinema {

Motion::Motion(const char* name)
    : mMaxTime(0.0f),
      mFPS(30.0f),
      mMaxMotionLODError(FLT_MAX),
      mMaxAcceptableError(FLT_MAX),
      mID(name ? GenerateID(name) : kNoID) {}

Motion::~Motion() {
    if (MotionEventHandler* handler = CurrentMotionEventHandler()) handler->OnDeleteMotion(this);
}

const char* Motion::GetName() const { return mID == kNoID ? "" : NameOfID(mID); }

}  // namespace Kinema

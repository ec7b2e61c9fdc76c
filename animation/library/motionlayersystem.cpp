#include "animation/library/motionlayersystem.h"

namespace Kinema {

void MotionLayerSystem::Update(float, bool) {}

}  // namespace Kinema

#include "animation/library/localpose.h"

namespace Kinema {

void LocalPose::SetNumTransforms(unsigned int count, bool freeExtraMemory) {
    if (count != mTransforms.GetLength()) mTransforms.Resize(count);
    if (freeExtraMemory) mTransforms.Shrink();
}

}  // namespace Kinema

/*
 * Carries node matrices from a parent actor to an attached one. SetNumEntries must make the
 * entries before a caller fills them through GetEntry; UpdateNodeTransforms then writes the driven
 * ones into the attached instance.
 */
#include "animation/library/attachment.h"

#include "animation/library/actorinstance.h"

namespace Kinema {

Attachment::Attachment(ActorInstance* attached, unsigned int parentNode, bool drivenByParent)
    : mEntries(402), mAttached(attached), mParentNode(parentNode), mDrivenByParent(drivenByParent) {}

bool Attachment::SetNumEntries(unsigned int n) {
    const unsigned int before = mEntries.GetLength();
    if (!mEntries.Resize(n)) return false;
    // Growing from 2 to 5 entries marks only 2, 3 and 4, so links in entries 0 and 1 stay
    // untouched.
    for (unsigned int i = before; i < n; ++i) mEntries[i].mParentNode = kNotDriven;
    return true;
}

void Attachment::UpdateNodeTransforms() {
    TransformData& data = mAttached->GetTransformData();
    const unsigned int n = mEntries.GetLength() < data.GetNumTransforms() ? mEntries.GetLength() : data.GetNumTransforms();
    for (unsigned int j = 0; j < n; ++j) {
        if (mEntries[j].mParentNode == kNotDriven) continue;
        data.GetLocalMatrices()[j] = mEntries[j].mLocalMatrix;
        data.GetWorldMatrices()[j] = mEntries[j].mWorldMatrix;
    }
}

}  // namespace Kinema

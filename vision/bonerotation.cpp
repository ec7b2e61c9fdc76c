/*
 * Overrides one bone's local transform during the animation library's pose update. Construction
 * settles the node index, CreateMotionLinks writes that node's link, and Update turns the input
 * pose's transform into the output's. The base rotation is captured once, in the first Update, so
 * the pose seen then shapes every later result.
 */
#include "vision/bonerotation.h"

#include <strings.h>

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/localpose.h"
#include "animation/library/motioninstance.h"
#include "animation/library/node.h"
#include "foundation/error.h"

BoneRotationController::BoneRotationController(Kinema::ActorInstance* poInstance, const char* szBone)
    : LocalSpaceController(poInstance), m_oRotation(MTH_Quaternion::Unitary) {
    if (!szBone) {
        ERR_Notice("SKL File error: Skeleton is not fully described");
        return;
    }
    // A null instance leaves no actor to search, so it ends in the same notice as an unknown name,
    // with m_uiNode still NO_NODE.
    const Kinema::Actor* poActor = poInstance ? poInstance->GetActor() : nullptr;
    for (unsigned int i = 0; poActor && i < poActor->GetNumNodes(); ++i) {
        if (strcasecmp(poActor->GetNode(i)->GetName(), szBone) == 0) {
            m_uiNode = i;
            return;
        }
    }
    ERR_Notice("SKL File error: Can't find node with name \"%s\" in skeleton", szBone);
}

BoneRotationController::BoneRotationController(Kinema::ActorInstance* poInstance, unsigned int uiNode)
    : LocalSpaceController(poInstance), m_oRotation(MTH_Quaternion::Unitary), m_uiNode(uiNode) {}

Kinema::LocalSpaceController* BoneRotationController::Clone(Kinema::ActorInstance* poTarget, bool bFlag) {
    // An invalid controller hands on NO_NODE, so its clone is invalid too, without a second
    // notice. A valid clone captures its own base in its first Update.
    BoneRotationController* poClone = new BoneRotationController(poTarget, m_uiNode);
    if (!poClone) return nullptr;
    poClone->m_oRotation = m_oRotation;
    poClone->CopyBaseControllerSettings(this, bFlag);
    return poClone;
}

void BoneRotationController::CreateMotionLinks(Kinema::Actor*, Kinema::MotionInstance* poInstance) {
    if (!bIsValid() || !poInstance || m_uiNode >= poInstance->GetMotionLinks().GetLength()) return;
    poInstance->GetMotionLinks()[m_uiNode] = 0;
}

void BoneRotationController::Update(const Kinema::LocalPose* poIn, Kinema::LocalPose* poOut, Kinema::MotionInstance*) {
    if (!bIsValid() || !poIn || !poOut || m_uiNode >= poIn->GetNumTransforms() || m_uiNode >= poOut->GetNumTransforms())
        return;
    const Kinema::LocalTransform& roIn = (*poIn)[m_uiNode];
    if (!m_bInitialised) {
        m_oBaseRotation = MTH_Quaternion(roIn.mRotation.x, roIn.mRotation.y, roIn.mRotation.z, roIn.mRotation.w);
        m_bInitialised = true;
        if (m_bHasBonePosition) {
            // The bone position is read only in this block, so SetBonePosition has to come before
            // the first Update to have an effect.
            MTH_CPoint3 oTurned = m_oBaseRotation * m_oBonePosition;
            m_oCorrection.roGetVectorRotations(m_oBonePosition, oTurned, MTH_CPoint3(0.0f, 0.0f, 0.0f));
            m_oBaseRotation = m_oBaseRotation * m_oCorrection;
        }
    }
    const MTH_Quaternion oOut = m_oRotation * m_oBaseRotation;
    Kinema::LocalTransform& roOut = (*poOut)[m_uiNode];
    // Only rotation and position are written; anything else in the output transform keeps what it
    // held.
    roOut.mRotation = KCore::TQuaternion<float>(oOut.x, oOut.y, oOut.z, oOut.w);
    roOut.mPosition = roIn.mPosition;
}

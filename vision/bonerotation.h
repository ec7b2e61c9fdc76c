// BoneRotationController: poses one bone of an actor instance with a rotation chosen by the game.
// The first update captures the bone's animated rotation as the base (turned further by the
// rotation that carries the bone's set-up position onto its rotated position, when one was given);
// from then on the bone's output rotation is the game's rotation times that base, its position the
// animated one.
//
// A bone the skeleton does not have is reported at construction; the controller is then invalid
// and links and updates nothing.
#pragma once

#include "animation/core/memory.h"
#include "animation/library/localspacecontroller.h"
#include "foundation/maths.h"

class BoneRotationController : public Kinema::LocalSpaceController {
public:
    KCORE_MEMORY_CATEGORY(100)

    enum { TYPE_ID = 0x54001 };
    static constexpr unsigned int NO_NODE = 0xFFFFFFFFu;

    BoneRotationController(Kinema::ActorInstance* poInstance, const char* szBone);

    unsigned int GetType() const override { return TYPE_ID; }
    const char* GetTypeString() const override { return "BoneRotationController"; }
    // A new controller for the same node on the target: not initialised, no bone position, the
    // rotation copied, the base-controller settings copied.
    Kinema::LocalSpaceController* Clone(Kinema::ActorInstance* poTarget, bool bFlag) override;
    void CreateMotionLinks(Kinema::Actor* poActor, Kinema::MotionInstance* poInstance) override;
    void Update(const Kinema::LocalPose* poIn, Kinema::LocalPose* poOut, Kinema::MotionInstance*) override;

    bool bIsValid() const { return m_uiNode != NO_NODE; }
    void SetBonePosition(const MTH_CPoint3& roPosition) {
        m_oBonePosition = roPosition;
        m_bHasBonePosition = true;
    }
    unsigned int uiGetNode() const { return m_uiNode; }

    MTH_Quaternion m_oRotation;  // the game's rotation, written directly

private:
    BoneRotationController(Kinema::ActorInstance* poInstance, unsigned int uiNode);

    bool m_bInitialised = false;
    bool m_bHasBonePosition = false;
    MTH_CPoint3 m_oBonePosition{0.0f, 0.0f, 0.0f};
    unsigned int m_uiNode = NO_NODE;
    MTH_Quaternion m_oBaseRotation = MTH_Quaternion::Unitary;
    MTH_Quaternion m_oCorrection = MTH_Quaternion::Unitary;
};

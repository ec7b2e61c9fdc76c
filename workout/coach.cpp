// Stand-in until the coach is built.
#include "workout/coach.h"

#include <initializer_list>

#include "animation/animmgr.h"

int CCoachMgr::m_iActorHandler = -1;
unsigned int CCoachMgr::m_uiBehaviour = CCoachMgr::BEHAVIOUR_BLINK;
bool CCoachMgr::m_bPause = false;
bool CCoachMgr::m_bHidden = false;

void CCoachMgr::Init(int iActorHandler) {
    m_iActorHandler = iActorHandler;
    m_uiBehaviour = BEHAVIOUR_BLINK;
    m_bPause = false;
    m_bHidden = false;
    CAnimMgr::SetActor(m_iActorHandler);
    // The motions' foley events play at this coach's waist.
    CMotionEventHandler::ms_pfnCoachBonePos = oGetBonePos;
    for (const char* szMorph : {"mesh_morph_blink", "mesh_morph_smile", "mesh_morph_wink"})
        CAnimMgr::iRegisterManualMorph(szMorph);
}

void CCoachMgr::Pause(bool bPause) { m_bPause = bPause; }
void CCoachMgr::AddBehaviour(unsigned int uiBits) { m_uiBehaviour |= uiBits; }
void CCoachMgr::RemoveBehaviour(unsigned int uiBits) { m_uiBehaviour &= ~uiBits; }

MTH_CPoint3 CCoachMgr::oGetBonePos(const char*) { return MTH_CPoint3(0.0f, 0.0f, 160.0f); }

bool CCoachMgr::GetRootTransform(MTH_CPoint3* poPosition, MTH_CPoint3* poRotation, bool) {
    if (poPosition) *poPosition = oGetBonePos("Long_Hips");
    if (poRotation) *poRotation = MTH_CPoint3(0.0f, 0.0f, 0.0f);
    return true;
}

/*
 * Loads, animates and releases the coach actor through static state that the methods share. Init
 * picks the outfit, adds its archive, loads the actor and passes the handle to SetUp, which resets
 * the behaviour state and binds morphs, playback defaults and look-at bones. Each frame, Update
 * turns the body, aims the look-at controller and runs the blink, while UpdateBoneObjects places
 * the weights from the palm bones. A negative handle means no coach, and the per-frame methods
 * then return early.
 */
#include "workout/coach.h"

#include <cstdio>

#include "animation/actormgr.h"
#include "animation/animmgr.h"
#include "animation/knmmgr.h"
#include "foundation/crc.h"
#include "foundation/error.h"
#include "foundation/language.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "foundation/random.h"
#include "render/camera/camera.h"
#include "render/scene/scenegraphmgr.h"
#include "render/scene/scenenode.h"
#include "render/texture/manager/texmgr.h"
#include "workout/dates.h"
#include "workout/game.h"

int CCoachMgr::m_iActorHandler = -1;
CLookAtController CCoachMgr::m_oLookAtCtrl;
Camera* CCoachMgr::m_poCamPtr = nullptr;
unsigned int CCoachMgr::m_uiBehaviour = CCoachMgr::BEHAVIOUR_BLINK;
bool CCoachMgr::m_bBlinking = false;
float CCoachMgr::m_fBlinkTime = CCoachMgr::FIRST_BLINK_WAIT;
SceneNode* CCoachMgr::m_poSceneNode = nullptr;
bool CCoachMgr::m_bMenuCoach = false;
bool CCoachMgr::m_bFixLookAt = false;
bool CCoachMgr::m_bPause = false;
int CCoachMgr::m_iOutfit = -1;

const char* const CCoachMgr::aszCoachModelPaths[NUM_OUTFITS] = {
    "Nerya_Grey", "Nerya_Purple", "Nerya_Turquoise", "Nerya_Yellow", "Nerya_Blue",
    "Ivrel_Grey", "Ivrel_Purple", "Ivrel_Turquoise", "Ivrel_Yellow", "Ivrel_Blue"};

namespace {

// Position of the blink in kManualMorphs. SetUp registers the morphs in array order and Update
// addresses the blink by this number, so the two must stay in step.
constexpr int kBlinkMorph = 0;
const char* const kManualMorphs[] = {"mesh_morph_blink", "mesh_morph_smile", "mesh_morph_wink"};
const char kRootBone[] = "Long_Hips";
const char kRightPalm[] = "Long_Palm_R";
const char kLeftPalm[] = "Long_Palm_L";
// The weights sit across the palm: along the hand's x axis and in front of it (its z axis).
constexpr float kWeightAlongHand = 5.5f;
constexpr float kWeightOffPalm = 4.0f;

bool bIsEuropean(unsigned int uiLanguage) { return uiLanguage <= 5; }

// The coach's model, or null before a coach was set up.
CAnimatedModel* poModel() {
    return CCoachMgr::m_iActorHandler < 0 ? nullptr : CActorMgr::poGetActorModel(CCoachMgr::m_iActorHandler);
}

// A weight at row 3 + fAlong x row 0 - 4 x row 2 of the palm's matrix, turned as the palm.
void PlaceWeight(int iHandle, MTH_CMat4x4& roPalm, float fAlong) {
    SceneNode* poNode = CActorMgr::poGetActorSceneNode(iHandle);
    if (!poNode) return;
    const float* m = roPalm.m;
    // Elements 12 to 14 are the palm's position. With an unrotated palm at (10, 0, 50) and fAlong
    // -5.5 the weight lands at (4.5, 0, 46).
    poNode->SetPosition(m[12] + fAlong * m[0] - kWeightOffPalm * m[8], m[13] + fAlong * m[1] - kWeightOffPalm * m[9],
                        m[14] + fAlong * m[2] - kWeightOffPalm * m[10]);
    MTH_CPoint4 oRotation;
    oRotation.FromMatrix(roPalm);
    poNode->SetOrientation(MTH_Quaternion(oRotation.x, oRotation.y, oRotation.z, oRotation.w));
}

}  // namespace

int CCoachMgr::iGetOutfit(int iJulianDay, unsigned int uiLanguage) {
    // The remainder 0 to 4 picks the colour, and adding 5 moves to the second half of
    // aszCoachModelPaths. A remainder of 3 gives 3 (Nerya_Yellow), or 8 (Ivrel_Yellow) for a
    // European language. Both halves must therefore list the colours in the same order.
    const int iColour = static_cast<int>(uiGetCRC(static_cast<unsigned int>(iJulianDay)) % 5u);
    return bIsEuropean(uiLanguage) ? iColour + 5 : iColour;
}

const char* CCoachMgr::szGetOutfitFolder(int iOutfit) {
    return iOutfit >= 0 && iOutfit < NUM_OUTFITS ? aszCoachModelPaths[iOutfit] : nullptr;
}

const char* CCoachMgr::szGetModelName(unsigned int uiLanguage) { return bIsEuropean(uiLanguage) ? "Ivrel" : "Nerya"; }

void CCoachMgr::GetOutfitPath(char* szOut, int iSize, int iOutfit, unsigned int uiLanguage, const char* szExtension) {
    const char* szFolder = szGetOutfitFolder(iOutfit);
    // Outfit 8 with language 2 and "pak" gives data/actors/models/Ivrel_Yellow/Ivrel.pak. An
    // outfit outside the table leaves the folder part empty, and snprintf cuts a path that is
    // longer than iSize.
    std::snprintf(szOut, static_cast<size_t>(iSize), "data/actors/models/%s/%s.%s", szFolder ? szFolder : "",
                  szGetModelName(uiLanguage), szExtension);
}

void CCoachMgr::Init(SceneGraphManager* poGraph, int, int iMemBlock, int iAnimMemBlock) {
    const unsigned int uiLanguage = CLanguageMgr::uiGetLanguage();
    m_iOutfit = iGetOutfit(iGetJulianDay(), uiLanguage);
    // Cleared before loading starts, so that an early return or a call made meanwhile cannot reach
    // the actor of an earlier phase.
    m_iActorHandler = -1;
    m_poSceneNode = nullptr;

    MemBlockSet(iMemBlock);
    CPAKFileMgr::m_iMemBlock = iMemBlock;
    char szArchive[PATH_SIZE];
    char szActor[PATH_SIZE];
    GetOutfitPath(szArchive, sizeof szArchive, m_iOutfit, uiLanguage, "pak");
    GetOutfitPath(szActor, sizeof szActor, m_iOutfit, uiLanguage, "xac");
    scr_printf("CCoachMgr: outfit %d, %s\n", m_iOutfit, szActor);
    if (!CPAKFileMgr::AddPAKFile(szArchive)) ERR_Notice("%s: the coach's archive is missing", szArchive);

    CTexMgr::m_bTextureSharing = true;
    SceneNode* poRoot = poGraph ? poGraph->GetRootSceneNode() : nullptr;
    // The animation library uses its own block just for the actor load; it is switched to
    // iMemBlock right after, whether or not the load worked.
    CKNMMgr::SetMemBlock(static_cast<unsigned int>(iAnimMemBlock));
    const int iHandle = poRoot ? CActorMgr::iLoadActor(szActor, poRoot, true) : -1;
    CKNMMgr::SetMemBlock(static_cast<unsigned int>(iMemBlock));
    if (iHandle < 0) ERR_Notice("%s: the coach cannot be loaded: the workout runs without the coach", szActor);
    // Also called with -1 after a failed load, because the state left by an earlier coach has to
    // be reset in that case too.
    SetUp(iHandle);
}

void CCoachMgr::SetUp(int iActorHandler) {
    m_iActorHandler = iActorHandler;
    m_poCamPtr = nullptr;
    m_bPause = false;
    m_uiBehaviour = BEHAVIOUR_BLINK;
    m_bBlinking = false;
    m_fBlinkTime = FIRST_BLINK_WAIT;
    m_bFixLookAt = false;
    m_bMenuCoach = false;
    m_oLookAtCtrl.Finish();
    m_poSceneNode = CActorMgr::poGetActorSceneNode(iActorHandler);
    // The motions' foley events play at this coach's bones.
    CMotionEventHandler::ms_pfnCoachBonePos = oGetBonePos;
    CAnimatedModel* poCoach = poModel();
    // Without a model the state above is already reset, and the steps below have nothing to work
    // on.
    if (!poCoach) return;

    if (m_poSceneNode) {
        m_poSceneNode->SetPosition(0.0f, 0.0f, 0.0f);
        m_poSceneNode->SetOrientation(MTH_Quaternion::Unitary);
    }
    // The CAnimMgr calls below take no actor argument, so the coach must be selected before them;
    // Update selects it again for the same reason.
    CAnimMgr::SetActor(m_iActorHandler);
    for (const char* szMorph : kManualMorphs) CAnimMgr::iRegisterManualMorph(szMorph);
    // The mirror flag stays as the load left it.
    const PBInfo* poLoaded = CActorMgr::poGetPBInfo(m_iActorHandler);
    // Starts from a copy of the loaded settings, so fields not assigned below, such as the mirror
    // flag, keep their values.
    PBInfo oDefault = poLoaded ? *poLoaded : PBInfo();
    oDefault.iNumLoops = 1;
    oDefault.fBlendInTime = 0.3f;
    oDefault.fBlendOutTime = 0.3f;
    oDefault.iPlayMode = 0;
    oDefault.fPlaySpeed = 1.0f;
    oDefault.iBlendMode = 0;
    oDefault.fWeight = 1.0f;
    oDefault.bMix = false;
    CAnimMgr::SetPlaybackInfo(oDefault);

    m_oLookAtCtrl.Init(poCoach);
    m_oLookAtCtrl.AffectBone("Long_Head", CLookAtController::EC_HEAD, 0.3f, 1.0f);
    m_oLookAtCtrl.AffectBone("New_right_eye", CLookAtController::EC_R_EYE, 2.0f, 1.0f);
    m_oLookAtCtrl.AffectBone("New_left_eye", CLookAtController::EC_L_EYE, 2.0f, 1.0f);
    // Matches m_uiBehaviour, which starts with blinking alone; AddBehaviour activates the
    // controller.
    m_oLookAtCtrl.Deactivate();
}

void CCoachMgr::Finish() {
    m_oLookAtCtrl.Finish();
    m_oLookAtCtrl.Init(nullptr);
    // With the handle at -1 poModel returns null, which turns Update and UpdateBoneObjects into
    // no-ops until the next SetUp.
    m_iActorHandler = -1;
    m_poSceneNode = nullptr;
    m_poCamPtr = nullptr;
}

void CCoachMgr::Update(float fDeltaT) {
    CAnimatedModel* poCoach = poModel();
    if (!poCoach) return;
    CAnimMgr::SetActor(m_iActorHandler);

    if (m_poCamPtr && (m_uiBehaviour & (BEHAVIOUR_FACE_CAMERA | BEHAVIOUR_LOOK_AT_CAMERA))) {
        const MTH_CPoint3 p = poCoach->oGetPos();
        const MTH_CPoint3& c = m_poCamPtr->roGetEye();
        // x and y run from the camera to the coach but z from the coach to the camera: a coach at
        // the origin and an eye at (0, -300, 150) give (0, 300, 150).
        if (m_uiBehaviour & BEHAVIOUR_FACE_CAMERA) poCoach->FaceTo(MTH_CPoint3(p.x - c.x, p.y - c.y, c.z - p.z));
        if (m_uiBehaviour & BEHAVIOUR_LOOK_AT_CAMERA) {
            const float fShift = m_bFixLookAt ? LOOK_AT_SHIFT : 0.0f;
            // The target is relative to the coach's position, not a world point. With the coach at
            // x 0 and the eye at x 100, m_bFixLookAt lowers the target's x from 100 to 65.
            m_oLookAtCtrl.SetTargetPoint(KCore::TVector3<float>(c.x - p.x - fShift, c.y - p.y, c.z - p.z));
        }
    }

    if (!(m_uiBehaviour & BEHAVIOUR_BLINK)) return;
    if (!m_bBlinking) {
        // The wait is tested before it is reduced, so the blink begins on the call after the one
        // that used it up. m_fBlinkTime then changes meaning and counts up from 0.
        if (m_fBlinkTime <= 0.0f) {
            m_bBlinking = true;
            m_fBlinkTime = 0.0f;
        } else {
            m_fBlinkTime -= fDeltaT;
            return;
        }
    }
    if (m_fBlinkTime < BLINK_TIME) {
        // A triangle: closed at half the blink, open again at its end.
        float fWeight = 2.0f * m_fBlinkTime / BLINK_TIME;
        // Folds the second half back: 0.03 s gives 0.67, and 0.06 s gives 1.33, which becomes 0.67
        // again.
        if (fWeight > 1.0f) fWeight = 2.0f - fWeight;
        CAnimMgr::bSetManualMorph(kBlinkMorph, fWeight, 0.0f);
        m_fBlinkTime += fDeltaT;
        return;
    }
    // Reached once the blink has run its length. One time in twenty the clock restarts at 0 with
    // m_bBlinking still set, so a second blink follows without a wait.
    if (FM_fRandomUnit() <= DOUBLE_BLINK_CHANCE) {
        m_fBlinkTime = 0.0f;
        return;
    }
    // The last sample of the triangle seldom falls on its end: at 60 frames a second it is taken
    // near 0.083 s with a weight of about 0.15. Without this reset the eyes would stay slightly
    // closed.
    CAnimMgr::bSetManualMorph(kBlinkMorph, 0.0f, 0.0f);
    m_bBlinking = false;
    // The next wait lies between 2 and 5 seconds.
    m_fBlinkTime = 2.0f + 3.0f * FM_fRandomUnit();
}

void CCoachMgr::UpdateBoneObjects() {
    CAnimatedModel* poCoach = poModel();
    if (!poCoach || m_bMenuCoach) return;
    MTH_CMat4x4 oRight, oLeft;
    // Both palms are read before either weight moves, so a missing bone leaves both weights where
    // they were.
    if (!poCoach->bGetBoneTransform(kRightPalm, &oRight, false) || !poCoach->bGetBoneTransform(kLeftPalm, &oLeft, false))
        return;
    // The offsets along the hand have opposite signs for the right and the left palm.
    PlaceWeight(g_iWeightHandler1, oRight, -kWeightAlongHand);
    PlaceWeight(g_iWeightHandler2, oLeft, kWeightAlongHand);
}

void CCoachMgr::Pause(bool bPause) {
    m_bPause = bPause;
    if (m_iActorHandler >= 0) CActorMgr::Enable(m_iActorHandler, !bPause);
}

void CCoachMgr::Hide() {
    if (m_poSceneNode) m_poSceneNode->Hide();
}

void CCoachMgr::AddBehaviour(unsigned int uiBits) {
    m_uiBehaviour |= uiBits;
    if (uiBits == BEHAVIOUR_LOOK_AT_CAMERA) m_oLookAtCtrl.Activate();
}

void CCoachMgr::RemoveBehaviour(unsigned int uiBits) {
    m_uiBehaviour &= ~uiBits;
    if (uiBits == BEHAVIOUR_LOOK_AT_CAMERA) m_oLookAtCtrl.Deactivate();
}

MTH_CPoint3 CCoachMgr::oGetBonePos(const char* szBone) {
    CAnimatedModel* poCoach = poModel();
    return poCoach ? poCoach->oGetBonePos(szBone) : MTH_CPoint3::roZero();
}

bool CCoachMgr::GetRootTransform(MTH_CPoint3* poPosition, MTH_CPoint3* poRotation, bool bFlag) {
    CAnimatedModel* poCoach = poModel();
    return poCoach && poCoach->bGetBoneTransform(kRootBone, poPosition, poRotation, bFlag);
}

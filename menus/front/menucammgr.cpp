/*
 * Turns requests for a camera place into coach-script statements and keeps the coach moving
 * through the shared animation manager. Initialize loads the motion handles and makes the first
 * move, so it has to run before Update has motions to choose from. A move records the place and
 * may arm the look-at timer, which Update later counts down. Each motion start rearms the idle
 * timer, and once that runs out, Update asks CheckAnimEnded whether to leave the coach alone or
 * draw a new motion.
 */
#include "menus/front/menucammgr.h"

#include "animation/animmgr.h"
#include "foundation/error.h"
#include "foundation/pakfile.h"
#include "foundation/random.h"
#include "workout/coach.h"
#include "workout/script.h"

CMenuCamMgr* CMenuCamMgr::ms_poSingleton = nullptr;

const char* const CMenuCamMgr::aszTalkAnims[NUM_ANIMS] = {
    "data/actors/anims/Menus/100.xsm", "data/actors/anims/Menus/120.xsm", "data/actors/anims/Menus/300.xsm",
    "data/actors/anims/Menus/425.xsm"};
const char* const CMenuCamMgr::aszIdleAnims[NUM_ANIMS] = {
    "data/actors/anims/MenusIdles/Idle_loop_100.xsm", "data/actors/anims/MenusIdles/Idle_loop_100_breathing.xsm",
    "data/actors/anims/MenusIdles/Idle_loop_200.xsm", "data/actors/anims/MenusIdles/Idle_loop_500_hands_back.xsm"};
const char* const CMenuCamMgr::aszCamMenuPosAnims[16] = {
    "camera_16_9_A.cam",      "camera_16_9_A_to_B.cam", "camera_16_9_A_to_C.cam", "camera_16_9_A_to_D.cam",
    "camera_16_9_B_to_A.cam", "camera_16_9_B.cam",      "camera_16_9_B_to_C.cam", "camera_16_9_B_to_D.cam",
    "camera_16_9_C_to_A.cam", "camera_16_9_C_to_B.cam", "camera_16_9_C.cam",      "camera_16_9_C_to_D.cam",
    "camera_16_9_D_to_A.cam", "camera_16_9_D_to_B.cam", "camera_16_9_D_to_C.cam", "camera_16_9_D.cam"};

namespace {

constexpr unsigned char kSpeechChannel = SCH_SPEECH;

bool bIsTravel(CMenuCamMgr::MenuCamPos eFrom, CMenuCamMgr::MenuCamPos eTo) {
    return (eFrom == CMenuCamMgr::MCP_B && eTo == CMenuCamMgr::MCP_D) ||
           (eFrom == CMenuCamMgr::MCP_D && eTo == CMenuCamMgr::MCP_B);
}

// The motion's handle; a missing motion is told once and gives -1 (nothing plays).
int iLoadMotion(const char* szFile) {
    const int iHandle = CAnimMgr::iLoadAnimation(szFile);
    if (iHandle == -1) ERR_Notice("%s: the coach's menu motion cannot be loaded: not played", szFile);
    return iHandle;
}

// Whether the camera sequence is on the disc; a missing one is told (the camera stays still).
bool bHaveSequence(const char* szName) {
    // The path buffer is filled by bResourcePath, so the existence test comes second and is
    // skipped when the name does not resolve.
    char szPath[TScrInst::NAME_SIZE];
    if (CScript::bResourcePath(SCH_TRAVELLING, szName, "", szPath, sizeof szPath) && CPAKFileMgr::bExists(szPath))
        return true;
    ERR_Notice("%s: the menu camera sequence is missing: the camera stays where it is", szName);
    return false;
}

}  // namespace

CMenuCamMgr::CMenuCamMgr()
    : m_ePos(MCP_NONE), m_fIdleTimer(-1.0f), m_iSpecialAnim(-1), m_iResumeAnim(-1), m_fLookAtTimer(0.0f) {
    for (int i = 0; i < NUM_ANIMS; ++i) m_aiTalkAnims[i] = m_aiIdleAnims[i] = -1;
}

// Unregisters only itself: destroying another instance leaves the registered one in place.
CMenuCamMgr::~CMenuCamMgr() {
    if (ms_poSingleton == this) ms_poSingleton = nullptr;
}

void CMenuCamMgr::Initialize() {
    for (int i = 0; i < NUM_ANIMS; ++i) {
        m_aiTalkAnims[i] = iLoadMotion(aszTalkAnims[i]);
        m_aiIdleAnims[i] = iLoadMotion(aszIdleAnims[i]);
    }
    m_fLookAtTimer = 0.0f;
    // The place is still MCP_NONE after construction, so this request differs from it and issues
    // A's still sequence.
    RequestStateChange(MCP_A, false, true);
}

void CMenuCamMgr::RequestStateChange(MenuCamPos ePos, bool bWaitTravelling, bool) {
    if (ePos != MCP_NONE && ePos != m_ePos) {
        // Only B and D have a travel; any other move indexes the diagonal by using the target as
        // its own start. B to D gives 1 * 4 + 3 = 7, the travelling sequence, while C to D gives 3
        // * 4 + 3 = 15, D's still one.
        const MenuCamPos eFrom = bIsTravel(m_ePos, ePos) ? m_ePos : ePos;
        const char* szSequence = aszCamMenuPosAnims[eFrom * 4 + ePos];
        if (bHaveSequence(szSequence))
            CScript::bScriptCmd(false, ERR_FILE, __LINE__, "start travelling '%s'", szSequence);
    }
    if (ePos == MCP_A)
        CScript::bScriptCmd(false, ERR_FILE, __LINE__, "set coach_head_look_at_camera=0");
    else
        m_fLookAtTimer = LOOK_AT_TIME;
    if (bWaitTravelling) CScript::bScriptCmd(false, ERR_FILE, __LINE__, "wait travelling");
    // Recorded even when the sequence was missing, so asking for the same place again issues no
    // camera statement.
    m_ePos = ePos;
}

// The settings go to the shared animation manager, so they must be made before PlayAnimation. With
// handle -1 nothing starts, but the idle timer is still rearmed, which spaces out the attempts.
void CMenuCamMgr::PlayCoachAnim(int iHandle) {
    CAnimMgr::SetActor(CCoachMgr::m_iActorHandler);
    CAnimMgr::SetBlendInTime(BLEND_IN_TIME);
    CAnimMgr::SetNumLoops(1);
    CAnimMgr::m_bEnableMorphs = false;
    CAnimMgr::m_bInExercises = true;
    if (iHandle != -1) CAnimMgr::PlayAnimation(iHandle);
    CAnimMgr::m_bEnableMorphs = true;
    CAnimMgr::m_bInExercises = false;
    m_fIdleTimer = IDLE_CHECK_TIME;
}

void CMenuCamMgr::LaunchSpecialAnim(const char* szFile) {
    // The running motion has to be noted before the one-shot replaces it. When neither an idle nor
    // a gesture motion is playing, an earlier m_iResumeAnim is kept.
    for (int i = 0; i < NUM_ANIMS; ++i) {
        if (CAnimMgr::bIsPlayingAnimation(m_aiTalkAnims[i])) m_iResumeAnim = m_aiTalkAnims[i];
        if (CAnimMgr::bIsPlayingAnimation(m_aiIdleAnims[i])) m_iResumeAnim = m_aiIdleAnims[i];
    }
    m_iSpecialAnim = iLoadMotion(szFile);
    PlayCoachAnim(m_iSpecialAnim);
}

// Not a pure query: finding the one-shot ended clears it and may start the interrupted motion.
bool CMenuCamMgr::CheckAnimEnded() {
    if (m_iSpecialAnim != -1 && CAnimMgr::bIsPlayingAnimation(m_iSpecialAnim)) return true;
    if (m_iSpecialAnim == -1) {
        for (int i = 0; i < NUM_ANIMS; ++i)
            if (CAnimMgr::bIsPlayingAnimation(m_aiTalkAnims[i]) || CAnimMgr::bIsPlayingAnimation(m_aiIdleAnims[i]))
                return true;
        return false;
    }
    m_iSpecialAnim = -1;
    if (m_iResumeAnim == -1) return false;
    PlayCoachAnim(m_iResumeAnim);
    // Cleared so that the motion is resumed once; when it ends, Update draws a new one.
    m_iResumeAnim = -1;
    return true;
}

void CMenuCamMgr::Update(float dt) {
    m_fIdleTimer -= dt;
    if (m_fLookAtTimer > 0.0f) {
        m_fLookAtTimer -= dt;
        // A timer armed at another place can still be running after a move to A; the place test
        // keeps it from turning the head back to the camera.
        if (m_fLookAtTimer <= 0.0f && m_ePos != MCP_A)
            CScript::bScriptCmd(false, ERR_FILE, __LINE__, "set coach_head_look_at_camera=1");
    }
    // CheckAnimEnded is reached only once the timer has run out. With frames of 0.1 s, 0.375 falls
    // to -0.025 on the fourth update, which is the first to look at the motion again.
    if (m_fIdleTimer > 0.0f || CheckAnimEnded()) return;
    const int i = FM_iRandomBelow(NUM_ANIMS);
    PlayCoachAnim(CScript::bIsChannelPlaying(kSpeechChannel) ? m_aiTalkAnims[i] : m_aiIdleAnims[i]);
}

// The workout phase. The ripples and the animation library's memory blocks are not built yet:
// the phase leaves out their steps.
#include "app/loop.h"

#include "animation/actormgr.h"
#include "animation/knmmgr.h"
#include "animation/animmgr.h"
#include "foundation/deltatime.h"
#include "foundation/error.h"
#include "foundation/gameglobals.h"
#include "foundation/language.h"
#include "foundation/loadmgr.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "menus/menuingame.h"
#include "platform/console.h"
#include "render/cursor.h"
#include "render/display/displaycontext.h"
#include "render/effects/psysmgr.h"
#include "render/effects/sfxvars.h"
#include "render/scrfx.h"
#include "render/shader/shadermgr.h"
#include "render/texture/manager/texmgr.h"
#include "sound/game/musicmgr.h"
#include "sound/game/qvzloadmgr.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndmixer.h"
#include "sound/game/sndsys.h"
#include "vision/camera.h"
#include "vision/tracker.h"
#include "vision/vscreen.h"
#include "workout/coach.h"
#include "workout/game.h"
#include "menus/rendertotex.h"
#include "workout/scene.h"
#include "workout/ripples.h"
#include "workout/script.h"

int CLoop::m_eState = 0;
unsigned int CLoop::m_uiFrame = 0;
bool CLoop::m_bThisIsTheFirstViewport = true;
bool CLoop::m_bThisIsTheLastViewport = true;
const float gfSpeedFactor = 1.0f;

namespace {

constexpr int kGlobalBlock = 16;
constexpr int kMenuBlock = 17;
constexpr int kSoundBlock = 19;
constexpr int kMusicBlock0 = 20;
constexpr int kMusicBlock1 = 21;
constexpr int kExerciseBlock0 = 22;
constexpr int kExerciseBlock1 = 23;
constexpr int kAnimationBlock = 25;
constexpr int kFastBlock = 26;
constexpr int kTextureGroup = 12;
constexpr int kScriptBlock = 3;
constexpr int kPersistentBlock = 1;
constexpr int kExerciseBlockSize = 2202009;

const char kStars[] = "**********************************************************************************\n";

const char* const kArchives[] = {"data/gamedata/gamedata.pak", "$LANG$/data/gamedata/gamedata1.pak",
                                 "$LANG$/data/menus/ingame.pak"};

void Banner(const char* szLine) {
    scr_printf("%s", kStars);
    scr_printf("%s", szLine);
    scr_printf("%s", kStars);
}

// The phase's general block becomes current again, and the archive manager's block.
void SelectGlobalBlock(bool bLogging) {
    MemBlockSet(kGlobalBlock);
    CPAKFileMgr::m_iMemBlock = kGlobalBlock;
    CPAKFileMgr::m_bLogging = bLogging;
}

}  // namespace

void LOOP_SetScreenViewport() {
    E3D_CScreen* poScreen = gDC->poScreen();
    const int W = poScreen ? poScreen->m_iWidth : 640;
    const int H = poScreen ? poScreen->m_iHeight : 480;
    if (poScreen && poScreen->eMode() == 1) {
        const int iTop = static_cast<int>(0.125f * static_cast<float>(H));
        const int iHeight = static_cast<int>(0.75f * static_cast<float>(H));
        gDC->Viewport(0, iTop, W, iHeight);
        gDC->Scissor(0, iTop, W, iHeight);
    } else {
        gDC->Viewport(0, 0, W, H);
        gDC->Scissor(0, 0, W, H);
    }
}

bool CLoop::bInit(TInitParams& roParams) {
    Banner("**************************** BEGIN LOOP INIT *************************************\n");
    m_eState = STATE_INIT;
    CTRCChecker::SetupForState(10);

    if (gDC) gDC->TextureGroup(kTextureGroup);
    CTexMgr::SetGroup(kTextureGroup);
    CTexMgr::TryTGAFirst(false);
    CPAKFileMgr::m_bTryDiskFiles = false;

    MEMSys_ForceSuperBlock(0);
    MemBlockInit(kFastBlock, 0x200000, "LOOP_FAST_MEMORY_BLOCK", MEM_POLICY_LIFO, nullptr);
    MEMSys_ForceSuperBlock(1);
    MemBlockInit(kGlobalBlock, 0x2700000, "LOOP_GLOBAL_MEMORY_BLOCK", MEM_POLICY_LIFO, nullptr);
    MemBlockInit(kMenuBlock, 0x300000, "LOOP_SORVO_MEMORY_BLOCK", MEM_POLICY_LIFO, nullptr);
    MemBlockInit(kSoundBlock, 0x100000, "LOOP_SOUND_MEMORY_BLOCK", MEM_POLICY_LIST_FF, nullptr);
    MemBlockInit(kAnimationBlock, 0x100000, "LOOP_KNM_MEMORY_BLOCK", MEM_POLICY_LIST_FF, nullptr);
    MemBlockInit(kMusicBlock0, 0x100000, "LOOP_MUSIC_MEMORY_BLOCK0", MEM_POLICY_LIFO, nullptr);
    MemBlockInit(kMusicBlock1, 0x100000, "LOOP_MUSIC_MEMORY_BLOCK1", MEM_POLICY_LIFO, nullptr);
    MemBlockInit(kExerciseBlock0, kExerciseBlockSize, "LOOP_EXER_MEMORY_BLOCK0", MEM_POLICY_LIFO, nullptr);
    MemBlockInit(kExerciseBlock1, kExerciseBlockSize, "LOOP_EXER_MEMORY_BLOCK1", MEM_POLICY_LIFO, nullptr);
    SelectGlobalBlock(true);

    CLoadMgr::Init();
    for (const char* szArchive : kArchives)
        CQVZLoadMgr::LoadFileSync(CLanguageMgr::szProcessLanguageString(szArchive), kGlobalBlock, 0);
    CPSysMgr::Init();
    CRenderToTexMgr::Init();
    SelectGlobalBlock(true);

    CSndSys::Init(kSoundBlock, "data/sound/velmora.bdel");
    CSndMixer::Init();
    CSndMixer::Down(0.0f, 0);
    CQVZSndMgr::Init();
    CQVZMusicMgr::Init(kMusicBlock0, kMusicBlock1, 1);
    CGame::m_oCurrentProfile.UpdateSoundLevels();

    C2DCamMgr::Init(kGlobalBlock, 0);
    CGame::LoadIniFile();

    CKNMMgr::Init(kGlobalBlock, kAnimationBlock);
    CActorMgr::Init();
    CAnimMgr::Init(kGlobalBlock);
    CAnimMgr::m_bEnableMorphs = false;
    CAnimMgr::m_bInExercises = true;

    CSceneMgr::Init(kGlobalBlock, kTextureGroup);
    CSceneMgr::InitAutoCameraMode(1);
    CSceneMgr::bLoad("data/scenes/scene0/scene0");

    CCoachMgr::Init(CSceneMgr::m_poSceneGraph, 3, kGlobalBlock, kFastBlock);
    CCoachMgr::SetCameraPtr(CSceneMgr::m_poAutoCamera ? &CSceneMgr::m_poAutoCamera->roGetCamera() : nullptr);

    CGVirtualScreen::Init();
    MemBlockSet(kGlobalBlock);
    CTracker::Init();
    MemBlockSet(kGlobalBlock);
    CFORippleMgr::Init(CSceneMgr::m_poSceneGraph);
    MemBlockSet(kGlobalBlock);
    CCursor::Init();
    CCursor::Scale(1.0f);
    CCursor::Offset(2, 0.0f, 0.0f);
    CCursor::m_bHandleCursorOut = false;
    CCursor::InactivityCheck(true);
    CCursor::Visible(false);

    CScript::Init(kScriptBlock);
    CGame::Init(roParams.m_iGameParam);
    CMenuInGame::Init(kMenuBlock);

    CPAKFileMgr::m_bLogging = false;
    CTRCChecker::SetupForState(11);
    m_uiFrame = 0;
    CGVirtualScreen::Show();
    Banner("********************************* END LOOP INIT **********************************\n");
    return true;
}

bool CLoop::bLoop(float fDeltaT) {
    const bool bFirstFrame = m_uiFrame == 0;
    gfRealDeltaT = bFirstFrame ? 0.0f : fDeltaT;
    // A time of 1 s or more, or one that does not compare, counts 1 s.
    const float dt = (gfRealDeltaT < 1.0f ? gfRealDeltaT : 1.0f) * gfSpeedFactor;

    if (!bFirstFrame) {
        CActorMgr::Update(dt);
        CCoachMgr::UpdateBoneObjects();
        Render();
    }
    C2DCamMgr::UpdateImage();
    const bool bGoOn = bUpdate(dt);
    if (!bFirstFrame && gDC) gDC->SwapBuffers();

    ++m_uiFrame;
    return bGoOn;
}

bool CLoop::bUpdate(float dt) {
    CCursor::Update(gfRealDeltaT);
    C2DCamMgr::Update(dt, true, false);
    CSndSys::Update(gfDeltaT);
    CSndMixer::Update(dt);
    CQVZSndMgr::Update(gfRealDeltaT);
    CQVZMusicMgr::Update(gfRealDeltaT);
    CSceneMgr::SetupCamera();
    SFXCaptureFrame(gfDeltaT);
    CQVZLoadMgr::Update(gfRealDeltaT);
    CSceneMgr::Update(dt);
    CGVirtualScreen::Update(C2DCamMgr::m_bNewFrame, dt);
    CGame::Update(dt);
    CRenderToTexMgr::Update(dt);
    CMenuInGame::Update(dt);
    CFORippleMgr::Update(dt);
    CScrFXMgr::Update(dt);
    CPSysMgr::Process();

    switch (m_eState) {
        case STATE_INIT:
            CSndMixer::Reset(1.0f, 0);
            CScrFXMgr::Fade(0xFF000000u, 0x00000000u, 4.0f);
            CScreenFilter::SetColor(0);
            CScreenFilter::On();
            CCursor::Visible(true);
            m_eState = STATE_RUNNING;
            break;
        case STATE_RUNNING:
            if (CGame::m_iState != GS_MENUS) break;
            CScrFXMgr::Fade(0x00000000u, 0xFF000000u, 3.0f);
            CSndMixer::Down(3.0f, 0);
            CCursor::Visible(false);
            m_eState = STATE_FADING_OUT;
            break;
        case STATE_FADING_OUT:
            if (!CScrFXMgr::bIsPlaying()) m_eState = STATE_DONE;
            break;
        default:
            break;
    }
    return m_eState != STATE_DONE;
}

void CLoop::Render() {
    if (!gDC) return;
    gDC->ResetContext();
    gDC->MatrixMode(E3D_MM_MODELVIEW);
    gDC->LoadIdentity();
    gDC->MatrixMode(E3D_MM_PROJECTION);
    gDC->LoadIdentity();

    // The one viewport: cleared, letterboxed on a 4:3 television.
    gDC->ResetContext();
    gDC->Enable(E3D_S_COLOR_WRITE);
    gDC->Enable(E3D_S_ALPHA_WRITE);
    gDC->ClearColor(E3D_Color(0.1f, 0.1f, 0.1f, 0.0f));
    LOOP_SetScreenViewport();
    gDC->ClearBuffer(3);

    CRenderToTexMgr::Render();
    gDC->ResetContext();
    LOOP_SetScreenViewport();
    CSceneMgr::SetupCamera();
    CSceneMgr::Render();
    CMenuInGame::Render();
    CGame::Render();
    gDC->ResetContext();
    CPSysMgr::Render();
    CFORippleMgr::Render();
    CGame::PostRender();
    gDC->ResetContext();
    CCursor::Render();
    gDC->ResetContext();
    CScreenFilter::Render();
}

void CLoop::Finish() {
    Banner("******************************* BEGIN LOOP FINISH ********************************\n");
    MemPrintUsed(-1);
    MemPrintAbsMaxUsed(-1);
    CQVZSndMgr::Finish();
    CLoadMgr::Finish();
    CSndSys::Finish();
    CMenuInGame::Finish();
    CRenderToTexMgr::Finish();

    CAnimMgr::Finish();
    CActorMgr::Finish();
    CCoachMgr::Finish();
    CKNMMgr::Finish();
    CGVirtualScreen::Finish();
    CGame::Finish();
    CSceneMgr::Finish();
    CScript::Clear(true);
    CPSysMgr::Finish();
    CFORippleMgr::Finish();
    // The shaders live in the phase's blocks.
    GEOM_MatShaderMgr::Reset();

    CTexMgr::Invalidate(kTextureGroup);
    if (gDC) gDC->DestroyTextureGroup(kTextureGroup);
    for (int iBlock : {kGlobalBlock, kMenuBlock, kSoundBlock, kMusicBlock0, kMusicBlock1, kExerciseBlock0,
                       kExerciseBlock1})
        CPAKFileMgr::Invalidate(iBlock);
    C2DCamMgr::Finish();
    for (int iBlock : {kGlobalBlock, kMenuBlock, kSoundBlock, kMusicBlock0, kMusicBlock1, kAnimationBlock,
                       kExerciseBlock0, kExerciseBlock1, kFastBlock})
        MemBlockEnd(iBlock, nullptr);
    // Nothing points into the ended blocks: the persistent block is current again.
    MemBlockSet(kPersistentBlock);
    CPAKFileMgr::m_iMemBlock = kPersistentBlock;
    CGameGlobals::m_oLoadScreenMode = 4;
    CTRCChecker::SetupForState(13);
    Banner("******************************** END LOOP FINISH *********************************\n");
}

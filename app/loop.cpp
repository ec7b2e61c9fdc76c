// The workout phase. Each step of the set-up, the frame and the shutdown is named to the step
// sink (foundation/steplog.h) as it runs.
#include "app/loop.h"

#include "app/persistant.h"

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
#include "foundation/steplog.h"
#include "menus/menuingame.h"
#include "menus/sorvomanager.h"
#include "platform/console.h"
#include "render/cursor.h"
#include "render/display/displaycontext.h"
#include "render/effects/psysmgr.h"
#include "render/effects/sfxvars.h"
#include "render/scrfx.h"
#include "render/shader/shadermgr.h"
#include "render/text/rasterfont.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/gx/gx.h"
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

// Moves forward through INIT, RUNNING, FADING_OUT and DONE, all steps after bInit being taken in
// bUpdate.
int CLoop::m_eState = 0;
// Zero marks the first frame, which bLoop runs with no elapsed time and without drawing.
unsigned int CLoop::m_uiFrame = 0;
bool CLoop::m_bThisIsTheFirstViewport = true;
bool CLoop::m_bThisIsTheLastViewport = true;
// Applied after the clamp in bLoop. Managers that are given gfRealDeltaT or gfDeltaT are not
// affected by it.
const float gfSpeedFactor = 1.0f;

namespace {

// Block numbers are shared by the whole program: 2 and 28 are made at start-up and 5 belongs to
// the loading screen, so a new block here needs a number not in use elsewhere.
constexpr int kGlobalBlock = 16;
constexpr int kMenuBlock = 17;
constexpr int kSoundBlock = 19;
constexpr int kMusicBlock0 = 20;
constexpr int kMusicBlock1 = 21;
constexpr int kExerciseBlock0 = 22;
constexpr int kExerciseBlock1 = 23;
constexpr int kAnimationBlock = 25;
constexpr int kFastBlock = 26;
// Kept apart from the loading screen's groups 8 and 9, because that screen is alive during bInit:
// either side can drop its own textures without touching the other's.
constexpr int kLoopTextureGroup = 12;
// Handed to CScript as a number; it is not among the blocks that bInit makes and Finish ends.
constexpr int kScriptBlock = 3;
constexpr int kLoopPersistentBlock = 1;
constexpr int kExerciseBlockSize = 2202009;

const char kStars[] = "**********************************************************************************\n";

// Names with $LANG$ depend on the language and pass through szProcessLanguageString before they
// are loaded.
const char* const kArchives[] = {"data/gamedata/gamedata.pak", "$LANG$/data/gamedata/gamedata1.pak",
                                 "$LANG$/data/menus/ingame.pak"};

void Banner(const char* szLine) {
    // Printed through "%s", so a percent sign in the text is not taken as a format.
    scr_printf("%s", kStars);
    scr_printf("%s", szLine);
    scr_printf("%s", kStars);
}

// The phase's general block becomes current again, and the archive manager's block.
void SelectGlobalBlock(bool bLogging) {
    STEP_Log("SelectGlobalBlock");
    // Both selections change together, so that plain allocations and archive loads land in the
    // same block.
    MemBlockSet(kGlobalBlock);
    CPAKFileMgr::m_iMemBlock = kGlobalBlock;
    CPAKFileMgr::m_bLogging = bLogging;
}

}  // namespace

// Needs a display context: gDC is used without a test, so callers check it first. Without a screen
// it assumes 640 by 480.
void LOOP_SetScreenViewport() {
    E3D_CScreen* poScreen = gDC->poScreen();
    const int W = poScreen ? poScreen->m_iWidth : 640;
    const int H = poScreen ? poScreen->m_iHeight : 480;
    if (poScreen && poScreen->eMode() == 1) {
        // For a height of 480 the band starts at 60 and is 360 high, leaving 60 above and 60
        // below. The scissor matches the viewport to keep drawing out of the bars.
        const int iTop = static_cast<int>(0.125f * static_cast<float>(H));
        const int iHeight = static_cast<int>(0.75f * static_cast<float>(H));
        gDC->Viewport(0, iTop, W, iHeight);
        gDC->Scissor(0, iTop, W, iHeight);
    } else {
        gDC->Viewport(0, 0, W, H);
        gDC->Scissor(0, 0, W, H);
    }
}

// The order matters: blocks come first, then the archives, then the managers, several of which
// take objects that earlier steps have made. Finish has to release whatever is added here.
bool CLoop::bInit(TInitParams& roParams) {
    Banner("**************************** BEGIN LOOP INIT *************************************\n");
    m_eState = STATE_INIT;
    FC_STEP(CTRCChecker::SetupForState(10));

    STEP_Log("gDC->TextureGroup(kLoopTextureGroup)");
    // The display context and the texture manager are both set to the phase's group before
    // anything loads, which lets Finish drop the textures by one number.
    if (gDC) gDC->TextureGroup(kLoopTextureGroup);
    FC_STEP(CTexMgr::SetGroup(kLoopTextureGroup));
    FC_STEP(CTexMgr::TryTGAFirst(false));
    // CLoadScr::Init turned this on for its own background, so the phase sets it back.
    FC_STEP(CPAKFileMgr::m_bTryDiskFiles = false);

    // Super block 0 is MEM1 and 1 is MEM2, as in app/main.cpp. The fast block alone is placed in
    // MEM1; the switch back must come before the next MemBlockInit.
    FC_STEP(MEMSys_ForceSuperBlock(0));
    FC_STEP(MemBlockInit(kFastBlock, 0x200000, "LOOP_FAST_MEMORY_BLOCK", MEM_POLICY_LIFO, nullptr));
    FC_STEP(MEMSys_ForceSuperBlock(1));
    FC_STEP(MemBlockInit(kGlobalBlock, 0x2700000, "LOOP_GLOBAL_MEMORY_BLOCK", MEM_POLICY_LIFO, nullptr));
    FC_STEP(MemBlockInit(kMenuBlock, 0x300000, "LOOP_SORVO_MEMORY_BLOCK", MEM_POLICY_LIFO, nullptr));
    FC_STEP(MemBlockInit(kSoundBlock, 0x100000, "LOOP_SOUND_MEMORY_BLOCK", MEM_POLICY_LIST_FF, nullptr));
    FC_STEP(MemBlockInit(kAnimationBlock, 0x100000, "LOOP_KNM_MEMORY_BLOCK", MEM_POLICY_LIST_FF, nullptr));
    FC_STEP(MemBlockInit(kMusicBlock0, 0x100000, "LOOP_MUSIC_MEMORY_BLOCK0", MEM_POLICY_LIFO, nullptr));
    FC_STEP(MemBlockInit(kMusicBlock1, 0x100000, "LOOP_MUSIC_MEMORY_BLOCK1", MEM_POLICY_LIFO, nullptr));
    FC_STEP(MemBlockInit(kExerciseBlock0, kExerciseBlockSize, "LOOP_EXER_MEMORY_BLOCK0", MEM_POLICY_LIFO, nullptr));
    FC_STEP(MemBlockInit(kExerciseBlock1, kExerciseBlockSize, "LOOP_EXER_MEMORY_BLOCK1", MEM_POLICY_LIFO, nullptr));
    SelectGlobalBlock(true);

    FC_STEP(CLoadMgr::Init());
    // Long reads during this set-up can call the loading screen's handler, which draws a whole
    // frame between two steps here.
    for (const char* szArchive : kArchives)
        FC_STEP(CQVZLoadMgr::LoadFileSync(CLanguageMgr::szProcessLanguageString(szArchive), kGlobalBlock, 0));
    FC_STEP(CPSysMgr::Init());
    // Selected again so that the next steps do not depend on which block the ones before left
    // current.
    SelectGlobalBlock(true);
    FC_STEP(CRenderToTexMgr::Init());

    FC_STEP(CSndSys::Init(kSoundBlock, "data/sound/velmora.bdel"));
    FC_STEP(CSndMixer::Init());
    // Silences the mixer at once for the rest of the set-up; the first bUpdate brings the sound
    // back over one second.
    FC_STEP(CSndMixer::Down(0.0f, 0));
    FC_STEP(CQVZSndMgr::Init());
    FC_STEP(CQVZMusicMgr::Init(kMusicBlock0, kMusicBlock1, 1));
    FC_STEP(CGame::m_oCurrentProfile.UpdateSoundLevels());

    FC_STEP(C2DCamMgr::Init(kGlobalBlock, 0));
    // The camera update follows the coach picture's pass: a frame without a camera frame skips it.
    CTracker::m_pfbPictureRead = C2DCamMgr::bFrameDue;
    FC_STEP(CGame::LoadIniFile());

    FC_STEP(CKNMMgr::Init(kGlobalBlock, kAnimationBlock));
    FC_STEP(CActorMgr::Init());
    FC_STEP(CAnimMgr::Init(kGlobalBlock));
    FC_STEP(CAnimMgr::m_bEnableMorphs = false);
    FC_STEP(CAnimMgr::m_bInExercises = true);
    FC_STEP(CTexMgr::m_bTextureSharing = true);

    FC_STEP(CSceneMgr::Init(kGlobalBlock, kLoopTextureGroup));
    FC_STEP(CSceneMgr::InitAutoCameraMode(1));
    FC_STEP(CSceneMgr::bLoad("data/scenes/scene0/scene0"));

    // The coach takes the scene graph, so the scene manager must be set up before it.
    FC_STEP(CCoachMgr::Init(CSceneMgr::m_poSceneGraph, 3, kGlobalBlock, kFastBlock));
    // The automatic camera may be absent, in which case null is handed on instead of a reference
    // taken from nothing.
    FC_STEP(CCoachMgr::SetCameraPtr(CSceneMgr::m_poAutoCamera ? &CSceneMgr::m_poAutoCamera->roGetCamera() : nullptr));

    // The tracker below takes this screen's camera texture and the coach actor's model, so both
    // have to exist before CTracker::Init.
    FC_STEP(CGVirtualScreen::Init());
    FC_STEP(MemBlockSet(kGlobalBlock));
    FC_STEP(CTracker::Init(CGVirtualScreen::m_poCamTexture, CActorMgr::poGetActorModel(CCoachMgr::m_iActorHandler),
                           CSceneMgr::m_poSceneGraph));
    FC_STEP(MemBlockSet(kGlobalBlock));
    FC_STEP(CFORippleMgr::Init(CSceneMgr::m_poSceneGraph));
    FC_STEP(MemBlockSet(kGlobalBlock));

    FC_STEP(CCursor::Init());
    FC_STEP(CCursor::Scale(1.0f));
    FC_STEP(CCursor::Offset(2, 0.0f, 0.0f));
    FC_STEP(CCursor::m_bHandleCursorOut = false);
    FC_STEP(CCursor::InactivityCheck(true));
    // Hidden until the first update shows it as the fade-in begins.
    FC_STEP(CCursor::Visible(false));

    FC_STEP(CScript::Init(kScriptBlock));
    FC_STEP(CGame::Init(roParams.m_iGameParam));
    FC_STEP(CMenuInGame::Init(kMenuBlock));
    // The loading screen restores the font it finds after each frame, so this choice survives its
    // remaining frames.
    FC_STEP(RASTER_SetFont(&goGlobalFont));

    FC_STEP(CPAKFileMgr::m_bLogging = false);
    // The loading screen watches for this state and begins its fade to black on seeing it.
    FC_STEP(CTRCChecker::SetupForState(11));
    // Makes the next bLoop count as a first frame even when the phase has run before.
    m_uiFrame = 0;
    FC_STEP(CGVirtualScreen::Show());
    Banner("********************************* END LOOP INIT **********************************\n");
    return true;
}

bool CLoop::bLoop(float fDeltaT) {
    const bool bFirstFrame = m_uiFrame == 0;
    // The time handed to the first frame may include the loading before it, so it is taken as 0.
    gfRealDeltaT = bFirstFrame ? 0.0f : fDeltaT;
    // A time of 1 s or more, or one that does not compare, counts 1 s.
    const float dt = (gfRealDeltaT < 1.0f ? gfRealDeltaT : 1.0f) * gfSpeedFactor;

    // Nothing has been updated before the first frame, so there is no state to draw yet.
    if (!bFirstFrame) {
        FC_STEP(CActorMgr::Update(dt));
        // Follows the actors' update and precedes the drawing, so bone objects are brought up to
        // date before they are shown.
        FC_STEP(CCoachMgr::UpdateBoneObjects());
        FC_STEP(Render());
    }
    FC_STEP(C2DCamMgr::UpdateImage());
    const bool bGoOn = FC_STEP(bUpdate(dt));
    if (!bFirstFrame) {
        // Swapped after the update: the picture shown holds the state the previous update left,
        // not the one just computed.
        STEP_Log("gDC->SwapBuffers()");
        if (gDC) gDC->SwapBuffers();
    }

    ++m_uiFrame;
    return bGoOn;
}

// Three times are in use: dt is clamped and scaled, gfRealDeltaT is neither, and gfDeltaT is not
// set by this phase. After a stall of 2.5 s, dt is 1.0 while gfRealDeltaT stays 2.5; on the first
// frame both are 0.
bool CLoop::bUpdate(float dt) {
    FC_STEP(CCursor::Update(gfRealDeltaT));
    FC_STEP(C2DCamMgr::Update(dt, true, false));
    FC_STEP(CSndSys::Update(gfDeltaT));
    FC_STEP(CSndMixer::Update(dt));
    FC_STEP(CQVZSndMgr::Update(gfRealDeltaT));
    FC_STEP(CQVZMusicMgr::Update(gfRealDeltaT));
    FC_STEP(CSceneMgr::SetupCamera());
    FC_STEP(SFXCaptureFrame(gfDeltaT));
    FC_STEP(CQVZLoadMgr::Update(gfRealDeltaT));
    FC_STEP(CSceneMgr::Update(dt));
    // Reads the new-frame flag after C2DCamMgr::Update has run in this same pass.
    FC_STEP(CGVirtualScreen::Update(C2DCamMgr::m_bNewFrame, dt));
    // Runs before the state switch, so a return to GS_MENUS starts the fade-out in the same frame.
    FC_STEP(CGame::Update(dt));
    FC_STEP(CRenderToTexMgr::Update(dt));
    FC_STEP(CMenuInGame::Update(dt));
    FC_STEP(CFORippleMgr::Update(dt));
    // Also before the switch: a fade that ends now is noticed at once, while one started in the
    // switch first moves in the next frame.
    FC_STEP(CScrFXMgr::Update(dt));
    FC_STEP(CPSysMgr::Process());

    switch (m_eState) {
        // Lasts a single update. Picture and sound come in together, but the sound takes 1 s and
        // the picture 4 s.
        case STATE_INIT:
            FC_STEP(CSndMixer::Reset(1.0f, 0));
            FC_STEP(CScrFXMgr::Fade(0xFF000000u, 0x00000000u, 4.0f));
            FC_STEP(CScreenFilter::SetColor(0));
            FC_STEP(CScreenFilter::On());
            FC_STEP(CCursor::Visible(true));
            m_eState = STATE_RUNNING;
            break;
        case STATE_RUNNING:
            if (CGame::m_iState != GS_MENUS) break;
            // Picture and sound get the same 3 s; the end of the phase is decided by the picture's
            // fade alone.
            FC_STEP(CScrFXMgr::Fade(0x00000000u, 0xFF000000u, 3.0f));
            FC_STEP(CSndMixer::Down(3.0f, 0));
            FC_STEP(CCursor::Visible(false));
            m_eState = STATE_FADING_OUT;
            break;
        case STATE_FADING_OUT:
            if (!CScrFXMgr::bIsPlaying()) m_eState = STATE_DONE;
            break;
        default:
            break;
    }
    // False is returned in the very update that sets STATE_DONE, after the managers have had their
    // turn.
    return m_eState != STATE_DONE;
}

void CLoop::Render() {
    if (!gDC) return;
    FC_STEP(gDC->ResetContext());
    gDC->MatrixMode(E3D_MM_MODELVIEW);
    gDC->LoadIdentity();
    gDC->MatrixMode(E3D_MM_PROJECTION);
    gDC->LoadIdentity();

    // The one viewport: cleared, letterboxed on a 4:3 television.
    FC_STEP(gDC->ResetContext());
    gDC->Enable(E3D_S_COLOR_WRITE);
    gDC->Enable(E3D_S_ALPHA_WRITE);
    gDC->ClearColor(E3D_Color(0.1f, 0.1f, 0.1f, 0.0f));
    // The reset above drops the earlier settings, so the viewport is set again before the buffer
    // is cleared.
    FC_STEP(LOOP_SetScreenViewport());
    FC_STEP(gDC->ClearBuffer(3));

    FC_STEP(CRenderToTexMgr::Render());
    // The off-screen passes set their own states and viewports.
    gDC->ResetContext();
    LOOP_SetScreenViewport();
    // The projection and model matrices were set to identity above, so the camera is set up again
    // right before the scene that needs it.
    FC_STEP(CSceneMgr::SetupCamera());
    FC_STEP(CSceneMgr::Render());
    SorvoCorvane::SorvoManager* poMenus = SorvoCorvane::SorvoManager::GetSingleton();
    // Without a menu manager the renderer is given a null controller.
    FC_STEP(SorvoCorvane::Sorvo3DController::Render(poMenus ? &poMenus->Get3DController() : nullptr));
    FC_STEP(CMenuInGame::Render());
    FC_STEP(CGame::Render());
    FC_STEP(gDC->ResetContext());
    // A frame nobody reads (headless, not written) leaves out the overlays that only make pixels:
    // the particles and ripples (moved by their updates) and the timeline (moved by the game's).
    if (GXHostGetPixelWork()) {
        FC_STEP(CPSysMgr::Render());
        FC_STEP(CFORippleMgr::Render());
        FC_STEP(CGame::PostRender());
    }
    // Resets around the cursor keep the states of the overlays from reaching it, and its own from
    // reaching the filter.
    FC_STEP(gDC->ResetContext());
    FC_STEP(CCursor::Render());
    FC_STEP(gDC->ResetContext());
    // Last, so that a fade also covers the menus and the cursor.
    FC_STEP(CScreenFilter::Render());
}

// Managers finish first, then textures and archives are let go, and the blocks end last: ending a
// block earlier would pull memory from under a manager still releasing it.
void CLoop::Finish() {
    Banner("******************************* BEGIN LOOP FINISH ********************************\n");
    // Usage and peaks are printed before anything is released, while they still describe the
    // running phase.
    FC_STEP(MemPrintUsed(-1));
    FC_STEP(MemPrintAbsMaxUsed(-1));
    FC_STEP(CQVZSndMgr::Finish());
    FC_STEP(CLoadMgr::Finish());
    FC_STEP(CSndSys::Finish());
    FC_STEP(CMenuInGame::Finish());

    // The animation library allocates from its main block again.
    FC_STEP(CKNMMgr::m_bUseOsMemory = false);
    // NO_BLOCK means that no main block was put aside, so the current number is kept.
    if (CKNMMgr::m_uiMemBlockBuffer != CKNMMgr::NO_BLOCK)
        FC_STEP(CKNMMgr::m_uiMemBlock = CKNMMgr::m_uiMemBlockBuffer);

    FC_STEP(CAnimMgr::Finish());
    FC_STEP(CActorMgr::Finish());
    FC_STEP(CCoachMgr::Finish());
    FC_STEP(CGVirtualScreen::Finish());
    FC_STEP(CGame::Finish());
    FC_STEP(CSceneMgr::Finish());
    FC_STEP(CKNMMgr::Finish());
    FC_STEP(CRenderToTexMgr::Finish());
    FC_STEP(CScript::Clear(true));
    FC_STEP(CPSysMgr::Finish());
    // Neither keeps anything of the phase's blocks.
    FC_STEP(CFORippleMgr::Finish());
    FC_STEP(GEOM_MatShaderMgr::Reset());

    // The manager's entries go before the display context destroys the group's textures.
    FC_STEP(CTexMgr::Invalidate(kLoopTextureGroup));
    STEP_Log("gDC->DestroyTextureGroup(kLoopTextureGroup)");
    if (gDC) gDC->DestroyTextureGroup(kLoopTextureGroup);
    // The archives in these blocks are given up before the blocks end. The animation and fast
    // blocks are not listed here but do end below.
    for (int iBlock : {kGlobalBlock, kMenuBlock, kSoundBlock, kMusicBlock0, kMusicBlock1, kExerciseBlock0,
                       kExerciseBlock1})
        FC_STEP(CPAKFileMgr::Invalidate(iBlock));
    // Unhooked before the camera manager finishes, so the tracker cannot call into a manager that
    // is gone.
    CTracker::m_pfbPictureRead = nullptr;
    FC_STEP(C2DCamMgr::Finish());
    for (int iBlock : {kGlobalBlock, kMenuBlock, kSoundBlock, kMusicBlock0, kMusicBlock1, kAnimationBlock,
                       kExerciseBlock0, kExerciseBlock1, kFastBlock})
        FC_STEP(MemBlockEnd(iBlock, nullptr));
    // Nothing points into the ended blocks: the persistent block is current again.
    MemBlockSet(kLoopPersistentBlock);
    // The archive manager is moved as well, or its next load would aim at block 16, which has
    // ended.
    CPAKFileMgr::m_iMemBlock = kLoopPersistentBlock;
    // Makes the next loading screen the kind with a tip and a randomly drawn background.
    FC_STEP(CGameGlobals::m_oLoadScreenMode = 4);
    FC_STEP(CTRCChecker::SetupForState(13));
    Banner("******************************** END LOOP FINISH *********************************\n");
}

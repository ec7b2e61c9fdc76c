/*
 * Runs the front-end menu phase: it sets up memory, sound, the 3D scene with the coach, the
 * scanner and the menu pages, plays frames until a choice leads out, then tears everything down.
 * Init comes first, bLoop is called once a frame until it returns false, and Finish follows.
 * Within a frame, Update makes the queued state current, advances the services and ends with Step,
 * which acts on that state and queues the next one; Render then draws. Menu actions and the vision
 * code reach in through function pointers installed during set-up.
 */
#include "menus/front/menu.h"

#include <cmath>
#include <vector>
#include <string>

#include "animation/actormgr.h"
#include "animation/animmgr.h"
#include "animation/knmmgr.h"
#include "foundation/deltatime.h"
#include "foundation/error.h"
#include "foundation/gameglobals.h"
#include "foundation/language.h"
#include "foundation/loadmgr.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "foundation/random.h"
#include "foundation/steplog.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/page.h"
#include "menus/actions/bodyscanactions.h"
#include "menus/actions/commontexts.h"
#include "menus/actions/gameflowactions.h"
#include "menus/actions/profileactions.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/front/menucammgr.h"
#include "menus/front/menuchoices.h"
#include "menus/rendertotex.h"
#include "menus/sorvo3dcontroller.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "platform/console.h"
#include "platform/rvl_control.h"
#include "render/cursor.h"
#include "render/display/displaycontext.h"
#include "render/effects/psysmgr.h"
#include "render/effects/sfxvars.h"
#include "render/movie/movie.h"
#include "render/scene/scenegraphmgr.h"
#include "render/scene/scenenode.h"
#include "render/scrfx.h"
#include "render/shader/shadermgr.h"
#include "render/texture/manager/texmgr.h"
#include "sound/game/qvzloadmgr.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndmixer.h"
#include "sound/game/sndsys.h"
#include "vision/camera.h"
#include "vision/mvscreen.h"
#include "vision/scanner.h"
#include "vision/tracker.h"
#include "vision/visionhooks.h"
#include "workout/coach.h"
#include "workout/game.h"
#include "workout/loadsave.h"
#include "workout/profile.h"
#include "workout/scene.h"
#include "workout/script.h"

// Step writes m_eNextState, and Update copies it into m_eState at the start of the next frame, so
// a state runs for at least one whole frame and its Render sees the same state as its Step.
int CMenu::m_eState = CMenu::STATE_NONE;
int CMenu::m_eNextState = CMenu::STATE_NONE;
int CMenu::m_ePrevState = CMenu::STATE_NONE;
unsigned int CMenu::m_uiFrame = 0;
float CMenu::m_fTime = 0.0f;
bool CMenu::m_bStartPagePushed = false;
bool CMenu::m_TransitionStarted = false;
bool CMenu::m_bCoachInCenter = true;
CMorphScan CMenu::m_oMorphScan;
const char* CMenu::ms_szHostProfile = nullptr;
bool CMenu::ms_bProfileChosen = false;

// Position counts as well as content: Init calls MEMSys_ForceSuperBlock with 0 and 1 while on the
// first two rows. The sizes are in bytes, for example 0x2500000 is 37 MiB, and the six together
// take 52 MiB.
const CMenu::TBlock CMenu::aoBlocks[NUM_BLOCKS] = {
    {15, "MENU_FAST_MEMORY_BLOCK", 0x200000, MEM_POLICY_LIFO},
    {11, "MENU_SOUND_MEMORY_BLOCK", 0x280000, MEM_POLICY_LIST_FF},
    {8, "MENU_GLOBAL_MEMORY_BLOCK", 0x2500000, MEM_POLICY_LIFO},
    {9, "MENU_SORVO_MEMORY_BLOCK", 0x600000, MEM_POLICY_LIFO},
    {14, "MENU_KNM_MEMORY_BLOCK", 0x80000, MEM_POLICY_LIST_FF},
    {12, "MENU_MOVIE_MEMORY", 0x400000, MEM_POLICY_LIFO},
};
// Holds the same six indices as aoBlocks in the order they are ended. A block added there must be
// added here too, or Finish would leave it open.
const int CMenu::aiEndOrder[NUM_BLOCKS] = {8, 9, 11, 14, 15, 12};

namespace {

// These block numbers repeat the iIndex column of aoBlocks and must change together with it.
constexpr int kGlobalBlock = 8;
constexpr int kSorvoBlock = 9;
constexpr int kSoundBlock = 11;
constexpr int kMovieBlock = 12;
constexpr int kAnimationBlock = 14;
constexpr int kFastBlock = 15;
// A texture group, not a memory block: that it equals kSoundBlock has no effect, as the two
// numbers go to different managers.
constexpr int kTextureGroup = 11;
constexpr int kScriptBlock = 3;
constexpr int kPersistentBlock = 1;
constexpr int kMusicLine = 7;
constexpr float kCoverTime = 2.0f;  // of a movie left, from which the scene moves again

const char kStars[] = "**********************************************************************************\n";
// The $LANG$ part is resolved by szProcessLanguageString before the path reaches a file manager.
// Init and Finish both do so, so that the archive removed is the one that was added.
const char kMenusArchive[] = "$LANG$/data/menus/menus.pak";
const char kMusicArchive[] = "$LANG$/data/sound/music/umbrella.pak";
const char* const kPackages[] = {"Common.mgb", "Profile.mgb", "NewClient.mgb", "Credits.mgb"};

void Banner(const char* szLine) {
    scr_printf("%s", kStars);
    scr_printf("%s", szLine);
    scr_printf("%s", kStars);
}

// The current block of the allocator and the block of the archive manager are two separate
// settings; changing one alone would let archive data and other allocations go to different
// blocks.
void SelectGlobalBlock() {
    MemBlockSet(kGlobalBlock);
    CPAKFileMgr::m_iMemBlock = kGlobalBlock;
}

// The command goes in as an argument of "%s", so a percent sign in it is not taken as a format.
// ERR_FILE and __LINE__ expand here, so every statement sent this way carries this same place.
void Statement(const char* szText) { CScript::bScriptCmd(false, ERR_FILE, __LINE__, "%s", szText); }

void PlayMusic() { FC_STEP(CQVZSndMgr::PlayMusic(CSndSys::GetEventID("Umbrella"), kMusicLine)); }

// Just the count matters; the list of names is thrown away. The profiles are listed again on each
// call.
bool bSavedProfiles() {
    std::vector<std::string> names;
    return CGame::m_oCurrentProfile.iGetListOfProfiles(names) != 0;
}

// false when the page is not in the loaded packages.
bool PushNamedPage(const char* szName) {
    SorvoCorvane::SorvoManager* poHost = SorvoCorvane::SorvoManager::GetSingleton();
    sorvo::Page* poPage = SorvoCorvane::SorvoManager::poFindPage(szName);
    if (!poPage) ERR_Notice("%s: no such menu page in the loaded packages: nothing shown", szName);
    // The result tells whether the page was found, while the push needs a host as well.
    if (poHost && poPage) FC_STEP(poHost->PushPage(poPage, false, 0));
    return poPage != nullptr;
}

// Whether the page chosen after a workout was shown; without it the start page is, so that the
// menus never open on an empty panel.
bool s_bPackagePageShown = false;

// The viewport and scissor of the frame: the letterbox band on a 4:3 television.
void SetScreenViewport() {
    // gDC is used without a test, so a caller must have checked it, as Render does. Without a
    // screen the size falls back to 640 by 480.
    E3D_CScreen* poScreen = gDC->poScreen();
    const int W = poScreen ? poScreen->m_iWidth : 640;
    const int H = poScreen ? poScreen->m_iHeight : 480;
    if (poScreen && poScreen->eMode() == 1) {
        // The band is three quarters of the height, centred: for a height of 480 the top is 0.5 *
        // (480 - 360) = 60 and the band 360 high, leaving 60 lines free below as well.
        const int iTop = static_cast<int>(0.5f * (static_cast<float>(H) - 0.75f * static_cast<float>(H)));
        const int iHeight = static_cast<int>(0.75f * static_cast<float>(H));
        gDC->Viewport(0, iTop, W, iHeight);
        gDC->Scissor(0, iTop, W, iHeight);
    } else {
        gDC->Viewport(0, 0, W, H);
        gDC->Scissor(0, 0, W, H);
    }
}

bool bMovieCovers() {
    if (!CMovie::m_bPlaying) return false;
    if (!CMovie::m_bAlphaBlend) return true;
    // An alpha time of -1, compared with a tolerance because it is a float, means the movie does
    // not cover at all. Without this line the time left would be greater than -1 and the movie
    // would count as covering.
    if (std::fabs(CMovie::m_fAlphaTime + 1.0f) < 0.001f) return false;
    return CMovie::fGetTimeLeft() > CMovie::m_fAlphaTime;
}

void SetText(sorvo::Element* poElement, const sorvo::StringResourceExternalId& roText) {
    // A text that is not found leaves the element's earlier text in place, and the element is
    // shown all the same. The element itself must not be null.
    const sorvo::BasicString<unsigned short>* poText = SorvoCorvane::KelvrinActionHelper::FindText(roText);
    if (poText) SorvoCorvane::KelvrinActionHelper::SetElementText(poElement, *poText);
    poElement->SetVisible(true);
}

// The game-state action's way into the phase's states.
void GoToState(int eState) {
    // Both variables are set because Update copies m_eNextState over m_eState: a change to
    // m_eState alone would be lost on the next frame.
    CMenu::m_ePrevState = CMenu::m_eState;
    CMenu::m_eState = CMenu::m_eNextState = eState;
}

// The camera action's way to the front-end camera.
void RequestCamera(int iPosition, bool bWaitScript, bool bCut) {
    if (CMenuCamMgr* poCam = CMenuCamMgr::poGetSingleton())
        poCam->RequestStateChange(static_cast<CMenuCamMgr::MenuCamPos>(iPosition), bWaitScript, bCut);
}

// The body-scan pages' one-shot coach motion.
void LaunchSpecialAnim(const char* szFile) {
    if (CMenuCamMgr* poCam = CMenuCamMgr::poGetSingleton()) poCam->LaunchSpecialAnim(szFile);
}

}  // namespace

// Builds the phase from the bottom up: memory blocks first, then sound, the scene and coach, the
// archive, the vision parts and finally the menu host. Later steps take pointers from earlier
// ones, so the order matters. Most failures are reported and passed over, and nothing is drawn
// yet; the first state is merely queued.
void CMenu::Init() {
    scr_printf("%s", kStars);
    scr_printf("******************************* BEGIN MENU INIT **********************************\n");
    scr_printf("%s", kStars);
    if (gDC) FC_STEP(gDebug.Init(gDC));
    FC_STEP(MemPrintUsed(-1));

    FC_STEP(CTRCChecker::SetupForState(7));
    FC_STEP(CPAKFileMgr::m_bLogging = true);
    FC_STEP(CTexMgr::m_bTextureSharing = true);

    for (int i = 0; i < NUM_BLOCKS; ++i) {
        if (i < 2) FC_STEP(MEMSys_ForceSuperBlock(i));
        const TBlock& b = aoBlocks[i];
        FC_STEP(MemBlockInit(b.iIndex, static_cast<int>(b.uiSize), b.szName, static_cast<TMemAllocPolicies>(b.iPolicy),
                             nullptr));
    }

    STEP_Log("gDC->TextureGroup(kTextureGroup)");
    if (gDC) gDC->TextureGroup(kTextureGroup);
    FC_STEP(CTexMgr::SetGroup(kTextureGroup));
    FC_STEP(CTexMgr::TryTGAFirst(false));
    FC_STEP(CPAKFileMgr::m_bTryDiskFiles = false);

    FC_STEP(CSndSys::Init(kSoundBlock, "data/sound/velmora.bdel"));
    FC_STEP(CSndMixer::Init());
    // The mixer starts lowered with a time of 0; Step brings it back over 4 seconds together with
    // the picture.
    FC_STEP(CSndMixer::Down(0.0f, 0));
    FC_STEP(CQVZSndMgr::Init());
    FC_STEP(CLoadMgr::Init());
    FC_STEP(CQVZLoadMgr::LoadFileSync(CLanguageMgr::szProcessLanguageString(kMusicArchive), kGlobalBlock, 0));
    FC_STEP(CGame::m_oCurrentProfile.UpdateSoundLevels());

    FC_STEP(SelectGlobalBlock());
    FC_STEP(CCursor::Init());
    FC_STEP(CCursor::Scale(1.0f));
    FC_STEP(CCursor::Offset(2, 0.0f, 0.0f));
    FC_STEP(CCursor::m_bHandleCursorOut = false);
    FC_STEP(CCursor::InactivityCheck(true));
    // Hidden until StartMenus shows it, so no pointer appears over the opening.
    FC_STEP(CCursor::Visible(false));
    FC_STEP(CMovie::SetMemoryBlock(kMovieBlock));

    {
        // The scope object lives to the closing brace, so the animation, scene and coach set-up in
        // between runs under the global block.
        CMemBlockScope block(kGlobalBlock);
        FC_STEP(FM_giXn_1 = static_cast<unsigned int>(goDeltaT.ulGetSystemTime()));
        FC_STEP(CKNMMgr::Init(kGlobalBlock, kAnimationBlock));
        FC_STEP(CActorMgr::Init());
        FC_STEP(CAnimMgr::Init(kGlobalBlock));
        FC_STEP(CAnimMgr::m_bEnableMorphs = true);
        FC_STEP(CAnimMgr::m_bInExercises = false);
        FC_STEP(CTexMgr::m_bTextureSharing = true);

        FC_STEP(CRenderToTexMgr::Init());
        FC_STEP(CSceneMgr::Init(kGlobalBlock, kTextureGroup));
        FC_STEP(CSceneMgr::InitAutoCameraMode(1));
        // A failed load does not stop the set-up, which is why the scene graph, its root and the
        // auto camera are tested for null before they are dereferenced below.
        if (!FC_STEP(CSceneMgr::bLoad("data/scenes/sceneMenu/sceneMenu")))
            ERR_Notice("data/scenes/sceneMenu/sceneMenu: the menu scene cannot be loaded: the menus go on without it");
        FC_STEP(CTexMgr::m_bTextureSharing = true);

        FC_STEP(CCoachMgr::Init(CSceneMgr::m_poSceneGraph, 0, kGlobalBlock, kFastBlock));
        FC_STEP(CCoachMgr::SetCameraPtr(CSceneMgr::m_poAutoCamera ? &CSceneMgr::m_poAutoCamera->roGetCamera() : nullptr));
        FC_STEP(CCoachMgr::AddBehaviour(2));
        FC_STEP(CCoachMgr::m_bMenuCoach = true);
        if (SceneNode* poActor = CActorMgr::poGetActorSceneNode(CCoachMgr::m_iActorHandler)) {
            // A quaternion takes half the angle: 0.17453 radians is 10 degrees, so the sine and
            // cosine are of 5 degrees, about 0.087 and 0.996, and the actor turns 10 degrees about
            // the z axis.
            const float fHalf = 0.5f * 0.17453f;
            poActor->SetOrientation(MTH_Quaternion(0.0f, 0.0f, std::sin(fHalf), std::cos(fHalf)));
            poActor->SetPosition(0.0f, 0.0f, 0.0f);
        }
        if (CCoachMgr::m_poSceneNode) CCoachMgr::m_poSceneNode->SetPosition(0.0f, 0.0f, 0.0f);
        FC_STEP(CCoachMgr::m_bFixLookAt = true);
        if (CSceneMgr::m_poSceneGraph && CSceneMgr::m_poSceneGraph->GetRootSceneNode())
            CSceneMgr::m_poSceneGraph->GetRootSceneNode()->SetPosition(0.0f, -45.0f, 0.0f);
        PBInfo oInfo;
        oInfo.iNumLoops = -1;
        oInfo.fBlendInTime = 0.25f;
        oInfo.fBlendOutTime = 0.5f;
        oInfo.iPlayMode = 0;
        oInfo.fPlaySpeed = 1.0f;
        oInfo.iBlendMode = 0;
        oInfo.fWeight = 1.0f;
        oInfo.bMix = false;
        // A negative handler means there is no coach actor to receive the playback settings.
        if (CCoachMgr::m_iActorHandler >= 0) FC_STEP(CActorMgr::SetPBInfo(CCoachMgr::m_iActorHandler, oInfo));
    }

    // The same test of the game state guards the welcome in Step, so the save system is booted on
    // the path that can lead to that welcome and not when the game is already in its menus.
    if (CGame::m_iState != GS_MENUS && g_pLoadSave) FC_STEP(g_pLoadSave->BootUp());

    CPAKFileMgr::m_iMemBlock = kGlobalBlock;
    // A damaged archive is refused with the archive manager's message; the scene shows without pages.
    if (!FC_STEP(CPAKFileMgr::AddPAKFile(CLanguageMgr::szProcessLanguageString(kMenusArchive))) &&
        !CPAKFileMgr::szGetRefusal())
        ERR_Notice("%s: the menu archive is not on the disc: the menus go on without it", kMenusArchive);
    FC_STEP(C2DCamMgr::Init(kGlobalBlock, 0));
    FC_STEP(C2DCamMgr::Pause());
    FC_STEP(CPSysMgr::Init());

    // The block is selected again ahead of several of the following steps, so that each starts
    // from the global block whatever the one before it left current.
    FC_STEP(SelectGlobalBlock());
    FC_STEP(CMVirtualScreen::Init());
    FC_STEP(m_oMorphScan.Init());
    FC_STEP(SelectGlobalBlock());
    // Takes the virtual screen's camera texture, the coach's model and the scene graph, so all
    // three must have been set up before this call.
    FC_STEP(CTracker::Init(CMVirtualScreen::m_poCamTexture, CActorMgr::poGetActorModel(CCoachMgr::m_iActorHandler),
                           CSceneMgr::m_poSceneGraph));
    FC_STEP(SelectGlobalBlock());
    FC_STEP(CScanner::Init());

    m_bCoachInCenter = true;
    // The vision code reaches the menus through these three pointers. The lambdas capture nothing
    // and so convert to plain function pointers; the last one lends the static m_oMorphScan
    // without giving it away. Finish sets them back to null.
    CVisionHooks::ms_pfnSetSubtitle = SetCurrentPageSubtitle;
    CVisionHooks::ms_pfnSetCoachInCenter = [](bool bCentre) { m_bCoachInCenter = bCentre; };
    CVisionHooks::ms_pfnBodyScan = [] { return &m_oMorphScan; };
    FC_STEP(InitSorvo(kSorvoBlock, kGlobalBlock));
    FC_STEP(CScript::Init(kScriptBlock));

    m_eState = STATE_NONE;
    // The start state is queued, not entered: the first Update makes it current.
    m_eNextState = STATE_START;
    m_ePrevState = STATE_NONE;
    m_uiFrame = 0;
    m_fTime = 0.0f;
    m_bStartPagePushed = false;
    FC_STEP(CPAKFileMgr::m_bLogging = false);
    FC_STEP(CTRCChecker::SetupForState(8));
    Banner("******************************** END MENU INIT ***********************************\n");
}

// Connects the menu actions to this phase, then creates the host and the camera manager. The
// action pointers are set before any page can be pushed. Both objects come from new and are
// reached through their singletons until Finish removes them.
void CMenu::InitSorvo(int iEngineBlock, int i3DBlock) {
    SorvoCorvane::ActionGameState::ms_pfnSetMenuState = GoToState;
    SorvoCorvane::ActionCamera::ms_pfnRequestCamera = RequestCamera;
    SorvoCorvane::ActionMenuGenericPresentation::ms_pfnLaunchSpecialAnim = LaunchSpecialAnim;
    SorvoCorvane::ActionMenuGenericPresentation::ms_pfnIsCoachReady = bIsCoachReady;
    SorvoCorvane::SorvoManager* poHost = new SorvoCorvane::SorvoManager;
    FC_STEP(SorvoCorvane::SorvoManager::CreateSingleton(poHost));
    CMenuCamMgr* poCam = new CMenuCamMgr;
    FC_STEP(CMenuCamMgr::SetSingleton(poCam));
    FC_STEP(poCam->Initialize());
    FC_STEP(poHost->Initialize(iEngineBlock, "data\\menus\\common\\"));
    FC_STEP(poHost->Initialize3D(i3DBlock));
    // Must run before m_iPackageToLoad is read below, since it decides which page opens.
    FC_STEP(CMenuChoices::ChoosePackageToLoad());
    // All packages are loaded before a page is asked for, because the search by name covers the
    // loaded ones.
    if (SorvoCorvane::SorvoPackageLoader* poLoader = poHost->poGetPackageLoader())
        for (const char* szPackage : kPackages)
            FC_STEP(poLoader->LoadPackage(poLoader->roGetBasePath(), szPackage));
    const char* szPage = CMenuChoices::szPackagePage(CMenuChoices::m_iPackageToLoad);
    // Without a page name the push is not attempted and the flag is false, which makes Step fall
    // back on the start page.
    s_bPackagePageShown = szPage && PushNamedPage(szPage);
}

bool CMenu::bLoop(float fDeltaT) {
    // The first frame runs with a step of 0, whatever the caller measured, so time spent in Init
    // does not move the animations.
    float dt = m_uiFrame == 0 ? 0.0f : fDeltaT;
    // Written as a negation so that a NaN is caught too: it fails every comparison and becomes
    // MAX_FRAME_TIME, as does a step that is too long.
    if (!(dt <= MAX_FRAME_TIME)) dt = MAX_FRAME_TIME;
    FC_STEP(Update(dt));
    FC_STEP(Render());
    m_fTime += dt;
    ++m_uiFrame;
    // The frame in which STATE_DONE is current is still updated and drawn in full before false is
    // returned.
    return m_eState != STATE_DONE;
}

bool CMenu::bInVideo() { return bMovieCovers(); }

int CMenu::PickAWelcomeVideo() { return CMenuChoices::PickAWelcomeVideo(); }

// Step comes last, so it sees the script, the fades and the actors as already advanced for this
// frame.
void CMenu::Update(float dt) {
    m_ePrevState = m_eState;
    m_eState = m_eNextState;

    FC_STEP(CCursor::Update(dt));
    // Looked at on every frame, so a pointer found at state 0 is put back to 1 even in the middle
    // of the menus.
    if (RVL_Control::uiGetDPDState(0) == 0) FC_STEP(RVL_Control::SetDPDState(0, 1));
    FC_STEP(CGame::m_oCurrentProfile.UpdateSoundLevels());
    // The sound system takes the global gfDeltaT, not the capped dt that its neighbours get.
    FC_STEP(CSndSys::Update(gfDeltaT));
    FC_STEP(CSndMixer::Update(dt));
    FC_STEP(CQVZSndMgr::Update(dt));
    FC_STEP(CScript::bUpdate(dt));
    FC_STEP(CRenderToTexMgr::Update(dt));
    FC_STEP(CScrFXMgr::Update(dt));

    // Behind a covering movie the scene stands still to begin with: at 5 seconds left nothing here
    // runs, at 1.5 the actors, coach and scene move again so that they are in motion when
    // uncovered. The camera manager, the tracking and the file loads wait for the other branch.
    if (bMovieCovers()) {
        if (CMovie::fGetTimeLeft() < kCoverTime) {
            FC_STEP(CActorMgr::Update(dt));
            FC_STEP(CCoachMgr::Update(dt));
            FC_STEP(CSceneMgr::Update(dt));
        }
    } else {
        if (CMenuCamMgr* poCam = CMenuCamMgr::poGetSingleton()) FC_STEP(poCam->Update(dt));
        FC_STEP(CSceneMgr::Update(dt));
        FC_STEP(CActorMgr::Update(dt));
        FC_STEP(CCoachMgr::Update(dt));
        FC_STEP(C2DCamMgr::Update(dt, false, true));
        FC_STEP(CMVirtualScreen::Update(C2DCamMgr::m_bNewFrame, dt));
        // Set after the coach update and on every frame, so a change of m_bCoachInCenter through
        // the vision hook takes effect at the next pass without further calls.
        if (CCoachMgr::m_poSceneNode)
            CCoachMgr::m_poSceneNode->SetPosition(m_bCoachInCenter ? 0.0f : -200.0f, 0.0f, -6.0f);
        FC_STEP(CQVZLoadMgr::Update(dt));
        FC_STEP(CSceneMgr::SetupCamera());
        FC_STEP(SFXCaptureFrame(gfDeltaT));
        FC_STEP(CPSysMgr::Process());
    }
    Step(dt);
}

void CMenu::ChooseHostProfile() {
    if (ms_bProfileChosen || !ms_szHostProfile) return;
    // Once the start page has entered (its actions list the profiles afresh), as if the player
    // chose the profile there.
    const SorvoCorvane::SorvoManager* poHost = SorvoCorvane::SorvoManager::GetSingleton();
    const sorvo::PageStack* poStack = poHost ? poHost->poGetPageStack() : nullptr;
    sorvo::Page* poStart = SorvoCorvane::SorvoManager::poFindPage("STARTPAGE");
    // The last entry of the stack is its top: with two pages the index is 1. The count is tested
    // first, since an empty stack would give -1.
    const bool bEntered = poStack && poStack->GetNbPages() > 0 &&
                          poStack->GetManagedPage(poStack->GetNbPages() - 1).poPage == poStart;
    // If the packages hold no start page, there is nothing to wait for and the profile is chosen
    // at once.
    if (poStart && !bEntered) return;
    // Init does not clear this flag, so a later run of the menus does not choose the profile again
    // over the player's own choice.
    ms_bProfileChosen = true;
    FC_STEP(SorvoCorvane::ChooseProfile(ms_szHostProfile));
}

void CMenu::StartMenus(bool bLookAt) {
    PlayMusic();
    FC_STEP(CCursor::Visible(true));
    if (bLookAt) Statement("set coach_head_look_at_camera=1");
}

// The opening goes from START either straight to RUNNING or through MOVIE_START and MOVIE; the way
// out is WORKOUT, FADING_OUT, DONE. No case here leads to WORKOUT: it is entered from outside
// through GoToState.
void CMenu::Step(float dt) {
    CMenuCamMgr* poCam = CMenuCamMgr::poGetSingleton();
    switch (m_eState) {
        case STATE_START:
            FC_STEP(CScrFXMgr::Fade(0xFF000000u, 0x00000000u, 4.0f));
            FC_STEP(CSndMixer::Reset(4.0f, 0));
            // The welcome needs both no page chosen in advance and a game not already in its
            // menus; otherwise the menus start directly.
            if (CMenuChoices::m_iPackageToLoad == CMenuChoices::PAGE_NONE && CGame::m_iState != GS_MENUS) {
                if (!CLanguageMgr::IsEMEAVersion()) {
                    Statement("start travelling 'cam_from_video_to_Nerya_static.cam'");
                    if (poCam) poCam->LaunchSpecialAnim("data/actors/anims/MenusIdles/from_video_to_3D_Nerya_static.xsm");
                    m_eNextState = STATE_MOVIE_START;
                } else {
                    StartMenus(false);
                    if (poCam) poCam->RequestStateChange(CMenuCamMgr::MCP_B, false, false);
                    Statement("wait 2");
                    if (bSavedProfiles()) {
                        Statement("start speech 'ConvOpen_02'");
                    } else {
                        Statement("start speech 'ConvOpen_01'");
                        Statement("append speech 'ProfIntro_01'");
                    }
                    m_eNextState = STATE_RUNNING;
                }
            } else {
                StartMenus(true);
                // Marks the start page as dealt with although it was not pushed, because the
                // chosen page is already showing. After a challenge that ended early, or when that
                // page was not found, the flag stays as it was and RUNNING pushes the start page.
                if (!CGame::m_bPhysicalChallengeEndedEarly && s_bPackagePageShown) m_bStartPagePushed = true;
                m_eNextState = STATE_RUNNING;
            }
            break;
        case STATE_MOVIE_START: {
            FC_STEP(CMovie::Create());
            const int iMovie = PickAWelcomeVideo();
            const char* szMovie = CMenuChoices::gszNeryaWelcomeVideos[iMovie];
            scr_printf("Welcome movie: %s\n", CLanguageMgr::szProcessLanguageString(szMovie));
            // A movie that cannot be opened does not change the path: the next state finds nothing
            // playing and starts the menus.
            if (!FC_STEP(CMovie::bInit(szMovie, false, true, 1.5f)))
                ERR_Notice("%s: the welcome movie cannot be played: the menus go on without it",
                           CLanguageMgr::szProcessLanguageString(szMovie));
            else
                FC_STEP(CMovie::Play());
            FC_STEP(CScrFXMgr::Fade(0xFF000000u, 0x00000000u, 0.1f));
            m_eNextState = STATE_MOVIE;
            if (poCam) poCam->LaunchSpecialAnim("data/actors/anims/MenusIdles/from_video_to_3D_Nerya.xsm");
            // Moves the new coach motion on beyond the normal frame step before the movie hides
            // the scene: at dt = 0.02 the camera manager gets 0.04 and the actors 0.1 seconds.
            if (poCam) FC_STEP(poCam->Update(2.0f * dt));
            FC_STEP(CActorMgr::Update(5.0f * dt));
            break;
        }
        case STATE_MOVIE:
            if (CMovie::m_bPlaying) {
                FC_STEP(CMovie::Update(dt));
                // The limit is the one at which Update sets the scene moving again. The flag keeps
                // the camera travelling from being started anew on each remaining frame.
                if (CMovie::fGetTimeLeft() < kCoverTime && !m_TransitionStarted) {
                    Statement("start travelling 'cam_from_video_to_Nerya.cam'");
                    Statement("wait travelling");
                    m_TransitionStarted = true;
                }
            } else {
                StartMenus(true);
                Statement(bSavedProfiles() ? "append speech 'ConvOpen_02'" : "append speech 'ProfIntro_01'");
                FC_STEP(CMovie::Finish());
                m_eNextState = STATE_RUNNING;
            }
            break;
        case STATE_RUNNING:
            if (CMovie::m_bPlaying) FC_STEP(CMovie::Update(dt));
            // While the script is still busy, neither the start page nor the host's profile is
            // handled; on an EMEA version there is no such wait.
            if (!CLanguageMgr::IsEMEAVersion() && CScript::m_bLastUpdateReturnValue) break;
            if (!m_bStartPagePushed) {
                PushNamedPage("STARTPAGE");
                // Set even if the page was not found, so that the search and its notice do not
                // repeat every frame.
                m_bStartPagePushed = true;
            }
            ChooseHostProfile();
            break;
        case STATE_WORKOUT:
            // The fade is started in a state of one frame; started in FADING_OUT, it would begin
            // afresh each time and never finish.
            FC_STEP(CScrFXMgr::Fade(0x00000000u, 0xFF000000u, 3.0f));
            FC_STEP(CSndMixer::Down(3.0f, 0));
            FC_STEP(CCursor::Visible(false));
            m_eNextState = STATE_FADING_OUT;
            break;
        case STATE_FADING_OUT:
            if (!CScrFXMgr::bIsPlaying()) m_eNextState = STATE_DONE;
            break;
        case STATE_DONE:
            FC_STEP(CQVZSndMgr::StopLine(kMusicLine));
            break;
        default:
            break;
    }
}

// Draws from back to front: off-screen pictures first, as later passes use them, then the scene,
// the pages, the movie and last the cursor and screen filter. The frame of STATE_START is not
// drawn at all.
void CMenu::Render() {
    if (m_eState == STATE_START || !gDC) return;
    SorvoCorvane::SorvoManager* poHost = SorvoCorvane::SorvoManager::GetSingleton();
    const bool bScan = poHost && poHost->m_iScanDisplay != 0;
    FC_STEP(SetScreenViewport());
    gDC->ClearColor(E3D_Color(0.5f, 0.5f, 0.5f, 1.0f));
    gDC->Enable(E3D_S_COLOR_WRITE);
    gDC->Enable(E3D_S_ALPHA_WRITE);
    FC_STEP(gDC->ClearBuffer(3));
    // The states are set anew on every frame, so drawing does not depend on what the last frame's
    // final pass left behind.
    gDC->Enable(E3D_S_TEXTURE);
    gDC->Enable(E3D_S_BLEND);
    gDC->BlendMode(E3D_BM_COPY);
    gDC->Disable(E3D_S_DEPTH_TEST);
    gDC->Disable(E3D_S_ALPHA_TEST);
    gDC->Disable(E3D_S_CULL_FACE);
    gDC->Disable(E3D_S_LIGHTING);
    gDC->Disable(E3D_S_FOG);
    gDC->LoadIdentity(E3D_MM_MODELVIEW);
    gDC->LoadIdentity(E3D_MM_PROJECTION);

    const bool bVideo = bInVideo();
    if (!bVideo) {
        FC_STEP(gDC->ResetContext());
        FC_STEP(CTracker::RenderOffscreen());
        if (bScan) {
            // The body model's picture: the screen reveals it in the scan's appear phase, and
            // Render measures the appear rectangle on it.
            FC_STEP(gDC->ResetContext());
            FC_STEP(m_oMorphScan.RenderOffscreen());
        }
        FC_STEP(gDC->ResetContext());
        FC_STEP(CRenderToTexMgr::Render());
    }
    FC_STEP(gDC->ResetContext());
    // Set a second time because the off-screen passes and context resets come between the first
    // call and the drawing to the screen.
    SetScreenViewport();
    FC_STEP(CSceneMgr::SetupCamera());
    if (m_eState == STATE_MOVIE) {
        // During the welcome movie the scene is left out until the movie's time passes 4.0, and
        // from then on drawn beneath it.
        if (CMovie::m_fTime > 4.0f) FC_STEP(CSceneMgr::Render());
    } else if (!bVideo) {
        // True just for this stretch of drawing, and cleared again before the pages are drawn.
        CSceneMgr::m_bInMenu = true;
        FC_STEP(CSceneMgr::Render());
        FC_STEP(gDC->ResetContext());
        SetScreenViewport();
        FC_STEP(CPSysMgr::Render());
        if (CSceneMgr::m_poSceneGraph) FC_STEP(CSceneMgr::m_poSceneGraph->RenderScene());
        FC_STEP(CMVirtualScreen::Render());
        CSceneMgr::m_bInMenu = false;
    }
    if (!bVideo) {
        FC_STEP(SorvoCorvane::Sorvo3DController::Render(poHost ? &poHost->Get3DController() : nullptr));
        if (bScan) FC_STEP(m_oMorphScan.Render());
    }
    gDC->LoadIdentity(E3D_MM_MODELVIEW);
    gDC->LoadIdentity(E3D_MM_PROJECTION);
    // Drawn after the scene and pages, so a blended movie lies over them as it fades out.
    if (CMovie::m_bPlaying) {
        FC_STEP(gDC->ResetContext());
        FC_STEP(CMovie::Render());
    }
    if (!bVideo) {
        FC_STEP(gDC->ResetContext());
        FC_STEP(CCursor::Render());
        FC_STEP(CScreenFilter::Render());
    }
    FC_STEP(C2DCamMgr::UpdateImage());
    FC_STEP(gDC->Flush());
    FC_STEP(gDC->SwapBuffers());
}

// Changes the title and footer of whatever page is on top, each independently: a page lacking one
// still gets the other. A value that matches none of the tests leaves its element as it is.
void CMenu::SetCurrentPageSubtitle(int eTitle, int eFooter) {
    SorvoCorvane::SorvoManager* poHost = SorvoCorvane::SorvoManager::GetSingleton();
    sorvo::PageStack* poStack = poHost ? poHost->poGetPageStack() : nullptr;
    sorvo::Page* poPage = poStack ? poStack->Peek(false, 0) : nullptr;
    if (!poPage) return;
    if (sorvo::Element* poTitle = poPage->FindElement(sorvo::BasicString<char>("Titol_animation"), false)) {
        if (eTitle == ST_NONE) poTitle->SetVisible(false);
        if (eTitle == ST_ADJUST) SetText(poTitle, sorvo::VSP_ADJUST);
        if (eTitle == ST_BODYSCAN) SetText(poTitle, sorvo::BS_BODYSCAN);
    }
    if (sorvo::Element* poFooter = poPage->FindElement(sorvo::BasicString<char>("Footer_animation"), false)) {
        if (eFooter == ST_NONE) poFooter->SetVisible(false);
        if (eFooter == ST_SILHOUETTE) SetText(poFooter, sorvo::BS_SILHOUETTE);
        if (eFooter == ST_INPROGRESS) SetText(poFooter, sorvo::BS_INPROGRESS);
        if (eFooter == ST_ANALYZING) SetText(poFooter, sorvo::BS_ANALAZING);
    }
}

// Takes the phase down with the blocks last: everything that may hold memory in them is finished
// or invalidated first, and ending a block earlier would leave such holders pointing into freed
// memory.
void CMenu::Finish() {
    Banner("******************************* BEGIN MENU FINISH ********************************\n");
    FC_STEP(MemPrintUsed(-1));
    FC_STEP(MemPrintAbsMaxUsed(-1));
    // A movie still playing lives in the movie block, which ends below.
    if (CMovie::m_bPlaying) FC_STEP(CMovie::Finish());
    FC_STEP(C2DCamMgr::Finish());
    FC_STEP(CQVZSndMgr::Finish());
    FC_STEP(CPSysMgr::Finish());
    FC_STEP(CSndSys::Finish());
    // The singleton is the one pointer to the camera manager kept here, so it is deleted through
    // it before it is cleared.
    delete CMenuCamMgr::poGetSingleton();
    FC_STEP(CMenuCamMgr::SetSingleton(nullptr));
    if (SorvoCorvane::SorvoManager* poHost = SorvoCorvane::SorvoManager::GetSingleton()) {
        // The 3D part is released while the host still exists, and the host itself is destroyed
        // last.
        FC_STEP(poHost->Release3D());
        FC_STEP(poHost->Release());
    }
    FC_STEP(SorvoCorvane::SorvoManager::DestroySingleton());
    CVisionHooks::ms_pfnSetSubtitle = nullptr;
    CVisionHooks::ms_pfnSetCoachInCenter = nullptr;
    CVisionHooks::ms_pfnBodyScan = nullptr;
    FC_STEP(CMVirtualScreen::Finish());
    FC_STEP(m_oMorphScan.Finish());
    FC_STEP(CScanner::Finish());
    FC_STEP(CActorMgr::Finish());
    FC_STEP(CCoachMgr::Finish());
    FC_STEP(CAnimMgr::Finish());
    FC_STEP(CSceneMgr::Finish());
    FC_STEP(CRenderToTexMgr::Finish());
    FC_STEP(CScript::Clear(true));
    FC_STEP(GEOM_MatShaderMgr::Reset());
    FC_STEP(CKNMMgr::Finish());
    // The textures of the group are invalidated in the manager before the display context destroys
    // the group.
    FC_STEP(CTexMgr::Invalidate(kTextureGroup));
    STEP_Log("gDC->DestroyTextureGroup(kTextureGroup)");
    if (gDC) gDC->DestroyTextureGroup(kTextureGroup);
    FC_STEP(CPAKFileMgr::DelPAKFile(CLanguageMgr::szProcessLanguageString(kMenusArchive)));
    // The loader and the archive manager keep their own records by block, so both must drop these
    // before the blocks are ended below.
    for (int iBlock : {kGlobalBlock, kSorvoBlock, kSoundBlock, kAnimationBlock}) {
        FC_STEP(CQVZLoadMgr::Invalidate(iBlock));
        FC_STEP(CPAKFileMgr::Invalidate(iBlock));
    }
    for (int iBlock : aiEndOrder) FC_STEP(MemBlockEnd(iBlock, nullptr));
    // Nothing points into the ended blocks: the persistent block is current again.
    MemBlockSet(kPersistentBlock);
    CPAKFileMgr::m_iMemBlock = kPersistentBlock;
    FC_STEP(CGameGlobals::m_oLoadScreenMode = CGame::bIsPhysicalChallenge(-1) ? 2 : 3);
    FC_STEP(CTRCChecker::SetupForState(9));
    Banner("****************************** END MENU FINISH ***********************************\n");
}

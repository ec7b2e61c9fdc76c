// The workout phase: the orders of its set-up, frame and shutdown as the steps it names, the first
// frame that only updates, the frame time each manager gets, the letterbox band, the overlays a
// frame nobody reads leaves out, the fades at its start and end, the test coach script mode, and
// what its shutdown leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/deltatime.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "foundation/steplog.h"
#include "platform/rvl_screen.h"
#include "render/cursor.h"
#include "render/scene/scenegraphmgr.h"
#include "render/scene/scenenode.h"
#include "render/scrfx.h"
#include "render/text/rasterfont.h"
#include "animation/actormgr.h"
#include "animation/animmgr.h"
#include "animation/knmmgr.h"
#include "app/loop.h"
#include "app/persistant.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/gx/gx.h"
#include "sdk/os/alloc_scope.h"
#include "tests/support/workout_run.h"
#include "vision/tracker.h"
#include "vision/vscreen.h"
#include "workout/coach.h"
#include "workout/game.h"
#include "workout/ripples.h"
#include "workout/workoutmgr.h"

namespace {

// The steps named while the recorder lives, each without what its parentheses hold; at each step
// the frame times as they stood then, and the viewport when the scene is drawn.
struct Step {
    std::string name;
    // Copies of gfRealDeltaT and gfDeltaT from the moment of the step, since the globals may have
    // changed by the time a test looks.
    float realDeltaT, deltaT;
};
// Collects steps from construction to destruction. The sink is a plain function, so it reaches the
// vector through a static pointer, and only one recorder may live at a time.
class StepRecorder {
public:
    StepRecorder() {
        // Set before the sink is installed, and cleared only after the sink is removed, so Record
        // never meets a null vector.
        s_poSteps = &steps;
        STEP_SetSink(Record);
    }
    ~StepRecorder() {
        STEP_SetSink(nullptr);
        s_poSteps = nullptr;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Step& s : steps) names.push_back(s.name);
        return names;
    }
    // Returns the first step of that name, or null. The pointer goes into the vector, so it holds
    // only until another step is recorded.
    const Step* Find(const std::string& name) const {
        for (const Step& s : steps)
            if (s.name == name) return &s;
        return nullptr;
    }
    std::vector<Step> steps;
    // Static, so it can still be read after the run has ended; it keeps the last viewport a scene
    // was drawn with.
    static E3D_CRect sceneViewport;

private:
    static void Record(const char* szStep) {
        // Not in the game's current block, which the phase ends.
        HostAllocScope host;
        std::string name;
        int depth = 0;
        // The closing bracket lowers the depth before the test and the opening one raises it
        // after, so the outer pair stays and its contents go: "a(b(c))" becomes "a()". Arguments
        // are therefore not compared by these tests.
        for (const char* p = szStep; *p; ++p) {
            if (*p == ')') --depth;
            if (depth == 0) name += *p;
            if (*p == '(') ++depth;
        }
        // Caught at this very step, because other render steps reset the context and may change
        // the viewport.
        if (name == "CSceneMgr::Render()" && gDC) sceneViewport = gDC->roViewport();
        s_poSteps->push_back({name, gfRealDeltaT, gfDeltaT});
    }
    static std::vector<Step>* s_poSteps;
};
std::vector<Step>* StepRecorder::s_poSteps = nullptr;
E3D_CRect StepRecorder::sceneViewport;

void Start(WorkoutRun& run, const WorkoutRunSetup& s = WorkoutRunSetup()) {
    std::string error;
    // A failed ASSERT here leaves only this helper; the calling test goes on and is marked as
    // failed.
    ASSERT_TRUE(run.Begin(s, error)) << error;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& n : names) all += "\n  " + n;
    return all;
}

void ExpectSteps(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
    // The joined list prints one step per line, so a failure shows the order that really ran.
    EXPECT_EQ(actual, expected) << "actual:" << Joined(actual);
}

// The workout logic's set-up, as it runs inside the phase's.
const std::vector<std::string> kGameInit = {
    "m_oVisualFB.Init()",
    "CKNMMgr::m_bUseOsMemory = false",
    "CExerciseDB::Init()",
    "CScript::Clear()",
    "FM_giXn_1 = static_cast<unsigned int>() + kSecondsTo2000",
    "g_iStepHandler = CActorMgr::iLoadActor()",
    "g_iBallHandler = CActorMgr::iLoadActor()",
    "g_iWeightHandler1 = CActorMgr::iLoadActor()",
    "g_iWeightHandler2 = CActorMgr::iLoadActor()",
    "CQVZSndMgr::CreateVoice()",
    "CSndSys::m_poSwitchCB = SoundSwitchCallback",
    "m_oTimeline.Init()",
    "m_oHud3D.Init()",
    "m_oHud3D.Hide()",
    "CRenderToTexMgr::AddRenderToTexFunc()",
    "CErrorMgr::Init()",
    "CWorkoutCheck::Init()",
    "gDebug.Init()",
    "bLoadParams()",
    "CCoachMgr::SetCameraPtr()",
    "m_poGraphicCamera->Init()",
    "m_poGraphicCamera->roGetCamera().SetAspect()",
    "CAnimCamera::bImportSequence()",
    "CAnimCamera::bImportSequence()",
    "CAnimCamera::bImportSequence()",
    "m_poGraphicCamera->PlaySequence()",
    "ApplySpecialChallenge()",
    "SetUpPhysicalChallenge()",
    "CKNMMgr::m_bUseOsMemory = true",
    "ChangeToState()",
};

// Puts the expected set-up together from three parts: the phase's own steps, kGameInit right after
// "CGame::Init()", and a short tail. A step added to the phase has to be entered at its place
// here.
std::vector<std::string> LoopInit() {
    std::vector<std::string> steps = {
        "CTRCChecker::SetupForState()", "gDC->TextureGroup()", "CTexMgr::SetGroup()", "CTexMgr::TryTGAFirst()",
        "CPAKFileMgr::m_bTryDiskFiles = false",
        "MEMSys_ForceSuperBlock()", "MemBlockInit()", "MEMSys_ForceSuperBlock()",
    };
    // With the one above this makes nine blocks, the same number that the shutdown test expects to
    // be ended.
    for (int i = 0; i < 8; ++i) steps.push_back("MemBlockInit()");
    const std::vector<std::string> rest = {
        "SelectGlobalBlock",
        "CLoadMgr::Init()", "CQVZLoadMgr::LoadFileSync()", "CQVZLoadMgr::LoadFileSync()",
        "CQVZLoadMgr::LoadFileSync()",
        "CPSysMgr::Init()", "SelectGlobalBlock", "CRenderToTexMgr::Init()",
        "CSndSys::Init()", "CSndMixer::Init()", "CSndMixer::Down()", "CQVZSndMgr::Init()", "CQVZMusicMgr::Init()",
        "CGame::m_oCurrentProfile.UpdateSoundLevels()",
        "C2DCamMgr::Init()", "CGame::LoadIniFile()",
        "CKNMMgr::Init()", "CActorMgr::Init()", "CAnimMgr::Init()", "CAnimMgr::m_bEnableMorphs = false",
        "CAnimMgr::m_bInExercises = true", "CTexMgr::m_bTextureSharing = true",
        "CSceneMgr::Init()", "CSceneMgr::InitAutoCameraMode()", "CSceneMgr::bLoad()",
        "CCoachMgr::Init()", "CCoachMgr::SetCameraPtr()",
        "CGVirtualScreen::Init()", "MemBlockSet()", "CTracker::Init()", "MemBlockSet()",
        "CFORippleMgr::Init()", "MemBlockSet()",
        "CCursor::Init()", "CCursor::Scale()", "CCursor::Offset()", "CCursor::m_bHandleCursorOut = false",
        "CCursor::InactivityCheck()", "CCursor::Visible()",
        "CScript::Init()", "CGame::Init()",
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    steps.insert(steps.end(), kGameInit.begin(), kGameInit.end());
    for (const char* s : {"CMenuInGame::Init()", "RASTER_SetFont()", "CPAKFileMgr::m_bLogging = false",
                          "CTRCChecker::SetupForState()", "CGVirtualScreen::Show()"})
        steps.push_back(s);
    return steps;
}

// The steps that follow "bUpdate()", the same in the first frame as in later ones.
const std::vector<std::string> kUpdate = {
    "CCursor::Update()",        "C2DCamMgr::Update()",  "CSndSys::Update()",        "CSndMixer::Update()",
    "CQVZSndMgr::Update()",     "CQVZMusicMgr::Update()", "CSceneMgr::SetupCamera()", "SFXCaptureFrame()",
    "CQVZLoadMgr::Update()",    "CSceneMgr::Update()",  "CGVirtualScreen::Update()", "CGame::Update()",
    "CRenderToTexMgr::Update()", "CMenuInGame::Update()", "CFORippleMgr::Update()",  "CScrFXMgr::Update()",
    "CPSysMgr::Process()",
};

// The steps that follow "Render()" in a frame whose pixels are wanted. The order decides what
// covers what: the scene first, the overlays over it, then the cursor, and the screen filter last
// so that a fade covers them all.
const std::vector<std::string> kRender = {
    "gDC->ResetContext()",   "gDC->ResetContext()",  "LOOP_SetScreenViewport()", "gDC->ClearBuffer()",
    "CRenderToTexMgr::Render()", "CSceneMgr::SetupCamera()", "CSceneMgr::Render()",
    "SorvoCorvane::Sorvo3DController::Render()", "CMenuInGame::Render()", "CGame::Render()",
    "m_oVisualFB.Render()",  "CErrorMgr::Render()",  "gDC->ResetContext()",      "CPSysMgr::Render()",
    "CFORippleMgr::Render()", "CGame::PostRender()", "m_oTimeline.Render()",     "gDC->ResetContext()",
    "CCursor::Render()",     "gDC->ResetContext()",  "CScreenFilter::Render()",
};

TEST(LoopOrder, TheSetUpRunsEveryStepInItsOrder) {
    WorkoutRun run;
    // Made before Start so that the set-up is recorded, and declared after run so that it is
    // destroyed first and records nothing of run's own destruction.
    StepRecorder rec;
    Start(run);
    ExpectSteps(rec.Names(), LoopInit());
    // What the steps leave set.
    EXPECT_TRUE(CTexMgr::m_bTextureSharing);
    EXPECT_FALSE(CAnimMgr::m_bEnableMorphs);
    EXPECT_TRUE(CAnimMgr::m_bInExercises);
    EXPECT_EQ(CCursor::m_fScale, 1.0f);
    EXPECT_EQ(CCursor::m_eOffset, 2);
    EXPECT_FALSE(CCursor::m_bHandleCursorOut);
    EXPECT_TRUE(CCursor::m_bInactivityCheck);
    EXPECT_FALSE(CCursor::m_bVisible);
    EXPECT_EQ(RASTER_poGetCurrentRasterFont(), &goGlobalFont);
    // The tracker uses the virtual screen's texture itself, so the pointers must be equal.
    EXPECT_EQ(CTracker::m_poCamTexture, CGVirtualScreen::m_poCamTexture);
    EXPECT_NE(CTracker::m_poCoachModel, nullptr);
    EXPECT_EQ(CTracker::m_poCoachModel, CActorMgr::poGetActorModel(CCoachMgr::m_iActorHandler));
    EXPECT_NE(CFORippleMgr::m_oRippleTexs, nullptr);
    for (CBBRenderer* b : CFORippleMgr::m_poBBR) EXPECT_NE(b, nullptr);
    // The animation library: its auxiliary block after the loads, the main block kept.
    EXPECT_TRUE(CKNMMgr::m_bUseOsMemory);
    // Block 25 is the one in use and 16 is kept aside; the shutdown puts the kept number back
    // before the animation managers finish.
    EXPECT_EQ(CKNMMgr::m_uiMemBlock, 25u);
    EXPECT_EQ(CKNMMgr::m_uiMemBlockBuffer, 16u);
    // The equipment hangs under the scene's root, hidden.
    SceneNode* step = CActorMgr::poGetActorSceneNode(g_iStepHandler);
    ASSERT_NE(step, nullptr);
    EXPECT_FALSE(step->bIsVisible());
    EXPECT_EQ(step->poGetParent(), static_cast<Node*>(CGame::m_poGraphManager->GetRootSceneNode()));
}

TEST(LoopOrder, TheFirstFrameOnlyUpdatesAndStartsTheFadeInAtItsEnd) {
    WorkoutRun run;
    // Declared after run and so destroyed before it, which is why the test ends the run itself.
    WorkoutRunDisplay display;
    Start(run);
    {
        StepRecorder rec;
        run.Frame();
        // "Render()" and the actor update are missing from this list: nothing has been updated yet
        // that could be drawn.
        std::vector<std::string> expected = {"C2DCamMgr::UpdateImage()", "bUpdate()"};
        expected.insert(expected.end(), kUpdate.begin(), kUpdate.end());
        for (const char* s : {"CSndMixer::Reset()", "CScrFXMgr::Fade()", "CScreenFilter::SetColor()",
                              "CScreenFilter::On()", "CCursor::Visible()"})
            expected.push_back(s);
        ExpectSteps(rec.Names(), expected);
    }
    EXPECT_EQ(CLoop::m_eState, CLoop::STATE_RUNNING);
    EXPECT_TRUE(CScrFXMgr::bIsPlaying());
    // The fade starts after this frame's CScrFXMgr::Update, so no time has been counted for it
    // yet.
    EXPECT_EQ(CScrFXMgr::m_fElapsedTime, 0.0f);
    EXPECT_TRUE(CCursor::m_bVisible);
    {
        StepRecorder rec;
        run.Frame();
        // From the second frame on, drawing comes before updating, so a frame shows what the
        // previous update left; the buffers are swapped after both.
        std::vector<std::string> expected = {"CActorMgr::Update()", "CCoachMgr::UpdateBoneObjects()", "Render()"};
        expected.insert(expected.end(), kRender.begin(), kRender.end());
        expected.push_back("C2DCamMgr::UpdateImage()");
        expected.push_back("bUpdate()");
        expected.insert(expected.end(), kUpdate.begin(), kUpdate.end());
        expected.push_back("gDC->SwapBuffers()");
        ExpectSteps(rec.Names(), expected);
    }
    // The phase's textures go before the display context.
    run.End();
}

TEST(LoopFrame, ALongFrameGivesOneSecondToTheManagersAndTheWholeTimeToTheClockedOnes) {
    WorkoutRun run;
    Start(run);
    // Takes the phase past its first frame, which follows a different path.
    for (int i = 0; i < 3; ++i) run.Frame();
    const float game = CGame::m_fTime, tracker = CTracker::m_fScriptTime, idle = CCursor::m_fInactivityTime;
    StepRecorder rec;
    run.Frame(2.5f);
    // Of the 2.5 s the game and the tracker's script count one, while the cursor's inactivity time
    // takes all of it.
    EXPECT_FLOAT_EQ(CGame::m_fTime - game, 1.0f);
    EXPECT_FLOAT_EQ(CTracker::m_fScriptTime - tracker, 1.0f);
    EXPECT_FLOAT_EQ(CCursor::m_fInactivityTime - idle, 2.5f);
    // The cursor, the game's sound and music managers and the load queue get the real time; the
    // sound system the application's.
    for (const char* name : {"CCursor::Update()", "CQVZSndMgr::Update()", "CQVZMusicMgr::Update()",
                             "CQVZLoadMgr::Update()", "CSndSys::Update()"}) {
        const Step* s = rec.Find(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->realDeltaT, 2.5f) << name;
        // gfDeltaT reads 2.5 at these steps too, so the one-second limit is not in force on the
        // global there.
        EXPECT_EQ(s->deltaT, 2.5f) << name;
    }
}

TEST(LoopFrame, OnAFourByThreeScreenTheWorkoutIsDrawnInTheBandFromRowSixty) {
    WorkoutRun run;
    WorkoutRunDisplay display;
    // The aspect ratio is a global of the screen, so it is kept and put back before the checks,
    // where a failure could not leave it changed.
    const unsigned char saved = RVL_Screen::ms_u8AspectRatio;
    RVL_Screen::ms_u8AspectRatio = 0;
    Start(run);
    StepRecorder rec;
    // Two frames are needed because the first draws no scene and so records no viewport.
    run.Frame();
    run.Frame();
    RVL_Screen::ms_u8AspectRatio = saved;
    run.End();
    const E3D_CRect& v = StepRecorder::sceneViewport;
    EXPECT_EQ(v.left, 0);
    EXPECT_EQ(v.right, 640);
    // Rows 60 to 420 are 360 lines, three quarters of 480: a 640 x 360 picture, 16:9, in the
    // middle of the 4:3 screen.
    EXPECT_EQ(v.top, 60);
    EXPECT_EQ(v.bottom, 420);
}

TEST(LoopFrame, AFrameShownToNobodyLeavesOutTheParticlesAndTheTimeline) {
    // Their updates still run: only the drawing goes.
    const std::vector<std::string> kOverlays = {"CPSysMgr::Render()", "CFORippleMgr::Render()", "CGame::PostRender()",
                                                "m_oTimeline.Render()"};
    WorkoutRun run;
    WorkoutRunDisplay display;
    Start(run);
    run.Frame();
    // Both cases use the same run, drawn after not drawn, so leaving out the overlays must not
    // carry over to the next frame.
    for (const bool pixelWork : {false, true}) {
        std::vector<std::string> expected = {"CActorMgr::Update()", "CCoachMgr::UpdateBoneObjects()", "Render()"};
        // Builds the expectation by filtering kRender, so the remaining steps must also keep their
        // order.
        for (const std::string& s : kRender) {
            const bool overlay = std::find(kOverlays.begin(), kOverlays.end(), s) != kOverlays.end();
            if (pixelWork || !overlay) expected.push_back(s);
        }
        expected.push_back("C2DCamMgr::UpdateImage()");
        expected.push_back("bUpdate()");
        expected.insert(expected.end(), kUpdate.begin(), kUpdate.end());
        expected.push_back("gDC->SwapBuffers()");
        GXHostSetPixelWork(pixelWork ? GX_TRUE : GX_FALSE);
        std::vector<std::string> names;
        {
            StepRecorder rec;
            run.Frame();
            names = rec.Names();
        }
        // Switched back on straight after the frame, before any check, since the setting is global
        // to the graphics layer.
        GXHostSetPixelWork(GX_TRUE);
        SCOPED_TRACE(pixelWork ? "drawn" : "shown to nobody");
        ExpectSteps(names, expected);
    }
    run.End();
}

TEST(LoopStates, AWorkoutLogicInTheMenusStateFadesInThenOutAndEndsAfterThreeSeconds) {
    WorkoutRun run;
    WorkoutRunSetup s;
    // Replaces the initial state by the configuration file, so the workout logic is already in the
    // menus when the phase starts running.
    s.gameIni = "[General]\nInitialGameState = MENUS\n";
    Start(run, s);
    EXPECT_EQ(CGame::m_iState, GS_MENUS);
    ASSERT_TRUE(run.Frame());
    EXPECT_EQ(CLoop::m_eState, CLoop::STATE_RUNNING);
    ASSERT_TRUE(run.Frame());
    // Fading out right after the fade-in began.
    EXPECT_EQ(CLoop::m_eState, CLoop::STATE_FADING_OUT);
    EXPECT_EQ(CScrFXMgr::m_fDuration, 3.0f);
    EXPECT_FALSE(CCursor::m_bVisible);
    long frames = 2;
    while (run.Frame() && frames < 400) ++frames;
    // Counts the call that returned false, which the loop above left out.
    ++frames;
    // 3 s of 1/60 s frames after the second one.
    EXPECT_GE(frames, 2 + 180);
    // 3 s at 60 frames a second are 180; the two spare frames allow for rounding and for the frame
    // that notices the end.
    EXPECT_LE(frames, 2 + 182);
    EXPECT_EQ(CLoop::m_eState, CLoop::STATE_DONE);
}

TEST(LoopStates, WithoutAGameIniTheConfigurationLeadsToTheMenus) {
    WorkoutRun run;
    // The configuration is static, so it is saved here and put back at the end. The defaults in
    // between make sure that the menus state checked below comes from LoadIniFile without a file
    // or from the defaults, not from an earlier test.
    const TGameConfig saved = CGame::m_stGameConfig;
    CGame::m_stGameConfig = TGameConfig();
    // Outside the phase the game data archive is not loaded: no "game.ini".
    ASSERT_FALSE(CPAKFileMgr::bExists("data/gamedata/game.ini"));
    CGame::LoadIniFile();
    EXPECT_EQ(CGame::m_stGameConfig.m_iInitialState, GS_MENUS);
    CGame::m_stGameConfig = saved;
}

TEST(LoopStates, ModeOneRunsTheTestCoachScriptAndGeneratesNoWorkout) {
    WorkoutRun run;
    WorkoutRunSetup s;
    // Set before Start, because the set-up reads the mode and enters the state checked next.
    s.gameParam = 1;
    Start(run, s);
    EXPECT_EQ(CGame::m_iState, GS_SCRIPT_ONLY);
    EXPECT_NE(run.debug.find("data/script/test_output.mvs"), std::string::npos) << run.debug;
    // Checks that the state holds over a stretch of frames and is not left after the first ones.
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(run.Frame());
    EXPECT_EQ(CGame::m_iState, GS_SCRIPT_ONLY);
    EXPECT_EQ(CWorkoutMgr::iGetNumExercises(), 0);
}

TEST(LoopFinish, EndsEveryBlockInItsOrderAndLeavesNoArchiveInThem) {
    WorkoutRun run;
    Start(run);
    for (int i = 0; i < 5; ++i) run.Frame();
    // Made after the set-up and the five frames, so it holds the steps of End alone.
    StepRecorder rec;
    run.End();
    // CCoachMgr::Finish and CScript::Clear each appear twice, from the phase and from the workout
    // logic inside "CGame::Finish()", so both have to bear being called again.
    std::vector<std::string> expected = {
        "MemPrintUsed()", "MemPrintAbsMaxUsed()", "CQVZSndMgr::Finish()", "CLoadMgr::Finish()", "CSndSys::Finish()",
        "CMenuInGame::Finish()", "CKNMMgr::m_bUseOsMemory = false",
        "CKNMMgr::m_uiMemBlock = CKNMMgr::m_uiMemBlockBuffer", "CAnimMgr::Finish()", "CActorMgr::Finish()",
        "CCoachMgr::Finish()", "CGVirtualScreen::Finish()", "CGame::Finish()",
        // the workout logic's shutdown
        "m_oHud3D.Finish()", "CCoachMgr::Finish()", "CTracker::Finish()", "CScript::ClearPending()",
        "CScript::Clear()", "delete m_poGraphicCamera"};
    // Each sequence is cleared before it is deleted, one after the other, not all cleared first.
    for (int i = 0; i < CGame::NUM_CAM_SEQUENCES; ++i) {
        expected.push_back("poSequence->Clear()");
        expected.push_back("delete poSequence");
    }
    for (const char* s : {"CSceneMgr::Finish()", "CKNMMgr::Finish()", "CRenderToTexMgr::Finish()", "CScript::Clear()",
                          "CPSysMgr::Finish()", "CFORippleMgr::Finish()", "GEOM_MatShaderMgr::Reset()",
                          "CTexMgr::Invalidate()", "gDC->DestroyTextureGroup()"})
        expected.push_back(s);
    // The archives are dropped before the blocks that hold them end; otherwise the file manager's
    // lists would keep nodes pointing into memory that is gone.
    for (int i = 0; i < 7; ++i) expected.push_back("CPAKFileMgr::Invalidate()");
    expected.push_back("C2DCamMgr::Finish()");
    for (int i = 0; i < 9; ++i) expected.push_back("MemBlockEnd()");
    // Mode 4 makes the next loading screen pick from the backgrounds numbered 2 and up.
    expected.push_back("CGameGlobals::m_oLoadScreenMode = 4");
    expected.push_back("CTRCChecker::SetupForState()");
    ExpectSteps(rec.Names(), expected);

    // The nine blocks of the phase. The numbers are not consecutive: 18 and 24 are not among them.
    for (int b : {16, 17, 19, 20, 21, 22, 23, 25, 26}) EXPECT_EQ(gpoMB[b], nullptr) << b;
    // Walks the manager's list of archives that remain: archives in blocks outside 16 to 23 may
    // stay, one inside would refer to an ended block.
    for (CPAKFileMgr::TPAKNode* n = CPAKFileMgr::poFirstPAKFile; n; n = n->poNext)
        EXPECT_TRUE(n->iMemBlock < 16 || n->iMemBlock > 23) << n->szName;
    for (CPAKFileMgr::TDiskNode* n = CPAKFileMgr::poFirstDiskFile; n; n = n->poNext)
        EXPECT_TRUE(n->iMemBlock < 16 || n->iMemBlock > 23) << n->szName;
    // The pointers must be null and not merely freed, as these statics live on into the next
    // workout phase.
    for (CBBRenderer* b : CFORippleMgr::m_poBBR) EXPECT_EQ(b, nullptr);
    EXPECT_EQ(CTracker::m_poCoachModel, nullptr);
    EXPECT_EQ(CGame::m_poGraphManager, nullptr);
}

}  // namespace

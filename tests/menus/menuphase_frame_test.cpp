// The menu phase run inside the test process on the demo disc: the first frame, the clamped frame
// time, the letterbox, the movie rule, the state flow of a first start and of an entry after a
// workout, the start page pushed once, the subtitles on a page without their elements, the fade to
// black that ends the phase, and its blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/deltatime.h"
#include "foundation/error.h"
#include "foundation/language.h"
#include "foundation/memblock.h"
#include "foundation/memblock_block.h"
#include "foundation/steplog.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/page.h"
#include "menus/front/menu.h"
#include "menus/front/menuchoices.h"
#include "menus/sorvomanager.h"
#include "platform/rvl_screen.h"
#include "render/cursor.h"
#include "render/display/displaycontext.h"
#include "render/movie/movie.h"
#include "render/scrfx.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/video/video.h"
#include "sound/game/sndmixer.h"
#include "tests/support/workout_run.h"
#include "vision/visionhooks.h"
#include "workout/game.h"
#include "workout/script.h"

namespace {

// Drives the menu loop in process, one frame at a time, and checks the static state, the debug
// text and the order of the recorded steps. MenuPhase spans CMenu::Init to CMenu::Finish; its
// Frame moves the time base, sets gfDeltaT and calls CMenu::bLoop. A Recorder hooks the debug and
// step sinks and is built before the phase, so that it also hears Init and, being destroyed later,
// Finish. The game-thread flag is raised around calls into the menus and lowered for the test's
// own code. Much of the state is static and outlives a phase, so tests put back the profile, movie
// and screen values they change.
int s_iLanguage = 7;  // "en": outside the European version

// The debug text and the steps with the frame times as they stood at each.
struct Recorder {
    // The sinks take lambdas without captures, which reach the recorder through s_po; it is
    // therefore set before either sink is installed. Only one Recorder may live at a time, since a
    // second would take over s_po and its destructor would remove the sinks.
    Recorder() {
        s_po = this;
        ERR_SetDebugSink([](const char* sz) {
            // Appending can allocate, and the sink is called from inside CMenu calls while the
            // game-thread flag is up, so the scope is opened before the string grows.
            HostAllocScope host;
            s_po->debug += sz;
        });
        STEP_SetSink([](const char* sz) {
            HostAllocScope host;
            // gfDeltaT is stored beside the text because it can differ at another step or frame;
            // DeltaAt hands this value back.
            s_po->steps.push_back({sz, gfDeltaT});
            // The viewport is sampled at the scene's own render step, since other steps of the
            // frame may run under another one. The last render wins, and the rectangle stays zero
            // until one is recorded.
            if (gDC && std::string(sz) == "CSceneMgr::Render()") s_po->viewport = gDC->roViewport();
        });
    }
    // Both sinks go before s_po is cleared; text arriving in between would otherwise be written
    // through a null pointer.
    ~Recorder() {
        STEP_SetSink(nullptr);
        ERR_SetDebugSink(nullptr);
        s_po = nullptr;
    }
    // The search resumes one character after the start of each hit, so overlapping hits count too.
    // A text that begins others counts them as well: "Menu page: push" finds the push of any page.
    int Count(const std::string& text) const {
        int n = 0;
        for (size_t at = debug.find(text); at != std::string::npos; at = debug.find(text, at + 1)) ++n;
        return n;
    }
    // Gives the first record of the step since the list was last cleared, or null. The pointer
    // leads into the vector, so it must be read before another step is recorded or the list is
    // cleared.
    const float* DeltaAt(const std::string& step) const {
        for (const auto& s : steps)
            if (s.first == step) return &s.second;
        return nullptr;
    }
    std::string debug;
    // Grows over all frames until a test clears it; tests that compare positions clear it first,
    // so that the indexes belong to the frames they mean.
    std::vector<std::pair<std::string, float>> steps;
    E3D_CRect viewport{};
    static Recorder* s_po;
};
Recorder* Recorder::s_po = nullptr;

// A menu phase from Init to Finish; iGameState -1 is a first entry, GS_MENUS one after a workout.
class MenuPhase {
public:
    // The language, game state and package are set before Init, so the entry does not depend on
    // what an earlier test left in these statics. m_run is a member and so already exists when
    // this body runs.
    explicit MenuPhase(int iLanguage, int iGameState = -1) {
        s_iLanguage = iLanguage;
        CLanguageMgr::m_bValidLanguage[iLanguage] = true;
        // The lambda reads the file's static instead of capturing the argument, so the menus see
        // the language of the phase built last.
        CLanguageMgr::m_pfConsoleLanguage = [] { return s_iLanguage; };
        CGame::m_iState = iGameState;
        CMenuChoices::m_iPackageToLoad = CMenuChoices::PAGE_NONE;  // as at program start
        ClearCoachScript();
        OSHostSetGameThread(true);
        CMenu::Init();
        OSHostSetGameThread(false);
    }
    // Finish runs while m_run is still alive, because members are destroyed after this body. Tests
    // that look at what Finish leaves behind put the phase in an inner block.
    ~MenuPhase() {
        OSHostSetGameThread(true);
        CMenu::Finish();
        OSHostSetGameThread(false);
        CLanguageMgr::m_pfConsoleLanguage = nullptr;
        CGame::m_iState = -1;
    }
    // A frame of dt seconds; the time base moves as much.
    bool Frame(float dt = WorkoutRun::FRAME) {
        // Half a tick is added so that the cast rounds to the nearest tick instead of cutting off.
        const OSTime llTicks = static_cast<OSTime>(dt * static_cast<float>(OS_TIMER_CLOCK) + 0.5f);
        const OSTime llPeriod = VIHostTicksPerRetrace();
        // A retrace wait accounts for one period itself, so that period is held back here. For a
        // frame of five periods the clock is advanced by four and the wait below supplies the
        // fifth; a frame shorter than one period is advanced whole, without a wait.
        OSHostAdvanceTime(llTicks >= llPeriod ? llTicks - llPeriod : llTicks);
        if (llTicks >= llPeriod) VIWaitForRetrace();
        gfDeltaT = dt;
        OSHostSetGameThread(true);
        // The answer is passed on to the test: true while the phase goes on, false at the frame
        // that ends it.
        const bool bGoOn = CMenu::bLoop(dt);
        OSHostSetGameThread(false);
        return bGoOn;
    }

private:
    WorkoutRun m_run;  // the console's memory and the demo disc
};

// The first frame makes the pending state current and starts its time at zero although 0.25 s were
// passed in. The second frame also gets 0.25 s but adds only 0.1 to the menu time and to the
// screen effects.
TEST(MenuPhaseFrame, TheFirstFrameRunsStateOneWithTimeZeroAndALongFrameCountsATenth) {
    Recorder rec;
    MenuPhase phase(1);
    EXPECT_EQ(CMenu::m_eState, CMenu::STATE_NONE);
    EXPECT_EQ(CMenu::m_eNextState, CMenu::STATE_START);
    ASSERT_TRUE(phase.Frame(0.25f));
    EXPECT_EQ(CMenu::m_ePrevState, CMenu::STATE_NONE);
    EXPECT_EQ(CMenu::m_eState, CMenu::STATE_START);
    EXPECT_EQ(CMenu::m_fTime, 0.0f);
    EXPECT_EQ(CMenu::m_uiFrame, 1u);
    EXPECT_EQ(CScrFXMgr::m_fElapsedTime, 0.0f);
    // Cleared so that DeltaAt finds the sound step of the second frame, the one whose time is
    // clamped for the menus.
    rec.steps.clear();
    ASSERT_TRUE(phase.Frame(0.25f));
    EXPECT_FLOAT_EQ(CMenu::m_fTime, 0.1f);
    EXPECT_FLOAT_EQ(CScrFXMgr::m_fElapsedTime, 0.1f);
    // The sound system gets the application's frame time, whole.
    const float* snd = rec.DeltaAt("CSndSys::Update(gfDeltaT)");
    ASSERT_NE(snd, nullptr);
    EXPECT_EQ(*snd, 0.25f);
}

// The sound options page only stores the steps: the next frame gives them to the sound lines.
TEST(MenuPhaseFrame, AStoredVolumeStepReachesItsLinesAtTheNextFrame) {
    MenuPhase phase(1);
    ASSERT_TRUE(phase.Frame());
    EXPECT_FLOAT_EQ(CSndMixer::m_afUserVols[7], 1.0f);
    CGame::m_oCurrentProfile.m_iMusicVolume = 0;
    CGame::m_oCurrentProfile.m_iEffectsVolume = 4;
    ASSERT_TRUE(phase.Frame());
    for (int line : {7, 8}) EXPECT_FLOAT_EQ(CSndMixer::m_afUserVols[line], 0.0f) << line;
    for (int line : {1, 2}) EXPECT_FLOAT_EQ(CSndMixer::m_afUserVols[line], 1.0f) << line;
    for (int line : {3, 4, 5, 6}) EXPECT_FLOAT_EQ(CSndMixer::m_afUserVols[line], 0.4f) << line;
    // The profile is static and would carry the changed volumes into the next test.
    CGame::m_oCurrentProfile.SetToDefaults();
}

TEST(MenuPhaseFrame, NothingIsDrawnInStateOneAndTheSceneIsLetterboxedOnlyOnAFourByThreeScreen) {
    for (const unsigned char aspect : {0, 1}) {
        WorkoutRunDisplay display;
        const unsigned char saved = RVL_Screen::ms_u8AspectRatio;
        // Set before the phase is built and put back after the inner block has ended it, so Init,
        // the frames and Finish all see the same screen shape.
        RVL_Screen::ms_u8AspectRatio = aspect;
        {
            Recorder rec;
            MenuPhase phase(1);
            phase.Frame();
            // At this point the recorder holds Init and one frame, so a clear of the buffers would
            // have come from the first state.
            for (const auto& s : rec.steps) EXPECT_NE(s.first, "gDC->ClearBuffer(3)") << "drawn in the first frame";
            // Later frames render the scene and fill rec.viewport. With aspect 0, 60 rows are left
            // free above and below: 480 - 120 = 360 rows, and 640 x 360 is 16:9.
            for (int i = 0; i < 3; ++i) phase.Frame();
            const E3D_CRect& v = rec.viewport;
            EXPECT_EQ(v.left, 0);
            EXPECT_EQ(v.right, 640);
            EXPECT_EQ(v.top, aspect == 0 ? 60 : 0) << int(aspect);
            EXPECT_EQ(v.bottom, aspect == 0 ? 420 : 480) << int(aspect);
        }
        RVL_Screen::ms_u8AspectRatio = saved;
    }
}

// A page that asks for the body model every tick, as the body-scan and body-part pages do.
class AsksForTheBodyModel : public sorvo::Action {
public:
    // The request is made again at every tick. Once the page is popped its ticks stop, and the
    // last part of the test expects the body model's picture to stop with them.
    bool OnTick(unsigned int) override {
        SorvoCorvane::SorvoManager::GetSingleton()->m_iScanDisplay = 1;
        return false;
    }
};

// Where the step was recorded first, from `from` on; the count of steps when it was not.
size_t StepAt(const Recorder& rec, const std::string& step, size_t from = 0) {
    // A missing step gives steps.size(), which is greater than any recorded index. Presence is
    // therefore checked against the size, and absence by equality with it.
    for (size_t i = from; i < rec.steps.size(); ++i)
        if (rec.steps[i].first == step) return i;
    return rec.steps.size();
}

TEST(MenuPhaseFrame, WhileAPageAsksForTheBodyModelItsPictureIsDrawnBeforeThePagesAndTheModelAfterThePanels) {
    WorkoutRunDisplay display;
    Recorder rec;
    MenuPhase phase(1);
    // The first frame runs the start state and the second the running state, which the page needs.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(phase.Frame());
    ASSERT_EQ(CMenu::m_eState, CMenu::STATE_RUNNING);
    SorvoCorvane::SorvoManager* host = SorvoCorvane::SorvoManager::GetSingleton();
    ASSERT_NE(host, nullptr);
    // The page, its executer and the action are created and pushed with the flag up, like objects
    // made by the menus' own code, and the page is deleted under the same flag.
    OSHostSetGameThread(true);
    sorvo::Page* page = new sorvo::Page;
    sorvo::ActionExecuterPage* executer = new sorvo::ActionExecuterPage;
    executer->Init();
    sorvo::Action* ask = new AsksForTheBodyModel;
    executer->InsertAction(ask, nullptr, -1);
    // Inserting the action does not yet tie it to an event; this line makes the tick run it.
    executer->AssociateActionToEvent(15, ask);  // ticked
    page->SetActionExecuter(executer);
    host->PushPage(page, false, 0);
    OSHostSetGameThread(false);

    // The page is up once the panels have shown it.
    for (int i = 0; i < 60 && StepAt(rec, "m_oMorphScan.RenderOffscreen()") == rec.steps.size(); ++i) {
        // Emptied before each frame, so when the loop stops the list holds exactly one frame and
        // the indexes below give the order within it. The limit of 60 frames ends the wait if the
        // picture never comes.
        rec.steps.clear();
        ASSERT_TRUE(phase.Frame());
    }
    const size_t tracker = StepAt(rec, "CTracker::RenderOffscreen()");
    const size_t picture = StepAt(rec, "m_oMorphScan.RenderOffscreen()");
    const size_t pages = StepAt(rec, "CRenderToTexMgr::Render()");
    const size_t panels = StepAt(rec, "SorvoCorvane::Sorvo3DController::Render(poHost ? &poHost->Get3DController() : nullptr)");
    const size_t model = StepAt(rec, "m_oMorphScan.Render()");
    ASSERT_LT(picture, rec.steps.size()) << "the body model's picture is drawn";
    EXPECT_LT(tracker, picture);
    EXPECT_LT(picture, pages) << "before the pages are drawn into their textures";
    EXPECT_LT(pages, panels);
    EXPECT_LT(panels, model) << "the model itself after the panels";

    OSHostSetGameThread(true);
    // The pop takes the page off the stack but leaves it to the test, which deletes it after two
    // more frames have run without it.
    host->PopPage(false, 0, true);
    OSHostSetGameThread(false);
    rec.steps.clear();
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(phase.Frame());
    EXPECT_EQ(StepAt(rec, "m_oMorphScan.RenderOffscreen()"), rec.steps.size()) << "no page asks any more";
    OSHostSetGameThread(true);
    delete page;
    OSHostSetGameThread(false);
}

TEST(MenuPhaseMovie, AMovieCoversTheScreenUnlessItFadesOverItsLastSeconds) {
    // A zeroed header with a frame count and rate is enough here: 300 frames at 30 / 1 a second
    // last 10 s. No movie is opened; the cases set the player's statics directly.
    VID vid{};
    vid.Frames = 300;  // 10 s at 30 frames a second
    vid.FrameRate = 30;
    vid.FrameRateDiv = 1;
    HVID const saved = CMovie::ghVid;
    const struct {
        bool playing, alpha;
        float fade, time;  // fade time, time played
        bool covers;
    } cases[] = {
        {false, false, 1.5f, 0.0f, false},  // no movie
        {true, false, 1.5f, 9.9f, true},    // opaque to its end
        {true, true, -1.0f, 1.0f, false},   // no fade time
        {true, true, 1.5f, 8.0f, true},     // 2 s left, above the fade
        {true, true, 1.5f, 8.6f, false},    // 1.4 s left, within it
    };
    CMovie::ghVid = &vid;
    for (const auto& c : cases) {
        CMovie::m_bPlaying = c.playing;
        CMovie::m_bAlphaBlend = c.alpha;
        CMovie::m_fAlphaTime = c.fade;
        CMovie::m_fTime = c.time;
        EXPECT_EQ(CMenu::bInVideo(), c.covers) << c.playing << c.alpha << " " << c.fade << " " << c.time;
    }
    // The header lives on this test's stack, so the static pointer must stop referring to it
    // before the test returns.
    CMovie::ghVid = saved;
    CMovie::m_bPlaying = false;
    CMovie::m_fTime = 0.0f;
}

// Language 1 takes the European way: the first frame already names the running state as next,
// without the movie states. The recorder must show one push of the start page and no welcome
// movie.
TEST(MenuPhaseStates, TheEuropeanStartSpeaksFromPlaceBAndPushesTheStartPageOnce) {
    Recorder rec;
    MenuPhase phase(1);
    phase.Frame();
    EXPECT_EQ(CMenu::m_eNextState, CMenu::STATE_RUNNING);
    EXPECT_TRUE(CCursor::m_bVisible);
    // The camera's start at A, then place B at once, the wait and the welcome of a first player.
    ExpectStatements(QueuedStatements(), {"start travelling camera_16_9_A.cam", "set -",
                                          "start travelling camera_16_9_B.cam", "wait 2", "start speech ConvOpen_01",
                                          "append speech ProfIntro_01"});
    // About two seconds at 60 frames a second. The count below must still be one, which shows that
    // the push is not repeated by later frames.
    for (int i = 0; i < 120; ++i) ASSERT_TRUE(phase.Frame());
    EXPECT_EQ(CMenu::m_eState, CMenu::STATE_RUNNING);
    EXPECT_TRUE(CMenu::m_bStartPagePushed);
    EXPECT_EQ(rec.Count("Menu page: push STARTPAGE"), 1) << rec.debug;
    EXPECT_EQ(rec.Count("Welcome movie"), 0);
}

TEST(MenuPhaseSubtitles, APageWithoutTheTitleAndFooterElementsIsLeftAsItIs) {
    MenuPhase phase(1);
    // No page yet: nothing to change.
    CVisionHooks::ms_pfnSetSubtitle(CMenu::ST_NONE, CMenu::ST_NONE);
    for (int i = 0; i < 120; ++i) ASSERT_TRUE(phase.Frame());
    // The page on top is the start page, which has the elements "Title" and "BStart" but neither
    // of the two animation elements looked up below.
    sorvo::Page* poPage = SorvoCorvane::SorvoManager::GetSingleton()->poGetPageStack()->Peek(false, 0);
    ASSERT_NE(poPage, nullptr);
    sorvo::Element* apoElements[] = {poPage->FindElement(sorvo::BasicString<char>("Title"), false),
                                     poPage->FindElement(sorvo::BasicString<char>("BStart"), false)};
    // Checked first, because the loop below calls IsVisible on both pointers.
    for (sorvo::Element* poElement : apoElements) ASSERT_NE(poElement, nullptr);
    const struct {
        int iTitle, iFooter;
    } cases[] = {{CMenu::ST_NONE, CMenu::ST_NONE},
                 {CMenu::ST_ADJUST, CMenu::ST_SILHOUETTE},
                 {CMenu::ST_BODYSCAN, CMenu::ST_INPROGRESS},
                 {CMenu::ST_NONE, CMenu::ST_ANALYZING}};
    for (const auto& c : cases) {
        // The hook is called between frames with different pairs of titles and footers. Each time
        // the page's own elements must stay visible and the animation elements must still be
        // absent, so the hook neither hides nor creates anything.
        CVisionHooks::ms_pfnSetSubtitle(c.iTitle, c.iFooter);
        for (sorvo::Element* poElement : apoElements) EXPECT_TRUE(poElement->IsVisible()) << c.iTitle << " " << c.iFooter;
        EXPECT_EQ(poPage->FindElement(sorvo::BasicString<char>("Titol_animation"), false), nullptr);
        EXPECT_EQ(poPage->FindElement(sorvo::BasicString<char>("Footer_animation"), false), nullptr);
        ASSERT_TRUE(phase.Frame());
    }
}

TEST(MenuPhaseStates, OutsideEuropeTheWelcomeMovieLeadsToTheMenus) {
    Recorder rec;
    // Language 7 lies outside Europe, so the first state leads to the movie: start, movie start,
    // movie, then running.
    MenuPhase phase(7);
    phase.Frame();
    EXPECT_EQ(CMenu::m_eNextState, CMenu::STATE_MOVIE_START);
    phase.Frame();
    EXPECT_EQ(CMenu::m_eState, CMenu::STATE_MOVIE_START);
    EXPECT_EQ(CMenu::m_eNextState, CMenu::STATE_MOVIE);
    EXPECT_EQ(rec.Count("Welcome movie: "), 1) << rec.debug;
    EXPECT_TRUE(CMovie::m_bPlaying);
    long frames = 0;
    // The limit of 1200 frames, about 20 s, turns a movie that never ends into a failed
    // expectation instead of a test that hangs.
    while (CMenu::m_eState != CMenu::STATE_RUNNING && frames < 1200) {
        ASSERT_TRUE(phase.Frame());
        ++frames;
    }
    EXPECT_EQ(CMenu::m_eState, CMenu::STATE_RUNNING);
    EXPECT_FALSE(CMovie::m_bPlaying);
    EXPECT_TRUE(CMenu::m_TransitionStarted);
    EXPECT_TRUE(CCursor::m_bVisible);
    // The start page waits for the coach's script.
    long wait = 0;
    for (; wait < 3600 && !CMenu::m_bStartPagePushed; ++wait) ASSERT_TRUE(phase.Frame());
    // At least one frame must pass between reaching the running state and the start page's flag,
    // otherwise the page would not have waited for the script.
    EXPECT_GT(wait, 0);
    // The panel's entry animation, then the push.
    for (int i = 0; i < 120; ++i) ASSERT_TRUE(phase.Frame());
    EXPECT_EQ(rec.Count("Menu page: push STARTPAGE"), 1);
}

// After a workout the menus open on the page the workout's end chose, without the start page; a
// chosen page the packages lack gives the start page instead of an empty panel.
TEST(MenuPhaseStates, AfterAWorkoutTheChosenPageElseTheStartPage) {
    struct Case {
        const char* what;
        bool visitor;
        int workouts, challenges;
        int package;
        const char* pushed;
    };
    // In the second case 9 workouts make 9 / 9 = 1 challenge due, and one is already counted, so
    // the results page is the profile's and not the new client's.
    const Case cases[] = {
        {"a guest: the workout menu", true, 0, 0, CMenuChoices::PAGE_WORKOUT_MENU, "Menu page: push WORKOUT_MENU"},
        {"a challenge due after the first: its results page", false, 9, 1, CMenuChoices::PAGE_PROFILE_RESULTS,
         "Menu page: push PROFILE_PHCH_RESULTS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder rec;
        // The choice of page reads the profile and the challenge flags on entry, so they are set
        // before the phase is built.
        CGame::m_oCurrentProfile.m_bVisitor = c.visitor ? 1 : 0;
        CGame::m_oCurrentProfile.m_iTotalWorkouts = c.workouts;
        CGame::m_oCurrentProfile.m_iTotalPhysChal = c.challenges;
        CGame::m_bPhysicalChallengeEndedEarly = false;
        CGame::m_bItIsAFakePhysicalChallenge = false;
        CGame::m_bPhysicalChallengeMeasured = true;  // the challenge's workout ran
        {
            // The phase ends with this block, so the counts below cover its whole life, Finish
            // included.
            MenuPhase phase(1, GS_MENUS);
            phase.Frame();
            EXPECT_EQ(CMenu::m_eNextState, CMenu::STATE_RUNNING);
            EXPECT_EQ(CMenuChoices::m_iPackageToLoad, c.package);
            for (int i = 0; i < 120; ++i) ASSERT_TRUE(phase.Frame());
        }
        EXPECT_EQ(rec.Count(c.pushed), 1) << rec.debug;
        // One push in total: the chosen page came and the start page was not pushed as well.
        EXPECT_EQ(rec.Count("Menu page: push"), 1) << rec.debug;
        // A case that expects STARTPAGE would also expect one failed lookup before it. Both listed
        // cases name another page, so none may be reported.
        EXPECT_EQ(rec.Count("no such menu page"), std::string(c.pushed).find("STARTPAGE") != std::string::npos ? 1 : 0)
            << rec.debug;
    }
    // Back to a guest without workouts or challenges, since the static profile is shared with the
    // other tests.
    CGame::m_oCurrentProfile.m_bVisitor = 1;
    CGame::m_oCurrentProfile.m_iTotalWorkouts = 0;
    CGame::m_oCurrentProfile.m_iTotalPhysChal = 0;
}

TEST(MenuPhaseStates, AWorkoutStartFadesToBlackForThreeSecondsThenEndsThePhase) {
    MenuPhase phase(1);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(phase.Frame());
    // The states are set by hand: current and next are both the workout state, so the loop stays
    // in it, and the previous one differs, as after a real change.
    CMenu::m_ePrevState = CMenu::m_eState;
    CMenu::m_eState = CMenu::m_eNextState = CMenu::STATE_WORKOUT;
    ASSERT_TRUE(phase.Frame());
    EXPECT_EQ(CScrFXMgr::m_fDuration, 3.0f);
    EXPECT_FALSE(CCursor::m_bVisible);
    // Starts at one for the frame run above. The loop counts frames that return true and the
    // increment after it adds the one that returned false. Three seconds at 60 a second are 180
    // frames, and up to three more are accepted.
    long frames = 1;
    while (phase.Frame() && frames < 400) ++frames;
    ++frames;
    EXPECT_GE(frames, 180);
    EXPECT_LE(frames, 183);
    EXPECT_EQ(CMenu::m_eState, CMenu::STATE_DONE);
}

TEST(MenuPhaseBlocks, TheSixBlocksLiveFromInitToFinishAndTheHooksWithThem) {
    {
        MenuPhase phase(1);
        for (const CMenu::TBlock& b : CMenu::aoBlocks) {
            ASSERT_NE(gpoMB[b.iIndex], nullptr) << b.szName;
            // A block may be larger than its table entry asks for, but not smaller.
            EXPECT_GE(gpoMB[b.iIndex]->uiSize(), b.uiSize) << b.szName;
        }
        EXPECT_NE(CVisionHooks::ms_pfnSetSubtitle, nullptr);
        ASSERT_NE(CVisionHooks::ms_pfnBodyScan, nullptr);
        // The hook must hand out the menus' own object, not another instance.
        EXPECT_EQ(CVisionHooks::ms_pfnBodyScan(), CMenu::poGetMorphScan());
        ASSERT_NE(CVisionHooks::ms_pfnSetCoachInCenter, nullptr);
        // Taking the coach out of the centre through the hook must leave her reported as ready;
        // the hook is called again with true before the phase ends.
        CVisionHooks::ms_pfnSetCoachInCenter(false);
        EXPECT_TRUE(CMenu::bIsCoachReady());
        CVisionHooks::ms_pfnSetCoachInCenter(true);
    }
    // The phase has ended with the inner block. Blocks, hooks and the page manager must be gone,
    // since a hook left set would lead into memory that Finish has given up.
    for (const CMenu::TBlock& b : CMenu::aoBlocks) EXPECT_EQ(gpoMB[b.iIndex], nullptr) << b.szName;
    EXPECT_EQ(CVisionHooks::ms_pfnSetSubtitle, nullptr);
    EXPECT_EQ(CVisionHooks::ms_pfnBodyScan, nullptr);
    EXPECT_EQ(CVisionHooks::ms_pfnSetCoachInCenter, nullptr);
    EXPECT_EQ(SorvoCorvane::SorvoManager::GetSingleton(), nullptr);
}

}  // namespace

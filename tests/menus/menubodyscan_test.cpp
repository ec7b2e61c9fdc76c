// The body-scan pages' actions on a page "P_SCAN" of a package from the menu writer, with the
// skip and back buttons and the pages that follow the scan behind their generic objects: the
// presentation's statements step by step, each after an idle coach script; the scan's steps on a
// scripted scanner, the page it ends on, the camera shut; the buttons' visibility; the host's
// body-model request. The menu phase's services are recorded through their hooks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menus/actionregister.h"
#include "menus/actions/bodyscanactions.h"
#include "menus/actions/gameflowactions.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "render/scene/scenenode.h"
#include "sdk/cam/cam_host.h"
#include "tests/support/camera_rig.h"
#include "tests/support/menu_disc_host.h"
#include "sound/game/sndbinevtlist.h"
#include "sound/game/sndsys.h"
#include "tools/lib/event_list_writer.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/menu_engine_host.h"
#include "tools/lib/script_tools.h"
#include "vision/camera.h"
#include "vision/morphscan.h"
#include "vision/mvscreen.h"
#include "vision/scanner.h"
#include "vision/visionhooks.h"
#include "workout/game.h"
#include "workout/profile.h"
#include "workout/script.h"

namespace menubodyscan_test {

namespace {

using SorvoCorvane::ActionMenuGenericPresentation;
using SorvoCorvane::ActionMorphScan;
using SorvoCorvane::ActionVScreenPresentation;
using SorvoCorvane::KelvrinActionHelper;
using SorvoCorvane::SorvoManager;
using menuwriter::UserItem;

constexpr const char* kBase = "data\\menus\\common\\";
constexpr const char* kNextPages[] = {"SSPRESENTATION", "P_SHAPE_SELECTED_PHCH_PROFILE"};

// What the hooks saw, one line each.
std::vector<std::string> g_calls;
bool g_coachInCentre = true;

void Record(const std::string& call) { g_calls.push_back(call); }

// The page P_SCAN with "Skip_button" and "Back_button" and the actions of the classes, each given
// the button its class reads; with pages, the pages that follow the scan behind their objects.
std::string Package(bool withPages) {
    menuwriter::PackageWriter w("scan");
    const uint32_t self = w.Id("scan");
    menuwriter::Area& page = w.AddArea("P_SCAN", "Page");
    page.box[1] = 640, page.box[3] = 480;
    w.AddElement(page, "Skip_button", "Text").text = "Skip";
    w.AddElement(page, "Back_button", "Text").text = "Back";
    page.caller.hasExecuter = true;
    const struct {
        const char* className;
        const char* key;
    } actions[] = {{"VScreenPresentation", nullptr},
                   {"MorphScanPresentation", "Skip_button"},
                   {"MorphScan", nullptr},
                   {"MorphScanSetBackButton", "Back_button"},
                   {"MorphScanPresentation", nullptr},
                   {"MorphScanSetBackButton", nullptr}};
    int i = 0;
    for (const auto& a : actions) {
        menuwriter::Action& action = w.AddAction(page.caller.executer, "a" + std::to_string(i++), a.className);
        if (a.key)
            w.AddItem(action.data, a.key, UserItem::AREA_LINK).link = {{self, w.Id("P_SCAN"), w.Id(a.key)}, "Element"};
    }
    w.SetGenericTable("scan");
    if (withPages) {
        for (const char* next : kNextPages) {
            w.AddArea(next, "Page").box[1] = 640;
            w.AddGenericObject(next, {{self, w.Id(next)}, "Page"});
        }
    }
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(w.Write(bytes, error)) << error;
    return std::string(bytes.begin(), bytes.end());
}

// The statements queued in the coach script from index `from`, as "COMMAND CHANNEL RESOURCE".
std::vector<std::string> Statements(int from) {
    std::vector<std::string> out;
    for (int i = from; i < CScript::m_iNumScriptInst; ++i) {
        const TScrInst& inst = *CScript::poGetInst(i);
        char sz[320];
        if (inst.m_iCommand == SCMD_SET)
            std::snprintf(sz, sizeof sz, "%s", DescribeScriptInst(inst, false).c_str());
        else if (inst.m_iCommand == SCMD_WAIT && inst.m_iChannel == SCH_TIMER)
            std::snprintf(sz, sizeof sz, "wait %g", static_cast<double>(inst.m_afArgs[0]));
        else
            std::snprintf(sz, sizeof sz, "%s %s%s%s", ScriptCommandName(inst.m_iCommand),
                          ScriptChannelName(inst.m_iChannel), inst.m_szResource[0] ? " " : "", inst.m_szResource);
        out.push_back(sz);
    }
    return out;
}

class BodyScan : public menutest::DiscHostTest {
protected:
    void SetUp() override {
        g_calls.clear();
        g_coachInCentre = true;
        s_scan = &scan;
        CVisionHooks::ms_pfnBodyScan = [] { return s_scan; };
        CVisionHooks::ms_pfnSetSubtitle = [](int t, int f) { Record("subtitle " + std::to_string(t) + " " + std::to_string(f)); };
        CVisionHooks::ms_pfnSetCoachInCenter = [](bool b) {
            g_coachInCentre = b;
            Record(b ? "centre" : "aside");
        };
        SorvoCorvane::ActionCamera::ms_pfnRequestCamera = [](int p, bool w, bool c) {
            Record("camera " + std::to_string(p) + (w ? " wait" : "") + (c ? " cut" : ""));
        };
        ActionMenuGenericPresentation::ms_pfnLaunchSpecialAnim = [](const char* f) { Record(std::string("anim ") + f); };
        ActionMenuGenericPresentation::ms_pfnIsCoachReady = [] { return !g_coachInCentre; };
        CMorphScan::ms_pfnPlaySound = [](const char*, int) {};
        CMVirtualScreen::ms_pfnPlaySound = [](const char*, int) {};
        CVisionHooks::ms_pfnProfileBody = nullptr;
        CScanner::m_fScanAxis = 0.75f;
        CScript::Clear(true);
        CScript::m_bLastUpdateReturnValue = false;
        Profile().SetToDefaults();
        visitor = Profile().m_bVisitor;
    }
    void TearDown() override {
        std::vector<std::string>().swap(g_calls);  // its memory goes with the engine's block
        StopHost();
        delete CSndSys::m_poSndEvtLst;
        CSndSys::m_poSndEvtLst = nullptr;
        CSndSys::m_bInitialized = false;
        ERR_SetNoticeSink(nullptr);
        scan.Finish();
        CScript::Clear(true);
        CScript::m_bLastUpdateReturnValue = false;
        CVisionHooks::ms_pfnBodyScan = nullptr;
        CVisionHooks::ms_pfnSetSubtitle = nullptr;
        CVisionHooks::ms_pfnSetCoachInCenter = nullptr;
        SorvoCorvane::ActionCamera::ms_pfnRequestCamera = nullptr;
        ActionMenuGenericPresentation::ms_pfnLaunchSpecialAnim = nullptr;
        ActionMenuGenericPresentation::ms_pfnIsCoachReady = nullptr;
        CMorphScan::ms_pfnPlaySound = &CMorphScan::PlaySoundEvent;
        CMVirtualScreen::ms_pfnPlaySound = &CMVirtualScreen::PlaySoundEvent;
        CMVirtualScreen::m_bFrontSilhouette = false;
        CMVirtualScreen::m_bIsFinished = false;
        CScanner::m_eState = CScanner::STATE_WAITING;
        Profile().SetToDefaults();
        Profile().m_bVisitor = visitor;
        camrig::Reset();
    }
    static CProfile& Profile() { return *KelvrinActionHelper::GetCurrentProfile(); }

    // The coach's lines as sound events, so that the script takes its speech statements.
    static void SpeechEvents() {
        std::vector<EventListEntry> events;
        uint32_t id = 0x10000001;
        for (const char* name : {"S_ProfScreen_01", "S_ProfScreen_02", "S_ProfScreen_03", "S_ProfScreen_04",
                                 "S_ProfScreen_05", "S_ProfMorphoScan", "S_ProfMorphoScanA", "S_ProfMorphoScanB",
                                 "S_ProfMorphoScanC", "S_ProfMorphoScanD"})
            events.push_back({name, id++, {}});
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(BuildEventList(events, bytes, error)) << error;
        CSndSys::m_poSndEvtLst = new CSndBinEvtList;
        CSndSys::m_poSndEvtLst->InitFromMemory(bytes.data(), static_cast<int>(bytes.size()), "lines");
        CSndSys::m_bInitialized = true;
        ERR_SetNoticeSink([](const char*) {});
    }

    // The package on the disc, loaded by a host over a started engine; P_SCAN pushed; the camera
    // open.
    void Load(bool withPages = true) {
        disc.Write("data/menus/common/scan.mgb", Package(withPages));
        std::string error;
        ASSERT_TRUE(engine.Start(disc.Path(), error)) << error;
        camrig::Open();  // in the game's memory the engine's start laid out
        SpeechEvents();
        SorvoCorvane::InstallBodyScanActions();
        SorvoCorvane::ActionRegister::RegisterCustomActions(sorvo::ActionServer::S());
        MakeHost(kBase);
        ASSERT_TRUE(PushPage(kBase, "scan.mgb", "P_SCAN", package, page));
    }
    sorvo::Action* Action(unsigned int i) const { return page->GetActionExecuter()->GetAction(i); }
    ActionVScreenPresentation* Presentation() const { return sorvo::cast<ActionVScreenPresentation>(Action(0)); }
    ActionMorphScan* Scan() const { return sorvo::cast<ActionMorphScan>(Action(2)); }
    bool Run(unsigned int i) const {
        bool output = false;
        return Action(i)->Execute(nullptr, output);
    }
    sorvo::Element* Named(const char* name) const { return page->FindElement(sorvo::Id::Hash(name)); }
    std::string TopPage() const {
        const sorvo::Page* top = engine.Engine()->GetPageStack().Peek(false, 0);
        if (!top) return "none";
        if (top == page) return "P_SCAN";
        for (const char* next : kNextPages)
            if (top == package->FindArea(sorvo::Id::Hash(next))) return next;
        return "other";
    }
    // A tick of the scan page as the host gives it: the host's request cleared, then the tick.
    void ScanTick(unsigned int ms = 100) {
        host->m_iScanDisplay = 0;
        EXPECT_TRUE(Scan()->OnTick(ms)) << "the page's own tick runs no Execute";
        EXPECT_EQ(host->m_iScanDisplay, 1) << "the body model drawn in every ticked frame";
    }
    // The scan page entered and run through its speeches to the scan (step 3).
    void ToScan() {
        ASSERT_FALSE(Scan()->OnEnter());
        ScanTick();
        ScanTick();
        ScanTick();
        ASSERT_EQ(Scan()->m_iStep, 3);
    }
    // Scan ticks until the step changes from `step` (at most n); the ticks taken.
    int TicksAt(int step, int n) {
        int i = 0;
        while (Scan()->m_iStep == step && i < n) ScanTick(), ++i;
        return i;
    }
    // The model's picture found in the render target, as the body model's drawing finds it.
    static void PictureFound(CMorphScan& scan) {
        scan.m_bAppearRectReady = true;
        const float rect[4] = {100.0f, -300.0f, 600.0f, 200.0f};
        for (int i = 0; i < 4; ++i) scan.m_afAppearRect[i] = rect[i];
    }

    sorvo::Package* package = nullptr;
    sorvo::Page* page = nullptr;
    CMorphScan scan;
    unsigned char visitor = 0;
    static inline CMorphScan* s_scan = nullptr;
};

TEST_F(BodyScan, TheActionsAreRegisteredUnderTheirNames) {
    Load();
    EXPECT_NE(sorvo::cast<ActionVScreenPresentation>(Action(0)), nullptr);
    EXPECT_NE(sorvo::cast<SorvoCorvane::ActionMorphScanPresentation>(Action(1)), nullptr);
    EXPECT_NE(sorvo::cast<ActionMorphScan>(Action(2)), nullptr);
    EXPECT_NE(sorvo::cast<SorvoCorvane::ActionMorphScanSetBackButton>(Action(3)), nullptr);
    EXPECT_NE(sorvo::cast<ActionMenuGenericPresentation>(Action(2)), nullptr);
}

// Each step's statements, issued only once the script has run out of the previous ones.
TEST_F(BodyScan, ThePresentationIssuesEachStepAfterAnIdleScript) {
    Load();
    ActionVScreenPresentation* p = Presentation();
    p->m_iStep = 4;
    EXPECT_FALSE(p->OnEnter());
    EXPECT_EQ(p->m_iStep, 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"subtitle 0 0"}));
    const struct {
        std::vector<std::string> statements;
        std::vector<std::string> calls;
    } steps[] = {
        {{"set - var=coach_smile_weight reals=0.4", "wait 1.3", "start speech S_ProfScreen_01", "wait speech",
          "wait 0.8", "set - var=coach_head_look_at_camera", "wait 0.5"},
         {"camera 1 wait"}},
        {{"set - var=coach_head_look_at_camera", "wait 2.7", "start speech S_ProfScreen_02", "wait speech",
          "set - var=coach_head_look_at_camera ints=1", "wait 1.5", "start speech S_ProfScreen_03", "wait speech", "wait 1.5",
          "start speech S_ProfScreen_04", "wait speech", "wait 1.5"},
         {"anim data/actors/anims/Menus/PresentingVirtualDisplay.xsm"}},
        {{}, {"aside"}},  // the zoom sets the coach aside
        {{"start speech S_ProfScreen_05", "wait speech", "wait 3"}, {}},
        {{}, {}},
    };
    for (int step = 0; step < 5; ++step) {
        g_calls.clear();
        const int from = CScript::m_iNumScriptInst;
        if (step > 0) {
            CScript::m_bLastUpdateReturnValue = true;  // the previous statements still running
            EXPECT_TRUE(p->OnTick(16));
            EXPECT_EQ(p->m_iStep, step) << "no step while the script runs";
            EXPECT_EQ(CScript::m_iNumScriptInst, from);
            CScript::m_bLastUpdateReturnValue = false;
        }
        EXPECT_TRUE(p->OnTick(16));
        EXPECT_EQ(p->m_iStep, step + 1);
        EXPECT_EQ(Statements(from), steps[step].statements) << "step " << step;
        EXPECT_EQ(g_calls, steps[step].calls) << "step " << step;
    }
    EXPECT_TRUE(p->OnTick(16));
    EXPECT_EQ(p->m_iStep, 5) << "the presentation is over";
    EXPECT_EQ(Statements(0).size(), 22u);
    g_calls.clear();
    const bool capturing = C2DCamMgr::m_bCapturing;
    EXPECT_FALSE(p->OnExit());
    EXPECT_TRUE(g_calls.empty()) << "zoomed already";
    EXPECT_EQ(C2DCamMgr::m_bCapturing, capturing) << "presented already";
}


TEST_F(BodyScan, LeavingThePresentationStopsItAndEnteringAgainStartsOver) {
    Load();
    ActionVScreenPresentation* p = Presentation();
    p->OnEnter();
    p->OnTick(16);
    ASSERT_EQ(p->m_iStep, 1);
    CScript::m_bLastUpdateReturnValue = true;
    p->OnTick(16);
    g_calls.clear();
    const bool capturing = C2DCamMgr::m_bCapturing;
    EXPECT_FALSE(p->OnExit());
    EXPECT_NE(C2DCamMgr::m_bCapturing, capturing) << "the screen presented on leaving: the capture toggled on";
    EXPECT_EQ(p->m_iStep, ActionVScreenPresentation::LAST_STEP);
    CScript::m_bLastUpdateReturnValue = false;
    const int from = CScript::m_iNumScriptInst;
    EXPECT_EQ(g_calls, (std::vector<std::string>{"aside"})) << "the zoom done on leaving: the coach aside";
    g_calls.clear();
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(p->OnTick(16));
    EXPECT_TRUE(Statements(from).empty()) << "nothing issued after the page is left";
    EXPECT_TRUE(g_calls.empty());
    p->OnEnter();
    EXPECT_EQ(p->m_iStep, 0);
    p->OnTick(16);
    EXPECT_EQ(p->m_iStep, 1);
    ASSERT_FALSE(Statements(from).empty());
    EXPECT_EQ(Statements(from)[0], "set - var=coach_smile_weight reals=0.4");
}

// The presentation turns the camera's capture on for the scan (a toggle) whatever the scan page
// left: off after a finished scan, on when its back button left the scan mid-way; presented by
// its ticks or on being left early.
TEST_F(BodyScan, ThePresentationTurnsTheCaptureOnWhateverTheScanLeft) {
    Load();
    ActionVScreenPresentation* p = Presentation();
    const bool initial = C2DCamMgr::m_bCapturing;
    const struct {
        bool capturing;
        bool leftEarly;
    } cases[] = {{false, false}, {true, false}, {true, true}, {false, true}};
    for (const auto& c : cases) {
        if (C2DCamMgr::m_bCapturing != c.capturing) C2DCamMgr::Pause();
        EXPECT_FALSE(p->OnEnter());
        EXPECT_FALSE(C2DCamMgr::m_bCapturing) << "off until presented, " << c.capturing;
        p->OnTick(16);
        if (c.leftEarly) {
            EXPECT_FALSE(p->OnExit());
        } else {
            p->OnTick(16);
            EXPECT_EQ(p->m_iStep, ActionVScreenPresentation::PRESENTED);
        }
        EXPECT_TRUE(C2DCamMgr::m_bCapturing) << c.capturing << " " << c.leftEarly;
    }
    if (C2DCamMgr::m_bCapturing != initial) C2DCamMgr::Pause();
}

// The skip button: hidden on entering; each run shown with the adjust title once the coach is
// ready, hidden while she stands in the centre. Without the key nothing is shown or hidden.
TEST_F(BodyScan, TheSkipButtonShowsOnlyOnceTheCoachIsReady) {
    Load();
    sorvo::Element* skip = Named("Skip_button");
    ASSERT_NE(skip, nullptr);
    skip->SetVisible(true);
    EXPECT_FALSE(Action(1)->OnEnter());
    EXPECT_FALSE(skip->IsVisible());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"subtitle 0 0"}));
    const struct {
        bool centre;
        bool shown;
        std::vector<std::string> calls;
    } cases[] = {{true, false, {}}, {false, true, {"subtitle 1 0"}}, {true, false, {}}};
    for (const auto& c : cases) {
        g_coachInCentre = c.centre;
        g_calls.clear();
        EXPECT_FALSE(Run(1));
        EXPECT_EQ(skip->IsVisible(), c.shown) << c.centre;
        EXPECT_EQ(g_calls, c.calls) << c.centre;
    }
    // The keyless action leaves the button alone.
    g_coachInCentre = false;
    skip->SetVisible(false);
    EXPECT_FALSE(Action(4)->OnEnter());
    EXPECT_FALSE(Run(4));
    EXPECT_FALSE(skip->IsVisible());
    skip->SetVisible(true);
    g_coachInCentre = true;
    EXPECT_FALSE(Run(4));
    EXPECT_TRUE(skip->IsVisible());
}

// Without the menu phase's hook the coach never counts as ready.
TEST_F(BodyScan, WithoutTheCoachHookTheSkipButtonStaysHidden) {
    Load();
    ActionMenuGenericPresentation::ms_pfnIsCoachReady = nullptr;
    Named("Skip_button")->SetVisible(true);
    EXPECT_FALSE(Run(1));
    EXPECT_FALSE(Named("Skip_button")->IsVisible());
}

TEST_F(BodyScan, TheBackButtonShowsUntilTheScanIsDone) {
    Load();
    sorvo::Element* back = Named("Back_button");
    ASSERT_NE(back, nullptr);
    for (bool done : {false, true, false}) {
        scan.m_bScanDone = done;
        back->SetVisible(done);
        EXPECT_FALSE(Run(3));
        EXPECT_EQ(back->IsVisible(), !done) << done;
        // The keyless action changes nothing.
        EXPECT_FALSE(Run(5));
        EXPECT_EQ(back->IsVisible(), !done) << done;
    }
}

// A whole scan, the scanner done when told: the speeches, the scan, the model's appearance with
// the coach's comment (cued by this scan's appearance, not the last one's), then the page for the
// profile in place of the scan page, the camera shut.
TEST_F(BodyScan, TheScanRunsItsStepsAndEndsOnThePageForTheProfile) {
    const struct {
        int challengesTaken;
        const char* next;
        bool prepared;
    } cases[] = {{0, "SSPRESENTATION", false}, {1, "P_SHAPE_SELECTED_PHCH_PROFILE", true}};
    // The program's one body-scan object: the later challenge's scan comes after the first, the
    // page's own reset in between (the first is reset as the presentation page resets it).
    bool loaded = false;
    for (const auto& c : cases) {
        if (!loaded) Load(), loaded = true;
        while (engine.Engine()->GetPageStack().GetNbPages() > 0) engine.Engine()->GetPageStack().Pop(false, 0, true);
        host->PushPage(page, false, 0);
        camrig::Start();
        ASSERT_TRUE(camrig::bCapturing());
        Profile().m_bVisitor = 0;
        Profile().m_iTotalWorkouts = 9 * c.challengesTaken;  // a challenge is due
        Profile().m_iTotalPhysChal = c.challengesTaken;
        ASSERT_TRUE(CGame::bIsPhysicalChallenge(-1));
        if (!c.prepared) scan.Reset();
        CScript::Clear(true);
        g_calls.clear();
        const bool capturing = C2DCamMgr::m_bCapturing;
        EXPECT_FALSE(Scan()->OnEnter());
        EXPECT_EQ(Scan()->m_iStep, 0);
        EXPECT_EQ(C2DCamMgr::m_bCapturing, c.prepared ? !capturing : capturing) << "capturing toggled";
        const std::vector<std::string> entered =
            c.prepared ? std::vector<std::string>{"aside", "camera 1 wait", "subtitle 2 0"}
                       : std::vector<std::string>{"subtitle 2 0"};
        EXPECT_EQ(g_calls, entered) << "the zoom sets the coach aside";
        if (!C2DCamMgr::m_bCapturing) C2DCamMgr::Pause();

        ScanTick();
        EXPECT_EQ(Scan()->m_iStep, 1);
        EXPECT_TRUE(g_coachInCentre);
        EXPECT_EQ(Statements(0), (std::vector<std::string>{"start speech S_ProfMorphoScan", "wait speech", "wait 1",
                                                           "start speech S_ProfMorphoScanA", "wait speech", "wait 1"}));
        CScript::m_bLastUpdateReturnValue = true;
        ScanTick();
        EXPECT_EQ(Scan()->m_iStep, 1) << "waits for the script";
        CScript::m_bLastUpdateReturnValue = false;
        ScanTick();
        EXPECT_EQ(Scan()->m_iStep, 2);
        EXPECT_EQ(Statements(6), (std::vector<std::string>{"start speech S_ProfMorphoScanB", "wait speech", "wait 1"}));
        CScript::m_bLastUpdateReturnValue = true;
        ScanTick();
        EXPECT_EQ(Scan()->m_iStep, 2);
        CScript::m_bLastUpdateReturnValue = false;
        ScanTick();
        EXPECT_EQ(Scan()->m_iStep, 3);
        EXPECT_FALSE(g_coachInCentre) << "the coach steps aside for the scan";
        EXPECT_EQ(CScanner::m_eState, CScanner::STATE_POSE);

        // The front phase, the scanner still looking, then done.
        CMVirtualScreen::m_bFrontSilhouette = true;
        for (int i = 0; i < 5; ++i) ScanTick();
        EXPECT_EQ(Scan()->m_iStep, 3);
        EXPECT_FALSE(scan.m_bScanDone);
        CScanner::SetState(CScanner::STATE_DONE);
        EXPECT_LT(TicksAt(3, 200), 200);
        EXPECT_TRUE(scan.m_bScanDone);
        EXPECT_FALSE(scan.m_bDefaultShape);
        EXPECT_TRUE(CMVirtualScreen::m_bIsFinished);
        ASSERT_EQ(Scan()->m_iStep, 4);

        // The appearance waits for the model's picture, then runs to its end.
        const int waiting = CScript::m_iNumScriptInst;
        for (int i = 0; i < 3; ++i) ScanTick();
        EXPECT_EQ(Scan()->m_iStep, 4);
        EXPECT_EQ(CScript::m_iNumScriptInst, waiting) << "no comment before this scan's appearance";
        PictureFound(scan);
        const int from = CScript::m_iNumScriptInst;
        EXPECT_LT(TicksAt(4, 400), 400);
        EXPECT_EQ(Statements(from), (std::vector<std::string>{"start speech S_ProfMorphoScanC", "wait speech", "wait 2",
                                                              "append speech S_ProfMorphoScanD"}));
        ASSERT_EQ(Scan()->m_iStep, 5);
        EXPECT_EQ(TopPage(), "P_SCAN");
        ScanTick();
        EXPECT_EQ(Scan()->m_iStep, 6);
        EXPECT_EQ(TopPage(), c.next);
        EXPECT_EQ(engine.Engine()->GetPageStack().GetNbPages(), 1) << "the page replaced the scan page";
        EXPECT_FALSE(camrig::bCapturing()) << "the camera shut";
        const int end = CScript::m_iNumScriptInst;
        for (int i = 0; i < 5; ++i) ScanTick();
        EXPECT_EQ(Scan()->m_iStep, 6);
        EXPECT_EQ(CScript::m_iNumScriptInst, end);
        EXPECT_EQ(TopPage(), c.next);
    }
}

// Without the pages that follow the scan, the sequence still ends: camera shut, step 6, the scan
// page left in place.
TEST_F(BodyScan, AMissingNextPageStillEndsTheScan) {
    Load(false);
    Profile().m_iTotalPhysChal = 0;
    Scan()->OnEnter();
    Scan()->m_iStep = 5;
    ASSERT_TRUE(camrig::bCapturing());
    ScanTick();
    EXPECT_EQ(Scan()->m_iStep, 6);
    EXPECT_EQ(TopPage(), "P_SCAN");
    EXPECT_FALSE(camrig::bCapturing());
}

// The host clears the body-model request at the start of each of its updates; the scan page's
// tick sets it again.
TEST_F(BodyScan, TheHostClearsTheBodyModelRequestEachUpdate) {
    Load();
    Scan()->OnEnter();
    EXPECT_TRUE(Scan()->OnTick(16));
    EXPECT_EQ(host->m_iScanDisplay, 1);
    host->Update(16);
    EXPECT_EQ(host->m_iScanDisplay, 0);
    Scan()->m_iStep = ActionMorphScan::LAST_STEP;
    EXPECT_TRUE(Scan()->OnTick(16));
    EXPECT_EQ(host->m_iScanDisplay, 1) << "even at the end of the sequence";
}

// Three changes of the scan axis end the scan with the default shape; the pages go on.
TEST_F(BodyScan, AScanThatFailsThreeTimesEndsWithTheDefaultShapeAndThePagesGoOn) {
    Load();
    Profile().m_iTotalPhysChal = 0;
    ToScan();
    CMVirtualScreen::m_bFrontSilhouette = true;
    for (int n = 1; n <= 3; ++n) {
        CScanner::m_fScanAxis = n % 2 ? 0.25f : 0.75f;
        ScanTick();
        EXPECT_EQ(scan.m_uiFailures, static_cast<unsigned int>(n));
    }
    EXPECT_TRUE(scan.m_bScanDone);
    EXPECT_TRUE(scan.m_bDefaultShape);
    Run(3);
    EXPECT_FALSE(Named("Back_button")->IsVisible()) << "no way back once the scan is done";
    EXPECT_LT(TicksAt(3, 200), 200);
    PictureFound(scan);
    EXPECT_LT(TicksAt(4, 400), 400);
    ScanTick();
    EXPECT_EQ(Scan()->m_iStep, 6);
    EXPECT_EQ(TopPage(), "SSPRESENTATION");
}

// A camera that goes away mid-scan sends no more pictures: the scan waits, and the back button
// stays for the player to leave by.
TEST_F(BodyScan, ACameraGoneMidScanLeavesTheBackButtonShown) {
    Load();
    ToScan();
    CMVirtualScreen::m_bFrontSilhouette = true;
    CAMHostFault fault{CAM_FAULT_UNPLUG, 0, 100};
    CAMHostScheduleFault(fault);
    for (int i = 0; i < 50; ++i) {
        C2DCamMgr::Update(0.1f, false, true);
        ScanTick();
    }
    EXPECT_EQ(Scan()->m_iStep, 3);
    EXPECT_FALSE(scan.m_bScanDone);
    Named("Back_button")->SetVisible(false);
    EXPECT_FALSE(Run(3));
    EXPECT_TRUE(Named("Back_button")->IsVisible());
}

}  // namespace

}  // namespace menubodyscan_test

// HOME: the home-button menu over the game, its choices and callbacks, the other remotes, and
// the prohibited icon while the menu may not open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/rvl_control.h"
#include "platform/rvl_system.h"
#include "sdk/gx/gx.h"
#include "sdk/hbm/hbm.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/sc/sc.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/wpad.h"
#include "tests/support/console_fixture.h"
#include "tests/support/golden.h"
#include "tools/lib/home_files.h"

namespace {

// One record per callback call. The tests compare kind and value as text through Events(), and use
// the retrace count only where timing matters, such as how long the menu stayed open.
struct Event {
    char what;  // 'p' pre-callback, 'q' post-callback
    u32 retrace;
    int value;
};
// Lives at file scope because the callbacks are lambdas without captures and cannot reach the
// fixture's members.
std::vector<Event> s_events;
// What the pre-callback returns: 1 lets the menu open, 0 refuses it.
int s_iPreAnswer = 1;

class Home : public ConsoleFixture {
protected:
    // Starts the console through the base fixture, then empties the log and registers the two
    // recording callbacks. It also sets the answer back to 1, so a test that wants a refusal must
    // change s_iPreAnswer after this call. A test may call Start several times, and each run
    // begins with an empty log.
    void Start(const std::string& script = "", bool bHomeFiles = true) {
        ConsoleFixture::Start(script, bHomeFiles);
        s_events.clear();
        s_iPreAnswer = 1;
        RVL_Home::RegisterHomePreCallback([] {
            // The vector may allocate as it grows, so the host's allocation scope is opened before
            // the push.
            HostAllocScope host;
            s_events.push_back({'p', VIGetRetraceCount(), 0});
            return s_iPreAnswer;
        });
        RVL_Home::RegisterHomePostCallback([](int iReassigned) {
            HostAllocScope host;
            s_events.push_back({'q', VIGetRetraceCount(), iReassigned});
        });
    }
    // Joins letter and value of each event in call order: "p0q0" is a menu that opened and closed
    // with nothing reassigned, "p0" alone one that was refused. Retraces are left out so that the
    // text does not depend on timing.
    static std::string Events() {
        std::string s;
        for (const Event& e : s_events) s += std::string(1, e.what) + std::to_string(e.value);
        return s;
    }
};

TEST_F(Home, HomeOnTheFirstRemoteOpensTheMenuUntilItCloses) {
    Start("at 10 remote 0 press home\nat 40 remote 0 press b\n");
    EXPECT_EQ(RunTo(60), -1);
    // An ASSERT, because the next check indexes both events.
    ASSERT_EQ(Events(), "p0q0");
    // The presses at 10 and 40 are 30 retraces apart; 28 leaves two of slack for when each is
    // noticed. A menu that closed by itself early would fail here.
    EXPECT_GE(s_events[1].retrace - s_events[0].retrace, 28u);
    EXPECT_FALSE(RVL_Home::bIsInHome());
    EXPECT_FALSE(RVL_Control::bIsAnyHomeJustPressed());
    // The pointers the game wanted are back (off).
    EXPECT_EQ(RVL_Control::s_a4sDPDDesiredState[0], 0u);
}

TEST_F(Home, RefusedByThePreCallbackItStaysShut) {
    Start("at 10 remote 0 press home\n");
    // Must follow Start, which sets the answer to 1.
    s_iPreAnswer = 0;
    EXPECT_EQ(RunTo(30), -1);
    // One 'p' in thirty retraces: a refused press is asked about once and leaves no post-callback
    // behind.
    EXPECT_EQ(Events(), "p0");
    EXPECT_FALSE(RVL_Home::bIsInHome());
    EXPECT_EQ(s_events[0].retrace, 10u);
}

// The picture under the menu is kept and put back; the menu's own frames are what the golden
// picture shows (the pointer in the middle).
TEST_F(Home, ThePictureIsSavedAndPutBack) {
    Start("at 30 remote 0 press b\n");
    // The menu is then called at about retrace 5, so the B press at 30 falls inside it.
    EXPECT_EQ(RunTo(5), -1);
    const GXRenderModeObj* poMode = RVL_RenderMode::s_pgxRMode;
    // The external frame buffer holds two bytes per pixel and its lines are padded: 640 by 480
    // gives 614400 bytes.
    const size_t uiSize = VIPadFrameBufferWidth(poMode->fbWidth) * poMode->xfbHeight * 2u;
    u8* pucShown = static_cast<u8*>(VIGetCurrentFrameBuffer());
    ASSERT_NE(pucShown, nullptr);
    // Gives 3, 10, 17 and so on, modulo 256. As 7 is odd, the pattern runs through all 256 byte
    // values before it repeats, so a blank or slightly shifted picture cannot match it.
    for (size_t i = 0; i < uiSize; ++i) pucShown[i] = static_cast<u8>(i * 7 + 3);
    const std::vector<u8> oPicture(pucShown, pucShown + uiSize);

    // Static so that the lambda below can use it without a capture; it is cleared because it
    // outlives a single run of the test.
    static std::vector<uint8_t> s_oMenu;
    s_oMenu.clear();
    VISetPostRetraceCallback([](u32 uiRetrace) {
        // Retrace 20 lies between the opening at about 5 and the B press at 30, so the frame taken
        // is the menu's own.
        if (uiRetrace == 20) s_oMenu = Shown();
    });
    int iMs = 0;
    EXPECT_EQ(ExitCode([&] { iMs = RVL_Home::HomeMenu(0); }), -1);
    VISetPostRetraceCallback(nullptr);
    // From about retrace 5 to 30 is 25 retraces, some 417 ms at 60 Hz; 400 allows for one retrace
    // less.
    EXPECT_GE(iMs, 400);
    // Asked for again, since the buffer on show after the menu need not be the one filled above.
    // What counts is the picture now visible.
    const u8* pucNow = static_cast<const u8*>(VIGetCurrentFrameBuffer());
    EXPECT_EQ(std::memcmp(pucNow, oPicture.data(), uiSize), 0);
    ASSERT_FALSE(s_oMenu.empty());
    EXPECT_TRUE(FrameMatchesGolden(s_oMenu, 640, 480, std::string(FC_SOURCE_DIR) + "/tests/platform/golden/home_menu.png",
                                   std::string(FC_BINARY_DIR) + "/home_menu.png"));
}

// The reset button (pointed at: x 136 / 304, y 30 / 243) and the system-menu button, with the
// pointer or the + pad.
TEST_F(Home, ChoicesInTheMenu) {
    // 136 / 304 is 0.447 and 30 / 243 is 0.123. The system-menu button is reached by changing the
    // sign of x.
    const char* const kPointReset = "at 4 remote 0 pointer 0.447 0.123\n";
    const char* const kPointMenu = "at 4 remote 0 pointer -0.447 0.123\n";
    const char* const kPointNothing = "at 4 remote 0 pointer 0 0.9\n";
    // With the pointer off the + pad moves the choice: down then A takes the system-menu button,
    // down, right, then A the reset button, and A without moving the close button.
    const char* const kNoPointer = "at 4 remote 0 pointer off\n";
    const struct {
        std::string script;
        // Handed to HomeMenu. It changes only where the reset button leads: 0 restarts, 1 returns
        // to the system menu. The system-menu button ends with OS_EXIT_OK under both values.
        int bResetToMenu;
        int code;  // -1: closed, back to the game
    } cases[] = {
        {std::string(kPointReset) + "at 10 remote 0 press a\n", 0, OS_EXIT_RESTART},
        {std::string(kPointReset) + "at 10 remote 0 press a\n", 1, OS_EXIT_RETURN_TO_MENU},
        {std::string(kPointMenu) + "at 10 remote 0 press a\n", 0, OS_EXIT_OK},  // the player quits
        {std::string(kNoPointer) + "at 10 remote 0 press down\nat 14 remote 0 press right\nat 18 remote 0 press a\n", 0,
         OS_EXIT_RESTART},
        {std::string(kNoPointer) + "at 10 remote 0 press down\nat 14 remote 0 press a\n", 1, OS_EXIT_OK},
        // A on the close button; A pointing at no button does nothing; HOME and B close.
        {std::string(kNoPointer) + "at 10 remote 0 press a\n", 0, -1},
        {std::string(kPointNothing) + "at 10 remote 0 press a\nat 18 remote 0 press home\n", 0, -1},
        {"at 10 remote 0 press b\n", 1, -1},
    };
    for (const auto& c : cases) {
        Start(c.script);
        // Stops before the first script line at retrace 4, so the pointer and the buttons act on a
        // menu that is already open.
        ASSERT_EQ(RunTo(3), -1);
        // Stays 0 when the choice ends the program, because HomeMenu then does not return to the
        // assignment. It is therefore checked only for the cases that expect -1.
        u32 uiEnd = 0;
        EXPECT_EQ(ExitCode([&] {
                      RVL_Home::HomeMenu(c.bResetToMenu);
                      uiEnd = VIGetRetraceCount();
                  }),
                  c.code)
            << c.script << c.bResetToMenu;
        if (c.code == -1) {
            EXPECT_EQ(Events(), "p0q0") << c.script;
            EXPECT_GE(uiEnd, 10u) << c.script;
        }
    }
}

TEST_F(Home, ThePostCallbackHearsOfReassignedRemotes) {
    // The menu is opened by the direct call at about retrace 3, so the remote connecting at 15
    // arrives while it is up, and HOME at 30 closes it. The post-callback then gets 1, where the
    // tests without a new remote get 0.
    Start("at 15 remote 2 connect remote\nat 30 remote 0 press home\n");
    EXPECT_EQ(RunTo(3), -1);
    EXPECT_EQ(ExitCode([] { RVL_Home::HomeMenu(0); }), -1);
    EXPECT_EQ(Events(), "p0q1");
}

// Another remote stays connected until its HOME is pressed, and may come back afterwards.
TEST_F(Home, HomeOnAnotherRemoteDisconnectsItAndOpensNothing) {
    Start("at 5 remote 1 connect remote\nat 20 remote 1 press home\nat 25 remote 1 release home\n"
          "at 30 remote 1 connect remote\n");
    EXPECT_EQ(RunTo(15), -1);
    EXPECT_EQ(RVL_Control::lWhichDevice(1), WPAD_DEV_REMOTE);
    // Stops between the HOME press at 20 and the reconnection at 30, the only stretch in which the
    // second remote is expected to be gone.
    EXPECT_EQ(RunTo(24), -1);
    // Empty, so the pre-callback was not even asked.
    EXPECT_EQ(Events(), "");
    EXPECT_EQ(RVL_Control::lWhichDevice(1), WPAD_DEV_NOT_FOUND);
    EXPECT_EQ(RVL_Control::lWhichDevice(0), WPAD_DEV_REMOTE);
    EXPECT_EQ(RunTo(45), -1);
    EXPECT_EQ(RVL_Control::lWhichDevice(1), WPAD_DEV_REMOTE);
    EXPECT_EQ(Events(), "");
}

TEST_F(Home, LabelsInTheMessageLanguageEnglishWithoutTheTable) {
    // The settings are shared by the whole process, so they are copied here and written back after
    // the loop.
    const SCHostSettings oSaved = SCHostGetSettings();
    const struct {
        u8 language;
        u32 tvFormat;
        bool files;
        const char* title;
        const char* reset;
    } cases[] = {
        {SC_LANG_ENGLISH, VI_NTSC, true, "Home Menu", "Reset"},
        {SC_LANG_FRENCH, VI_NTSC, true, "Menu d'accueil", "R\xE9initialiser"},
        {SC_LANG_GERMAN, VI_PAL, true, "Startmen\xFC", "Neustart"},
        {SC_LANG_JAPANESE, VI_NTSC, true, "Home Menu", "Reset"},
        {SC_LANG_FRENCH, VI_NTSC, false, "Home Menu", "Reset"},
    };
    for (const auto& c : cases) {
        // Language and format are set before Start, which sets the menu up from them.
        SCHostGetSettings().language = c.language;
        SCHostGetSettings().tvFormat = c.tvFormat;
        Start("", c.files);
        EXPECT_STREQ(HBMHostLabel(-1), c.title) << int(c.language);
        EXPECT_STREQ(HBMHostLabel(HBM_SELECT_RESET), c.reset) << int(c.language);
        // Japanese is expected as 0 here although its labels are the English ones.
        EXPECT_EQ(RVL_Home::hbmInfo.language, c.language == SC_LANG_JAPANESE ? 0 : c.language);
        // The rate is relative to 60 Hz: 60 / 50 = 1.2 for the PAL case.
        EXPECT_FLOAT_EQ(RVL_Home::hbmInfo.frameRate, c.tvFormat == VI_PAL ? 1.2f : 1.0f);
    }
    SCHostGetSettings() = oSaved;
}

// Missing, short or damaged files of the menu: the menu still opens and closes, with English
// labels; a damaged icon shows no icon.
TEST_F(Home, BadMenuFilesLeaveTheDefaults) {
    const struct {
        const char* name;
        // Entries with zero bytes inside give their length, since a string built from the bare
        // literal would end at the first zero.
        std::string bytes;
        const char* title;
        bool icon;
    } cases[] = {
        {"home.csv", "7,Only a title\n", "Only a title", true},
        {"home.csv", std::string("\x00\xFF,,\n\n7", 7), "Home Menu", true},
        {"home.csv", "1,,,\n", "Home Menu", true},
        {"homeBtnIcon.tpl", "TPL", "Home Menu", false},
        {"homeBtnIcon.tpl", std::string("\x00\x20\xAF\x30\x00\x00\x00\x05\x00\x00\x00\x0C", 12), "Home Menu", false},
    };
    for (const auto& c : cases) {
        Start("at 5 remote 0 press home\nat 12 remote 0 press b\n");
        m_disc->Write(std::string(HOME_FOLDER) + "/" + c.name, c.bytes);
        // Start has already set the menu up, so it is set up again to read the file just written.
        RVL_Home::InitHomeMenu(nullptr, nullptr, nullptr);
        EXPECT_STREQ(HBMHostLabel(-1), c.title) << c.name;
        // Holds even in the first case, where the file supplies a title only: a label that is
        // absent keeps its default while those present are used.
        EXPECT_STREQ(HBMHostLabel(HBM_SELECT_CLOSE), "Close") << c.name;
        EXPECT_EQ(RVL_Home::ms_tplHomeProhibited != nullptr, c.icon) << c.name;
        EXPECT_EQ(RunTo(20), -1) << c.name;
        EXPECT_EQ(Events(), "p0q0") << c.name;
    }
}

// ---- The prohibited icon -------------------------------------------------------------------

struct Quad {
    u32 retrace;
    // The extent of the four corners, with y growing upwards.
    f32 left, right, bottom, top;
    int alpha;
};
// Filled by ObserveQuads in drawing order, which the fade test relies on when it takes the first
// and last entry.
std::vector<Quad> s_quads;

// Records each draw of exactly one quad and skips all others. The extent is found by minimum and
// maximum, so the order of the corners does not matter; the alpha is taken from the first corner
// alone.
void ObserveQuads(void*, GXPrimitive ePrimitive, const GXHostVertex* poVerts, int n) {
    if (ePrimitive != GX_QUADS || n != 4) return;
    HostAllocScope host;
    // Starting from corner 0 lets the loop widen the extent over corners 1 to 3 without a made-up
    // starting value.
    Quad q{VIGetRetraceCount(), poVerts[0].pos[0], poVerts[0].pos[0], poVerts[0].pos[1], poVerts[0].pos[1],
           poVerts[0].clr0[3]};
    for (int i = 1; i < 4; ++i) {
        q.left = std::min(q.left, poVerts[i].pos[0]);
        q.right = std::max(q.right, poVerts[i].pos[0]);
        q.bottom = std::min(q.bottom, poVerts[i].pos[1]);
        q.top = std::max(q.top, poVerts[i].pos[1]);
    }
    s_quads.push_back(q);
}

// Adds a vertex observer to the Home fixture, so tests can check when, where and how opaque the
// icon was drawn without comparing pictures. The observer is set after the base SetUp and removed
// before the base TearDown.
class ProhibitedIcon : public Home {
protected:
    void SetUp() override {
        Home::SetUp();
        s_quads.clear();
        GXHostSetVertexObserver(ObserveQuads, nullptr);
    }
    void TearDown() override {
        GXHostSetVertexObserver(nullptr, nullptr);
        Home::TearDown();
    }
};

// Milliseconds of k retraces at 60 Hz, as the time base counts them.
int Ms(u32 k) { return static_cast<int>(static_cast<u64>(k) * (OS_TIMER_CLOCK / 60) / (OS_TIMER_CLOCK / 1000)); }

TEST_F(ProhibitedIcon, FadesInHoldsAndFadesOutThenWaitsForHomeToBeReleased) {
    // HOME is held from 10 to 150, far longer than the icon lasts, and again from 170, to tell a
    // new press from one that goes on.
    Start("at 10 remote 0 hold home\nat 150 remote 0 release home\nat 170 remote 0 hold home\n");
    RVL_Home::SetProhibited(1);
    EXPECT_EQ(RunTo(180), -1);
    EXPECT_EQ(Events(), "");
    ASSERT_FALSE(s_quads.empty());
    // HOME is seen by the frame after retrace 10: the icon starts there (retrace 11).
    const u32 uiStart = s_quads.front().retrace - 1;
    for (const Quad& q : s_quads) {
        // Quads past 170 belong to the second hold, whose fade counts from another start.
        if (q.retrace > 170) break;
        const u32 k = q.retrace - uiStart;
        int iExpected = 255;
        const int t = Ms(k);
        // At k = 14, 233 ms give 233 / 250 * 255 = 237; at k = 15 the 250 ms are reached and the
        // alpha stays 255.
        if (t < 250) iExpected = static_cast<int>(static_cast<float>(t) / 250 * 255.0f);
        // Unsigned, so it wraps for k below 61; it is used only when k is above 61. At k = 62 it
        // is 1, and 16 ms give an alpha of 238.
        const u32 kOut = k - 61;  // the fade out starts at the first frame past 1000 ms
        if (k > 61) iExpected = static_cast<int>((1.0f - static_cast<float>(Ms(kOut)) / 250) * 255.0f);
        EXPECT_EQ(q.alpha, iExpected) << "retrace " << q.retrace << " (" << t << " ms)";
        EXPECT_LT(Ms(k), 1250 + 17) << q.retrace;
    }
    // In for 250 ms, shown to 1000 ms, out by 1250 ms; nothing more while HOME stays held.
    const u32 uiLast = s_quads.back().retrace;
    size_t n = 0;
    // Counts up to the release at 150. With the start at 10, the 75th quad falls at 85, so the
    // rest of the hold must draw nothing.
    for (const Quad& q : s_quads) n += q.retrace <= 150;
    EXPECT_EQ(n, 75u);  // 1 to 14 fading in, 15 to 61 at full (61: past 1000 ms), 62 to 75 fading out
    // HOME held again starts it again.
    EXPECT_GT(uiLast, 170u);
    EXPECT_FALSE(RVL_Home::bIsInHome());
}

TEST_F(ProhibitedIcon, PlacedByRateAndAspect) {
    Start();
    // Both values are changed by hand below and put back after the loop.
    const u32 uiFreq = RVL_RenderMode::s_uiRModeFreq;
    const u8 ucAspect = RVL_Screen::ms_u8AspectRatio;
    const struct {
        u32 freq;
        u8 wide;
        f32 left, top;
    } cases[] = {{60, 0, 48, 106}, {60, 1, 60, 106}, {50, 0, 50, 110}, {50, 1, 66, 106}};
    RVL_Home::SetProhibited(1);
    for (const auto& c : cases) {
        RVL_RenderMode::s_uiRModeFreq = c.freq;
        RVL_Screen::ms_u8AspectRatio = c.wide;
        // State 2 with a start time of now draws the icon at full alpha at once, so each case
        // needs a single call and no fade has to be run through.
        RVL_Home::ms_iHomeProhibitedState = 2;
        RVL_Home::ms_ulHomeProhibitedStartingTime = OSGetTick();
        s_quads.clear();
        RVL_Home::ShowProhibited();
        ASSERT_EQ(s_quads.size(), 1u);
        EXPECT_EQ(s_quads[0].left, c.left) << c.freq << int(c.wide);
        // The right and bottom edges stay put while left and top vary: 60 Hz gives 58 by 56 units,
        // or 46 by 56 in wide; 50 Hz gives 56 by 60, or 40 by 56.
        EXPECT_EQ(s_quads[0].right, 106.0f);
        EXPECT_EQ(s_quads[0].bottom, 50.0f);
        EXPECT_EQ(s_quads[0].top, c.top) << c.freq << int(c.wide);
        EXPECT_EQ(s_quads[0].alpha, 255);
    }
    RVL_RenderMode::s_uiRModeFreq = uiFreq;
    RVL_Screen::ms_u8AspectRatio = ucAspect;
}

TEST_F(ProhibitedIcon, NotShownWhenNotAllowedOrWithoutItsFile) {
    Start("at 10 remote 0 hold home\n");
    RVL_Home::SetProhibited(1);
    // HOME is still prohibited here; only the icon is switched off.
    RVL_Home::EnableShowProhibitedIcon(false);
    EXPECT_EQ(RunTo(40), -1);
    EXPECT_TRUE(s_quads.empty());

    Start("at 10 remote 0 hold home\n", false);
    RVL_Home::SetProhibited(1);
    EXPECT_EQ(RunTo(40), -1);
    EXPECT_TRUE(s_quads.empty());
    // Without the icon's file the sequence is not even started, yet HOME stays prohibited: the
    // pre-callback is not asked.
    EXPECT_EQ(RVL_Home::ms_iHomeProhibitedState, 0);
    EXPECT_EQ(Events(), "");
}

}  // namespace

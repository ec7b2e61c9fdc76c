// Console set-up and the screen layer: render modes, the settling wait, frame swaps, retrace
// requests, dimming, the message language and retrace-counted host options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/rvl_mem.h"
#include "platform/rvl_screen.h"
#include "platform/rvl_system.h"
#include "sdk/gx/gx.h"
#include "sdk/host/options.h"
#include "sdk/host/png.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/sc/sc.h"
#include "sdk/vi/vi.h"
#include "tests/support/test_support.h"
#include "tools/lib/game_memory.h"

namespace {

// Restores the console settings a test changes.
class SettingsScope {
public:
    // Takes a full copy, not a reference, so that later changes through SCHostGetSettings() do not
    // touch it.
    SettingsScope() : m_saved(SCHostGetSettings()) {}
    // Writes the copy back through the returned reference. As a destructor it also runs when a
    // failed ASSERT leaves the test early.
    ~SettingsScope() { SCHostGetSettings() = m_saved; }

private:
    SCHostSettings m_saved;
};

// Sets the four settings the render mode is chosen from and leaves the others, such as the
// language, as they are.
void UseSettings(u32 format, u8 progressive, u32 cable, u8 eurgb60) {
    SCHostSettings& s = SCHostGetSettings();
    s.tvFormat = format;
    s.progressive = progressive;
    s.dtvStatus = cable;
    s.eurgb60 = eurgb60;
}

// The cases show the order of choice. PAL and EURGB60 formats behave alike: with EuRGB60 off they
// give 50 Hz interlaced, even when progressive and the cable are on. Progressive otherwise needs
// both its setting and the cable, and MPAL stays interlaced regardless.
TEST(ScreenSetUp, RenderModeByTvFormatProgressiveCableAndEuRgb60) {
    SettingsScope scope;
    const struct {
        u32 format;
        u8 progressive;
        u32 cable;
        u8 eurgb60;
        VITVMode mode;
        unsigned freq;
    } cases[] = {
        {VI_NTSC, 1, 1, 0, VI_TVMODE_NTSC_PROG, 60},
        {VI_NTSC, 1, 0, 0, VI_TVMODE_NTSC_INT, 60},  // progressive without the cable
        {VI_NTSC, 0, 1, 0, VI_TVMODE_NTSC_INT, 60},
        {VI_NTSC, 0, 0, 1, VI_TVMODE_NTSC_INT, 60},
        {VI_PAL, 1, 1, 1, VI_TVMODE_EURGB60_PROG, 60},
        {VI_PAL, 1, 1, 0, VI_TVMODE_PAL_INT, 50},
        {VI_PAL, 0, 0, 1, VI_TVMODE_EURGB60_INT, 60},  // EuRGB60 on, no cable
        {VI_PAL, 0, 0, 0, VI_TVMODE_PAL_INT, 50},      // off
        {VI_PAL, 1, 0, 1, VI_TVMODE_EURGB60_INT, 60},
        {VI_EURGB60, 1, 1, 1, VI_TVMODE_EURGB60_PROG, 60},
        {VI_EURGB60, 0, 0, 0, VI_TVMODE_PAL_INT, 50},
        {VI_MPAL, 1, 1, 1, VI_TVMODE_MPAL_INT, 60},
    };
    for (const auto& c : cases) {
        UseSettings(c.format, c.progressive, c.cable, c.eurgb60);
        // Cleared so that the rate left by the case before cannot satisfy the check.
        RVL_RenderMode::s_uiRModeFreq = 0;
        // A null mode asks for the choice from the settings; a mode passed in is taken instead, as
        // checked after the loop.
        RVL_System::InitRenderMode(nullptr, 0);
        // The current mode is the program's own copy, which can be adjusted without changing the
        // library's tables.
        EXPECT_EQ(RVL_RenderMode::s_pgxRMode, &RVL_RenderMode::s_gxRModeObj);
        EXPECT_EQ(RVL_RenderMode::s_pgxRMode->viTVmode, c.mode)
            << c.format << " " << int(c.progressive) << int(c.cable) << int(c.eurgb60);
        EXPECT_EQ(RVL_RenderMode::s_uiRModeFreq, c.freq) << c.format;
        // The 50 Hz mode draws 528 lines, the 60 Hz modes 480.
        EXPECT_EQ(RVL_RenderMode::s_pgxRMode->efbHeight, c.mode == VI_TVMODE_PAL_INT ? 528 : 480);
    }
    // A mode given is adjusted (16 lines for the 480-line interlaced modes), its rate kept.
    RVL_RenderMode::s_uiRModeFreq = 50;
    RVL_System::InitRenderMode(&GXNtsc480IntDf, 0);
    EXPECT_EQ(RVL_RenderMode::s_pgxRMode->viTVmode, VI_TVMODE_NTSC_INT);
    EXPECT_LT(RVL_RenderMode::s_pgxRMode->viHeight, GXNtsc480IntDf.viHeight);
    // Still 50 although a 60 Hz mode was passed: the rate is set only when the mode is chosen from
    // the settings.
    EXPECT_EQ(RVL_RenderMode::s_uiRModeFreq, 50u);
    // The render mode is global, so a plain NTSC one is left for the tests that follow.
    UseSettings(VI_NTSC, 0, 0, 0);
    RVL_System::InitRenderMode(nullptr, 0);
}

TEST(ScreenSetUpDeathTest, AnotherTvFormatStopsTheConsole) {
    SettingsScope scope;
    UseSettings(VI_DEBUG, 0, 0, 0);
    // EXPECT_EXIT runs the call in a child process, so the panic ends the child and not the test
    // run.
    EXPECT_EXIT(RVL_System::InitRenderMode(nullptr, 0), ::testing::ExitedWithCode(OS_EXIT_PANIC),
                "RVL_System.cpp at line 279:\nInvalid TV format\n");
}

// Sets up the game's memory before the screen, whose FIFO is allocated from the heap. The screen's
// state is global and outlasts each test, so tests that change it by hand put back what later ones
// need.
class ScreenConsole : public ::testing::Test {
protected:
    void SetUp() override {
        ToolInitGameMemory();
        OSHostSetGameThread(false);  // the test's own allocations use the C library
        RVL_Screen::Init();
    }
};

TEST_F(ScreenConsole, ASecondSetUpChangesNothing) {
    // The set-up takes a FIFO that is present as the sign that it has already run. Unchanged
    // pointers here and an unchanged retrace count show that it neither allocated nor waited
    // again.
    void* const pvFifo = RVL_Fifo::s_vFifo;
    GXFifoObj* const poFifo = RVL_Fifo::s_gxFifoObj;
    void* const pvCurrent = RVL_Xfb::s_pvCurrentFrameBuffer;
    const u32 uiRetraces = VIGetRetraceCount();
    const GXRenderModeObj oMode = RVL_RenderMode::s_gxRModeObj;
    RVL_System::InitConsole();
    RVL_Mem::CPPInit();
    EXPECT_EQ(RVL_Fifo::s_vFifo, pvFifo);
    EXPECT_EQ(RVL_Fifo::s_gxFifoObj, poFifo);
    EXPECT_EQ(RVL_Xfb::s_pvCurrentFrameBuffer, pvCurrent);
    EXPECT_EQ(VIGetRetraceCount(), uiRetraces);
    EXPECT_EQ(RVL_RenderMode::s_gxRModeObj.viTVmode, oMode.viTVmode);
    EXPECT_EQ(RVL_Mem::s_bMemInitialized, 1);
}

TEST_F(ScreenConsole, SettlingWaitOnlyForAResetCodeAndModes2_20_22) {
    SettingsScope scope;
    // Kept because the loop clears this pointer to make the set-up run again; losing it would lose
    // the first FIFO.
    void* const pvFifo = RVL_Fifo::s_vFifo;
    const struct {
        u32 format;
        u8 progressive, eurgb60;
        // Judged as a signed number: 0x80000000 and 0xFFFFFFFF are negative and skip the wait,
        // while 0 and 5 cause it.
        u32 resetCode;
        // One retrace is waited in every case; the settling wait adds 100, which makes 101.
        u32 retraces;  // waited by the set-up
    } cases[] = {
        {VI_NTSC, 1, 0, 0, 101},           // mode 2
        {VI_NTSC, 1, 0, 0xFFFFFFFFu, 1},   // a negative reset code
        {VI_PAL, 0, 1, 0, 101},            // mode 20
        {VI_PAL, 1, 1, 5, 101},            // mode 22
        {VI_PAL, 1, 1, 0x80000000u, 1},
        {VI_NTSC, 0, 0, 0, 1},             // mode 0
        {VI_PAL, 0, 0, 0, 1},              // mode 4
        {VI_MPAL, 0, 0, 0, 1},             // mode 8
    };
    for (const auto& c : cases) {
        // The cable is on throughout, so the progressive setting alone decides between the NTSC
        // modes.
        UseSettings(c.format, c.progressive, 1, c.eurgb60);
        OSHostSetResetCode(c.resetCode);
        RVL_System::InitRenderMode(nullptr, 0);
        RVL_Fifo::s_vFifo = nullptr;  // the set-up runs again
        // Read after InitRenderMode, so that only the waits of InitConsole are counted.
        const u32 before = VIGetRetraceCount();
        RVL_System::InitConsole();
        EXPECT_EQ(VIGetRetraceCount() - before, c.retraces) << RVL_RenderMode::s_pgxRMode->viTVmode;
        // After the set-up the first buffer is the one to be shown and the second the one drawn
        // into, which is where the alternation of the swaps begins.
        EXPECT_EQ(RVL_Xfb::s_pvCurrentFrameBuffer, RVL_Xfb::s_pvFrameBuffer2);
        EXPECT_EQ(VIGetNextFrameBuffer(), RVL_Xfb::s_pvFrameBuffer1);
        // Each pass has allocated a FIFO of its own. It is freed here so that the cases do not add
        // up on the heap.
        OSFreeToHeap(__OSCurrHeap, RVL_Fifo::s_vFifo);
    }
    OSHostSetResetCode(0);
    UseSettings(VI_NTSC, 0, 0, 0);
    RVL_System::InitRenderMode(nullptr, 0);
    // InitRenderMode only chooses the mode; the video interface has to be given it as well, or it
    // would keep that of the last case.
    VIConfigure(RVL_RenderMode::s_pgxRMode);
    // The pointer still names the last freed FIFO. With the first one back, later calls of Init
    // find the set-up done.
    RVL_Fifo::s_vFifo = pvFifo;
}

// Only a request of exactly 1 makes a plain swap wait; 0 and 2 do not. A direct swap waits once
// with or without a request.
TEST_F(ScreenConsole, ForcedRetraceWaitsExactlyOnce) {
    const struct {
        int force;  // -1: no request
        u8 direct;
        u32 waits;
    } cases[] = {{1, 0, 1}, {-1, 0, 0}, {0, 0, 0}, {2, 0, 0}, {-1, 1, 1}, {0, 1, 1}};
    // Stands before the first case, which makes the same request again: two requests still cost
    // one retrace.
    RVL_SyncMngr::ForceVSync(1);
    for (const auto& c : cases) {
        // -1 is skipped, since as an unsigned number it would become a huge request.
        if (c.force >= 0) RVL_SyncMngr::ForceVSync(static_cast<unsigned>(c.force));
        const u32 before = VIGetRetraceCount();
        RVL_Screen::SwapBuffers(1, 1, c.direct);
        EXPECT_EQ(VIGetRetraceCount() - before, c.waits) << c.force << " " << int(c.direct);
        if (c.direct == 0) {
            // A plain swap clears the request even when its value, such as 2, caused no wait.
            EXPECT_EQ(RVL_SyncMngr::ms_uiForcedVSync, 0u);
        }
        // The request of the case before is spent: the next plain swap does not wait.
        const u32 after = VIGetRetraceCount();
        RVL_Screen::SwapBuffers(1, 1, 0);
        EXPECT_EQ(VIGetRetraceCount(), after);
    }
}

TEST_F(ScreenConsole, FirstSwapEndsTheBlackVideoAndTargetsAlternate) {
    // Puts the screen by hand into the state before its first frame: flag set, second buffer as
    // the target, video black.
    RVL_Xfb::s_bFirstFrame = 1;
    RVL_Xfb::s_pvCurrentFrameBuffer = RVL_Xfb::s_pvFrameBuffer2;
    VISetBlack(TRUE);
    std::vector<void*> shown;
    for (int i = 0; i < 4; ++i) {
        RVL_Screen::SwapBuffers(1, 1, 0);
        // The buffer the swap has just handed to the video interface, which is the one drawn into
        // until then.
        shown.push_back(VIGetNextFrameBuffer());
        if (i == 0) {
            EXPECT_FALSE(VIHostIsBlack());
            EXPECT_EQ(RVL_Xfb::s_bFirstFrame, 0);
            VISetBlack(TRUE);  // later swaps leave it alone
        }
    }
    EXPECT_TRUE(VIHostIsBlack());
    void* const fb1 = RVL_Xfb::s_pvFrameBuffer1;
    void* const fb2 = RVL_Xfb::s_pvFrameBuffer2;
    // Starts with the second buffer because that was the target set above.
    EXPECT_EQ(shown, (std::vector<void*>{fb2, fb1, fb2, fb1}));
    // Ends the black set inside the loop, which the later swaps left on.
    VISetBlack(FALSE);
}

TEST_F(ScreenConsole, DrawDoneTokenAndCallback) {
    // The setter returns the callback it replaces, so this shows that the set-up had already
    // installed it, and leaves it in place.
    EXPECT_EQ(GXSetDrawDoneCallback(RVL_Screen::DrawDoneCallback), RVL_Screen::DrawDoneCallback);
    // With two buffers the target tells how many frames were shown: different after one, the same
    // again after two.
    void* const target = RVL_Xfb::s_pvCurrentFrameBuffer;
    // Without waiting, the token is only issued: nothing is copied or shown.
    RVL_Screen::SwapBuffers(0, 1, 0);
    EXPECT_EQ(RVL_Xfb::s_pvCurrentFrameBuffer, target);
    EXPECT_EQ(RVL_Screen::ms_iInDrawDone, 0);  // the draw-done interrupt has run
    RVL_Screen::SwapBuffers(1, 1, 0);
    EXPECT_NE(RVL_Xfb::s_pvCurrentFrameBuffer, target);
    EXPECT_EQ(RVL_Screen::ms_iDrawDoneDone, 0);
    // A token still pending is waited for, then the frame is shown.
    RVL_Screen::ms_iInDrawDone = 1;
    // The target is still the other buffer, so this call has not shown a frame: showing one would
    // have brought the first target back.
    RVL_Screen::SwapBuffers(0, 1, 0);
    EXPECT_NE(RVL_Xfb::s_pvCurrentFrameBuffer, target);
    // Called by hand in place of the interrupt, which is not due for a token that was only marked
    // as pending. The swap after it shows one frame, and the target is the first one again.
    RVL_Screen::DrawDoneCallback();
    RVL_Screen::SwapBuffers(1, 1, 0);
    EXPECT_EQ(RVL_Xfb::s_pvCurrentFrameBuffer, target);
}

TEST_F(ScreenConsole, DimmingIsRecordedByTheHost) {
    // Switched off first, so that the checks after Enable see a change and not a state left from
    // before.
    RVL_Dimming::Disable();
    EXPECT_FALSE(VIHostIsDimming());
    EXPECT_FALSE(RVL_Dimming::bEnabled());
    RVL_Dimming::Enable();
    EXPECT_TRUE(VIHostIsDimming());
    EXPECT_TRUE(RVL_Dimming::bEnabled());
}

// The number is the index into the message tables. PAL and EURGB60 share one group, NTSC and MPAL
// the other, so English is 1 or 7, French 2 or 8 and Spanish 0 or 6. Japanese falls back to the
// English of its group, and so does German on NTSC.
TEST(ScreenMessages, LanguageFromTheSettingAndTvFormat) {
    SettingsScope scope;
    const struct {
        u8 language;
        u32 format;
        int want;
    } cases[] = {
        {SC_LANG_ENGLISH, VI_NTSC, 7},  {SC_LANG_ENGLISH, VI_PAL, 1},   {SC_LANG_JAPANESE, VI_PAL, 1},
        {SC_LANG_JAPANESE, VI_NTSC, 7}, {SC_LANG_FRENCH, VI_MPAL, 8},   {SC_LANG_DUTCH, VI_PAL, 5},
        {SC_LANG_SPANISH, VI_EURGB60, 0}, {SC_LANG_FRENCH, VI_PAL, 2},  {SC_LANG_ITALIAN, VI_PAL, 3},
        {SC_LANG_GERMAN, VI_EURGB60, 4}, {SC_LANG_SPANISH, VI_NTSC, 6}, {SC_LANG_GERMAN, VI_NTSC, 7},
    };
    for (const auto& c : cases) {
        SCHostGetSettings().language = c.language;
        SCHostGetSettings().tvFormat = c.format;
        EXPECT_EQ(RVL_Messages::eGetLanguage(), c.want) << int(c.language) << " " << c.format;
    }
}

// The expected texts are split after some escapes because a following letter from a to f would be
// read as a further hex digit: \xE9 before "brancher" would take in the b.
TEST(ScreenMessages, TextsAreTheSystemsOwnBytes) {
    // Windows-1252: the French apostrophe is 0x92, accented letters one byte each.
    EXPECT_STREQ(RVL_Messages::ms_szControllerUnsupportedExternal[2],
                 "D\xE9" "brancher la manette d\x92" "extension de la t\xE9l\xE9" "commande.");
    // Both entries are French, one for each group of TV formats.
    EXPECT_STREQ(RVL_Messages::ms_szControllerUnsupportedExternal[8], RVL_Messages::ms_szControllerUnsupportedExternal[2]);
    EXPECT_STREQ(RVL_Messages::ms_szDvdNoDisc[7], "Please insert the\n%s\ndisc.");
    EXPECT_STREQ(RVL_Messages::ms_szDvdReadingDisc[6], "Leyendo el disco...");
    // In all nine languages a wrong disc is answered with the same text as a missing one.
    for (int i = 0; i < 9; ++i) EXPECT_STREQ(RVL_Messages::ms_szDvdWrongDisc[i], RVL_Messages::ms_szDvdNoDisc[i]);
    EXPECT_STREQ(RVL_Messages::ms_szUSBCameraNotConnected[4],
                 "Eine USB-Kamera wird ben\xF6tigt. Schalte\ndie Konsole aus und schlie\xDF" "e die\n"
                 "USB-Kamera an den USB-Anschl\xFCsse an.");
    const std::string longName(300, 'n');
    RVL_Messages::RegisterGameName(longName.c_str());
    // A longer name is cut: of 300 characters the first 255 are kept.
    EXPECT_EQ(std::string(RVL_Messages::ms_szGameName), longName.substr(0, 255));
    // A short name after a long one must end where it should, with none of the earlier characters
    // left behind it.
    RVL_Messages::RegisterGameName("Kelvrin");
    EXPECT_STREQ(RVL_Messages::ms_szGameName, "Kelvrin");
}

TEST(ScreenOptions, FramesAndScreenshotsByRetrace) {
    // An r before the number counts retraces, a bare number frames; the two screenshots use one
    // form each.
    const char* argv[] = {"fitcoach", "--frames", "r120", "--screenshot", "r30:a.png", "--screenshot", "7:b.png"};
    HostOptions o;
    std::string error;
    ASSERT_EQ(HostParseOptions(7, const_cast<char**>(argv), o, error), HOST_PARSE_OK) << error;
    EXPECT_EQ(o.retraces, 120);
    // -1 means no frame limit was given: a limit in retraces does not set one in frames.
    EXPECT_EQ(o.frames, -1);
    ASSERT_EQ(o.screenshots.size(), 2u);
    EXPECT_TRUE(o.screenshots[0].retrace);
    EXPECT_EQ(o.screenshots[0].frame, 30);
    EXPECT_EQ(o.screenshots[0].path, "a.png");
    EXPECT_FALSE(o.screenshots[1].retrace);
    // No number, no digits, a negative number and an unknown prefix. Each is refused by both
    // options.
    for (const char* bad : {"r", "rx", "r-1", "x5"}) {
        const char* a[] = {"fitcoach", "--frames", bad};
        HostOptions p;
        EXPECT_EQ(HostParseOptions(3, const_cast<char**>(a), p, error), HOST_PARSE_ERROR) << bad;
        const std::string shot = std::string(bad) + ":f.png";
        const char* b[] = {"fitcoach", "--screenshot", shot.c_str()};
        EXPECT_EQ(HostParseOptions(3, const_cast<char**>(b), p, error), HOST_PARSE_ERROR) << bad;
    }
}

// A drive that reports no disc for good keeps the game inside one pass of its main loop; the
// retrace counts go on there.
TEST(ScreenProgram, RetraceLimitAndScreenshotActInsideALongWait) {
    // The screenshot at 80 comes before the limit at 90, so both must act while the game waits for
    // the disc. If they were handled only once per pass of the main loop, the run would not reach
    // either.
    TempDir nand, out;
    const std::string shot = out / "r.png";
    CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " + (nand / "nand") +
                   " --headless --disc-fault 4@3 --frames r90 --screenshot r80:" + shot);
    // Reaching the retrace limit is a normal end, hence status 0.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("retrace 80 written to " + shot), std::string::npos) << r.err;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    // Checks only that the file is a readable picture; its content is not compared.
    EXPECT_TRUE(HostReadPng(shot, rgba, w, h, error)) << error;
}

}  // namespace

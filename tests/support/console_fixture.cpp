/*
 * Runs the console's system layer on the host for tests: reset, controllers, home menu, disc
 * errors and video. That state is global, so SetUp, Start and TearDown each pass through
 * ResetConsole. Start brings up the controls and the home menu, then RunTo steps Frame, and a
 * program exit travels as a ConsoleExit exception that ExitCode turns into a number.
 */
#include "tests/support/console_fixture.h"

#include "platform/console.h"
#include "platform/rvl_control.h"
#include "platform/rvl_system.h"
#include "sdk/dvd/dvd.h"
#include "sdk/host/display.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/wpad_host.h"
#include "tools/lib/home_files.h"

namespace {

constexpr long kWatchdog = 5000;
char s_acHomeMem[64];

void ResetConsole() {
    // Throwing unwinds the code that asked to exit, so the test process lives on; outside ExitCode
    // nothing here catches it.
    OSHostSetExitHook([](int code, const char*) { throw ConsoleExit{code}; });
    RVL_AsynchronousTRC::StopIdleUpdate();
    OSHostSetResetButton(false);
    WPADHostReset();
    RVL_Control::HostReset();
    VIHostReset();
    VIHostSetRetraceLimit(kWatchdog);
    DVDHostReset();
    RVL_Reset::HostReset();
    RVL_Home::HostReset();
    RVL_DvdError::HostReset();
    CTRCChecker::HostReset();
    RVL_Dimming::Enable();
}

}  // namespace

void ConsoleFixture::SetUp() {
    m_disc = std::make_unique<TestDisc>();
    RVL_Screen::Init();
    ResetConsole();
}

void ConsoleFixture::TearDown() {
    ResetConsole();
    // Must follow ResetConsole, which sets the limit and the exit hook again.
    VIHostSetRetraceLimit(-1);
    OSHostSetExitHook(nullptr);
    m_disc.reset();
}

void ConsoleFixture::Start(const std::string& script, bool bHomeFiles) {
    // Destroys the old disc first; assignment alone would build the new one while the old still
    // exists.
    m_disc.reset();
    m_disc = std::make_unique<TestDisc>();
    ResetConsole();
    if (bHomeFiles) {
        std::vector<HomeFile> files;
        std::string error;
        ASSERT_TRUE(HomeFiles(files, error)) << error;
        for (const HomeFile& f : files)
            m_disc->Write(std::string(HOME_FOLDER) + "/" + f.name, std::string(f.bytes.begin(), f.bytes.end()));
    }
    std::vector<WPADScriptEvent> events;
    std::string error;
    ASSERT_TRUE(WPADHostParseScript(script, "test", events, error)) << error;
    WPADHostSetScript(events);
    RVL_Reset::Init();
    RVL_Control::Init();
    RVL_AsynchronousTRC::Init();
    RVL_AsynchronousTRC::StartIdleUpdate();
    RVL_Home::SetHomeRoot("data/system/HomeButton2");
    // The menu's sound memory, in the game's memory where the voices read it.
    static void* s_pvHomeSoundMem = OSAllocFromHeap(__OSCurrHeap, static_cast<u32>(RVL_Home::iGetHomeMenuSoundMemSize()));
    // The static sound buffer is allocated on the first Start and reused by later ones, so its
    // heap must outlive them.
    RVL_Home::InitHomeMenu(s_acHomeMem, s_pvHomeSoundMem, nullptr);
}

void ConsoleFixture::Frame() {
    RVL_Control::Step(0);
    RVL_Screen::SwapBuffers(1, 1, 0);
    CTRCChecker::bLoop(0.0f);
    VIWaitForRetrace();
}

// Gives -1 when fn returns without exiting; other exceptions pass through.
int ConsoleFixture::ExitCode(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const ConsoleExit& e) {
        return e.code;
    }
    return -1;
}

// The target is an absolute count: RunTo(10) at count 10 runs no frame.
int ConsoleFixture::RunTo(u32 uiRetrace) {
    return ExitCode([uiRetrace] {
        while (VIGetRetraceCount() < uiRetrace) Frame();
    });
}

std::vector<uint8_t> ConsoleFixture::Shown() {
    const GXRenderModeObj* poMode = VIHostGetRenderMode();
    const int w = static_cast<int>(VIPadFrameBufferWidth(poMode->fbWidth)), h = poMode->xfbHeight;
    // Stays all zero when no frame buffer is current.
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
    if (const void* pv = VIGetCurrentFrameBuffer()) HostYuyvToRgba(static_cast<const uint8_t*>(pv), w, h, rgba.data());
    return rgba;
}

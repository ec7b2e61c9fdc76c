// Host entry of the game: reads the host options, sets up the host layer and runs the game.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/appstate.h"
#include "app/main.h"
#include "foundation/error.h"
#include "menus/actions/elementactions.h"
#include "menus/front/menu.h"
#include "menus/menuingame.h"
#include "menus/sorvomanager.h"
#include "platform/rvl_nandhelper.h"
#include "sdk/ai/ai.h"
#include "sdk/ax/ax.h"
#include "sdk/cam/cam_host.h"
#include "sdk/dvd/dvd.h"
#include "sdk/gx/gx.h"
#include "sdk/host/display.h"
#include "sdk/host/options.h"
#include "sdk/nand/nand.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/os/os_error.h"
#include "sdk/sc/sc.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/wpad_host.h"
#include "vision/tracker.h"
#include "vision/tracker_script.h"
#include "workout/game.h"

namespace fs = std::filesystem;

namespace {

std::string ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

std::string DefaultNandDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/fitcoach";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/fitcoach";
}

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "fitcoach: %s\n", message.c_str());
    std::exit(OS_EXIT_HOST_ERROR);
}

// A disc holds the game's base archive (or, written loose, that archive's folders); without it
// the game would stop at its first file with an error of its own.
void CheckGameDisc(const std::string& dir) {
    if (DVDConvertPathToEntrynum("data/pak0.pak") < 0 && DVDConvertPathToEntrynum("data/others") < 0)
        Fail(dir + " is not a game disc: data/pak0.pak missing");
}

// The camera's source and faults; a frames folder is read now. Fails the start on bad options.
// True when a webcam was looked for and none found: the synthetic player stands in.
bool SetUpCamera(const HostOptions& opts, bool webcam) {
    std::string error;
    CAMHostSource source = CAMHostDefaultSource(webcam);
    const bool noWebcam = webcam && source.kind != CAM_HOST_V4L2;
    if (!opts.camera.empty() && !CAMHostParseSource(opts.camera.c_str(), source, error)) Fail(error);
    for (const std::string& text : opts.cameraFaults) {
        CAMHostFault fault{};
        if (!CAMHostParseFault(text.c_str(), fault))
            Fail("--camera-fault takes WHAT@FRAME[+N] (see --help), not '" + text + "'");
        CAMHostScheduleFault(fault);
    }
    std::vector<std::string> warnings;
    if (!CAMHostSetSource(source, warnings, error)) Fail(error);
    for (const std::string& w : warnings) std::fprintf(stderr, "fitcoach: %s\n", w.c_str());
    // Why the camera cannot be had (in use, refusing its formats, unplugged), once for each reason.
    CAMHostTellReasons([](const char* szReason) { std::fprintf(stderr, "fitcoach: %s\n", szReason); });
    return noWebcam;
}

// A workout file the game reads as it reads the disc's (an INI text; at most 1 MiB).
void LoadWorkoutFile(const std::string& path) {
    static std::string s_text;
    constexpr std::uintmax_t kMaxBytes = 1u << 20;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    std::ifstream file(path, std::ios::binary);
    if (ec || !std::filesystem::is_regular_file(path, ec) || !file) Fail("--workout: cannot read " + path);
    if (size > kMaxBytes) Fail("--workout: " + path + " is larger than a workout file (1 MiB)");
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) Fail("--workout: cannot read " + path);
    s_text = text.str();
    CGame::HostSetWorkout(s_text.c_str(), static_cast<unsigned int>(s_text.size()), path.c_str());
}

// The input scripts' page lines ask the menu host about its top page.
WPADHostPageState QueryMenuPage(const char* page, const char* element, f32 atX, f32 atY, f32* x, f32* y) {
    bool hasElement = false;
    *x = atX, *y = atY;
    const int state = SorvoCorvane::SorvoManager::iQueryTopPage(page, element, *x, *y, hasElement);
    if (state < 0) return WPAD_PAGE_ABSENT;
    if (!hasElement) return WPAD_PAGE_NO_ELEMENT;
    return state > 0 ? WPAD_PAGE_READY : WPAD_PAGE_SHOWN;
}

// A run that stops (the frame limit, the window closed) while a page line of the input scripts
// still waits names that line and the page shown instead.
void ReportWaitingPageLine(int, const char* szWhy) {
    HostAllocScope host;
    const WPADScriptEvent* e = WPADHostNextPageClick();
    if (!e) return;
    const std::string top = SorvoCorvane::SorvoManager::TopPageName();
    std::fprintf(stderr, "fitcoach: %s while %s waits for page %s to click %s (%zu page line%s left); %s\n",
                 szWhy ? szWhy : "stopped", e->where.c_str(), e->page.c_str(), e->element.c_str(),
                 WPADHostPendingPageClicks(), WPADHostPendingPageClicks() == 1 ? "" : "s",
                 top.empty() ? "no menu page is shown" : ("the page on top is " + top).c_str());
}

// The end of the run: a page line of the input scripts still waiting is named; with --trace, why
// the program ends.
void ReportEnd(int iCode, const char* szWhy) {
    if (!HostGetOptions().inputScripts.empty()) ReportWaitingPageLine(iCode, szWhy);
    if (HostGetOptions().trace) std::fprintf(stderr, "fitcoach: end: %s (exit code %d)\n", szWhy ? szWhy : "", iCode);
}

// The window's typing reaches the on-screen keys of the page on top, one character a frame.
static_assert(WPAD_HOST_BACKSPACE == SorvoCorvane::TYPED_BACKSPACE, "Backspace is one character");
bool s_bTyping = false;
bool TypingWanted() { return s_bTyping; }
void TypeOnTopPage(sorvo::Page* poTop) {
    s_bTyping = SorvoCorvane::bPageTakesTyping(poTop);
    u32 uiTyped = 0;
    if (WPADHostTakeTyped(&uiTyped, 1) == 1 && s_bTyping) SorvoCorvane::bTypeOnPage(poTop, uiTyped);
}

// The trace's time: the sound written so far, so that a line finds its place in --audio-wav's file.
double SoundSeconds() { return static_cast<double>(AIHostFramesOut()) / AX_SAMPLE_RATE; }

// The trace records each scripted press of a page line; with --page-shots, the page's picture two
// frames later (before the press acts) and its texts, named by the line's number.
void TracePageClick(const WPADScriptEvent& e) {
    scr_printf("Input: %s: click %s on page %s\n", e.where.c_str(), e.element.c_str(), e.page.c_str());
    const std::string& dir = HostGetOptions().pageShots;
    if (dir.empty()) return;
    HostAllocScope host;
    static int s_line = 0;
    char name[32];
    std::snprintf(name, sizeof name, "/%03d", ++s_line);
    const std::string stem = dir + name;
    std::ofstream texts(stem + ".txt", std::ios::binary);
    texts << "page " << e.page << "\n" << SorvoCorvane::SorvoManager::TopPageTexts();
    if (!texts) std::fprintf(stderr, "fitcoach: --page-shots: cannot write %s.txt\n", stem.c_str());
    VIHostAddScreenshot(VIHostFrameCount() + 2, (stem + ".png").c_str());
}

void SetPixelWork(bool wanted) { GXHostSetPixelWork(wanted ? GX_TRUE : GX_FALSE); }

void CloseDisplay() { HostDisplayShutdown(); }

}  // namespace

int main(int argc, char** argv) {
    HostOptions& opts = HostGetOptions();
    std::string error;
    switch (HostParseOptions(argc, argv, opts, error)) {
        case HOST_PARSE_HELP:
            std::fputs(HostUsage(argv[0]).c_str(), stdout);
            return 0;
        case HOST_PARSE_ERROR:
            Fail(error);
        case HOST_PARSE_OK:
            break;
    }
    // A longer name would share its slot with every name that begins the same.
    if (!RVL_NandHelper::bNameFits(opts.profileName.c_str()))
        Fail("--profile: a profile name has at most " + std::to_string(NAND_PROFILE_NAME_MAX) +
             " characters; this one has " + std::to_string(opts.profileName.size()));

    if (opts.discDir.empty()) opts.discDir = ExecutableDir() + "/demo-disc";
    if (!DVDHostSetRoot(opts.discDir, error))
        Fail(error + " (make the demo disc with 'fctool demo-disc DIR' or give --disc DIR)");
    CheckGameDisc(opts.discDir);
    for (const HostDiscFault& f : opts.discFaults) DVDHostScheduleFault(f.status, f.frame, f.retraces);
    if (opts.discSpeed > 0.0) DVDHostSetReadSpeed(opts.discSpeed * 1.0e6, VIWaitForRetrace);
    if (opts.nandDir.empty()) opts.nandDir = DefaultNandDir();
    if (!NANDHostSetRoot(opts.nandDir, error)) Fail(error);
    if (NANDHostIsReadOnly())
        std::fprintf(stderr, "fitcoach: the flash storage folder '%s' is read-only: saved profiles are read, nothing "
                     "can be saved\n", opts.nandDir.c_str());
    NANDHostSetQuota(opts.nandQuotaBlocks, opts.nandQuotaFiles);
    for (const NANDHostFault& f : opts.nandFaults) NANDHostScheduleFault(f);
    if (!opts.settingsFile.empty() && !SCHostLoadSettingsFile(opts.settingsFile, error)) Fail(error);
    static TTrackerScript s_oTrackerScript;
    if (!opts.trackerScript.empty()) {
        if (!bLoadTrackerScript(opts.trackerScript, s_oTrackerScript, error)) Fail(error);
        CTracker::HostSetScript(&s_oTrackerScript);
        CMenuInGame::HostSetScript(&s_oTrackerScript);
    }
    // In a window without a tracker script the player answers the in-workout pages.
    CMenuInGame::HostAnswerPages(opts.headless || !opts.trackerScript.empty());
    if (!opts.workoutFile.empty()) LoadWorkoutFile(opts.workoutFile);
    if (!opts.startState.empty()) {
        const EAppState eState = MAIN_eString2AppState(opts.startState.c_str());
        if (eState == APP_STATE_NONE)
            Fail("--start: '" + opts.startState + "' is not a start state (APP_STATE_INTROINIT, " +
                 "APP_STATE_MENULOADSCR_INIT0, APP_STATE_GAMELOADSCR_INIT, or an APP_STATE_AUTOMATED_TEST_ state)");
        MAIN_HostSetFirstAppState(eState);
    }
    CTracker::HostFollowCoach();
    CMenu::HostSetProfile(opts.profileName.empty() ? nullptr : opts.profileName.c_str());

    // The remotes: input scripts, else the window's devices with their bindings.
    if (!opts.inputScripts.empty()) {
        std::vector<WPADScriptEvent> events;
        if (!WPADHostLoadScripts(opts.inputScripts, events, error)) Fail(error);
        WPADHostSetScript(events);
        // The trace names the scripts' pages from their first push.
        for (const WPADScriptEvent& e : events)
            if (e.kind == WPADScriptEvent::PAGE_CLICK) SorvoCorvane::SorvoManager::NamePageByHash(e.page.c_str());
        WPADHostSetPageQuery(QueryMenuPage);
        WPADHostSetPageClickHook(TracePageClick);
    }
    OSHostSetExitHook(ReportEnd);
    WPADBindings bindings;
    const bool useWindow = !opts.headless && opts.inputScripts.empty();
    if (useWindow || !opts.bindingsFile.empty()) {
        std::vector<std::string> warnings;
        if (!WPADHostLoadBindings(opts.bindingsFile.empty() ? WPADHostDefaultBindingsPath() : opts.bindingsFile,
                                  !opts.bindingsFile.empty(), bindings, error, warnings))
            Fail(error);
        for (const std::string& w : warnings) std::fprintf(stderr, "fitcoach: %s\n", w.c_str());
    }

    OSHostSetFixedStep(opts.fixedStep);
    if (opts.hasSeed) OSHostSetTime(static_cast<OSTime>(opts.seed));
    if (opts.hasDate) {
        OSHostSetCalendarBase(opts.year, opts.month, opts.day);
    } else if (opts.hasSeed) {
        // The game seeds its choices from the calendar's seconds: a seeded run keeps today's date
        // but at a fixed hour, so that it repeats.
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        OSHostSetCalendarBase(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    }
    if (opts.trace) ERR_SetDebugSink(ERR_StderrDebugSink);
    AIHostShowLibraryMessages(opts.trace);
    if (opts.traceTimes) ERR_SetTraceClock(SoundSeconds);
    // A webcam by default only in a window (and only when the camera is not chosen).
    const bool noWebcam = SetUpCamera(opts, !opts.headless && opts.camera.empty());

    // The sound files, from the first retrace on.
    if (!opts.audioWav.empty() && !AIHostOpenWav(opts.audioWav, error)) Fail("--audio-wav " + error);
    for (const HostRemoteWav& w : opts.remoteWavs)
        if (!AIHostOpenRemoteWav(w.remote, w.path, error)) Fail("--remote-wav " + error);

    if (!HostDisplayInit(opts.headless, error, opts.fullscreen)) Fail(error + "; --headless runs without a window");
    std::atexit(CloseDisplay);
    if (noWebcam)
        std::fprintf(stderr, "fitcoach: no webcam: the synthetic player stands in (--camera none to play without one)\n");
    if (useWindow) {
        WPADHostUseWindow(bindings);
        WPADHostSetTypingQuery(TypingWanted);
        SorvoCorvane::SorvoManager::ms_pfHostTyping = TypeOnTopPage;
    }
    VIHostSetFrameLimit(opts.frames);
    VIHostSetRetraceLimit(opts.retraces);
    for (const HostScreenshot& shot : opts.screenshots)
        VIHostAddScreenshot(shot.frame, shot.path.c_str(), shot.retrace);
    VIHostSetPictureHook(SetPixelWork);

    OSHostSetGameThread(true);
    GameMain();
}

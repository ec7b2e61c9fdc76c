#include "sdk/vi/vi.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/dvd/dvd.h"
#include "sdk/host/cores.h"
#include "sdk/host/display.h"
#include "sdk/host/spin.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/sc/sc.h"

// Render modes: 640-pixel-wide frame buffers; 480 lines (528 for PAL).
#define FC_SAMPLES {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}}
GXRenderModeObj GXNtsc480IntDf = {VI_TVMODE_NTSC_INT, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 0,
                                  FC_SAMPLES, {8, 8, 10, 12, 10, 8, 8}};
GXRenderModeObj GXNtsc480Prog = {VI_TVMODE_NTSC_PROG, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_SF, 0, 0,
                                 FC_SAMPLES, {0, 0, 21, 22, 21, 0, 0}};
GXRenderModeObj GXNtsc480ProgSoft = {VI_TVMODE_NTSC_PROG, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_SF, 0, 0,
                                     FC_SAMPLES, {8, 8, 10, 12, 10, 8, 8}};
GXRenderModeObj GXPal528IntDf = {VI_TVMODE_PAL_INT, 640, 528, 528, 40, 23, 640, 528, VI_XFBMODE_DF, 0, 0,
                                 FC_SAMPLES, {8, 8, 10, 12, 10, 8, 8}};
GXRenderModeObj GXEurgb60Hz480IntDf = {VI_TVMODE_EURGB60_INT, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 0,
                                       FC_SAMPLES, {8, 8, 10, 12, 10, 8, 8}};
GXRenderModeObj GXEurgb60Hz480Prog = {VI_TVMODE_EURGB60_PROG, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_SF, 0, 0,
                                      FC_SAMPLES, {0, 0, 21, 22, 21, 0, 0}};
GXRenderModeObj GXEurgb60Hz480ProgSoft = {VI_TVMODE_EURGB60_PROG, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_SF, 0,
                                          0, FC_SAMPLES, {8, 8, 10, 12, 10, 8, 8}};
GXRenderModeObj GXMpal480IntDf = {VI_TVMODE_MPAL_INT, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 0,
                                  FC_SAMPLES, {8, 8, 10, 12, 10, 8, 8}};
#undef FC_SAMPLES

namespace {

const GXRenderModeObj* s_mode = &GXNtsc480IntDf;
void* s_current = nullptr;
void* s_next = nullptr;
void* s_pending = nullptr;
bool s_black = true;
bool s_dimming = false;
u32 s_retraceCount = 0;
OSTime s_lastRetrace = -1;
u32 s_passRetrace = 0;  // retrace count at the end of the last pass
long s_frames = 0;
long s_frameLimit = -1;
long s_retraceLimit = -1;
struct Shot {
    long at;
    std::string path;
    bool retrace;
};
std::vector<Shot>* s_shots = nullptr;
VIRetraceCallback s_preCb = nullptr;
VIRetraceCallback s_postCb = nullptr;
VIHostPictureHook s_pictureHook = nullptr;
VIHostShotHook s_shotHook = nullptr;
VIHostAudioHook s_audioHook = nullptr;

// Threads other than the main thread waiting for a retrace.
struct Waiter {
    OSThread* thread;
    bool waiting;  // inside VIWaitForRetrace, not yet let go
    bool woken;    // VIHostWakeThread: the next or current wait ends at once
};
std::mutex s_waitMutex;
std::condition_variable s_waitCv;
u32 s_released = 0;  // the last retrace the waiting threads were let go at
std::vector<Waiter>* s_waiters = nullptr;

bool IsMainThread() { return OSGetCurrentThread()->host == nullptr; }

// With a fixed step the main thread and the waiting threads hand over to one another at every
// retrace, each side for a short while: a waiter polls for up to this long before it sleeps, as
// a sleep and its wake-up on another core cost more than the work handed over. Not on a single
// core, where the other side needs the waiter's core.
constexpr int kHandoffSpinMicros = 200;

// With the wait lock held: true once done() holds, false when the poll ran out first.
template <typename Done>
bool PollUntil(std::unique_lock<std::mutex>& lock, Done&& done) {
    if (done()) return true;
    static const bool s_poll = [] {
        HostAllocScope host;
        return HostUsableCores() > 1;
    }();
    if (!OSHostIsFixedStep() || !s_poll) return false;
    lock.unlock();
    const bool held = HostSpinUntil(
        [&] {
            lock.lock();
            if (done()) return true;
            lock.unlock();
            return false;
        },
        kHandoffSpinMicros, true);
    if (!held) lock.lock();
    return held;
}

// A thread's wait: until the main thread lets the waiting threads go at its next retrace.
void WaitAsThread() {
    OSThread* self = OSGetCurrentThread();
    std::unique_lock<std::mutex> lock(s_waitMutex);
    if (!s_waiters) {
        HostAllocScope host;
        s_waiters = new std::vector<Waiter>;
    }
    auto it = std::find_if(s_waiters->begin(), s_waiters->end(), [self](const Waiter& w) { return w.thread == self; });
    if (it == s_waiters->end()) {
        HostAllocScope host;
        s_waiters->push_back({self, true, false});
    } else {
        it->waiting = true;
    }
    const u32 from = s_released;
    s_waitCv.notify_all();
    auto woken = [self]() -> Waiter* {
        for (Waiter& w : *s_waiters)
            if (w.thread == self && w.woken) return &w;
        return nullptr;
    };
    const auto released = [from, &woken] { return s_released != from || woken(); };
    if (!PollUntil(lock, released)) s_waitCv.wait(lock, released);
    if (Waiter* w = woken()) {
        w->woken = false;
        w->waiting = false;
    }
}

// With the wait lock held: returns once the thread waits at a retrace again, has ended or waits on a lock.
void AwaitBack(std::unique_lock<std::mutex>& lock, OSThread* thread) {
    auto back = [thread] {
        if (s_waiters)
            for (const Waiter& w : *s_waiters)
                if (w.thread == thread && w.waiting) return true;
        return OSHostIsThreadParked(thread);
    };
    if (PollUntil(lock, back)) return;
    while (!back()) s_waitCv.wait_for(lock, std::chrono::microseconds(200));
}

// Lets the waiting threads go; with a fixed step, returns once each waits again, has ended or
// waits on a lock.
void RunWaitingThreads() {
    std::unique_lock<std::mutex> lock(s_waitMutex);
    if (!s_waiters || s_waiters->empty()) return;
    OSThread* running[8];
    size_t count = 0;
    for (Waiter& w : *s_waiters)
        if (w.waiting) {
            w.waiting = false;
            if (count < sizeof running / sizeof running[0]) running[count++] = w.thread;
        }
    s_released = s_retraceCount;
    s_waitCv.notify_all();
    if (!OSHostIsFixedStep()) return;
    for (size_t i = 0; i < count; ++i) AwaitBack(lock, running[i]);
    // Ended threads wait no more.
    s_waiters->erase(std::remove_if(s_waiters->begin(), s_waiters->end(),
                                    [](const Waiter& w) { return !w.waiting && OSIsThreadTerminated(w.thread); }),
                     s_waiters->end());
}

bool IsPal(const GXRenderModeObj* m) { return (m->viTVmode >> 2) == VI_PAL; }

// Writes the screenshots due at a pass (retrace false) or in the retraces (from, to].
void WriteShots(bool retrace, long from, long to) {
    if (!s_shots) return;
    HostAllocScope host;
    for (const Shot& shot : *s_shots) {
        if (shot.retrace != retrace || shot.at <= from || shot.at > to) continue;
        const char* unit = retrace ? "retrace" : "frame";
        std::string error;
        if (HostWriteScreenshot(shot.path, error)) {
            std::fprintf(stderr, "fitcoach: %s %ld written to %s\n", unit, shot.at, shot.path.c_str());
            if (s_shotHook) s_shotHook(shot.path.c_str());
        } else
            std::fprintf(stderr, "fitcoach: screenshot of %s %ld failed: %s\n", unit, shot.at, error.c_str());
    }
}

// Whether a screenshot is due at the retraces (from, to] or at the end of this pass: the frame
// presented now is the one it shows.
bool ShotDue(long from, long to) {
    if (!s_shots) return false;
    for (const Shot& shot : *s_shots)
        if (shot.retrace ? shot.at > from && shot.at <= to : shot.at == s_frames + 1) return true;
    return false;
}

void TellPicture() {
    if (s_pictureHook) s_pictureHook(VIHostPictureWanted());
}

}  // namespace

bool VIHostPictureWanted() {
    if (!HostDisplayIsHeadless()) return true;
    if (!s_shots) return false;
    constexpr long kRetracesAhead = 8;
    for (const Shot& shot : *s_shots) {
        const long now = shot.retrace ? static_cast<long>(s_retraceCount) : s_frames;
        const long ahead = shot.retrace ? kRetracesAhead : 2;
        if (shot.at > now && shot.at <= now + ahead) return true;
    }
    return false;
}

void VIHostSetPictureHook(VIHostPictureHook hook) {
    s_pictureHook = hook;
    TellPicture();
}

void VIHostSetShotHook(VIHostShotHook hook) { s_shotHook = hook; }

void VIInit() {
    s_black = true;
}

void VIConfigure(const GXRenderModeObj* rm) {
    if (rm) s_mode = rm;
}

u32 VIGetTvFormat() { return SCHostGetSettings().tvFormat; }
u32 VIGetDTVStatus() { return SCHostGetSettings().dtvStatus; }

void VISetNextFrameBuffer(void* fb) { s_pending = fb; }
void VIFlush() { s_next = s_pending; }

u32 VIHostGetRefreshRate() { return IsPal(s_mode) ? 50u : 60u; }
s64 VIHostTicksPerRetrace() { return static_cast<s64>(OS_TIMER_CLOCK) / VIHostGetRefreshRate(); }
const GXRenderModeObj* VIHostGetRenderMode() { return s_mode; }

void VIHostSetAudioHook(VIHostAudioHook hook) { s_audioHook = hook; }

void VIHostWakeThread(OSThread* thread) {
    std::lock_guard<std::mutex> lock(s_waitMutex);
    if (!s_waiters) {
        HostAllocScope host;
        s_waiters = new std::vector<Waiter>;
    }
    auto it = std::find_if(s_waiters->begin(), s_waiters->end(), [thread](const Waiter& w) { return w.thread == thread; });
    if (it == s_waiters->end()) {
        HostAllocScope host;
        s_waiters->push_back({thread, false, true});
    } else {
        it->woken = true;
    }
    s_waitCv.notify_all();
}

void VIHostForgetThread(OSThread* thread) {
    std::lock_guard<std::mutex> lock(s_waitMutex);
    if (s_waiters)
        s_waiters->erase(std::remove_if(s_waiters->begin(), s_waiters->end(), [thread](const Waiter& w) { return w.thread == thread; }),
                         s_waiters->end());
}

void VIHostAwaitThread(OSThread* thread) {
    if (!OSHostIsFixedStep()) return;
    std::unique_lock<std::mutex> lock(s_waitMutex);
    AwaitBack(lock, thread);
}

u32 VIHostWaitingThreads() {
    std::lock_guard<std::mutex> lock(s_waitMutex);
    u32 n = 0;
    if (s_waiters)
        for (const Waiter& w : *s_waiters) n += w.waiting ? 1 : 0;
    return n;
}

void VIWaitForRetrace() {
    if (!IsMainThread()) {
        WaitAsThread();
        return;
    }
    const s64 period = VIHostTicksPerRetrace();
    // The idle function runs while the game waits.
    OSHostRunIdle();
    u32 passed = 1;
    if (OSHostIsFixedStep()) {
        OSHostAdvanceTime(period);
        s_lastRetrace = OSGetTime();
    } else {
        OSTime now = OSGetTime();
        if (s_lastRetrace < 0) s_lastRetrace = now;
        // Retraces from the last one up to and including the first one after now.
        s64 k = (now - s_lastRetrace) / period + 1;
        if (k > 60) {  // far behind (a long blocking load): wait for one retrace from now
            s_lastRetrace = now;
            k = 1;
        }
        OSTime next = s_lastRetrace + k * period;
        passed = static_cast<u32>(k);
        OSHostSleepTicks(next - now);
        s_lastRetrace = next;
    }
    for (u32 i = 0; i < passed; ++i) {
        ++s_retraceCount;
        if (s_preCb) s_preCb(s_retraceCount);
        if (s_next) s_current = s_next;
        if (s_postCb) s_postCb(s_retraceCount);
        // The drive works on while the game waits.
        DVDHostRetrace(s_frames);
    }
    RunWaitingThreads();
    if (s_audioHook) s_audioHook();
    OSHostServiceAlarms();
    const u32 w = VIPadFrameBufferWidth(s_mode->fbWidth);
    const long from = static_cast<long>(s_retraceCount - passed), to = static_cast<long>(s_retraceCount);
    const float aspect = SCGetAspectRatio() == SC_ASPECT_RATIO_16x9 ? 16.0f / 9.0f : 4.0f / 3.0f;
    HostDisplayPresent(s_current, static_cast<int>(w), s_mode->xfbHeight, s_black || !s_current, ShotDue(from, to),
                       aspect);
    WriteShots(true, from, to);
    TellPicture();
    HostPollEvents();
    if (s_retraceLimit >= 0 && static_cast<long>(s_retraceCount) >= s_retraceLimit)
        OSHostExit(OS_EXIT_OK, "retrace limit reached");
}

u32 VIGetRetraceCount() { return s_retraceCount; }
void* VIGetCurrentFrameBuffer() { return s_current; }
void* VIGetNextFrameBuffer() { return s_next; }
void VISetBlack(BOOL black) { s_black = black != FALSE; }
BOOL VIEnableDimming(BOOL enable) {
    BOOL old = s_dimming ? TRUE : FALSE;
    s_dimming = enable != FALSE;
    return old;
}
bool VIHostIsBlack() { return s_black; }
bool VIHostIsDimming() { return s_dimming; }
u32 VIGetNextField() { return s_retraceCount & 1u; }

VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback cb) {
    VIRetraceCallback old = s_preCb;
    s_preCb = cb;
    return old;
}

VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback cb) {
    VIRetraceCallback old = s_postCb;
    s_postCb = cb;
    return old;
}

void VIHostSetFrameLimit(long frames) { s_frameLimit = frames; }
void VIHostSetRetraceLimit(long retraces) { s_retraceLimit = retraces; }

void VIHostAddScreenshot(long frame, const char* path, bool retrace) {
    HostAllocScope host;
    if (!s_shots) s_shots = new std::vector<Shot>;
    s_shots->push_back({frame, path, retrace});
    TellPicture();
}

long VIHostFrameCount() { return s_frames; }

void VIHostEndOfPass() {
    if (s_retraceCount == s_passRetrace) VIWaitForRetrace();
    s_passRetrace = s_retraceCount;
    ++s_frames;
    WriteShots(false, s_frames - 1, s_frames);
    TellPicture();
    if (HostQuitRequested()) OSHostExit(OS_EXIT_OK, "window closed");
    if (s_frameLimit >= 0 && s_frames >= s_frameLimit) OSHostExit(OS_EXIT_OK, "frame limit reached");
}

void VIHostReset() {
    s_mode = &GXNtsc480IntDf;
    s_current = s_next = s_pending = nullptr;
    s_black = true;
    s_retraceCount = 0;
    s_passRetrace = 0;
    s_lastRetrace = -1;
    s_frames = 0;
    s_frameLimit = -1;
    s_retraceLimit = -1;
    if (s_shots) s_shots->clear();
    s_preCb = s_postCb = nullptr;
    s_pictureHook = nullptr;
    s_shotHook = nullptr;
    s_audioHook = nullptr;
    std::lock_guard<std::mutex> lock(s_waitMutex);
    if (s_waiters) s_waiters->clear();
}

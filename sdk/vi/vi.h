// Host implementation of the console's video interface: render modes, the two external frame
// buffers (YUYV 4:2:2, two bytes a pixel), retrace pacing and the black screen.
#pragma once
#include "sdk/os/types.h"

// TV modes: (format << 2) | scan mode.
enum VITVMode {
    VI_TVMODE_NTSC_INT = 0,
    VI_TVMODE_NTSC_DS = 1,
    VI_TVMODE_NTSC_PROG = 2,
    VI_TVMODE_PAL_INT = 4,
    VI_TVMODE_PAL_DS = 5,
    VI_TVMODE_MPAL_INT = 8,
    VI_TVMODE_MPAL_DS = 9,
    VI_TVMODE_MPAL_PROG = 10,
    VI_TVMODE_EURGB60_INT = 20,
    VI_TVMODE_EURGB60_DS = 21,
    VI_TVMODE_EURGB60_PROG = 22,
};
enum { VI_NTSC = 0, VI_PAL = 1, VI_MPAL = 2, VI_DEBUG = 3, VI_DEBUG_PAL = 4, VI_EURGB60 = 5 };
enum VIXFBMode { VI_XFBMODE_SF = 0, VI_XFBMODE_DF = 1 };

struct GXRenderModeObj {
    VITVMode viTVmode;
    u16 fbWidth;
    u16 efbHeight;
    u16 xfbHeight;
    u16 viXOrigin;
    u16 viYOrigin;
    u16 viWidth;
    u16 viHeight;
    VIXFBMode xFBmode;
    u8 field_rendering;
    u8 aa;
    u8 sample_pattern[12][2];
    u8 vfilter[7];
};

extern GXRenderModeObj GXNtsc480IntDf;
extern GXRenderModeObj GXNtsc480Prog;
extern GXRenderModeObj GXNtsc480ProgSoft;
extern GXRenderModeObj GXPal528IntDf;
extern GXRenderModeObj GXEurgb60Hz480IntDf;
extern GXRenderModeObj GXEurgb60Hz480Prog;
extern GXRenderModeObj GXEurgb60Hz480ProgSoft;
extern GXRenderModeObj GXMpal480IntDf;

// Bytes of one external frame buffer for a render mode's width and the given line count.
inline u32 VIPadFrameBufferWidth(u16 width) { return (static_cast<u32>(width) + 15u) & ~15u; }

void VIInit();
void VIConfigure(const GXRenderModeObj* rm);
u32 VIGetTvFormat();
u32 VIGetDTVStatus();
void VISetNextFrameBuffer(void* fb);
void VIFlush();
// On the thread that drives the program (the main thread) this moves time to the next retrace
// and runs what happens there, in this order: the retrace callbacks, the threads that wait for
// the retrace (below), the audio output's frames due (VIHostSetAudioHook), the alarms due, the
// picture. Any other thread waits here for the next retrace; with --fixed-step the main thread
// lets each such thread run one pass and goes on once it waits again (or has ended or waits on a
// lock), so that runs repeat exactly.
void VIWaitForRetrace();
u32 VIGetRetraceCount();
void* VIGetCurrentFrameBuffer();
void* VIGetNextFrameBuffer();
void VISetBlack(BOOL black);
BOOL VIEnableDimming(BOOL enable);
u32 VIGetNextField();
typedef void (*VIRetraceCallback)(u32 retraceCount);
VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback cb);
VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback cb);

// ---- Host side -------------------------------------------------------------------------------
// Retraces per second of the configured mode (60, or 50 for PAL).
u32 VIHostGetRefreshRate();
// Time base ticks between two retraces.
s64 VIHostTicksPerRetrace();
const GXRenderModeObj* VIHostGetRenderMode();
// The end of one pass of the game's main loop: waits for a retrace if the pass had none (so a
// pass that draws nothing still lasts a frame), counts the frame, writes the screenshots due and
// stops the program once the frame limit is reached.
void VIHostEndOfPass();
long VIHostFrameCount();
// Frame limit and screenshots of this run (from the host options), counted in passes of the
// main loop, or in video retraces (which also pass inside system screens and long loads).
void VIHostSetFrameLimit(long frames);
void VIHostSetRetraceLimit(long retraces);
void VIHostAddScreenshot(long frame, const char* path, bool retrace = false);
// Whether the pictures of the coming frames are wanted: always with a window; headless, only
// while a screenshot is due at the end of this pass or the next, or within the next 8 retraces.
// The hook (null: none) hears it at once and again after every retrace and pass, so a headless
// run does the pixel work only for the frames it writes.
bool VIHostPictureWanted();
typedef void (*VIHostPictureHook)(bool wanted);
void VIHostSetPictureHook(VIHostPictureHook hook);
// Ends the thread's wait in VIWaitForRetrace now, or its next one at once (a thread that stops).
struct OSThread;
void VIHostWakeThread(OSThread* thread);
// Forgets an ended thread (its record may start another thread).
void VIHostForgetThread(OSThread* thread);
// With a fixed step, returns once a thread just resumed waits in VIWaitForRetrace, has ended or
// waits on a lock (at once otherwise): what it does before its first retrace is done before the
// game goes on, however late the machine runs it, as each later retrace's pass is.
void VIHostAwaitThread(OSThread* thread);
// Threads other than the main thread now waiting in VIWaitForRetrace.
u32 VIHostWaitingThreads();
// Called at each retrace after the waiting threads' pass and before the alarms (null: none).
typedef void (*VIHostAudioHook)();
void VIHostSetAudioHook(VIHostAudioHook hook);
// Whether the video output is black, and whether screen dimming is switched on.
bool VIHostIsBlack();
bool VIHostIsDimming();
// Forgets all state (tests only).
void VIHostReset();

/*
 * Chooses the TV mode and brings up video, memory, graphics and audio. InitConsole runs the
 * sequence: services, VI, render mode, memory layout through a callback, FIFO, display copy and
 * finally audio. Each stage relies on the one before, as the FIFO comes from the heap and the copy
 * sizes from the mode. A non-null s_vFifo marks the set-up as done, and later calls only install
 * the services again.
 */
#include "platform/rvl_system.h"

#include "platform/rvl_mem.h"
#include "sdk/ai/ai.h"
#include "sdk/ax/ax.h"
#include "sdk/dvd/dvd.h"
#include "sdk/gx/gx.h"
#include "sdk/mix/mix.h"
#include "sdk/os/os.h"
#include "sdk/sc/sc.h"

GXRenderModeObj RVL_RenderMode::s_gxRModeObj = GXNtsc480IntDf;
GXRenderModeObj* RVL_RenderMode::s_pgxRMode = &RVL_RenderMode::s_gxRModeObj;
unsigned int RVL_RenderMode::s_uiRModeFreq = 60;

void* RVL_Fifo::s_vFifo = nullptr;
// 256 KB; another size has to be set before InitConsole allocates the FIFO.
int RVL_Fifo::s_iFifoSize = 0x40000;
GXFifoObj* RVL_Fifo::s_gxFifoObj = nullptr;

void* RVL_Xfb::s_pvFrameBuffer1 = nullptr;
void* RVL_Xfb::s_pvFrameBuffer2 = nullptr;
void* RVL_Xfb::s_pvCurrentFrameBuffer = nullptr;
unsigned char RVL_Xfb::s_bFirstFrame = 1;

// A mode passed in leaves s_uiRModeFreq and uiOverscan out of account; a null one is chosen from
// the console's settings and TV format.
void RVL_System::InitRenderMode(GXRenderModeObj* pMode, unsigned int uiOverscan) {
    if (pMode) {
        // Compared by address, so a copy of one of these modes gets no overscan margin.
        const bool bAdjust = pMode == &GXNtsc480IntDf || pMode == &GXEurgb60Hz480IntDf;
        GXAdjustForOverscan(pMode, &RVL_RenderMode::s_gxRModeObj, 0, bAdjust ? 16 : 0);
    } else {
        // Needs both the user's setting and a cable that can carry a progressive picture.
        const bool bProgressive = SCGetProgressiveMode() == 1 && VIGetDTVStatus() != 0;
        const bool bEuRgb60 = SCGetEuRgb60Mode() == 1;
        const GXRenderModeObj* pChosen = nullptr;
        switch (VIGetTvFormat()) {
            case VI_NTSC:
                pChosen = bProgressive ? &GXNtsc480ProgSoft : &GXNtsc480IntDf;
                RVL_RenderMode::s_uiRModeFreq = 60;
                break;
            case VI_PAL:
            case VI_EURGB60:
                if (bEuRgb60) {
                    pChosen = bProgressive ? &GXEurgb60Hz480ProgSoft : &GXEurgb60Hz480IntDf;
                    RVL_RenderMode::s_uiRModeFreq = 60;
                } else {
                    pChosen = &GXPal528IntDf;
                    RVL_RenderMode::s_uiRModeFreq = 50;
                }
                break;
            case VI_MPAL:
                pChosen = &GXMpal480IntDf;
                RVL_RenderMode::s_uiRModeFreq = 60;
                break;
            default:
                OSPanic("RVL_System.cpp", 279, "Invalid TV format\n");
        }
        // The mode's overscan (16 lines for the 480-line modes) applies only when asked for.
        const bool bOverscan = pChosen != &GXPal528IntDf && pChosen != &GXMpal480IntDf;
        // The margin comes off the top and the bottom: 480 lines with 16 leave 448.
        GXAdjustForOverscan(pChosen, &RVL_RenderMode::s_gxRModeObj, 0,
                            (uiOverscan != 0 && bOverscan) ? 16 : 0);
    }
    RVL_RenderMode::s_pgxRMode = &RVL_RenderMode::s_gxRModeObj;
}

void RVL_System::InitConsole() {
    InstallServices();
    if (RVL_Fifo::s_vFifo) return;
    DVDSetAutoFatalMessaging(FALSE);
    VIInit();
    if (!RVL_Mem::s_bMemInitialized) {
        InitRenderMode(nullptr, 0);
        if (!g_pfMemInitializationCallback) OSPanic("RVL_System.cpp", __LINE__, "No memory layout.\n");
        // When this returns, __OSCurrHeap and the frame buffer pointers must be valid, because the
        // code below uses them. The mode is settled beforehand, so a layout can size the buffers
        // by it.
        g_pfMemInitializationCallback(-1, -1, nullptr);
        RVL_Mem::s_bMemInitialized = 1;
    }
    VIConfigure(RVL_RenderMode::s_pgxRMode);
    RVL_Fifo::s_vFifo = OSAllocFromHeap(__OSCurrHeap, static_cast<u32>(RVL_Fifo::s_iFifoSize));
    RVL_Fifo::s_gxFifoObj = GXInit(RVL_Fifo::s_vFifo, static_cast<u32>(RVL_Fifo::s_iFifoSize));
    __GXSetIndirectMask(0);

    const GXRenderModeObj* pMode = RVL_RenderMode::s_pgxRMode;
    GXSetDispCopySrc(0, 0, pMode->fbWidth, pMode->efbHeight);
    GXSetDispCopyDst(pMode->fbWidth, pMode->xfbHeight);
    GXSetDispCopyYScale(GXGetYScaleFactor(pMode->efbHeight, pMode->xfbHeight));
    GXSetCopyFilter(pMode->aa, pMode->sample_pattern, GX_TRUE, pMode->vfilter);
    // Antialiasing works only in the 16-bit pixel format.
    GXSetPixelFmt(pMode->aa ? GX_PF_RGB565_Z16 : GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    // Made with the clear flag, so the first frame starts on a cleared embedded buffer.
    GXCopyDisp(RVL_Xfb::s_pvCurrentFrameBuffer, GX_TRUE);
    GXSetDispCopyGamma(GX_GM_1_0);
    VISetNextFrameBuffer(RVL_Xfb::s_pvFrameBuffer1);
    // Buffer 1 is the one handed to VI, so the first frame is drawn for buffer 2 and they
    // alternate from there.
    RVL_Xfb::s_pvCurrentFrameBuffer = RVL_Xfb::s_pvFrameBuffer2;
    VIFlush();
    VIWaitForRetrace();
    if (RVL_RenderMode::s_pgxRMode->viTVmode & 1) VIWaitForRetrace();
    // The cast turns codes with the top bit set negative, and these skip the wait of 100 retraces,
    // about 1.7 seconds at 60 Hz.
    if (static_cast<s32>(OSGetResetCode()) >= 0) {
        const int iMode = RVL_RenderMode::s_pgxRMode->viTVmode;
        if (iMode == 2 || iMode == 20 || iMode == 22)
            for (int i = 0; i < 100; ++i) VIWaitForRetrace();
    }
    // Audio, before any phase makes a sound; the sound engine's own start later finds it running.
    AIInit(nullptr);
    // AX plays through AI and MIX works on AX voices, hence this order.
    AXInitEx(0);
    AXSetCompressor(0);
    MIXInit();
    AXSetStepMode(1);
}

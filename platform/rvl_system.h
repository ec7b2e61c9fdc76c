// Console set-up: render mode, memory layout, graphics FIFO, first frame buffer.
#pragma once
#include "sdk/gx/gx.h"
#include "sdk/vi/vi.h"

class RVL_RenderMode {
public:
    static GXRenderModeObj s_gxRModeObj;
    static GXRenderModeObj* s_pgxRMode;
    static unsigned int s_uiRModeFreq;
};

class RVL_Fifo {
public:
    static void* s_vFifo;
    static int s_iFifoSize;
    static GXFifoObj* s_gxFifoObj;
};

class RVL_Xfb {
public:
    // The next frame goes into frame buffer 1 unless it went there last.
    static void SwapBuffers();
    static void* s_pvFrameBuffer1;
    static void* s_pvFrameBuffer2;
    static void* s_pvCurrentFrameBuffer;
    static unsigned char s_bFirstFrame;  // 1 until the first frame has been shown
};

class RVL_System {
public:
    // Hands the lower layers the console's services: the memory-block system's heaps, the disc
    // streams' error checks and waits, the message language. The set-up does it first.
    static void InstallServices();
    static void InitConsole();
    static void InitRenderMode(GXRenderModeObj* pMode, unsigned int uiOverscan);
};

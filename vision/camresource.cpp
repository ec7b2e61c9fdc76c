/*
 * Runs one camera as a small state machine driven by Update: open the device, collect filled
 * frames in a ring, send queued controls. Frames go from the library through TakeFrame into the
 * ring, and GetImage converts the oldest and gives its buffer back through HandBack. A handle of
 * -1 means closed, and calls that touch the camera may close it on the way, so Update tests the
 * handle again after them. OpenCamera resets the ring and the command queue, so only settings kept
 * in other members outlive a reopening.
 */
#include "vision/camresource.h"

#include <climits>
#include <cstring>

#include "foundation/error.h"
#include "foundation/inifile.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "sdk/cam/cam_host.h"
#include "sdk/os/os_thread.h"
#include "vision/camconvert.h"

// Indexed by the parameter's own value, so the entries must stay in the order of _eCam2DParam.
// Callers check the index with bValidParam first.
const unsigned char cam_param_types[CAM2D_PARAM_COUNT] = {2, 1, 3, 4, 6, 5, 7, 13, 12, 10, 0, 0, 0, 8, 9, 11};

CStaticCamResource staticCam;
void (*CStaticCamResource::ms_pfnFatalErrorCb)() = nullptr;
void (*CStaticCamResource::ms_pfnReconnectedCb)() = nullptr;

namespace {

// The range test comes before gpoMB is indexed. The name tells the camera's block from one held by
// another part of the program, so a repeated Create can use the block it made earlier.
bool bOurBlock(int iBlock) {
    return iBlock >= 0 && iBlock < MEM_BLOCK_COUNT && gpoMB[iBlock] &&
           std::strcmp(MemBlockName(iBlock), CStaticCamResource::BLOCK_NAME) == 0;
}

// The cast turns a negative value into a huge one, so one comparison covers both ends of the
// range.
bool bValidParam(_eCam2DParam eParam) { return static_cast<unsigned>(eParam) < CAM2D_PARAM_COUNT; }

}  // namespace

// ---- Life ----------------------------------------------------------------------------------------

int CStaticCamResource::Create(unsigned int uiMemBlock, int iWidth, int iHeight) {
    m_iWidth = iWidth;
    m_iHeight = iHeight;
    m_oOpenParams = CAMOpenParams{};
    m_oOpenParams.format = CAM_FORMAT_YUY2;
    // Only the width picks the size code. Frames are later checked against m_iWidth x m_iHeight,
    // so both must match the chosen size for any to enter the ring: 320 x 240 needs buffers of
    // 153600 bytes.
    m_oOpenParams.size = iWidth == 320 ? CAM_SIZE_320x240 : CAM_SIZE_640x480;
    m_oOpenParams.rate = CAM_RATE_30;
    // A slot another part of the program holds is never taken (Close resets the block).
    const int iBlock = uiMemBlock < MEM_BLOCK_COUNT ? static_cast<int>(uiMemBlock) : -1;
    const bool bMade = iBlock >= 0 && !gpoMB[iBlock] &&
                       MemBlockInit(iBlock, static_cast<int>(BLOCK_SIZE), BLOCK_NAME, MEM_POLICY_LIFO, nullptr);
    m_iMemBlock = bMade || bOurBlock(iBlock) ? iBlock : -1;
    if (m_iMemBlock >= 0)
        MemPrintFree(m_iMemBlock);
    else
        scr_printf("The camera has no memory block %u: its frames go to the current block\n", uiMemBlock);
    CPAKFileMgr::m_bTryDiskFiles = true;
    CINIFile oIni("QVZ2.ini");
    if (oIni.bIsInitialized()) m_bIgnoreCamera = oIni.bGetBool("General", "IgnoreCamera", false);
    return 0;
}

void CStaticCamResource::Destroy() {
    if (m_bIgnoreCamera) return;
    m_bLibraryStarted = false;
    Close();
    // Forgotten only after Close, which needs the number to reset the block.
    m_iMemBlock = -1;
    CAMShutdown();
}

void CStaticCamResource::Finish() {
    if (!m_bInitialised) return;
    Close();
    // OpenCamera empties the queue, so the commands this may queue do not outlast a reopening. The
    // mode and the zero delay do, and Update queues the mode again when the next open delivers its
    // first frame.
    SetAutoMode(1, 0);
    m_bInitialised = false;
}

// ---- Memory --------------------------------------------------------------------------------------

void* CStaticCamResource::my_alloc(unsigned long ulSize, unsigned long ulAlignment) {
    // Push and pop put the caller's current block back whatever the allocation gives. The camera's
    // block is chosen only once the library is started; before that the current block serves.
    MemBlockPush();
    const bool bOwnBlock = staticCam.m_bLibraryStarted && staticCam.m_iMemBlock >= 0;
    if (bOwnBlock) MemBlockSet(staticCam.m_iMemBlock);
    scr_printf("my_alloc: usbcam wants %d bytes (%d-aligned)", static_cast<int>(ulSize), static_cast<int>(ulAlignment));
    // The library decides the size: a block without room gives nothing and the frame is refused.
    void* pv = ulSize <= INT_MAX && ulAlignment <= 4096
                   ? pTryAllocation(static_cast<int>(ulSize), static_cast<int>(ulAlignment))
                   : nullptr;
    scr_printf(" --> %p\n", pv);
    if (bOwnBlock) MemPrintFree(staticCam.m_iMemBlock);
    MemBlockPop();
    return pv;
}

void CStaticCamResource::my_free(void* pv) {
    scr_printf("my_free: usbcam frees %p\n", pv);
    if (!staticCam.m_bLibraryStarted || staticCam.m_iMemBlock < 0) vFreeing(pv);
}

// ---- Opening and closing --------------------------------------------------------------------------

int CStaticCamResource::OpenCamera(int iDevice) {
    if (CAMProbe(iDevice, &m_oProbeInfo) != CAM_OK) return -1;
    m_iHandle = CAMOpen(iDevice, &m_oOpenParams);
    scr_printf("CAMProbe %d OK!!!\n", iDevice);
    if (m_iHandle <= 0) {
        // Any handle of 0 or less counts as a failure and is stored as -1, the one value the other
        // methods test for closed.
        m_iHandle = -1;
        return -1;
    }
    scr_printf("CAMProbe handle %d OK!!!\n", m_iHandle);
    scr_printf("successfully opened device 0 for format:%s size:%s rate:%s\n", CAMGetFormatName(m_oOpenParams.format),
               CAMGetSizeName(m_oOpenParams.size), CAMGetRateName(m_oOpenParams.rate));
    m_iDevice = iDevice;
    m_uiRingRead = m_uiRingWrite = m_uiRingCount = 0;
    m_iFailedOpens = 0;
    m_bStreaming = false;
    m_iNumCommands = 0;
    m_bClosed = false;
    // Both clocks start at the open: the first command waits 16 ms from here, and a pending
    // automatic mode waits its whole delay again.
    m_uiLastCommandTime = m_uiAutoModeTime = OSGetTick();
    // A buffer that cannot be allocated or put is only logged. The open still succeeds, with fewer
    // frames in circulation.
    for (int i = 0; i < RING_SIZE; ++i) {
        CAMFrame* poFrame = CAMAllocFrame(m_oOpenParams.format, m_oOpenParams.size);
        if (!poFrame)
            scr_printf("Error allocating a new frame!\n");
        else if (CAMPutFrame(m_iHandle, poFrame) != CAM_OK)
            scr_printf("Error putting a new frame!\n");
        else
            scr_printf("CAMPutFrame OK!!! %d %d\n", m_oOpenParams.format, m_oOpenParams.size);
    }
    OSSleepTicks(OSMillisecondsToTicks(PACE_MS));
    return 0;
}

void CStaticCamResource::Close() {
    if (m_bIgnoreCamera) return;
    // Frees the waiting frames from the oldest on, wrapping at the end: with the read index at 2
    // and two frames waiting, slots 2 and 0. The loop after it collects the buffers the library
    // still holds.
    for (u32 i = 0; i < m_uiRingCount && i < RING_SIZE; ++i) {
        CAMFreeFrame(m_apoRing[m_uiRingRead]);
        m_uiRingRead = (m_uiRingRead + 1) % RING_SIZE;
    }
    for (int i = 0; i < RING_SIZE; ++i) {
        CAMFrame* poFrame = nullptr;
        CAMFlushFrame(m_iHandle, &poFrame);
        if (poFrame) CAMFreeFrame(poFrame);
    }
    if (m_iHandle != -1) {
        CAMClose(m_iHandle);
        scr_printf("Closed camera device!\n");
    }
    m_iHandle = -1;
    m_bClosed = true;
    m_uiRingCount = 0;
    // Comes last, because the reset takes back all memory in the block at once, including frames
    // not freed above.
    if (m_iMemBlock >= 0) MemBlockReset(m_iMemBlock);
}

// ---- Frames ---------------------------------------------------------------------------------------

void CStaticCamResource::HandBack(CAMFrame* poFrame) {
    // A failed put closes the camera only if the probe fails too. Close may release the frame's
    // memory, so callers must not touch the frame after this call.
    if (CAMPutFrame(m_iHandle, poFrame) != CAM_OK && !bProbe()) Close();
}

void CStaticCamResource::TakeFrame(CAMFrame* poFrame) {
    // Only whole pictures of the open size are converted; a frame arriving with the ring full
    // would otherwise be lost to the camera.
    if (m_uiRingCount >= RING_SIZE || !bCamFrameComplete(poFrame, m_iWidth, m_iHeight)) {
        HandBack(poFrame);
        return;
    }
    m_apoRing[m_uiRingWrite] = poFrame;
    m_uiRingWrite = (m_uiRingWrite + 1) % RING_SIZE;
    ++m_uiRingCount;
}

void CStaticCamResource::Update() {
    if (m_iDisableCount > 0 || m_bIgnoreCamera || !m_bInitialised) return;
    if (m_iHandle == -1) {
        // A successful open returns as well, so frames are first asked for in the next Update.
        // Only failures are counted, and OpenCamera clears the count: the 21st in a row brings up
        // the screen.
        if (OpenCamera(iDevice()) != 0 && ++m_iFailedOpens > MAX_FAILURES) ShowDisconnectMessage(3, false);
        return;
    }
    CAMFrame* poFrame = nullptr;
    if (CAMGetFrame(m_iHandle, &poFrame) != CAM_OK) {
        poFrame = nullptr;
        if (!bProbe()) Close();
    }
    if (poFrame) {
        TakeFrame(poFrame);
        // TakeFrame may have closed the camera through HandBack.
        if (m_iHandle == -1) return;
        // The first frame of an open starts the streaming state, even one that TakeFrame refused.
        // Controls wait for it.
        if (!m_bStreaming) {
            m_bStreaming = true;
            QueueCommand(CAM_CONTROL_POWER_LINE, m_iStartControlValue);
            if (m_uiAutoModeDelay == 0) QueueAutoMode();
        }
    }
    if (!m_bStreaming || m_iHandle == -1) return;
    UpdateMessages();
    if (m_uiAutoModeDelay != 0 && OSTicksToMilliseconds(OSGetTick() - m_uiAutoModeTime) > m_uiAutoModeDelay) {
        m_uiAutoModeDelay = 0;
        QueueAutoMode();
    }
}

bool CStaticCamResource::bFrameDue() const {
    if (m_uiRingCount > 0 || m_iDisableCount > 0 || !m_bInitialised) return true;
    // Ignored, Update does nothing; closed, it opens the camera and returns.
    if (m_bIgnoreCamera || m_iHandle == -1) return false;
    return CAMHostFrameDue(m_iHandle);
}

void CStaticCamResource::GetImage(unsigned char* pucRGBA) {
    if (m_uiRingCount == 0 || !pucRGBA) return;
    CAMFrame* poFrame = m_apoRing[m_uiRingRead];
    m_uiRingRead = (m_uiRingRead + 1) % RING_SIZE;
    --m_uiRingCount;
    // Must come before HandBack, after which the camera may fill the buffer again. TakeFrame let
    // in only whole pictures, so the conversion stays within the frame's data.
    Convert_YUV422_RGBA8_Flip_Slow(poFrame->data, m_iWidth, m_iHeight, pucRGBA);
    HandBack(poFrame);
}

// ---- Pausing --------------------------------------------------------------------------------------

void CStaticCamResource::Disable() {
    // With an open camera, two calls count to 2 and close it once. The first Enable then leaves 1
    // and its updates return at once; the second reaches 0 and reopens.
    if (m_iDisableCount > 0) {
        ++m_iDisableCount;
    } else if (!m_bClosed) {
        m_iDisableCount = 1;
        Close();
    }
}

void CStaticCamResource::Enable() {
    if (m_iDisableCount == 0 || !m_bClosed) return;
    --m_iDisableCount;
    // The first call opens the camera and returns; the second can already take a frame.
    Update();
    Update();
}

// ---- Parameters and commands -------------------------------------------------------------------------

void CStaticCamResource::SetParam(_eCam2DParam eParam, int iValue) {
    switch (eParam) {
        // The three frame codes are only stored and take effect at the next OpenCamera.
        case CAM2D_FRAME_SIZE: m_oOpenParams.size = static_cast<u8>(iValue); return;
        case CAM2D_FRAME_RATE: m_oOpenParams.rate = static_cast<u8>(iValue); return;
        case CAM2D_FRAME_FORMAT: m_oOpenParams.format = static_cast<u8>(iValue); return;
        // Stored as well as queued, since a command queued while the camera is closed is lost at
        // the open; Update sends the stored value again on each open.
        case CAM2D_POWER_LINE: m_iStartControlValue = iValue; break;
        default: break;
    }
    if (bValidParam(eParam)) QueueCommand(cam_param_types[eParam], iValue);
}

void CStaticCamResource::GetParamValidRange(_eCam2DParam eParam, int* piMin, int* piMax) {
    if (!piMin || !piMax || !bValidParam(eParam)) return;
    int iCode = -1;
    switch (eParam) {
        case CAM2D_FRAME_SIZE: iCode = m_oOpenParams.size; break;
        case CAM2D_FRAME_RATE: iCode = m_oOpenParams.rate; break;
        case CAM2D_FRAME_FORMAT: iCode = m_oOpenParams.format; break;
        default: break;
    }
    if (iCode >= 0) {
        *piMin = *piMax = iCode;
        return;
    }
    CAMControlInfo oInfo{};
    if (CAMGetControl(m_iHandle, cam_param_types[eParam], &oInfo) != CAM_OK) return;
    *piMin = oInfo.min;
    *piMax = oInfo.max;
}

void CStaticCamResource::SetAutoMode(int iMode, int iDelayMs) {
    // Repeating the current mode replaces the delay but not its starting point: a change with 500
    // ms, repeated 300 ms later with 2000, is sent once more than 2000 ms have passed since the
    // change.
    if (iMode == m_iAutoMode) {
        m_uiAutoModeDelay = static_cast<u32>(iDelayMs < 0 ? 0 : iDelayMs);
        return;
    }
    m_iAutoMode = iMode;
    m_uiAutoModeTime = OSGetTick();
    if (iDelayMs < 1) {
        m_uiAutoModeDelay = 0;
        QueueAutoMode();
    } else {
        m_uiAutoModeDelay = static_cast<u32>(iDelayMs);
    }
}

void CStaticCamResource::QueueCommand(u32 uiControl, s32 iValue) {
    // With 64 commands waiting, a further one is dropped without notice.
    if (m_bIgnoreCamera || m_iNumCommands >= MAX_COMMANDS) return;
    m_aoCommands[m_iNumCommands++] = {uiControl, iValue};
}

void CStaticCamResource::QueueAutoMode() {
    const s32 iOn = m_iAutoMode != 0 ? 1 : 0;
    QueueCommand(CAM_CONTROL_AUTO_EXPOSURE, iOn);
    QueueCommand(CAM_CONTROL_AUTO_WHITE_BALANCE, iOn);
}

void CStaticCamResource::UpdateMessages() {
    if (m_iNumCommands == 0) return;
    const OSTick uiNow = OSGetTick();
    if (OSTicksToMilliseconds(uiNow - m_uiLastCommandTime) < static_cast<u32>(PACE_MS)) return;
    const TCommand& roCommand = m_aoCommands[0];
    const s32 iResult = CAMSetControl(m_iHandle, roCommand.uiControl, roCommand.iValue);
    // Other errors leave the command at the head and the clock untouched, so the next call tries
    // it again.
    if (iResult != CAM_OK && iResult != CAM_ERR_UNSUPPORTED && iResult != CAM_ERR_REFUSED) return;
    m_uiLastCommandTime = uiNow;
    --m_iNumCommands;
    // The count is already lowered: of three commands, the last two move down one place. The
    // ranges overlap, hence memmove.
    std::memmove(m_aoCommands, m_aoCommands + 1, sizeof(TCommand) * static_cast<size_t>(m_iNumCommands));
}

// The camera resource behind device 0: starts the camera library (sdk/cam/cam.h), owns the open
// camera, a ring of filled frames, a queue of camera-control commands and the camera's memory
// block, and shows the modal camera screens.
//
// Life: Create (memory block and configuration) at start-up; the library starts on the first
// CheckConnection; Init marks it wanted, and the next Update opens the camera; frames flow while it
// is open; Finish closes it and turns the automatic mode back on; Destroy (a reset) ends it all.
// Between open and close: open without frames (not streaming), streaming (commands sent), paused
// by Disable (closed, disable count 1 or more), closed after a failure (reopened by the next
// Update).
//
// Frames. Three frame buffers circulate between the library and the ring. A frame enters the ring
// only when complete: its whole buffer filled, and the buffer exactly width x height x 2 bytes;
// any other frame, and a frame arriving while the ring is full, is handed straight back.
//
// Commands. At most 64 queued, one sent a call of UpdateMessages and no sooner than 16 ms after
// the last one sent; a command the camera refuses (CAM_ERR_UNSUPPORTED, CAM_ERR_REFUSED) is
// dropped, another failure keeps it for the next try.
//
// Memory. The library's frames come from the camera's own stack block, taken while the library is
// started; its frees are ignored then, since Close resets the whole block.
//
// Screens. Kind 1 "the camera failed" (the library does not start), kind 2 "the camera is
// required" (no camera at start, after 240 probes 16 ms apart), kind 3 "the camera is required"
// (the camera lost: 21 failed probes or opens in a row). On the console each stays until the
// console is reset or switched off. On the host they also end as a run does (the window closed,
// the frame or retrace limit, each pass of the screen counting as a frame), and the kind-3 screen
// ends when the camera is back (plugged in again and, unless paused, opened): the game goes on.
#pragma once

#include "sdk/cam/cam.h"
#include "sdk/os/os_time.h"
#include "vision/cam2d.h"

class CStaticCamResource {
public:
    static constexpr int RING_SIZE = 3;
    static constexpr int MAX_COMMANDS = 64;
    static constexpr int MAX_INIT_TRIES = 20;
    static constexpr int START_PROBES = 240;
    static constexpr int MAX_FAILURES = 20;  // the next failure in a row shows kind 3
    static constexpr int PACE_MS = 16;
    static constexpr unsigned int BLOCK_SIZE = 1126400;
    static constexpr const char* BLOCK_NAME = "INTERNAL_2DCAM_MEMORY_BLOCK";

    struct TCommand {
        u32 uiControl;
        s32 iValue;
    };

    // Records the block and the picture size; open parameters yuy2, size code 2 for a width of
    // 320 (else 1), 30 fps; makes the memory block; allows loose disc files (and leaves them so);
    // reads IgnoreCamera of section General of "QVZ2.ini". 0.
    int Create(unsigned int uiMemBlock, int iWidth, int iHeight);
    // Unless the camera is ignored: the camera closed and the library shut down.
    void Destroy();
    void Init() { m_bInitialised = true; }
    // Closes the camera and turns the automatic mode back on (when initialised).
    void Finish();
    // Once a frame: opens the camera when none is open, else takes the frame the camera filled,
    // and sends the queued commands.
    void Update();
    // The oldest frame of the ring converted into pucRGBA and handed back to the camera; nothing
    // (the buffer as it was) when the ring is empty.
    void GetImage(unsigned char* pucRGBA);
    bool bHasNewFrame() const { return m_uiRingCount > 0; }
    // False only when the next Update, before the time base moves on, certainly leaves the ring
    // empty: no frame waiting, the camera not open or the library with no picture due. True while
    // paused or not initialised (a resume or an Init may come first).
    bool bFrameDue() const;
    void SetParam(_eCam2DParam eParam, int iValue);
    // The frame codes give the stored code as both bounds; a control its camera range. The outputs
    // stay as they were when there is none.
    void GetParamValidRange(_eCam2DParam eParam, int* piMin, int* piMax);
    // Mode 1 on, 0 off; sent (controls 2 and 13) at once, or once iDelayMs have passed.
    void SetAutoMode(int iMode, int iDelayMs);
    // Pauses nest. A pause closes the camera; one while it is closed is not counted. A resume acts
    // while the camera is closed: the last one reopens it at once.
    void Enable();
    void Disable();
    int GetAutomaticValue(int) { return 0; }
    // Starts the library and probes for the camera on the first call, probes once on the others.
    void CheckConnection();
    // The modal screen of a kind (1 to 3); with bRetry, tries to reopen the camera at each pass and
    // ends once it opens.
    void ShowDisconnectMessage(int iKind, bool bRetry);
    // 0, or -1 when the camera is not there or does not open.
    int OpenCamera(int iDevice);
    void Close();
    // Sends the oldest queued command when due.
    void UpdateMessages();

    static void InstallFatalErrorCb(void (*pfCallback)()) { ms_pfnFatalErrorCb = pfCallback; }
    // Host: called when a camera screen ends because the camera is back (what the fatal-error
    // callback paused resumes).
    static void InstallReconnectedCb(void (*pfCallback)()) { ms_pfnReconnectedCb = pfCallback; }
    // The allocation pair the library is started with.
    static void* my_alloc(unsigned long ulSize, unsigned long ulAlignment);
    static void my_free(void* pv);

    s32 m_iHandle = -1;
    CAMOpenParams m_oOpenParams = {};
    CAMProbeInfo m_oProbeInfo = {};
    s32 m_iStartControlValue = 1;  // sent as control 10 when the first frame of an open arrives
    bool m_bStreaming = false;
    s32 m_iAutoMode = 1;
    u32 m_uiAutoModeDelay = 0;  // milliseconds; 0 when nothing is pending
    s32 m_iFailedOpens = 0;
    s32 m_iMemBlock = -1;
    s32 m_iNumCommands = 0;
    TCommand m_aoCommands[MAX_COMMANDS] = {};
    bool m_bLibraryStarted = false;
    s32 m_iDevice = -1;  // the device last opened
    s32 m_iDisableCount = 0;
    bool m_bIgnoreCamera = false;
    bool m_bClosed = true;
    s32 m_iFailedProbes = 0;
    OSTick m_uiLastCommandTime = 0;
    OSTick m_uiAutoModeTime = 0;
    bool m_bInitialised = false;
    s32 m_iWidth = 0;
    s32 m_iHeight = 0;
    u32 m_uiRingRead = 0;
    u32 m_uiRingWrite = 0;
    u32 m_uiRingCount = 0;
    CAMFrame* m_apoRing[RING_SIZE] = {};

    static void (*ms_pfnFatalErrorCb)();
    static void (*ms_pfnReconnectedCb)();

private:
    // The device to probe and open: the one last opened, 0 before the first open.
    s32 iDevice() const { return m_iDevice < 0 ? 0 : m_iDevice; }
    bool bProbe() { return CAMProbe(iDevice(), &m_oProbeInfo) == CAM_OK; }
    // A frame the ring does not take goes back to the camera; the camera closes when it cannot
    // take it and is gone.
    void HandBack(CAMFrame* poFrame);
    void TakeFrame(CAMFrame* poFrame);
    void QueueCommand(u32 uiControl, s32 iValue);
    void QueueAutoMode();
    // Probes up to 240 times, 16 ms apart; false when the camera never answers.
    bool bFindCamera();
    // Host: the camera probes again and, when the game wants it, opens.
    bool bCameraBack();
};

// The camera parameter's control (0 for the three frame codes).
extern const unsigned char cam_param_types[CAM2D_PARAM_COUNT];

extern CStaticCamResource staticCam;

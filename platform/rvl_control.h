// The console layer's front end to the remote controllers: reads the four remotes each step,
// averages a frame's samples, tracks the device kind of each channel, keeps the pointer in the
// state the game wants, notices HOME presses and warns through the registered callback when a
// remote has been gone for a second or a stick extension is missing.
#pragma once
#include "sdk/os/os.h"
#include "sdk/wpad/kpad.h"

// (channel, reason, warning): KPAD's connection reasons (0 connected, -1 disconnected) with
// warning 0; (channel, -1, 1) a remote gone for more than a second; (channel, 0, 1) no stick extension.
typedef void (*TControlConnectCallback)(long lChannel, long lReason, int iWarning);

class RVL_Control {
public:
    static constexpr int NB_CHANNELS = 4;

    // Once only; also makes the remotes the input controller's source.
    static void Init();
    // Forgets every state, so that Init runs again (tests only).
    static void HostReset();
    // One step of the four channels; the milliseconds spent in connection callbacks.
    static unsigned int Step(int iMode);
    static long lWhichDevice(int iChannel);
    static const KPADStatus& sGetKPADStatus(int iChannel);
    static const KPADStatus& sGetPreviousKPADStatus(int iChannel);
    static long lGetLastProbe(int iChannel);
    // Clears the held buttons of the channel's records (of every channel for -1).
    static void CleanButtons(int iChannel);
    static void ResetUnconnectedTime(int iChannel);
    static void RegisterConnectCallback(TControlConnectCallback pfCallback);
    static void Rumble(int iChannel, int bOn);
    static bool bIsHomeJustPressed(int iChannel);
    static bool bIsAnyHomePressed();
    static bool bIsAnyHomeJustPressed();
    // Clears the pending HOME press of a channel (-1: of every channel).
    static void SetHomeInputProcessed(int iChannel = -1);
    static void SetDPDState(unsigned int uiChannel, unsigned int uiState);
    static unsigned int uiGetDPDState(unsigned int uiChannel);
    static void UpdateDPDState(int iChannel);
    static void SaveDPDState();
    static void RestoreDPDState();
    static void Disconnect(int iChannel);
    static void WarnAboutDisconnection(unsigned int uiFlag);
    static void KindOfDevice(int iChannel);
    static void ConnectCallback(s32 iChannel, s32 iReason);
    static void ControlDpdCallback(s32 iChannel, s32 iReason);
    static bool bDetectableDPD(int iChannel);
    static void SetDPDSensitivity(int iChannel, int iLevel);

    static long s_a4lKindOfDevice[NB_CHANNELS];
    static long s_a4lPreviousKindOfDevice[NB_CHANNELS];
    static long s_a4uiLastProbe[NB_CHANNELS];
    static KPADStatus s_a4sKPADStatus[NB_CHANNELS][KPAD_MAX_READ_BUFS];
    static KPADStatus s_a4sPreviousKPADStatus[NB_CHANNELS];
    static volatile unsigned int s_a4sDPDCurrentState[NB_CHANNELS];  // 0 off, 1 on, 2 changing
    static unsigned int s_a4sDPDDesiredState[NB_CHANNELS];
    static unsigned int s_a4sDPDDesiredStateBkp[NB_CHANNELS];
    static int s_a4iConnected[NB_CHANNELS];
    static OSTick s_a4iUnconnectedTime[NB_CHANNELS];
    static OSTick s_a4iUnconnectedStickTime[NB_CHANNELS];
    static OSTime s_a4iReconnectionTime[NB_CHANNELS];
    static unsigned int s_uiHomeToDisplay[NB_CHANNELS];
    static unsigned char sbLastDetectableDPD;
    static unsigned int s_uiWarnAboutDisconnection;
    static unsigned int s_uiWarnAboutStickLack;
    static unsigned int s_uiRemoveInputFromExtension;
    static TControlConnectCallback s_apcbConnectCallback;
};

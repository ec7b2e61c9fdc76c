#include "app/event_handlers.h"

int g_iCommunicationInterruptedShown = 0;

namespace {
int s_aiControllerStates[4] = {0, 0, 0, 0};
}  // namespace

void ResetCallback() {}
void ControllerConnectCallback(int iChannel, int iReason) {
    if (iChannel == 0) s_aiControllerStates[0] = iReason;
}
void DvdErrorPreCallback() {}
void DvdErrorPostCallback() {}
void PreHomeCallback() {}
void PostHomeCallback() {}
void CameraFatalError() {}

int GetControllerState(int iChannel) { return iChannel >= 0 && iChannel < 4 ? s_aiControllerStates[iChannel] : 0; }
void ShowCommunicationInterruptedMessage(long) { ++g_iCommunicationInterruptedShown; }

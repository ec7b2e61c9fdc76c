#include "platform/console_events.h"

int g_iCommunicationInterruptedShown = 0;

namespace {
int s_aiControllerStates[4] = {0, 0, 0, 0};
bool bValidChannel(int iChannel) { return iChannel >= 0 && iChannel < 4; }
}  // namespace

int GetControllerState(int iChannel) { return bValidChannel(iChannel) ? s_aiControllerStates[iChannel] : 0; }
void SetControllerState(int iChannel, int iResult) {
    if (bValidChannel(iChannel)) s_aiControllerStates[iChannel] = iResult;
}
void ShowCommunicationInterruptedMessage(long) { ++g_iCommunicationInterruptedShown; }

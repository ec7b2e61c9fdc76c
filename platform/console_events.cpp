/*
 * Holds the last result for each of four remote channels, all 0 at start, and the callback that
 * draws the interruption screen.
 */
#include "platform/console_events.h"

int g_iCommunicationInterruptedShown = 0;

namespace {
int s_aiControllerStates[4] = {0, 0, 0, 0};
void (*s_pfScreen)(long) = nullptr;
bool bValidChannel(int iChannel) { return iChannel >= 0 && iChannel < 4; }
}  // namespace

int GetControllerState(int iChannel) { return bValidChannel(iChannel) ? s_aiControllerStates[iChannel] : 0; }
void SetControllerState(int iChannel, int iResult) {
    if (bValidChannel(iChannel)) s_aiControllerStates[iChannel] = iResult;
}
void ShowCommunicationInterruptedMessage(long lChannel) {
    // Counted before the callback test, so requests made with no screen installed count too.
    ++g_iCommunicationInterruptedShown;
    if (s_pfScreen) s_pfScreen(lChannel);
}
void SetCommunicationInterruptedScreen(void (*pfScreen)(long)) { s_pfScreen = pfScreen; }

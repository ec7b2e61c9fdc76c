#include "app/event_handlers.h"

#include "platform/console_events.h"

void ResetCallback() {}
void ControllerConnectCallback(long lChannel, long lResult, int) {
    if (lChannel == 0) SetControllerState(0, static_cast<int>(lResult));
}
void DvdErrorPreCallback() {}
void DvdErrorPostCallback() {}
int PreHomeCallback() { return 1; }
void PostHomeCallback(int) {}
void CameraFatalError() {}

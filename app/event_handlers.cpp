#include "app/event_handlers.h"

#include "platform/console_events.h"

void ResetCallback() {}
void ControllerConnectCallback(int iChannel, int iReason) {
    if (iChannel == 0) SetControllerState(0, iReason);
}
void DvdErrorPreCallback() {}
void DvdErrorPostCallback() {}
void PreHomeCallback() {}
void PostHomeCallback() {}
void CameraFatalError() {}

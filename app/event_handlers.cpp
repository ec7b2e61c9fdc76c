#include "app/event_handlers.h"

void ResetCallback() {}
void ControllerConnectCallback(int, int) {}
void DvdErrorPreCallback() {}
void DvdErrorPostCallback() {}
void PreHomeCallback() {}
void PostHomeCallback() {}
void CameraFatalError() {}

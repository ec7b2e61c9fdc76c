// The game's handlers of console events (reset, remote connection, disc errors, home menu,
// camera failure).
// Stand-ins until the console event handlers are built: the connection handler keeps the last
// result of remote channel 0 (platform/console_events.h answers the queries).
#pragma once

void ResetCallback();
void ControllerConnectCallback(long lChannel, long lResult, int iPolled);
void DvdErrorPreCallback();
void DvdErrorPostCallback();
int PreHomeCallback();
void PostHomeCallback(int iReassigned);
void CameraFatalError();

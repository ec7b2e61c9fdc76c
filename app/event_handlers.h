// The game's handlers of console events (reset, remote connection, disc errors, home menu,
// camera failure).
// Stand-ins until the console event handlers are built: the connection handler keeps the last
// result of remote channel 0; the communication-interrupted screen is not drawn, only counted.
#pragma once

void ResetCallback();
void ControllerConnectCallback(int iChannel, int iReason);
void DvdErrorPreCallback();
void DvdErrorPostCallback();
void PreHomeCallback();
void PostHomeCallback();
void CameraFatalError();

// The last connection result of a remote channel (0 connected, -1 lost); only channel 0 is kept.
int GetControllerState(int iChannel);
// The console's screen telling that communication with the remote of the channel was interrupted.
void ShowCommunicationInterruptedMessage(long lChannel);
// How many times that screen was shown.
extern int g_iCommunicationInterruptedShown;

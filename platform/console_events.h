// What the game's console-event handlers leave for the rest of the game to query: the remotes'
// connection results and the communication-interrupted screen.
// Stand-ins until the console event handlers are built: the screen is not drawn, only counted.
#pragma once

// The last connection result of a remote channel (0 connected, -1 lost); 0 for other channels.
int GetControllerState(int iChannel);
// Records a channel's connection result (the connect handler keeps channel 0's).
void SetControllerState(int iChannel, int iResult);
// The console's screen telling that communication with the remote of the channel was interrupted.
void ShowCommunicationInterruptedMessage(long lChannel);
// How many times that screen was shown.
extern int g_iCommunicationInterruptedShown;

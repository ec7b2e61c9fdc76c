// What the game's console-event handlers leave for the rest of the game: the remotes'
// connection results, and the communication-interrupted screen, whose body start-up installs
// (the handlers sit above the console layer).
#pragma once

// The last connection result of a remote channel (0 connected, -1 lost); 0 for other channels.
int GetControllerState(int iChannel);
// Records a channel's connection result (the connect handler keeps channel 0's).
void SetControllerState(int iChannel, int iResult);
// The console's screen telling that communication with the remote of the channel was
// interrupted; nothing is shown while no screen is installed.
void ShowCommunicationInterruptedMessage(long lChannel);
void SetCommunicationInterruptedScreen(void (*pfScreen)(long lChannel));
// How many times that screen was asked for.
extern int g_iCommunicationInterruptedShown;

// The game's handlers of console events: a remote's connection (with the screen telling that
// communication with the first remote was interrupted), the home menu, disc errors, reset and
// the camera's failure. They keep the frame clock, the sound, the camera, a playing movie and
// the graphics state right around each interruption. The connection results stay queryable in
// platform/console_events.h.
#pragma once

void ResetCallback();
void ControllerConnectCallback(long lChannel, long lResult, int iPolled);
void DvdErrorPreCallback();
void DvdErrorPostCallback();
int PreHomeCallback();
void PostHomeCallback(int iReassigned);
void CameraFatalError();
// Host: the camera screen ended because the camera is back; what CameraFatalError paused goes
// on, and the frame clock leaves out the time the screen was up.
void CameraReconnected();

// The modal screen behind ShowCommunicationInterruptedMessage: black with the system message
// while no remote is found on the channel; HOME on any remote opens the home menu from it.
void CommunicationInterruptedScreen(long lChannel);

// What the console layer reaches through hooks: the communication-interrupted screen and the
// compliance checker's services (the cursor, the save-system mute, the sound and the camera
// around the home menu and its screen); the movie hooks below go to the movie player.
void InstallConsoleServices();

// The movie player's calls around the console's screens; a null one does nothing (no movie
// plays without pfbIsPlaying).
struct TMovieHooks {
    bool (*pfbIsPlaying)();
    void (*pfPause)();
    void (*pfUnPause)();
    void (*pfPauseAtIOError)();
    void (*pfRestoreAfterIOError)();
};
extern TMovieHooks g_oMovieHooks;

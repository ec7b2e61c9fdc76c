// Host implementation of the console's audio interface: where the voice mixer's output goes.
//
// With a sound device (a window run), AIInit opens it through SDL2: the device pulls the mix
// through an SDL_AudioStream from 32000 Hz stereo, and its pulls pace the mixer (the remotes'
// speakers are heard in it too). Headless, without a device, or after the device went away, the
// mixer follows the time base instead: 32000 frames a second, the frames due mixed at each video
// retrace after the waiting threads' pass and before the alarms (VIHostSetAudioHook), so that
// seeded runs repeat exactly. Either way the mix can be written to WAV files: the television's
// mix (32000 Hz, 16-bit stereo) and each remote's speaker (6000 Hz mono).
#pragma once
#include <string>
#include <vector>

#include "sdk/os/types.h"

// Opens the sound device unless headless; without one, says so once and goes on. Again: nothing.
void AIInit(u8* stack);
// Closes the sound device; the mix goes on by the time base.
void AIReset();
BOOL AICheckInit();

// ---- Host side -------------------------------------------------------------------------------
// The television's mix from now on to FILE (--audio-wav). False with the reason when the file
// cannot be made.
bool AIHostOpenWav(const std::string& path, std::string& error);
// Remote `remote`'s speaker from now on to FILE (--remote-wav).
bool AIHostOpenRemoteWav(int remote, const std::string& path, std::string& error);
// The television's mix (interleaved stereo) and each remote's speaker (null: none) appended to
// the vectors from now on, as the files get them (tools and tests); nulls end it.
void AIHostCapture(std::vector<s16>* tv, std::vector<s16>* const* remotes);
// Mixes the frames due by the time base (the retrace's audio hook); nothing while a device pulls.
void AIHostRetrace();
// Mixes `frames` output frames now, whatever the clock (tools and tests); into `out` (stereo,
// interleaved) when not null.
void AIHostRender(u32 frames, s16* out = nullptr);
// Output frames delivered so far.
u64 AIHostFramesOut();
// How long, in output frames (32000 a second), a frame the voice mixer has just mixed waits before
// it is heard: the rest of the mixer's frame not yet delivered and, with a device, what its stream
// and its buffer hold.
u32 AIHostOutputDelay();
// Opens the system's default sound device (AIInit does, unless headless): false, having said
// so in one line, when there is none.
bool AIHostOpenDevice();
// The sound device that pulls the mix (an SDL audio device id), 0 for none.
u32 AIHostDevice();
// A sound device came or went (an SDL_Event of the window; the window's events reach it).
void AIHostDeviceEvent(const void* sdlEvent);
// Closes the files and the device and forgets every state (tests and tools).
void AIHostShutdown();

// The sound engine's interface as a whole: start-up and shutdown in their fixed orders, the
// engine's version, pausing and resuming every request.
//
// The runtime reaches the mixing side only through its link table (sndsxdlink.h): whoever starts
// the engine installs the links (SND_fn_vInstallEngineLinks) and the mixing side's data hooks
// before SND_fn_eInitSound.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndobjecthandle.h"
#include "sound/engine/data/sndtypes.h"

constexpr const char* SND_C_ENGINE_VERSION = "27.1.0";

// Starts the engine: 1 when the mixing side started, else 0 (the engine then counts as started
// all the same and requests reach players that cannot play).
int32_t SND_fn_eInitSound(_SND_tdstInitStruct* pstInit);
// Stops a started engine; nothing otherwise.
void SND_fn_vDesInitSound();
bool SND_fn_bIsSoundEngineStarted();  // SND_g_bInitDoneSound
bool SND_fn_bIsSoundMixingStarted();  // gs_bInitDoneSnd

void SND_fn_vGetSoundEngineVersion(int32_t* plMajor, int32_t* plMinor, int32_t* plPatch);
// "MAJOR.MINOR.PATCH", at most 15 characters read; without its dots a part stays 0.
void fn_vGetSoundEngineVersionFromString(int32_t* plMajor, int32_t* plMinor, int32_t* plPatch, const char* szVersion);

void SND_fn_vPauseAllSoundObjectTypes();
void SND_fn_vResumeAllSoundObjectTypes();

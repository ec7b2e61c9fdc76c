// The sound engine's timers: seconds since a start, paused spans left out, counted in
// microseconds of the console's time base (so they follow the host's fixed-step time).
//
// A timer is a handle; 0 and SND_C_INVALID_TIMER are invalid handles, which every timer call
// accepts and ignores (their time reads 0). A destroyed timer's handle names nothing after
// (sndhandles.h): the calls report it (category 8) and ignore it alike. Any engine thread may use
// a timer; one thread at a time uses each.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndtypes.h"

typedef uint32_t SND_tdhTimer;
constexpr SND_tdhTimer SND_C_INVALID_TIMER = 0xFFFFFFFE;

// A running timer started now; SND_C_INVALID_TIMER when the engine heap is exhausted.
SND_tdhTimer SND_fn_hCreateTimer();
void SND_fn_vDestroyTimer(SND_tdhTimer hTimer);
// Starts the count again from now, running.
void SND_fn_vResetTimer(SND_tdhTimer hTimer);
// A running timer stops counting; a paused one stays as it is.
void SND_fn_vPauseTimer(SND_tdhTimer hTimer);
// A paused timer counts again from where it stopped; a running one stays as it is.
void SND_fn_vResumeTimer(SND_tdhTimer hTimer);
// The seconds counted, as a float or an engine real (truncated).
float SND_fn_fGetCurrentTime(SND_tdhTimer hTimer);
SndReal SND_fn_rGetCurrentTime(SND_tdhTimer hTimer);

void SND_fn_vInitTimer();
void SND_fn_vDesinitTimer();
void SND_fn_vSynchroTimer();

// The console's time base in microseconds.
uint64_t SND_fn_ullGetTimeMicroseconds();

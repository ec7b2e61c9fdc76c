// Host implementation of the console's audio effects: the reverb of the auxiliary-A bus.
//
// The reverb is the host's own: a pre-delay line, four all-pass diffusers per side and a network
// of four damped feedback delays mixed by an orthogonal matrix, each loop's gain set so that the
// tail falls 60 dB in the reverb time. Settings (clamped to these ranges):
//   time       0.01 to 10 s: time of a 60 dB fall;
//   preDelay   0 to 0.1 s: silence before the first reflection;
//   coloration 0 to 1: gain of the diffusers (denser, more coloured early sound);
//   damping    0 to 1: how much faster high frequencies die (a low-pass in each loop);
//   mix        0 to 1: level of the returned (wet) sound;
//   crosstalk  0 to 100: how much of each side's tail goes to the other (100: both alike).
// The callback replaces the bus's samples with the wet sound only; the dry sound stays in the
// main mix.
#pragma once
#include "sdk/os/types.h"

typedef void* (*AXFXAlloc)(u32 size);
typedef void (*AXFXFree)(void* ptr);
// Where the effects take their memory (default: the host's allocator).
void AXFXSetHooks(AXFXAlloc alloc, AXFXFree free);
void AXFXGetHooks(AXFXAlloc* alloc, AXFXFree* free);

struct AXFXReverbHiState;
struct AXFX_REVERBHI {
    f32 coloration = 0.6f;
    f32 mix = 0.5f;
    f32 time = 2.0f;
    f32 damping = 0.3f;
    f32 preDelay = 0.02f;
    f32 crosstalk = 30.0f;
    AXFXReverbHiState* state = nullptr;  // the reverb's own, from AXFXReverbHiInit
};

// Takes the memory (false when the hooks give none) and starts with an empty tail.
BOOL AXFXReverbHiInit(AXFX_REVERBHI* reverb);
// Takes new settings; the tail goes on.
BOOL AXFXReverbHiSettings(AXFX_REVERBHI* reverb);
BOOL AXFXReverbHiShutdown(AXFX_REVERBHI* reverb);
// The auxiliary callback (AXRegisterAuxACallback(AXFXReverbHiCallback, &reverb)): data is the
// bus's s32* [3] (left, right, surround) of 96 samples.
void AXFXReverbHiCallback(void* data, void* context);

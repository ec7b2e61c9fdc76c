// The sample memory: memory inside the game's memory banks, where the console's voice mixer reads
// (sdk/ax/ax.h addresses it by physical address). The output's rings, the zero-loop buffer, the
// hardware-tool rings, the sub-blocks of hardware loading and the sound data of samples that play
// on hardware voices live here.
//
// One pool of SND_C_SAMPLE_MEMORY_SIZE bytes is taken at the first use and kept for the process:
// from the operating system's current heap when there is one, else from the top of the MEM2
// arena. Blocks are 32-byte aligned, handed out first fit and merged with free neighbours when
// freed. Any thread may call; the pool has its own lock.
#pragma once

#include <cstdint>

constexpr uint32_t SND_C_SAMPLE_MEMORY_SIZE = 4u * 1024u * 1024u;

// Null when the pool has no room (or none could be taken).
void* SND_fn_pvAllocSampleMemory(uint32_t ulSize);
// Nothing for null or for a pointer the pool did not hand out.
void SND_fn_vFreeSampleMemory(void* pvBlock);
// Whether the bytes [pv, pv + size) lie inside one block of the pool in use.
bool SND_fn_bIsSampleMemory(const void* pv, uint32_t ulSize);
// The pool's bytes in use (tests).
uint32_t SND_fn_ulSampleMemoryInUse();

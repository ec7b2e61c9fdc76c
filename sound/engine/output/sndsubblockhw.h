// The mixing side's sample memory for sub-blocks (sndsubblock.h) and the counted transfers into it.
//
// Sample memory comes from the output's pool in the game's memory (sndsamplemem.h), where the
// voice mixer reads; a transfer copies at once, flushes the data cache over the destination and
// answers handle 1, and its synchronisation answers 3.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndsubblock.h"

void* SND_fn_pvMallocSubBlockHW(long lSize, long (*params)[2], _tdeBlockType eType);
void SND_fn_vFreeSubBlockHW(void* pvBlock, _tdeBlockType eType);
// → handle 1 (the copy is done).
void* SND_fn_hStartAsyncSubBlockTransferHW(void* pvSource, void* pvDestination, unsigned long ulSize,
                                           _tdeBlockType eType);
// → 3 for handle 1; any other handle: code 8 "Invalid sound transfer handle." and 0.
int32_t SND_fn_eSynchAsyncSubBlockTransferHW(void* hTransfer);
// Sample (kind 1): -2 with a hardware-module id (byte 0x28), else 1 when streamed (byte 0x30),
// else 0; multitrack (kind 6): 1 when the word at 0x2C is 0, else -2; other kinds: -2.
int32_t SND_fn_lGetSubBlockIdHW(const uint8_t* pucDisk);
// False for 0 and 1; other ids: code 0 "Invalid SubBlock index." and false.
bool SND_fn_bCanFreeSubBlockAtEndOfLoadingHW(int32_t lId);
// The transfers started and not yet synchronised.
uint32_t SND_fn_ulGetPendingTransfersHW();
// Installs the operations above in the data side (engine start; the renderer's start).
void SND_fn_vInstallSubBlockHWHooks();

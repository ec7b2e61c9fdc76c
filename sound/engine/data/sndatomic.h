// The atomic load mode: every event, resource, sound data and the project settings is an object
// of its own, built from a ".bao" image (in memory, or the file "%08x.bao" found through the data
// directories) by the atomic object factory, and loaded and unloaded on request.
//
// A ".bao" image: 32 bytes not read, the object kind at byte 32 (big-endian: 0x10000000 event,
// 0x20000000 resource, 0x30000000 sound data, 0x40000000 project settings), 4 bytes not read,
// then the body. Bodies: an event is its 100-byte record and variable data; a resource its
// 124-byte disc record and variable data; sound data its bytes; the project settings the
// descriptor's 348-byte fixed part, its variable part starting at the fixed part's own size H.
// A body shorter than its record, or an H beyond the body, is refused (0x80070057).
#pragma once

#include <cstdint>

#include "sound/engine/data/sndobjecthandle.h"
#include "sound/engine/data/sndproject.h"

constexpr uint32_t SND_C_BAO_HEADER_SIZE = 40;
constexpr uint32_t SND_C_BAO_KIND_AT = 32;

// Builds the object of an image. → 0 with the object and its type word; 0x80070057 for an image
// under 40 bytes (code 9 "Invalid object size: you have probably loaded an old version of the
// data") or a body too short; 0x80004005 for another kind or a failed initialisation;
// 0x8007000E without memory.
SndResult SND_fn_eLoadAtomicObjectFromMemory(uint32_t ulId, const uint8_t* pucImage, uint32_t ulSize, void** ppvObject,
                                             uint32_t* pulType);
// Destroys an object the factory built (what it holds released first).
void SND_fn_vUnloadAtomicObject(uint32_t ulId, void* pvObject, uint32_t ulType);
// The size of the body of a loaded object (sound data: its bytes; others: their variable data).
uint32_t SND_fn_ulGetAtomicObjectDataSize(void* pvObject, uint32_t ulType);

// Installs the atomic factory in the object manager (the public operations below do it).
void SND_fn_vInstallAtomicFactory();

bool SND_fn_bInitDataLoadSnd_Atomic();
bool SND_fn_bDesInitDataLoadSnd_Atomic();

_tduRefRes SND_fn_pGetBinRes_Atomic(uint32_t ulId);
_tduRefEvt SND_fn_pGetBinEvent_Atomic(uint32_t ulId);
_tduRefSndData SND_fn_pGetBinSndData(uint32_t ulId, void* pvData);
SNDObjectHandle SND_fn_hGetSoundEventHandleFromEditorId_Atomic(uint32_t ulEditorId);

// Unload statuses beyond the engine's usual ones.
constexpr SndResult SND_C_E_NOT_REGISTERED = static_cast<SndResult>(0x80005005u);
constexpr SndResult SND_C_E_NOTHING_TO_UNLOAD = static_cast<SndResult>(0x8000FFFFu);
constexpr SndResult SND_C_STREAMED_REFUSED = 1;

SNDObjectHandle SND_LoadAtomicObject(uint32_t ulId, const void* pvImage, uint32_t ulSize);
SNDObjectHandle SND_GetAtomicObject(uint32_t ulId);
SndResult SND_UnloadAtomicObject(uint32_t ulId);
bool SND_IsLoadedAtomicObject(uint32_t ulId, int32_t lCheckDependencies, int32_t lCheckStreamedFiles);
bool SND_VerifyAtomicDependencies(uint32_t ulId, int32_t lCheckStreamedFiles);
bool SND_VerifyAtomicDependenciesBeforePlay(const SNDObjectHandle& oEvent);
bool SND_IsAtomicLazy();
void SND_ForceFullAtomicPrefetch(int32_t lOn);

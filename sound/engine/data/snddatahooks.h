// What the data side calls of the event runtime and of the mixing side. Those layers sit above
// this one, so they install their operations here when the engine starts; an operation not
// installed does nothing and answers failure (see each).
#pragma once

#include <cstdint>

struct _tdstBlockResourceMem;
struct SndData;
class SNDObjectHandle;

// The four roll-off floats of 3D sounds, in the project's order.
struct SND_tdstProjectRollOff {
    float afParam[4];
};

// The runtime's operations.
struct SND_tdstRuntimeDataHooks {
    // Makes the parameters the default roll-off of 3D sounds.
    void (*pfnSetDefaultSoundRollOff)(SND_tdstProjectRollOff* pstRollOff);
    // Resets the runtime's current effect (data loading ends).
    void (*pfnResetEffect)();
    // Fills the memory record of a resource from its 124-byte disc record (big-endian) and the
    // variable data copied behind the memory record (ulExtraSize bytes); true when it converted.
    bool (*pfnLoadResBinary)(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, uint8_t* pucExtra,
                             uint32_t ulExtraSize);
    // The bank loader's resource steps: starts building the memory record from the disc record,
    // its sample data (or null) and the bank's extra data → a load handle, null when it did not
    // start; the test answers 2 while pending, 3 loaded, another value failed (every answer but 2
    // ends the load).
    void* (*pfnASyncLoadResBinary)(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, void* pvData,
                                   uint8_t* pucExtra, uint32_t ulExtraSize);
    int32_t (*pfnTestASyncLoadResBinary)(void* hLoad);
    // Releases a resource's data; its kind and loaded words become 0.
    void (*pfnUnLoadResBinary)(_tdstBlockResourceMem* pstMem);
    // Whether the resource of a disc record is played from a stream.
    bool (*pfnIsResourceStreamed)(const uint8_t* pucDisk);
    // Stop what plays an event, or a resource, before it is unloaded.
    void (*pfnStopEventBeforeUnload)(const SNDObjectHandle* pEvent);
    void (*pfnStopBeforeUnLoadRes)(_tdstBlockResourceMem* pstMem);
    // The runtime's per-frame update.
    void (*pfnSynchroSound)();
};
// The mixing side's operations.
struct SND_tdstMixingDataHooks {
    // Completes the mixing side's configuration after a project is applied; 1 on success.
    int32_t (*pfnPostInitEngineConf)();
    void (*pfnPostDesInitEngineConf)();
    // Releases what the mixing side attached to a resource, or to a sound-data block, before
    // the factory frees it.
    void (*pfnUnloadResourceBinary)(_tdstBlockResourceMem* pstResource);
    void (*pfnUnloadSndDataBinary)(SndData* pstData);
};

// The output's operation on resources, before the mixing side's release: samples that play on
// hardware voices (their load goes through the mixing side).
struct SND_tdstOutputDataHooks {
    void (*pfnUnloadResourceBinary)(_tdstBlockResourceMem* pstResource);
};

// Copies the table; null removes every operation.
void SND_fn_vSetOutputDataHooks(const SND_tdstOutputDataHooks* pstHooks);
void SND_fn_vSetRuntimeDataHooks(const SND_tdstRuntimeDataHooks* pstHooks);
void SND_fn_vSetMixingDataHooks(const SND_tdstMixingDataHooks* pstHooks);

// The calls through the hooks. Without the runtime: nothing, and a resource is not converted
// (false). Without the mixing side: the configuration is not completed (0).
void SND_fn_vSetDefaultSoundRollOff(SND_tdstProjectRollOff* pstRollOff);
void SND_fn_vResetEffectSnd();
bool SND_fn_bLoadResBinarySnd(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, uint8_t* pucExtra,
                              uint32_t ulExtraSize);
// Without the runtime: no load starts (null), a test answers 0, a resource is not streamed and the
// others do nothing.
void* SND_fn_hASyncLoadResBinarySnd(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, void* pvData,
                                    uint8_t* pucExtra, uint32_t ulExtraSize);
int32_t SND_fn_eTestASyncLoadResBinarySnd(void* hLoad);
void SND_fn_vUnLoadResBinarySnd(_tdstBlockResourceMem* pstMem);
bool SND_fn_bIsResourceStreamedSnd(const uint8_t* pucDisk);
void SND_fn_vStopEventBeforeUnloadSound(const SNDObjectHandle& oEvent);
void SND_fn_vStopBeforeUnLoadResSnd(_tdstBlockResourceMem* pstMem);
void SND_fn_vSynchroSound();
int32_t SND_fn_ePostInitEngineConf();
void SND_fn_vPostDesInitEngineConf();
void SndManager_UnloadResourceBinary(_tdstBlockResourceMem* pstResource);
void SndManager_UnloadSndDataBinary(SndData* pstData);

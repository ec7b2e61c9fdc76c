// What the data side calls of the event runtime and of the mixing side. Those layers sit above
// this one, so they install their operations here when the engine starts; an operation not
// installed does nothing and answers failure (see each).
#pragma once

#include <cstdint>

struct _tdstBlockResourceMem;
struct SndData;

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

// Copies the table; null removes every operation.
void SND_fn_vSetRuntimeDataHooks(const SND_tdstRuntimeDataHooks* pstHooks);
void SND_fn_vSetMixingDataHooks(const SND_tdstMixingDataHooks* pstHooks);

// The calls through the hooks. Without the runtime: nothing, and a resource is not converted
// (false). Without the mixing side: the configuration is not completed (0).
void SND_fn_vSetDefaultSoundRollOff(SND_tdstProjectRollOff* pstRollOff);
void SND_fn_vResetEffectSnd();
bool SND_fn_bLoadResBinarySnd(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, uint8_t* pucExtra,
                              uint32_t ulExtraSize);
int32_t SND_fn_ePostInitEngineConf();
void SND_fn_vPostDesInitEngineConf();
void SndManager_UnloadResourceBinary(_tdstBlockResourceMem* pstResource);
void SndManager_UnloadSndDataBinary(SndData* pstData);

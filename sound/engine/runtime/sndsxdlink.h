// What the event runtime calls of the mixing side: its SND_fn_...Sxd entry points. The mixing
// side links above this library, so it fills this table when the engine starts
// (SND_fn_vInstallSxdLink, sound/engine/mixing/sndsxd.h). Until then every entry is null.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndobjecthandle.h"
#include "sound/engine/runtime/sndparam.h"

struct _tdstBlockResourceMem;
struct ZORVFXCHAININFO;

// Whose wave markers a voice reports: the key (-1: none wanted) and the object.
struct CWaveMarkerParams {
    intptr_t lKey;  // the object type (a pointer of the game)
    void* pvObject;
};

// One row of the resource player's per-kind table: a voice of one kind of resource.
struct SND_tdstSxdRow {
    intptr_t (*pfnPlay)(_tduRefRes hRes, _SoundParam* pstParam, int32_t lPriority, int32_t lPlayArg,
                        const ZORVFXCHAININFO& oChain);
    void (*pfnPause)(void* hVoice);
    void (*pfnResume)(void* hVoice);
    void (*pfnStop)(void* hVoice);
    bool (*pfnTestIsPlaying)(void* hVoice, const CWaveMarkerParams& stMarkers);
    bool (*pfnSetParam)(void* hVoice, _SoundParam* pstParam, const void* pstMultiLayer, const ZORVFXCHAININFO& oChain);
    float (*pfnGetPos)(void* hVoice);
    float (*pfnGetLength)(_tduRefRes hRes);
};

// The transition voices through which theme parts play back to back.
struct SND_tdstSxdTransitionLink {
    intptr_t (*pfnPlay)(_tduRefRes hTheme, _tduRefRes hFirst, _tduRefRes hNext, _SoundParam* pstParam, int32_t lPriority,
                        int32_t lPlayArg, void* pvUser, const ZORVFXCHAININFO& oChain);
    bool (*pfnSetNext)(void* hVoice, _tduRefRes hNext);
    bool (*pfnSetParam)(void* hVoice, _SoundParam* pstParam, const ZORVFXCHAININFO& oChain);
    float (*pfnGetPos)(void* hVoice);
    void (*pfnStop)(void* hVoice);
    void (*pfnPause)(void* hVoice);
    void (*pfnResume)(void* hVoice);
    bool (*pfnGetWaveMarkerOccurenceList)(void* hVoice, const CWaveMarkerParams& stMarkers);
    void (*pfnSetImminentCallback)(void (*pfn)(void*));
    void (*pfnSetEffectiveCallback)(void (*pfn)(void*));
    // What the voice pulls now is heard that much later (seconds).
    float (*pfnGetLatency)(void* hVoice);
};

struct SND_tdstSxdLink {
    SND_tdstSxdRow stSample;  // kinds 1 and 9
    SND_tdstSxdRow stMultiTrack;
    SND_tdstSxdRow stSilence;
    // The wave-marker row of samples and multitracks.
    bool (*pfnGetWaveMarkerOccurenceList)(void* hVoice, const CWaveMarkerParams& stMarkers);
    int32_t (*pfnInit)(_SND_tdstInitStruct* pstInit);
    void (*pfnDesInit)();
    void (*pfnSynchro)();
    // The mixing side's resource loaders: true loaded; false refused (reported).
    bool (*pfnLoadResBinaryMultiTrack)(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, char* pcUnused, char* pcBase);
    bool (*pfnLoadResBinarySilence)(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, char* pcUnused);
    void (*pfnUnLoadResBinary)(_tdstBlockResourceMem* pstMem);
    void (*pfnSetDefaultRollOff)(_RollOffParam* pstRollOff);
    void (*pfnSetEffect)(int32_t lId);
    // Deletes the tool-voice manager (engine shutdown, after the mixing side stopped).
    void (*pfnReleaseManager)();
    // The effect chain of a type that sets none (the runtime's types never set one).
    const ZORVFXCHAININFO* pstNoFXChain;
    SND_tdstSxdTransitionLink stTransition;
    // A multitrack's channel id.
    uint32_t (*pfnGetMultiTrackChannel)(const _tdstBlockResourceMem* pstMem);
    // The volume, or a fade, of one track of the multitrack voices of a channel.
    void (*pfnChangeTrackVolume)(SndReal rVolume, SndReal rDuration, int32_t eFadeType, int32_t lTrack, int32_t lChannel);
    void (*pfnStartIndexFade)(SndReal rVolume, SndReal rDuration, int32_t eFadeType, int32_t lTrack, int32_t lChannel);
    // A sample's load: started → a load handle, -1 when it did not start; the test answers 2
    // while pending, 3 loaded, another value failed.
    void* (*pfnASyncLoadResBinary)(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, char* pcUnused, char* pcBase);
    int32_t (*pfnTestASyncLoadResBinary)(void* hLoad);
    // A multitrack's number of tracks.
    uint32_t (*pfnGetMultiTrackNbTracks)(const _tdstBlockResourceMem* pstMem);
};

// Copies the table; null removes it.
void SND_fn_vSetSxdLink(const SND_tdstSxdLink* pstLink);
const SND_tdstSxdLink& SND_Sxd();

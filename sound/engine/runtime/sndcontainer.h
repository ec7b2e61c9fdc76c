// The container players: sequences (elements one after the other, with a loop region), randoms
// (a weighted or shuffled pick, or silence), switches (the element of a switch value of the
// request) and multilayers (up to 16 layers at once, following the game's multilayer
// parameters). Each plays its elements through the resource player (sndplay.h), so containers
// nest; the resource player calls these through its per-kind table.
//
// Loaded, a container keeps its element table's offset and count at kind words 0 and 1 (the
// data side walks the references there) and its own words from 2 on; the element tables and
// graphs stay in the variable data as stored (big-endian) but for each element's first word,
// which the loader replaces by the element's resource reference.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndobjecthandle.h"
#include "sound/engine/runtime/sndparam.h"
#include "sound/engine/runtime/sndsxdlink.h"

struct _MultiLayerParam;
struct _tdstBlockResourceMem;

// Kind words of the loaded containers (indexes into aulKindWords).
enum : uint32_t {
    SND_C_SEQW_LOOP = 3,  // loop flag, start, end, count (0: for ever)
    SND_C_SEQW_LOOP_START = 4,
    SND_C_SEQW_LOOP_END = 5,
    SND_C_SEQW_LOOP_COUNT = 6,
    SND_C_SEQW_LENGTH = 7,  // float bits, -1.0: none
    SND_C_SEQW_SECOND = 8,
    SND_C_SWTW_PARAM = 3,  // index into the request's switch values
    SND_C_SWTW_DEFAULT = 4,  // -1: none
    SND_C_SWTW_DYNAMIC = 5,
    SND_C_RNDW_SILENCE = 3,  // engine real 0 to 1.0
    SND_C_RNDW_SILENCE_REPEAT = 4,
    SND_C_RNDW_SHUFFLE = 5,
    SND_C_RNDW_RESET_CYCLE = 6,  // the pick history, shared by every play of the resource
    SND_C_RNDW_LAST_RESULT = 7,  // -1 silence, -2 none yet
    SND_C_RNDW_LAST_ELEMENT = 8,
    SND_C_RNDW_REMAINING = 9,
};
constexpr uint32_t SND_C_ML_MAX_LAYERS = 16;
constexpr uint32_t SND_C_ML_GRAPH_SIZE = 24;
constexpr uint32_t SND_C_ML_COORD_SIZE = 8;

// The loader of kinds 2, 3, 4 and 7 (the element table, a multilayer's graphs and coordinates
// checked against the ulDataSize bytes at pucData: outside, error 30 and false, nothing written).
bool SND_fn_bLoadResBinaryContainer(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, uint8_t* pucData,
                                    uint32_t ulDataSize);

// The element reference at index i of a loaded container (null past its count).
_tduRefRes SND_fn_hGetContainerElement(const _tdstBlockResourceMem* pstRes, uint32_t i);

// One kind's operations; handles are the player's record addresses.
struct SND_tdstContainerRow {
    intptr_t (*pfnPlay)(int32_t lChannel, _tduRefRes hRes, _SoundParam* pstParam, int32_t lPriority, int32_t lPlayArg,
                        const _MultiLayerParam* pstML, const ZORVFXCHAININFO& oChain);
    bool (*pfnSetParam)(void* hVoice, _SoundParam* pstParam, const _MultiLayerParam* pstML, const ZORVFXCHAININFO& oChain);
    bool (*pfnTestIsPlaying)(void* hVoice, const CWaveMarkerParams& stMarkers);
    bool (*pfnGetWaveMarkers)(void* hVoice, const CWaveMarkerParams& stMarkers);
    void (*pfnStop)(void* hVoice);
    void (*pfnPause)(void* hVoice);
    void (*pfnResume)(void* hVoice);
    float (*pfnGetPos)(void* hVoice);
    float (*pfnGetLength)(_tduRefRes hRes);
};
// The row of a container kind, null for the others.
const SND_tdstContainerRow* SND_fn_pGetContainerRow(uint32_t ulKind);

// Sequences.
intptr_t SND_fn_lPlaySeq(_tduRefRes hRes, _SoundParam* pstParam, int32_t lPriority, int32_t lPlayArg,
                         const _MultiLayerParam* pstML, const ZORVFXCHAININFO& oChain);
float SND_fn_fGetPosSeq(void* hVoice);  // always -1.0
float SND_fn_fGetLengthSeq(_tduRefRes hRes);  // the stored length
void SND_fn_vInitSeq();
void SND_fn_vDesInitSeq();
// Live sequence voices (tests).
uint32_t SND_fn_ulGetNbSeqVoices();

// Randoms and switches.
_tduRefRes SND_fn_tdGetEffectiveResourceRandom(_tduRefRes hRes);
_tduRefRes SND_fn_tdGetEffectiveResourceSwitch(_tduRefRes hRes, const _SoundParam* pstParam);

// Multilayers: a layer's graphs applied to a copy of the parameters (false on a data error), a
// layer's activation, the interpolation between two coordinates.
bool fn_bModifyMultiLayerParams(const _tdstBlockResourceMem* pstRes, uint32_t ulLayer, _SoundParam* pstParam,
                                const _MultiLayerParam* pstML);
bool fn_bActivatedLayer(int32_t lFlagIndex, int32_t bInverted, const _MultiLayerParam* pstML);
float Multilayer_Interpolate(float fX0, float fY0, float fX1, float fY1, float fX);

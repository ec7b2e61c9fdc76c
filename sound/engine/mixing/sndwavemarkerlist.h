// Wave-marker lists of samples and multitracks, their scan between two positions of a voice, and
// the queue of transition callbacks raised inside the mix and run after each block.
//
// A list lies in the resource's loaded data as 8-byte big-endian records (the bank's byte order): the offset of the
// zero-terminated name from the start of the data, then the position in seconds (32-bit float).
// Loading checks that the records and every name lie inside the data and copies them into the
// engine heap, names made into pointers, in increasing position.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndwavemarker.h"
#include "sound/engine/mixing/sndtool.h"
#include "sound/engine/runtime/sndsxdlink.h"

constexpr uint32_t SND_C_WAVE_MARKER_SIZE = 8;
// The position that stands for the end of a resource (28672.0 s as a 16.16 real).
constexpr SndReal SND_C_REAL_END_OF_RESOURCE = 0x70000000;

// pucData/ulSize: the loaded data the offsets count from. An empty list (count 0) is valid. A list
// whose records, name offsets or names leave the data, or whose positions are not numbers, is
// refused: code 30 with szWhat, false, and the list left empty. The list must be freed.
bool SND_fn_bLoadWaveMarkerList(const uint8_t* pucData, uint32_t ulSize, uint32_t ulCount, uint32_t ulOffset,
                                const char* szWhat, _tdstWaveMarkerList* pstList);
void SND_fn_vFreeWaveMarkerList(_tdstWaveMarkerList* pstList);

// The markers inside [rFrom, rTo] (state 1) or [rFrom, rTo) (state 4), 16.16 seconds, go to the
// subject of the parameters' key, each an occurrence of the parameters' object. False when the
// key is -1 or the start lies after the end (code 0 shown).
bool SND_fn_bRetrieveWaveMarkersInsideTimeInterval(const _tdstWaveMarkerList* pstList, SndReal rFrom, SndReal rTo,
                                                   tdeIntervalState eState, const CWaveMarkerParams& stParams);

// A voice's position as seen by the marker scan: the last position reported (16.16), whether its
// resource loops and where the loop starts (16.16).
struct SND_tdstWaveMarkerCursor {
    SndReal rPrevPos = 0;
    bool bLooping = false;
    SndReal rLoopPoint = 0;
};
// The markers passed since the last position, up to fPos (seconds; -1.0 no position yet, -2.0 the
// end of the voice), across a loop when the position went back. False (code 0 shown) when the
// position went back on a resource that does not loop, or a scan failed.
bool SND_fn_bScanWaveMarkers(const _tdstWaveMarkerList* pstList, float fPos, const CWaveMarkerParams& stParams,
                             SND_tdstWaveMarkerCursor* pstCursor);

// The transition callbacks: queued inside the mix, run by the renderer after each block; both
// under the tool lock.
typedef void (*SND_tdfnTransitionCallback)(void* pvUser);
void SND_fn_vAddCallBack(SND_tdfnTransitionCallback pfn, void* pvUser);
// Runs the queue from its head until it is empty, what the callbacks queue included.
void SND_fn_vSendCallback();
// Drops every request of this user data; the others keep their order.
void SND_fn_vRemoveCallbacks(void* pvUser);
// Frees what is left (engine shutdown and program exit).
void SND_fn_vClearCallbacks();

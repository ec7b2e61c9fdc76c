// A wave marker met while playing: the mixing side makes one per marker and the runtime hands it
// to the game's wave-marker callbacks. The name is the record's own copy in the engine heap.
#pragma once

#include <cstdint>

// A resource's wave markers, loaded by the mixing side (sndwavemarkerlist.h): in increasing
// position, each name pointing into the resource's loaded data. Plain words: a record zeroed is
// an empty list.
struct _tdstWaveMarker {
    const char* szName;
    float fPos;  // seconds
};

struct _tdstWaveMarkerList {
    _tdstWaveMarker* pMarkers;  // null when empty
    uint32_t ulCount;
};

struct _SND_tdstWaveMarkerOccurence {
    char* szName = nullptr;       // null when none
    void* pUserPointer = nullptr;  // handed through to the callbacks unchanged

    _SND_tdstWaveMarkerOccurence() = default;
    _SND_tdstWaveMarkerOccurence(void* pUser, const char* szMarkerName);
    _SND_tdstWaveMarkerOccurence(const _SND_tdstWaveMarkerOccurence& oOther);
    _SND_tdstWaveMarkerOccurence& operator=(const _SND_tdstWaveMarkerOccurence& oOther);
    ~_SND_tdstWaveMarkerOccurence();

    // Replaces the name with a copy of szNew (null: no name). → 1; 0 when the copy cannot be
    // made (reported, code 0), the name then null.
    int32_t SetName(const char* szNew);
};

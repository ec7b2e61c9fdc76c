// The map load mode: a map fix that stays loaded and one current map, each with a non-localised
// and a localised part; the maps file that describes them; the lookups by identifier and the
// unloading procedures. Nothing in the engine loads a map: the records are reset, searched and
// unloaded (the host's tests fill them).
//
// Identifiers: bit 31 the map fix (clear: the current map), bit 30 the localised part, bits 0-15
// the object's index in that part; 0xFFFFFFFE is no resource.
//
// Maps file ("MAPS.SM7", "MAPS.LM7" for the localised list; big-endian): u32 version (27 × 65536
// + 1), u32 offset of the descriptor table, u32 descriptor count; count × 52-byte descriptors:
// u32 map-fix flag, 12 bytes, the name from byte 16 (zero-terminated, compared without regard to
// ASCII case), the rest not read here.
//
// Unloading a map unloads its loaded sub-map and its sub-map fix first (a sub-map fix that is not
// loaded is left alone), stops what plays the part's loaded resources and unloads those its
// header counts, through the runtime's operations (snddatahooks.h).
#pragma once

#include <cstdint>

#include "sound/engine/data/sndbinevent.h"
#include "sound/engine/data/sndresource.h"

constexpr uint32_t SND_C_MAP_NO_RESOURCE = 0xFFFFFFFE;
constexpr uint32_t SND_C_MAP_FIX_BIT = 0x80000000;
constexpr uint32_t SND_C_MAP_LOCALISED_BIT = 0x40000000;
constexpr uint32_t SND_C_MAPS_VERSION = 27 * 65536 + 1;
constexpr uint32_t SND_C_MAPS_HEADER_SIZE = 12;
constexpr uint32_t SND_C_MAP_DESC_SIZE = 52;

struct _tdstMapDesc {
    uint8_t aucBytes[SND_C_MAP_DESC_SIZE];
    uint32_t ulIsMapFix() const;
    // The name at byte 16, terminated within the descriptor.
    const char* szName() const;
};

struct _tdstSubBlockEntry {
    uint32_t ulBlockType;
    void* pvBlock;
};

struct _tdstSubMapEntry {
    int32_t lSubMapId;
    uint32_t* pulResources;  // 2 words per entry, the first the resource identifier
    int32_t lNbResources;
};

struct _tdstMapHeader {
    _SND_tdstBlockEvent* pstEvents;  // fixed-size records (no variable data)
    uint32_t ulNbEvents;
    uint32_t ulNbResources1;
    void* pvBlock;
    uint32_t ulNbResources2;
    _tdstSubMapEntry* pstSubMaps;
    uint32_t ulNbSubMaps;
};

struct _tdstMapPart {
    int32_t lMapId;
    int32_t lSubMapId;
    uint32_t ulSubMapFixLoaded;
    _tdstMapHeader* pstHeader;
    _tdstBlockResourceMem* pstResources;
    uint32_t ulNbResources;
    _tdstSubBlockEntry* pstFixBlocks;
    uint32_t ulNbFixBlocks;
    _tdstSubBlockEntry* pstSubMapBlocks;
    uint32_t ulNbSubMapBlocks;
};

struct _tdstMapMem {
    _tdstMapPart stPart[2];  // non-localised, localised
    uint32_t ulLoaded;
    char szName[33];
};

void fn_vResetMapMem(_tdstMapMem* pstMap);
// The current map (0) or the map fix (1).
_tdstMapMem* SND_fn_pstGetMapMem(int32_t lMapFix);

bool SND_fn_bInitDataLoadSnd_Map();
bool SND_fn_bDesInitDataLoadSnd_Map();
bool SND_fn_bIsMapStatePrepared();

// The resource or event the identifier names; null (with its code-8 report) when that part holds
// none or fewer than the index; 0xFFFFFFFE gives null without a report.
_tdstBlockResourceMem* fn_pstGetBinResMem_Map(uint32_t ulId);
_SND_tdstBlockEvent* fn_pstGetBinEventMem_Map(uint32_t ulId);
// The first event of the record and part whose editor id (byte 0) is ulEditorId; null when none.
_SND_tdstBlockEvent* fn_pGetEventPointerFromEdId_Map(uint32_t ulEditorId, int32_t lMapFix, int32_t lLocalised);

// A descriptor list of the maps file: version word (-2 when freed), the descriptors, their count.
struct _tdstMapDescList {
    int32_t lVersion;
    _tdstMapDesc* pstDescs;
    uint32_t ulCount;
    uint32_t ulLoaded;
};

long fn_bGetMapsFileName(char* szOut, long lLocalised);
// The descriptor list, read on first use; null (reported) when the file is missing or damaged.
const _tdstMapDescList* fn_pstGetMapDescList(long lLocalised);
const _tdstMapDesc* fn_pstGetMapDesc(const char* szName, long lLocalised);
long fn_bResetMapDescList(long lLocalised);
void fn_vFreeMapsFileDesc(long lLocalised);
// Checks a maps file's header (ulHeaderSize bytes read) against the file's size: → the table's
// offset and descriptor count, or false with the report's text in szError (the header cut, a
// wrong version, a table past the file).
bool SND_fn_bCheckMapsFile(const uint8_t* pucHeader, uint32_t ulHeaderSize, uint32_t ulFileSize, uint32_t& ulOffset,
                           uint32_t& ulCount, const char*& szError);

long fn_bUnLoadCurrentMap();
long fn_bUnLoadCurrentMapEx(long lKeepHeader);
long fn_bUnLoadMapFix();
long fn_bUnLoadMapFixEx(long lKeepHeader);
long fn_bUnLoadMapEx(const char* szName, long lKeepHeader);
long fn_bUnLoadMapInfoEx(const _tdstMapDesc* pstDesc, long lLocalised, long lKeepHeader);
// The sub-maps (-1 the sub-map fix): what plays a loaded resource of the sub-map stops; a block's
// sub-blocks are freed and its loaded samples and multitracks unloaded (one not loaded reported,
// 0); a sub-map's unloading stops the sounds of both parts, lets the runtime update once, then
// unloads the localised block and the plain one.
void fn_vStopAllSoundOfBlock(long lSubMapId, long lMapFix, long lLocalised);
long fn_bUnloadBlock(long lSubMapId, long lMapFix, long lLocalised);
long fn_bUnLoadSubMap(long lSubMapId, long lMapFix);

/*
 * Keeps the state of the map load mode and takes loaded maps apart. The current map and the map
 * fix each have a plain and a localised part, holding a header, resource records and sub-map
 * blocks; bits in an identifier choose among them. Map descriptors are read from the maps file at
 * first need and cached until reset. Unloading goes from a map's name to its descriptor, then
 * removes the sub-map, the sub-map fix, the resources and the header. The current map must go
 * before the map fix, and unloading by name needs the mode to be started.
 */
#include "sound/engine/data/sndmaps.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/snddatahooks.h"
#include "sound/engine/data/snddirs.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndeventnames.h"
#include "sound/engine/data/sndfile.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndproject.h"
#include "sound/engine/data/sndsubblock.h"

namespace {

_tdstMapMem s_astMaps[2];  // current map, map fix
// The values are the version, the array, the count and the loaded flag. A file without maps leaves
// the array null and the flag set, so the flag tells whether the list was read.
_tdstMapDescList s_astDescLists[2] = {{-2, nullptr, 0, 0}, {-2, nullptr, 0, 0}};
bool s_bMapMode = false;

void vReport(uint32_t ulCode, const char* szText) { SND_fn_vDisplayErrorEx(ulCode, szText); }

// Returns the list to its unread state, so the next fn_pstGetMapDescList opens the file again.
// Descriptor pointers taken from the list end here.
void vResetDescList(_tdstMapDescList& stList) {
    ZorvExt::Memory::Free(stList.pstDescs);
    stList = {-2, nullptr, 0, 0};
}

bool bIsLocalisedProject() { return SND_fn_bIsProjectLocalised() != 0; }

// The identifier itself says where its record lives: one bit picks the map fix over the current
// map, another the localised part over the plain one. The index is taken separately from the low
// 16 bits.
_tdstMapPart& stPartOf(uint32_t ulId) {
    return s_astMaps[(ulId & SND_C_MAP_FIX_BIT) ? 1 : 0].stPart[(ulId & SND_C_MAP_LOCALISED_BIT) ? 1 : 0];
}

_tdstMapPart& stPart(long lMapFix, long lLocalised) { return s_astMaps[lMapFix ? 1 : 0].stPart[lLocalised ? 1 : 0]; }

// A missing header or table gives null just as an unknown identifier does. The sub-map fix is an
// entry of the same table, found under -1.
const _tdstSubMapEntry* pstFindSubMap(const _tdstMapHeader* pstHeader, long lSubMapId) {
    for (uint32_t i = 0; pstHeader && pstHeader->pstSubMaps && i < pstHeader->ulNbSubMaps; ++i)
        if (pstHeader->pstSubMaps[i].lSubMapId == lSubMapId) return &pstHeader->pstSubMaps[i];
    return nullptr;
}

// Each resource identifier of the sub-map but "no resource".
template <typename Fn>
void vForEachSubMapResource(const _tdstSubMapEntry& stSubMap, Fn fn) {
    // The table holds pairs of words with the identifier first, and lNbResources counts pairs: 3
    // resources are read from words 0, 2 and 4.
    for (int32_t i = 0; stSubMap.pulResources && i < stSubMap.lNbResources; ++i)
        if (stSubMap.pulResources[2 * i] != SND_C_MAP_NO_RESOURCE) fn(stSubMap.pulResources[2 * i]);
}

bool bIsLoaded(const _tdstBlockResourceMem* pstRes) { return pstRes && pstRes->ulLoaded; }

}  // namespace

// The descriptor stays as the file's big-endian bytes, and its first word is converted at each
// call.
uint32_t _tdstMapDesc::ulIsMapFix() const { return SND_ulReadBE32(aucBytes); }

const char* _tdstMapDesc::szName() const {
    // The byte past the name's room is kept zero when the list is read.
    return reinterpret_cast<const char*>(aucBytes + 16);
}

// Overwrites the record without freeing anything, so what its parts own must be gone before. The
// identifiers become -2 because zero would pass for a loaded sub-map in the tests against -2.
void fn_vResetMapMem(_tdstMapMem* pstMap) {
    if (!pstMap) return;
    std::memset(pstMap, 0, sizeof *pstMap);
    for (_tdstMapPart& stPart : pstMap->stPart) stPart.lMapId = stPart.lSubMapId = -2;
}

_tdstMapMem* SND_fn_pstGetMapMem(int32_t lMapFix) { return &s_astMaps[lMapFix ? 1 : 0]; }

bool SND_fn_bInitDataLoadSnd_Map() {
    fn_vResetMapMem(&s_astMaps[0]);
    fn_vResetMapMem(&s_astMaps[1]);
    vResetDescList(s_astDescLists[0]);
    vResetDescList(s_astDescLists[1]);
    s_bMapMode = true;
    return true;
}

// Both unloads and fn_vFreeMapsFileDesc act only while s_bMapMode is set, so the flag is cleared
// last. The results are joined at the end, so the map fix is tried even when the current map
// failed.
bool SND_fn_bDesInitDataLoadSnd_Map() {
    if (!s_bMapMode) {
        vReport(8, "ERROR: Cannot unload project, project has not been initialized yet.");
        return false;
    }
    const long lCurrent = fn_bUnLoadCurrentMap();
    const long lFix = fn_bUnLoadMapFix();
    fn_vFreeMapsFileDesc(0);
    fn_vFreeMapsFileDesc(1);
    // Asked for only after the maps have gone, since removing a map's events may already have
    // destroyed a converter left empty.
    if (CEventNameConverter* pConverter = SND_fn_pGetEventNameConverter()) {
        pConverter->bUnloadAllEvents();
        ZorvExt::Memory::Delete(pConverter);
        SND_fn_vSetEventNameConverter(nullptr);
    }
    s_bMapMode = false;
    return lCurrent && lFix;
}

bool SND_fn_bIsMapStatePrepared() { return s_bMapMode; }

// An identifier whose low 16 bits are 5 names record 5, and is reported when the part has 5
// records or fewer. "No resource" gives null without a report. The pointer leads into the part's
// array and ends when the map's information is unloaded.
_tdstBlockResourceMem* fn_pstGetBinResMem_Map(uint32_t ulId) {
    if (ulId == SND_C_MAP_NO_RESOURCE) return nullptr;
    const _tdstMapPart& stPart = stPartOf(ulId);
    const uint32_t ulIndex = ulId & 0xFFFF;
    if (!stPart.pstResources || ulIndex >= stPart.ulNbResources) {
        vReport(8, "ERROR: Cannot find block resource memory");
        return nullptr;
    }
    return &stPart.pstResources[ulIndex];
}

// Events belong to the header, not to the part's resource array, so they remain reachable after an
// unload that keeps the header.
_SND_tdstBlockEvent* fn_pstGetBinEventMem_Map(uint32_t ulId) {
    const _tdstMapPart& stPart = stPartOf(ulId);
    const uint32_t ulIndex = ulId & 0xFFFF;
    if (!stPart.pstHeader || !stPart.pstHeader->pstEvents || ulIndex >= stPart.pstHeader->ulNbEvents) {
        vReport(8, "ERROR: Cannot find block event.");
        return nullptr;
    }
    return &stPart.pstHeader->pstEvents[ulIndex];
}

// Searches the first word of each event in one part and returns the first match. Unlike the lookup
// by index, it reports nothing when the event is absent.
_SND_tdstBlockEvent* fn_pGetEventPointerFromEdId_Map(uint32_t ulEditorId, int32_t lMapFix, int32_t lLocalised) {
    const _tdstMapHeader* pstHeader = s_astMaps[lMapFix ? 1 : 0].stPart[lLocalised ? 1 : 0].pstHeader;
    if (!pstHeader || !pstHeader->pstEvents) return nullptr;
    for (uint32_t i = 0; i < pstHeader->ulNbEvents; ++i)
        if (pstHeader->pstEvents[i].aulWords[0] == ulEditorId) return &pstHeader->pstEvents[i];
    return nullptr;
}

// The name is "MAPS.LM" or "MAPS.SM" and the platform character: eight characters and the
// terminator, in a buffer the caller must make at least 16 bytes long.
long fn_bGetMapsFileName(char* szOut, long lLocalised) {
    char cPlatform = 0;
    if (!szOut || !SND_fn_bGetPlatformChar(&cPlatform)) return 0;
    std::snprintf(szOut, 16, "MAPS.%cM%c", lLocalised ? 'L' : 'S', cPlatform);
    return 1;
}

// The size is tested before any word is read. The offset and the count are written before the
// bounds test, so they may be used only when the result is true; a short header or a wrong version
// leaves them untouched.
bool SND_fn_bCheckMapsFile(const uint8_t* pucHeader, uint32_t ulHeaderSize, uint32_t ulFileSize, uint32_t& ulOffset,
                           uint32_t& ulCount, const char*& szError) {
    szError = nullptr;
    if (!pucHeader || ulHeaderSize < SND_C_MAPS_HEADER_SIZE) {
        szError = "ERROR: Error reading, project file is corrupted %s.";
        return false;
    }
    if (SND_ulReadBE32(pucHeader) != SND_C_MAPS_VERSION) {
        szError = "ERROR: Invalid Maps BigFile version number.";
        return false;
    }
    ulOffset = SND_ulReadBE32(pucHeader + 4);
    ulCount = SND_ulReadBE32(pucHeader + 8);
    if (!SND_bTableFits(ulOffset, ulCount, SND_C_MAP_DESC_SIZE, ulFileSize)) {
        szError = "ERROR: Maps file is corrupted.";
        return false;
    }
    return true;
}

// Reads the file once and serves later calls from the cache. Each failure is reported, closes the
// file if it was opened and leaves the list unread, so a later call tries again.
const _tdstMapDescList* fn_pstGetMapDescList(long lLocalised) {
    _tdstMapDescList& stList = s_astDescLists[lLocalised ? 1 : 0];
    if (!stList.ulLoaded) {
        char szName[16];
        if (!fn_bGetMapsFileName(szName, lLocalised)) {
            vReport(12, "ERROR: Cannot open maps file, maps file name invalid.");
            return nullptr;
        }
        char szPath[SND_kPathSize];
        SND_fn_vResolveFileName(szName, szPath, sizeof szPath);
        char szText[SND_kPathSize + 64];
        const SND_tdhFileHandle hFile = SND_fn_hOpenFileReadSnd(szPath);
        if (hFile == SND_C_INVALID_FILE_HANDLE) {
            std::snprintf(szText, sizeof szText, "ERROR: Cannot open maps file %s.", szPath);
            vReport(12, szText);
            return nullptr;
        }
        // The header and the table's bounds are checked against the file before anything is kept.
        uint8_t aucHeader[SND_C_MAPS_HEADER_SIZE] = {};
        const uint32_t ulRead = SND_fn_ulReadFileSnd(hFile, SND_C_MAPS_HEADER_SIZE, aucHeader);
        uint32_t ulOffset = 0, ulCount = 0;
        const char* szError = nullptr;
        // The verdict is taken from szError, which stays null on success. A short read is caught
        // here too, because ulRead is passed as the header's size.
        SND_fn_bCheckMapsFile(aucHeader, ulRead, SND_fn_ulGetFileSize(hFile), ulOffset, ulCount, szError);
        _tdstMapDesc* pstDescs = nullptr;
        if (!szError && ulCount) {
            pstDescs = static_cast<_tdstMapDesc*>(ZorvExt::Memory::Alloc(ulCount * SND_C_MAP_DESC_SIZE, 4, "MapDescs"));
            if (!pstDescs) {
                vReport(10, "ERROR: Cannot get maps descriptors, memory allocation failed.");
                SND_fn_vCloseFileSnd(hFile);
                return nullptr;
            }
            // The seek is kept within the file, so a returned position other than the one asked
            // for means that the offset lies outside it.
            if (SND_fn_ulSeekFileSnd(hFile, static_cast<int32_t>(ulOffset), SND_C_SEEK_SET) != ulOffset)
                szError = "ERROR: Maps file is corrupted.";
            else if (SND_fn_ulReadFileSnd(hFile, ulCount * SND_C_MAP_DESC_SIZE, pstDescs) != ulCount * SND_C_MAP_DESC_SIZE)
                szError = "ERROR: Error reading, project file is corrupted.";
        }
        SND_fn_vCloseFileSnd(hFile);
        if (szError) {
            ZorvExt::Memory::Free(pstDescs);
            const uint32_t ulCode = std::strcmp(szError, "ERROR: Invalid Maps BigFile version number.") == 0 ||
                                            std::strstr(szError, "corrupted")
                                        ? 13
                                        : 8;
            // The text serves as the format: one with %s receives the path, the others ignore it.
            std::snprintf(szText, sizeof szText, szError, szPath);
            vReport(ulCode, szText);
            return nullptr;
        }
        // A name filling its room is cut at the descriptor's last byte.
        for (uint32_t i = 0; i < ulCount; ++i) pstDescs[i].aucBytes[SND_C_MAP_DESC_SIZE - 1] = 0;
        // Stored only when the whole table has been read, so no caller sees a partly filled list.
        stList = {static_cast<int32_t>(SND_C_MAPS_VERSION), pstDescs, ulCount, 1};
    }
    return &stList;
}

// Compares names without regard to case, reading the list first if needed. A name that is not
// found gives null without a report, which is left to the caller. The result points into the
// cached list and must not outlive a reset.
const _tdstMapDesc* fn_pstGetMapDesc(const char* szName, long lLocalised) {
    const _tdstMapDescList* pstList = fn_pstGetMapDescList(lLocalised);
    if (!pstList) {
        vReport(8, "ERROR: Cannot get Map description, Maps description list is invalid.");
        return nullptr;
    }
    for (uint32_t i = 0; i < pstList->ulCount; ++i)
        if (szName && strcasecmp(pstList->pstDescs[i].szName(), szName) == 0) return &pstList->pstDescs[i];
    return nullptr;
}

// Works whether or not the map mode is on, unlike fn_vFreeMapsFileDesc. A list that was never read
// counts as success.
long fn_bResetMapDescList(long lLocalised) {
    _tdstMapDescList& stList = s_astDescLists[lLocalised ? 1 : 0];
    if (stList.ulLoaded) {
        vResetDescList(stList);
        return 1;
    }
    return stList.pstDescs ? 0 : 1;
}

void fn_vFreeMapsFileDesc(long lLocalised) {
    if (s_bMapMode) vResetDescList(s_astDescLists[lLocalised ? 1 : 0]);
}

// Only stops the sounds of the sub-map's loaded resources and frees nothing; fn_bUnLoadSubMap runs
// the runtime's update between this and fn_bUnloadBlock.
void fn_vStopAllSoundOfBlock(long lSubMapId, long lMapFix, long lLocalised) {
    const _tdstMapHeader* pstHeader = stPart(lMapFix, lLocalised).pstHeader;
    if (!pstHeader) {
        vReport(8, "ERROR: Cannot stop sounds of SubMap, invalid Map header.");
        return;
    }
    const _tdstSubMapEntry* pstSubMap = pstFindSubMap(pstHeader, lSubMapId);
    if (!pstSubMap) {
        vReport(8, "ERROR: Cannot stop sounds of SubMap, SubMap not found.");
        return;
    }
    vForEachSubMapResource(*pstSubMap, [](uint32_t ulId) {
        _tdstBlockResourceMem* pstRes = fn_pstGetBinResMem_Map(ulId);
        if (bIsLoaded(pstRes)) SND_fn_vStopBeforeUnLoadResSnd(pstRes);
    });
}

// Removes one sub-map from one part: its blocks first, then the binaries of its resources.
// Identifier -1 means the sub-map fix and -2 none. The checks come before any change, so a refused
// call leaves the part as it was.
long fn_bUnloadBlock(long lSubMapId, long lMapFix, long lLocalised) {
    _tdstMapPart& st = stPart(lMapFix, lLocalised);
    const bool bFix = lSubMapId == -1;
    if (lSubMapId == -2) {
        vReport(8, "ERROR: Can't unload SubMap, SubMap Id specified is invalid.");
        return 0;
    }
    if (!bFix && st.lSubMapId != lSubMapId) {
        vReport(8, st.lSubMapId == -2 ? "ERROR: Can't unload SubMap, there's no SubMap currently loaded."
                                      : "ERROR: Can't unload SubMap, another SubMap is loaded.");
        return 0;
    }
    // The sub-map fix has to outlast the sub-map: with sub-map 3 and the fix loaded, -1 is refused
    // until 3 has gone and lSubMapId is -2 again.
    if (bFix && st.lSubMapId != -2 && st.ulSubMapFixLoaded) {
        vReport(8, "ERROR: Can't unload SubMapFix because another SubMap is loaded.");
        return 0;
    }
    if (!st.pstHeader) {
        vReport(8, "ERROR: Invalid Map header.");
        return 0;
    }
    const _tdstSubMapEntry* pstSubMap = pstFindSubMap(st.pstHeader, lSubMapId);
    if (!pstSubMap) {
        vReport(8, "ERROR: Cannot find SubMap.");
        return 0;
    }
    // References to the part's own fields let the same steps free and clear either the fix's
    // blocks or the sub-map's.
    _tdstSubBlockEntry*& pstBlocks = bFix ? st.pstFixBlocks : st.pstSubMapBlocks;
    uint32_t& ulNbBlocks = bFix ? st.ulNbFixBlocks : st.ulNbSubMapBlocks;
    for (uint32_t i = 0; pstBlocks && i < ulNbBlocks; ++i)
        SND_fn_vFreeSubBlock(pstBlocks[i].pvBlock, static_cast<_tdeBlockType>(pstBlocks[i].ulBlockType));
    ZorvExt::Memory::Free(pstBlocks);
    pstBlocks = nullptr;
    ulNbBlocks = 0;
    long lResult = 1;
    vForEachSubMapResource(*pstSubMap, [&lResult](uint32_t ulId) {
        _tdstBlockResourceMem* pstRes = fn_pstGetBinResMem_Map(ulId);
        // Only kinds 1 and 6 are unloaded here. Other kinds are passed over without a report and
        // do not affect the result.
        if (!pstRes || (pstRes->ulKind != 1 && pstRes->ulKind != 6)) return;
        if (pstRes->ulLoaded) {
            SND_fn_vUnLoadResBinarySnd(pstRes);
            return;
        }
        char sz[96];
        // Identifier 0x00020005 is printed as resource 5 from group 2.
        std::snprintf(sz, sizeof sz, "ERROR: Can't unload resource %u from %u group which is not loaded.", ulId & 0xFFFF,
                      ulId >> 16);
        vReport(8, sz);
        // The failure is remembered but the walk goes on, so the remaining resources are still
        // unloaded.
        lResult = 0;
    });
    // The state is cleared even when a resource was reported, since the blocks are gone either
    // way.
    if (bFix)
        st.ulSubMapFixLoaded = 0;
    else
        st.lSubMapId = -2;
    return lResult;
}

long fn_bUnLoadSubMap(long lSubMapId, long lMapFix) {
    if (!s_bMapMode) {
        vReport(8, "ERROR: Project has not been initialized yet.");
        return 0;
    }
    const bool bLocalised = bIsLocalisedProject();
    // Both parts are stopped before the single update below, so that it covers the voices of both.
    fn_vStopAllSoundOfBlock(lSubMapId, lMapFix, 0);
    if (bLocalised) fn_vStopAllSoundOfBlock(lSubMapId, lMapFix, 1);
    // One update of the runtime: the stopped voices let go of their resources.
    SND_fn_vSynchroSound();
    // Two separate statements, so the plain part is unloaded even when the localised one fails;
    // the result is 1 only when both succeed.
    const long lLocalised = bLocalised ? fn_bUnloadBlock(lSubMapId, lMapFix, 1) : 1;
    const long lPlain = fn_bUnloadBlock(lSubMapId, lMapFix, 0);
    return lLocalised && lPlain;
}

// Frees one part of a map. With lKeepHeader the header, its events and its sub-map table stay,
// while the resource records go in either case. Sub-map blocks are not touched, so fn_bUnLoadMapEx
// removes the sub-maps first.
long fn_bUnLoadMapInfoEx(const _tdstMapDesc* pstDesc, long lLocalised, long lKeepHeader) {
    if (!pstDesc) {
        vReport(8, "ERROR: Cannot find map in project.");
        return 0;
    }
    _tdstMapMem& stMap = s_astMaps[pstDesc->ulIsMapFix() ? 1 : 0];
    _tdstMapPart& stPart = stMap.stPart[lLocalised ? 1 : 0];
    if (stPart.lMapId == -2 && stPart.lMapId != s_astMaps[1].stPart[lLocalised ? 1 : 0].lMapId) {
        vReport(8, "ERROR: Can't unload Map, map Id specified is invalid.");
        return 0;
    }
    // What plays the part's resources stops; the loaded ones among the header's two counts go.
    for (uint32_t i = 0; stPart.pstResources && i < stPart.ulNbResources; ++i)
        if (bIsLoaded(&stPart.pstResources[i])) SND_fn_vStopBeforeUnLoadResSnd(&stPart.pstResources[i]);
    // Both counts start from record 0: with 4 and 6, records 0 to 3 are visited twice, and the
    // loaded test decides each time. The part's own count bounds both passes.
    if (const _tdstMapHeader* pstHeader = stPart.pstHeader)
        for (uint32_t ulCount : {pstHeader->ulNbResources1, pstHeader->ulNbResources2})
            for (uint32_t i = 0; stPart.pstResources && i < ulCount && i < stPart.ulNbResources; ++i)
                if (bIsLoaded(&stPart.pstResources[i])) SND_fn_vUnLoadResBinarySnd(&stPart.pstResources[i]);
    if (_tdstMapHeader* pstHeader = stPart.pstHeader) {
        // Cleared before the choice to keep the header, so a kept one carries nothing in this word
        // from the load that ends.
        for (uint32_t i = 0; pstHeader->pstEvents && i < pstHeader->ulNbEvents; ++i)
            pstHeader->pstEvents[i].aulWords[1] = 0;
        if (!lKeepHeader) {
            // What the header points to is freed before the header, which holds the only pointers
            // used here to reach it.
            ZorvExt::Memory::Free(pstHeader->pstEvents);
            ZorvExt::Memory::Free(pstHeader->pvBlock);
            ZorvExt::Memory::Free(pstHeader->pstSubMaps);
            ZorvExt::Memory::Free(pstHeader);
            stPart.pstHeader = nullptr;
        }
    }
    ZorvExt::Memory::Free(stPart.pstResources);
    stPart.pstResources = nullptr;
    stPart.ulNbResources = 0;
    stPart.lMapId = -2;
    return 1;
}

// Finds the map in the plain list, and in the localised one for a localised project, before
// anything is unloaded. The descriptor's flag, not the caller, decides whether the current map or
// the map fix is meant.
long fn_bUnLoadMapEx(const char* szName, long lKeepHeader) {
    if (!s_bMapMode) {
        vReport(8, "ERROR: Project has not been initialized yet.");
        return 0;
    }
    const bool bLocalised = bIsLocalisedProject();
    const _tdstMapDesc* pstDesc = fn_pstGetMapDesc(szName, 0);
    const _tdstMapDesc* pstLocDesc = bLocalised ? fn_pstGetMapDesc(szName, 1) : nullptr;
    if (!pstDesc || (bLocalised && !pstLocDesc)) {
        vReport(8, "ERROR: Cannot load map, can't find map in Maps BigFile.");
        // The cached lists are dropped, so the next lookup reads the maps files afresh.
        fn_bResetMapDescList(0);
        if (bLocalised) fn_bResetMapDescList(1);
        return 0;
    }
    // Its loaded sub-map, then its sub-map fix (when loaded: one that is not has nothing to go).
    const long lMapFix = pstDesc->ulIsMapFix() ? 1 : 0;
    const _tdstMapPart& stPlain = stPart(lMapFix, 0);
    // Sub-maps go while the header still exists, because fn_bUnloadBlock finds their resources
    // through it. The ordinary one precedes the fix, whose unloading is refused while the other is
    // loaded. A failure stops here with the map's information still in place.
    if (stPlain.lSubMapId != -2 && !fn_bUnLoadSubMap(stPlain.lSubMapId, lMapFix)) return 0;
    if ((stPlain.ulSubMapFixLoaded || (bLocalised && stPart(lMapFix, 1).ulSubMapFixLoaded)) && !fn_bUnLoadSubMap(-1, lMapFix))
        return 0;
    if (!fn_bUnLoadMapInfoEx(pstDesc, 0, lKeepHeader)) return 0;
    return bLocalised ? fn_bUnLoadMapInfoEx(pstLocDesc, 1, lKeepHeader) : 1;
}

long fn_bUnLoadCurrentMapEx(long lKeepHeader) {
    _tdstMapMem& stMap = s_astMaps[0];
    if (!stMap.ulLoaded) return 1;
    const long lResult = fn_bUnLoadMapEx(stMap.szName, lKeepHeader);
    // Cleared even after a failure; otherwise fn_bUnLoadMapFixEx would go on refusing to unload
    // the map fix.
    stMap.ulLoaded = 0;
    if (!lResult) vReport(8, "ERROR: Error while unloading current map.");
    return lResult;
}

// The name and the loaded flag are copied before the unload, which clears the flag. The map's
// event names are then removed whatever the unload returned, but only if a map was loaded.
long fn_bUnLoadCurrentMap() {
    char szName[sizeof s_astMaps[0].szName];
    std::memcpy(szName, s_astMaps[0].szName, sizeof szName);
    const bool bWasLoaded = s_astMaps[0].ulLoaded != 0;
    const long lResult = fn_bUnLoadCurrentMapEx(0);
    if (bWasLoaded) fn_bUnloadEventNameTableForSpecificMap(szName);
    return lResult;
}

// A map fix that is not loaded counts as success. Otherwise its event names go and its flag is
// cleared even when the unloading failed, and the result still tells of that failure.
long fn_bUnLoadMapFixEx(long lKeepHeader) {
    if (s_astMaps[0].ulLoaded) {
        vReport(8, "ERROR: Cannot unload Map Fix, Current Map must be unloaded first.");
        return 0;
    }
    _tdstMapMem& stFix = s_astMaps[1];
    if (!stFix.ulLoaded) return 1;
    const long lResult = fn_bUnLoadMapEx(stFix.szName, lKeepHeader);
    fn_bUnloadEventNameTableForSpecificMap(stFix.szName);
    stFix.ulLoaded = 0;
    if (!lResult) vReport(8, "ERROR: Error while unloading map fix.");
    return lResult;
}

long fn_bUnLoadMapFix() { return fn_bUnLoadMapFixEx(0); }

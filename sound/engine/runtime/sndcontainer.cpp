/*
 * Turns a container's disk record into its loaded form and gives the players access to it. The
 * loader checks the tables against the data size before it writes, then swaps each element's id
 * for a resource index inside the data itself. From then on that word is read with SND_ulLoadWord
 * and no longer as big-endian, so the loader must not run twice over the same bytes. The row
 * lookup then leads from a resource kind to the functions that play it.
 */
#include "sound/engine/runtime/sndcontainer.h"

#include <cstdio>

#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndproject.h"
#include "sound/engine/data/sndresource.h"
#include "sound/engine/runtime/sndcontainer_inl.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;

// A multilayer's graphs and their coordinates lie in the data.
bool bLayersFit(const uint8_t* pucData, uint32_t ulSize, uint32_t ulTable, uint32_t ulCount) {
    // The layer records are read without a check of their own: the caller must have found the
    // layer table to fit first.
    for (uint32_t i = 0; i < ulCount; ++i) {
        const uint8_t* pucLayer = pucData + ulTable + i * SND_ulGetResourceElementSize(SND_E_RES_MULTILAYER);
        const uint32_t ulGraphs = SND_ulReadBE32(pucLayer + 4), ulGraphTable = SND_ulReadBE32(pucLayer + 8);
        // A layer without graphs passes whatever its graph offset holds, since nothing reads that
        // offset when the count is zero.
        if (!ulGraphs) continue;
        if (!SND_bTableFits(ulGraphTable, ulGraphs, SND_C_ML_GRAPH_SIZE, ulSize)) return false;
        for (uint32_t g = 0; g < ulGraphs; ++g) {
            const uint8_t* pucGraph = pucData + ulGraphTable + g * SND_C_ML_GRAPH_SIZE;
            const uint32_t ulCoords = SND_ulReadBE32(pucGraph + 8);
            if (ulCoords && !SND_bTableFits(SND_ulReadBE32(pucGraph + 12), ulCoords, SND_C_ML_COORD_SIZE, ulSize))
                return false;
        }
    }
    return true;
}

}  // namespace

bool SND_fn_bLoadResBinaryContainer(const uint8_t* pucDisk, _tdstBlockResourceMem* pst, uint8_t* pucData,
                                    uint32_t ulSize) {
    const uint32_t ulKind = pst->ulKind;
    const uint32_t ulStride = SND_ulGetResourceElementSize(ulKind);
    const uint32_t ulOffset = SND_ulDiskWord(pucDisk, 3);
    // A sequence has its count at disk word 11 because its four loop words take up words 7 to 10.
    const uint32_t ulCount = SND_ulDiskWord(pucDisk, ulKind == SND_E_RES_SEQUENCE ? 11 : 7);
    // The order of the tests matters: bLayersFit runs only once the layer table is known to lie in
    // the data. An empty container passes even with no data, as the element loop then does
    // nothing.
    const bool bFits = !ulCount || (pucData && SND_bTableFits(ulOffset, ulCount, ulStride, ulSize) &&
                                    (ulKind != SND_E_RES_MULTILAYER || bLayersFit(pucData, ulSize, ulOffset, ulCount)));
    if (!bFits) {
        char sz[96];
        std::snprintf(sz, sizeof sz, "Resource 0x%x has a table, graph or coordinate outside its data.", pst->ulId);
        SND_fn_vDisplayLoadError(30, sz);
        return false;
    }
    for (uint32_t i = 0; i < ulCount; ++i) {
        uint8_t* puc = pucData + ulOffset + i * ulStride;
        const uint32_t ulId = SND_ulReadBE32(puc);
        // The id 0xFFFFFFFF stands for no resource and is stored as index 0 without a lookup.
        SND_vStoreWord(puc, ulId == kNone ? 0 : SND_fn_pGetBinRes(ulId).GetIndex());
    }
    uint32_t* w = pst->aulKindWords;
    w[SND_C_RESW_TABLE] = ulCount ? ulOffset : 0;
    w[SND_C_RESW_COUNT] = ulCount;
    w[SND_C_RESW_THEME_EXTRA] = 0;
    pst->pucData = pucData;
    switch (ulKind) {
        case SND_E_RES_SEQUENCE:
            for (uint32_t i = 0; i < 4; ++i) w[SND_C_SEQW_LOOP + i] = SND_ulDiskWord(pucDisk, 7 + i);
            w[SND_C_SEQW_LENGTH] = SND_ulDiskWord(pucDisk, 12);
            w[SND_C_SEQW_SECOND] = SND_ulDiskWord(pucDisk, 13);
            break;
        case SND_E_RES_SWITCH:
        case SND_E_RES_RANDOM:
            // Disk words 8, 9 and 10 become kind words 3, 4 and 5 for both kinds.
            for (uint32_t i = 0; i < 3; ++i) w[3 + i] = SND_ulDiskWord(pucDisk, 8 + i);
            if (ulKind == SND_E_RES_RANDOM) {
                // A random starts with no pick history: both last picks are -2 and the whole count
                // remains, so a random of 5 elements starts with 5 remaining.
                w[SND_C_RNDW_RESET_CYCLE] = 1;
                w[SND_C_RNDW_LAST_RESULT] = static_cast<uint32_t>(-2);
                w[SND_C_RNDW_LAST_ELEMENT] = static_cast<uint32_t>(-2);
                w[SND_C_RNDW_REMAINING] = ulCount;
            }
            break;
        default: break;
    }
    return true;
}

_tduRefRes SND_fn_hGetContainerElement(const _tdstBlockResourceMem* r, uint32_t i) {
    const uint8_t* puc = pucElement(r, i);
    return puc ? _tduRefRes::FromIndex(SND_ulLoadWord(puc)) : _tduRefRes::NullRef();
}

const SND_tdstContainerRow* SND_fn_pGetContainerRow(uint32_t ulKind) {
    switch (ulKind) {
        case SND_E_RES_SEQUENCE: return &g_stSeqRow;
        case SND_E_RES_SWITCH: return &g_stSwitchRow;
        case SND_E_RES_RANDOM: return &g_stRandomRow;
        case SND_E_RES_MULTILAYER: return &g_stMultiLayerRow;
        case SND_E_RES_THEME: return &g_stThemeRow;
        default: return nullptr;
    }
}

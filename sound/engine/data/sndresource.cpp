/*
 * Walks the references a loaded resource holds and hands each to a callback, which may change it
 * in place. The kind decides whether they sit in the record's own words or at the start of table
 * elements behind it. Table bounds are checked before the first call, so a damaged table leaves
 * its references untouched.
 */
#include "sound/engine/data/sndresource.h"

#include <cstdio>

#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/snderr.h"

// The size also tells the walk whether a kind has a table: a container kind left out here would
// have its references skipped and still answer true.
uint32_t SND_ulGetResourceElementSize(uint32_t ulKind) {
    switch (ulKind) {
        case SND_E_RES_SEQUENCE: return 4;
        case SND_E_RES_SWITCH: return 8;
        case SND_E_RES_RANDOM: return 16;
        case SND_E_RES_THEME: return 20;
        case SND_E_RES_MULTILAYER: return 28;
        default: return 0;
    }
}

namespace {

bool bVisitWord(uint8_t* puc, bool bSoundData, SND_tdfnResourceRefVisitor fn, void* pvContext) {
    uint32_t ulRef = SND_ulLoadWord(puc);
    const bool bOk = fn(ulRef, bSoundData, pvContext);
    SND_vStoreWord(puc, ulRef);
    return bOk;
}

bool bReportDamaged(const _tdstBlockResourceMem* pstResource) {
    char sz[96];
    std::snprintf(sz, sizeof sz, "ERROR: Resource 0x%x has a table beyond its data.", pstResource->ulId);
    SND_fn_vDisplayError(13, sz);
    return false;
}

}  // namespace

bool SND_fn_bForEachResourceReference(_tdstBlockResourceMem* pstResource, SND_tdfnResourceRefVisitor fn, void* pvContext) {
    uint32_t* pulWords = pstResource->aulKindWords;
    const uint32_t ulKind = pstResource->ulKind;
    if (ulKind == SND_E_RES_SAMPLE || ulKind == SND_E_RES_MULTITRACK) {
        bool bOk = fn(pulWords[SND_C_RESW_SNDDATA], true, pvContext);
        // fn stands left of && so that the companion is visited even after the first call failed.
        if (pulWords[SND_C_RESW_COMPANION_FLAG]) bOk = fn(pulWords[SND_C_RESW_COMPANION], true, pvContext) && bOk;
        return bOk;
    }
    const uint32_t ulStride = SND_ulGetResourceElementSize(ulKind);
    if (!ulStride) return true;
    const uint32_t ulOffset = pulWords[SND_C_RESW_TABLE];
    const uint32_t ulCount = pulWords[SND_C_RESW_COUNT];
    const uint32_t ulExtra = ulKind == SND_E_RES_THEME ? pulWords[SND_C_RESW_THEME_EXTRA] : 0;
    const uint32_t ulSize = pstResource->ulExtraSize;
    // An empty table passes whatever its offset. A theme's extra word of 41 means one 20-byte
    // element at offset 40.
    if ((ulCount && !SND_bTableFits(ulOffset, ulCount, ulStride, ulSize)) ||
        (ulExtra && !SND_bTableFits(ulExtra - 1, 1, ulStride, ulSize)))
        return bReportDamaged(pstResource);
    uint8_t* pucData = pstResource->pucExtra();
    bool bOk = true;
    for (uint32_t i = 0; i < ulCount; ++i) bOk = bVisitWord(pucData + ulOffset + i * ulStride, false, fn, pvContext) && bOk;
    if (ulExtra) bOk = bVisitWord(pucData + ulExtra - 1, false, fn, pvContext) && bOk;
    return bOk;
}

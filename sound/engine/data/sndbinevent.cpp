/*
 * Takes a sound event from its stored record to a live object and back. SND_fn_vReadBinEvent fills
 * the words, SND_fn_bInitBinEvent checks type and table and swaps stored identifiers for handle
 * indices, and Destroy gives those references back. All three work on the same word array, where
 * the type decides what a word means: word 2 is a reference for a play event but a table offset
 * for a multi-event. The type branches of initialisation and Destroy must therefore stay matched,
 * or references are leaked or released wrongly.
 */
#include "sound/engine/data/sndbinevent.h"

#include <cstdio>

#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndproject.h"

namespace {

bool bIsPlayType(uint32_t ulType) {
    // The range test relies on types 5, 6 and 7 being consecutive; 8 (effect) lies between them
    // and 9, so 9 is tested on its own.
    return ulType == SND_E_EVT_PLAY || (ulType >= SND_E_EVT_EXTRA_PITCH && ulType <= SND_E_EVT_EXTRA_PAN) ||
           ulType == SND_E_EVT_EXTRA_ALL;
}

uint32_t ulResolveResource(uint32_t ulStored) {
    // The "none" marker is caught before the lookup and becomes 0, so 0xFFFFFFFF is not looked up
    // as an identifier.
    return ulStored == SND_C_EVT_NO_REFERENCE ? 0 : SND_fn_pGetBinRes(ulStored).GetIndex();
}
uint32_t ulResolveEvent(uint32_t ulStored) {
    return ulStored == SND_C_EVT_NO_REFERENCE ? 0 : SND_fn_pGetBinEvent(ulStored).GetIndex();
}
void vRelease(uint32_t& ulRef) {
    UnionFriendlyObjectHandle<ZORVObject>::FromIndex(ulRef).ReleaseRef();
    ulRef = 0;
}

// The table words of the type: offset and count word numbers and element size; false for a type
// without a table.
bool bTableOf(uint32_t ulType, uint32_t& ulOffsetWord, uint32_t& ulCountWord, uint32_t& ulStride) {
    if (ulType == SND_E_EVT_SWITCH) {
        ulOffsetWord = SND_C_EVTW_SWITCH_TABLE, ulCountWord = SND_C_EVTW_SWITCH_COUNT, ulStride = SND_C_EVT_SWITCH_ELEMENT_SIZE;
        return true;
    }
    if (ulType == SND_E_EVT_MULTI) {
        ulOffsetWord = SND_C_EVTW_MULTI_TABLE, ulCountWord = SND_C_EVTW_MULTI_COUNT, ulStride = SND_C_EVT_MULTI_ELEMENT_SIZE;
        return true;
    }
    // The outputs are unwritten here, so a caller may read them only after a true result.
    return false;
}

int32_t bFail(_SND_tdstBlockEvent* pstEvent, uint32_t ulCode, const char* szDetail) {
    SND_fn_vDisplayError(ulCode, szDetail);
    // This word was filled from the record like the others, so it may be nonzero; left so, Destroy
    // would treat unresolved identifiers as handles.
    pstEvent->aulWords[SND_C_EVTW_INITIALISED] = 0;
    return 0;
}

}  // namespace

void SND_fn_vReadBinEvent(const uint8_t* pucRecord, _SND_tdstBlockEvent* pstEvent) {
    // Covers 25 words, the last from bytes 96 to 99; ulExtraSize and pucTables are not touched.
    for (uint32_t i = 0; i < SND_C_EVENT_RECORD_SIZE / 4; ++i) pstEvent->aulWords[i] = SND_ulReadBE32(pucRecord + 4 * i);
}

uint8_t* SND_fn_pucGetEventTable(_SND_tdstBlockEvent* pstEvent, uint8_t* pucBase, uint32_t* pulCount) {
    uint32_t ulOffsetWord, ulCountWord, ulStride;
    const bool bTable = bTableOf(pstEvent->GetType(), ulOffsetWord, ulCountWord, ulStride);
    const uint32_t ulOffset = bTable ? pstEvent->aulWords[ulOffsetWord] : SND_C_EVT_NO_TABLE;
    // A null table reports 0 even if its count word still holds a number.
    if (pulCount) *pulCount = ulOffset == SND_C_EVT_NO_TABLE ? 0 : pstEvent->aulWords[ulCountWord];
    return ulOffset == SND_C_EVT_NO_TABLE || !pucBase ? nullptr : pucBase + ulOffset;
}

int32_t SND_fn_bInitBinEvent(_SND_tdstBlockEvent* pstEvent, uint8_t* pucBase, uint32_t ulBaseSize) {
    uint32_t* pulWords = pstEvent->aulWords;
    const uint32_t ulType = pulWords[SND_C_EVTW_TYPE];
    if (ulType == 0 || ulType > SND_E_EVT_MULTI)
        return bFail(pstEvent, 22, "ERROR: Cannot init binary event, unknown event type.");
    // The table is checked before any reference is taken, so a refused event holds nothing.
    uint32_t ulOffsetWord, ulCountWord, ulStride;
    if (bTableOf(ulType, ulOffsetWord, ulCountWord, ulStride)) {
        // Bound by reference because the offset word itself may be rewritten below.
        uint32_t& ulOffset = pulWords[ulOffsetWord];
        const uint32_t ulCount = pulWords[ulCountWord];
        // For example, 3 switch elements at offset 8 take 36 bytes, so ulBaseSize must be at least
        // 44.
        if (ulCount && pucBase && !SND_bTableFits(ulOffset, ulCount, ulStride, ulBaseSize)) {
            char sz[96];
            std::snprintf(sz, sizeof sz, "ERROR: Event 0x%08x has a table beyond its data.", pulWords[SND_C_EVTW_EDITOR_ID]);
            return bFail(pstEvent, 13, sz);
        }
        // Empty tables and tables without a base get the one null form, which
        // SND_fn_pucGetEventTable recognises.
        if (!ulCount || !pucBase) ulOffset = SND_C_EVT_NO_TABLE;
    }
    if (bIsPlayType(ulType)) {
        pulWords[SND_C_EVTW_REF] = ulResolveResource(pulWords[SND_C_EVTW_REF]);
    } else if (ulType == SND_E_EVT_STOP) {
        pulWords[SND_C_EVTW_REF] = ulResolveEvent(pulWords[SND_C_EVTW_REF]);
    } else if (ulType == SND_E_EVT_STOP_AND_GO) {
        pulWords[SND_C_EVTW_REF] = ulResolveEvent(pulWords[SND_C_EVTW_REF]);
        pulWords[SND_C_EVTW_GO_REF] = ulResolveEvent(pulWords[SND_C_EVTW_GO_REF]);
    } else if (ulType == SND_E_EVT_SWITCH) {
        pulWords[SND_C_EVTW_SWITCH_REF] = ulResolveEvent(pulWords[SND_C_EVTW_SWITCH_REF]);
        // The elements' events are taken only by lazy loading, which is off (SND_IsAtomicLazy).
    } else if (ulType == SND_E_EVT_MULTI) {
        uint32_t ulCount = 0;
        uint8_t* pucTable = SND_fn_pucGetEventTable(pstEvent, pucBase, &ulCount);
        // Each big-endian identifier is overwritten in place by a native handle index, so a table
        // must go through this loop only once per load.
        for (uint32_t i = 0; i < ulCount; ++i)
            SND_vStoreWord(pucTable + 4 * i, ulResolveEvent(SND_ulReadBE32(pucTable + 4 * i)));
    }
    pstEvent->pucTables = pucBase;
    // Set last, once the words hold handles that Destroy can release.
    pulWords[SND_C_EVTW_INITIALISED] = 1;
    return 1;
}

void _SND_tdstBlockEvent::Destroy(uint8_t* pucBase) {
    // Makes a second call, or a call on a refused event, do nothing.
    if (!IsInitialised()) return;
    const uint32_t ulType = GetType();
    if (bIsPlayType(ulType) || ulType == SND_E_EVT_STOP) {
        vRelease(aulWords[SND_C_EVTW_REF]);
    } else if (ulType == SND_E_EVT_STOP_AND_GO) {
        vRelease(aulWords[SND_C_EVTW_REF]);
        vRelease(aulWords[SND_C_EVTW_GO_REF]);
    } else if (ulType == SND_E_EVT_SWITCH) {
        vRelease(aulWords[SND_C_EVTW_SWITCH_REF]);
    } else if (ulType == SND_E_EVT_MULTI) {
        uint32_t ulCount = 0;
        // pucBase must be the base given at initialisation, since the offset counts from it.
        uint8_t* pucTable = SND_fn_pucGetEventTable(this, pucBase, &ulCount);
        for (uint32_t i = 0; i < ulCount; ++i) {
            // Goes through a local because the table word may be unaligned, while vRelease needs a
            // real uint32_t.
            uint32_t ulRef = SND_ulLoadWord(pucTable + 4 * i);
            vRelease(ulRef);
            SND_vStoreWord(pucTable + 4 * i, 0);
        }
    }
    aulWords[SND_C_EVTW_INITIALISED] = 0;
}

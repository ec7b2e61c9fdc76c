/*
 * Loads marker lists sorted by position, reports the markers a voice passes, and keeps a first-in,
 * first-out queue of callbacks. For each new position, SND_fn_bScanWaveMarkers turns the step from
 * the cursor's previous position into one or two intervals, and the retrieval function pushes each
 * marker inside them to the subject found by key. The intervals join end to end, which keeps a
 * marker from being reported twice in steady playback. The callback queue is separate state,
 * shared by the whole program.
 */
#include "sound/engine/mixing/sndwavemarkerlist.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndlist.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndwavemarker.h"
#include "sound/engine/runtime/sndnotify.h"

namespace {

// Always returns false, so a caller can report and refuse in a single statement. Longer text is
// cut to fit the buffer.
bool bRefuseList(const char* szWhat, const char* szWhy) {
    char sz[160];
    std::snprintf(sz, sizeof sz, "%s: wave-marker list %s; it plays without its markers", szWhat ? szWhat : "resource", szWhy);
    SND_fn_vDisplayLoadError(30, sz);
    return false;
}

}  // namespace

bool SND_fn_bLoadWaveMarkerList(const uint8_t* pucData, uint32_t ulSize, uint32_t ulCount, uint32_t ulOffset,
                                const char* szWhat, _tdstWaveMarkerList* pstList) {
    if (!pstList) return false;
    // The list passed in must already be initialised, since its old markers are freed first. It is
    // filled again only once every record has passed, so a refusal leaves it empty.
    SND_fn_vFreeWaveMarkerList(pstList);
    if (!ulCount) return true;
    // The order matters: the offset is checked before the subtraction, and dividing avoids an
    // overflow in count times 8. With 100 bytes and offset 84, 16 bytes remain, so at most 2
    // records pass.
    if (!pucData || ulOffset > ulSize || ulCount > (ulSize - ulOffset) / SND_C_WAVE_MARKER_SIZE)
        return bRefuseList(szWhat, "lies outside the data");
    // A marker in memory holds a pointer and can be larger than its 8-byte record, so its total
    // size is checked separately.
    const uint64_t ulBytes = static_cast<uint64_t>(ulCount) * sizeof(_tdstWaveMarker);
    if (ulBytes > UINT32_MAX) return bRefuseList(szWhat, "lies outside the data");
    _tdstWaveMarker* pMarkers = static_cast<_tdstWaveMarker*>(ZorvExt::Memory::Alloc(static_cast<uint32_t>(ulBytes), 8));
    if (!pMarkers) {
        SND_fn_vDisplayError(10, "wave-marker list");
        return false;
    }
    const uint8_t* pucRecord = pucData + ulOffset;
    for (uint32_t i = 0; i < ulCount; ++i, pucRecord += SND_C_WAVE_MARKER_SIZE) {
        const uint32_t ulName = SND_ulReadBE32(pucRecord);
        const float fPos = SND_fReadBE32(pucRecord + 4);
        // The search for the terminator stops at the end of the data, so an unterminated last name
        // is refused instead of being read past the end.
        const char* pEnd = ulName < ulSize ? static_cast<const char*>(std::memchr(pucData + ulName, 0, ulSize - ulName)) : nullptr;
        if (!pEnd || !std::isfinite(fPos) || fPos < 0.0f) {
            ZorvExt::Memory::Free(pMarkers);
            return bRefuseList(szWhat, !pEnd ? "has a name outside the data" : "has a position that is not a time");
        }
        // Kept in increasing position (stable: equal positions keep their order).
        uint32_t j = i;
        for (; j > 0 && pMarkers[j - 1].fPos > fPos; --j) pMarkers[j] = pMarkers[j - 1];
        // The name is not copied: it points into the loaded data, which must outlive the list.
        pMarkers[j] = {reinterpret_cast<const char*>(pucData + ulName), fPos};
    }
    pstList->pMarkers = pMarkers;
    pstList->ulCount = ulCount;
    return true;
}

void SND_fn_vFreeWaveMarkerList(_tdstWaveMarkerList* pstList) {
    if (!pstList) return;
    ZorvExt::Memory::Free(pstList->pMarkers);
    pstList->pMarkers = nullptr;
    pstList->ulCount = 0;
}

bool SND_fn_bRetrieveWaveMarkersInsideTimeInterval(const _tdstWaveMarkerList* pstList, SndReal rFrom, SndReal rTo,
                                                   tdeIntervalState eState, const CWaveMarkerParams& stParams) {
    if (stParams.lKey == -1) return false;
    int32_t lValid = 0;
    const CInterval oInterval(SND_fn_fConvertRealTimeToFloatTime(rFrom), SND_fn_fConvertRealTimeToFloatTime(rTo), eState,
                              lValid);
    if (!lValid) {
        SND_fn_vDisplayError(0, "");
        return false;
    }
    if (!pstList) return true;
    CMultipleDataSubject<_SND_tdstWaveMarkerOccurence>* pSubject = nullptr;
    bool bSubjectLooked = false;
    bool bInside = false;
    for (uint32_t i = 0; i < pstList->ulCount; ++i) {
        const _tdstWaveMarker& stMarker = pstList->pMarkers[i];
        if (!oInterval.IsInside(stMarker.fPos)) {
            // The list is sorted, so the first marker outside after one inside ends the search.
            if (bInside) break;
            continue;
        }
        bInside = true;
        // The subject is looked up once, at the first marker inside, so intervals without markers
        // cost no lookup. A missing subject is reported for each marker but does not make the call
        // fail.
        if (!bSubjectLooked) {
            pSubject = SND_tdWaveMarkerSubjects::Find(reinterpret_cast<void*>(static_cast<intptr_t>(stParams.lKey)));
            bSubjectLooked = true;
        }
        if (!pSubject) {
            SND_fn_vDisplayError(8, "Wave Marker detected but no Wave Marker callback defined.");
            continue;
        }
        if (!pSubject->Push(_SND_tdstWaveMarkerOccurence(stParams.pvObject, stMarker.szName)))
            SND_fn_vDisplayError(10, "wave-marker occurrence");
    }
    return true;
}

bool SND_fn_bScanWaveMarkers(const _tdstWaveMarkerList* pstList, float fPos, const CWaveMarkerParams& stParams,
                             SND_tdstWaveMarkerCursor* pstCursor) {
    if (!pstCursor) return false;
    if (!pstList || !pstList->ulCount) return true;
    // The two negative values are exact signals, not times, and must be handled before any
    // conversion. This one restarts the scan from 0.
    if (fPos == -1.0f) {
        pstCursor->rPrevPos = 0;
        return true;
    }
    const SndReal rPrev = pstCursor->rPrevPos;
    const bool bEnd = fPos == -2.0f;
    const SndReal rPos = bEnd ? SND_C_REAL_END_OF_RESOURCE : SND_fn_rConvertFloatTimeToRealTime(fPos);
    // Stored before the scan, so a step that fails is not tried again; the next one starts from
    // this position.
    pstCursor->rPrevPos = rPos;
    bool bOk;
    if (rPos < rPrev) {
        if (!pstCursor->bLooping) {
            SND_fn_vDisplayError(0, "");
            return false;
        }
        // Going back means the voice looped. From 9.0 to 2.0 with the loop point at 1.0, this
        // scans 9.0 to the end, then 1.0 up to but not including 2.0. A position at or before the
        // loop point needs no second scan.
        bOk = SND_fn_bRetrieveWaveMarkersInsideTimeInterval(pstList, rPrev, SND_C_REAL_END_OF_RESOURCE,
                                                           SND_E_INTERVAL_CLOSED, stParams);
        if (bOk && rPos > pstCursor->rLoopPoint)
            bOk = SND_fn_bRetrieveWaveMarkersInsideTimeInterval(pstList, pstCursor->rLoopPoint, rPos,
                                                               SND_E_INTERVAL_OPEN_RIGHT, stParams);
    } else if (bEnd) {
        bOk = SND_fn_bRetrieveWaveMarkersInsideTimeInterval(pstList, rPrev, SND_C_REAL_END_OF_RESOURCE,
                                                           SND_E_INTERVAL_CLOSED, stParams);
    } else {
        // The right end is left out because the next step starts there: a marker exactly at 2.0 is
        // reported by the step that begins at 2.0.
        bOk = SND_fn_bRetrieveWaveMarkersInsideTimeInterval(pstList, rPrev, rPos, SND_E_INTERVAL_OPEN_RIGHT, stParams);
    }
    if (!bOk) SND_fn_vDisplayError(0, "");
    return bOk;
}

namespace {

struct stCallBackRequest_ {
    SND_tdfnTransitionCallback pfn;
    void* pvUser;
};

// Frees what is left at program exit.
struct CCallBackQueue {
    sndCList<stCallBackRequest_> oList;
};
CCallBackQueue gs_CallBackRequestList;

}  // namespace

void SND_fn_vAddCallBack(SND_tdfnTransitionCallback pfn, void* pvUser) {
    gs_CallBackRequestList.oList.AddTail(stCallBackRequest_{pfn, pvUser});
}

void SND_fn_vSendCallback() {
    while (!gs_CallBackRequestList.oList.IsEmpty()) {
        // The request is copied and unlinked before it runs, so the callback may add or remove
        // requests freely. One that queues itself again every time would keep this loop from
        // ending.
        const stCallBackRequest_ stRequest = gs_CallBackRequestList.oList.RemoveHead();
        if (stRequest.pfn) stRequest.pfn(stRequest.pvUser);
    }
}

void SND_fn_vRemoveCallbacks(void* pvUser) {
    auto* pNode = gs_CallBackRequestList.oList.GetHeadNode();
    while (pNode) {
        // The next node is read first because RemoveAt takes the current one out of the list.
        auto* pNext = pNode->pNext;
        if (pNode->data.pvUser == pvUser) gs_CallBackRequestList.oList.RemoveAt(pNode);
        pNode = pNext;
    }
}

void SND_fn_vClearCallbacks() { gs_CallBackRequestList.oList.RemoveAll(); }

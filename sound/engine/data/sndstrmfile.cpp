#include "sound/engine/data/sndstrmfile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/stream.h"
#include "sdk/os/os_thread.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndhandles.h"
#include "sound/engine/data/sndmem.h"

namespace {

using ZorvExt::Memory::Alloc;
using ZorvExt::Memory::Free;

std::atomic<float> s_fPrefetchSeconds{0.0f};
SndHandleTable<SND_tdstStreamAsync, SND_C_HANDLE_STREAM> s_oStreams;

SND_tdstStreamAsync* poRecord(SND_tdhStreamAsync hStream) { return s_oStreams.Find(hStream, "stream"); }

// The buffers' size for a rate: the prefetch length of data, within the smallest and largest.
uint32_t ulBufferCapacity(int32_t lBytesPerSecond, const char* szName) {
    if (lBytesPerSecond == SND_C_STREAM_RATE_SMALL) return SND_C_STREAM_MIN_BUFFER;
    const double dBytes = std::trunc(static_cast<double>(static_cast<float>(lBytesPerSecond) * s_fPrefetchSeconds.load()));
    if (!(dBytes > SND_C_STREAM_MIN_BUFFER)) return SND_C_STREAM_MIN_BUFFER;
    if (dBytes <= SND_C_STREAM_MAX_BUFFER) return static_cast<uint32_t>(dBytes);
    char szDetail[384];
    std::snprintf(szDetail, sizeof szDetail, "Stream buffers of %.0f bytes for %.200s cut to %u bytes.", dBytes, szName,
                  SND_C_STREAM_MAX_BUFFER);
    SND_fn_vDisplayError(8, szDetail);
    return SND_C_STREAM_MAX_BUFFER;
}

void DestroyRecord(SND_tdstStreamAsync* p) {
    if (!p) return;
    ZorvExt::Memory::Delete(p->poStream);  // closes the file, dropping a read in flight
    Free(p->stBufferA.pucData);
    Free(p->stBufferB.pucData);
    ZorvExt::Memory::Delete(p);
}

// Issues the read of the buffer: what it holds, or what is left of the total when less. False
// when nothing could be asked of the disc (the file's end): the buffer stays empty and the
// stream is cut short.
bool bIssueRead(SND_tdstStreamAsync* p, SND_tdstStreamBuffer* b) {
    const uint32_t ulSize = std::min(b->ulCapacity, p->ulTotal - p->ulRequested);
    b->ulReadSize = ulSize;
    b->ulConsumed = b->ulFilled = 0;
    p->ulRequested += ulSize;
    b->bPending = ulSize && p->poStream->iReadAsync(b->pucData, ulSize) ? 1 : 0;
    if (!b->bPending && ulSize) p->bCutShort = 1;
    return b->bPending != 0;
}

// Takes the completion of the buffer's read.
void Complete(SND_tdstStreamAsync* p, SND_tdstStreamBuffer* b) {
    b->bPending = 0;
    b->ulFilled = std::min(p->poStream->uiGetReqReadBytes(), b->ulReadSize);
    p->ulRead += b->ulFilled;
    if (b->ulFilled < b->ulReadSize) p->bCutShort = 1;
}

// Delivers n unconsumed bytes of the buffer.
void Copy(SND_tdstStreamAsync* p, SND_tdstStreamBuffer* b, unsigned char* pucTo, uint32_t n) {
    if (n) std::memcpy(pucTo, b->pucData + b->ulConsumed, n);
    b->ulConsumed += n;
    p->ulDelivered += n;
}

uint32_t ulUnconsumed(const SND_tdstStreamBuffer* b) { return b->ulFilled - b->ulConsumed; }

void Swap(SND_tdstStreamAsync* p) { std::swap(p->pstCurrent, p->pstNext); }

// After a delivery that did not reach the total: the file ended before it and everything read
// is delivered.
bool bEndedTooSoon(const SND_tdstStreamAsync* p) { return p->bCutShort && p->ulDelivered >= p->ulRead; }

// The state after bytes were delivered: the last byte, the file's early end, or `eOtherwise`.
SND_tdeStreamAsyncState eAfterDelivery(const SND_tdstStreamAsync* p, SND_tdeStreamAsyncState eOtherwise) {
    if (p->ulDelivered >= p->ulTotal) return SND_C_STREAM_LAST;
    if (bEndedTooSoon(p)) return SND_C_STREAM_END_OF_FILE;
    return eOtherwise;
}

// Delivers up to n bytes (see the header); *pulCopied receives the count.
SND_tdeStreamAsyncState eDeliver(SND_tdstStreamAsync* p, uint32_t n, unsigned char* pucTo, uint32_t* pulCopied) {
    SND_tdstStreamBuffer* poCur = p->pstCurrent;
    SND_tdstStreamBuffer* poNext = p->pstNext;
    // 1. Completions: a finished read of the current buffer starts the read of the next one.
    bool bInFlight = p->poStream->uiAsyncStatus() != 0;
    if (bInFlight) {
        if (poCur->bPending) return SND_C_STREAM_READING;
    } else if (poCur->bPending) {
        Complete(p, poCur);
        if (p->ulRequested < p->ulTotal) bInFlight = bIssueRead(p, poNext);
    } else if (poNext->bPending) {
        Complete(p, poNext);
    }
    // 2. The current buffer holds all that is asked.
    const uint32_t ulHeld = ulUnconsumed(poCur);
    if (ulHeld >= n) {
        Copy(p, poCur, pucTo, n);
        *pulCopied = n;
        const SND_tdeStreamAsyncState eState = eAfterDelivery(p, SND_C_STREAM_DELIVERED);
        if (eState == SND_C_STREAM_DELIVERED && ulUnconsumed(poCur) == 0) {
            Swap(p);
            if (!bInFlight && p->ulRequested < p->ulTotal) bIssueRead(p, p->pstNext);
        }
        return eState;
    }
    // 3. What the current buffer holds, then from the next one when its read is done.
    Copy(p, poCur, pucTo, ulHeld);
    *pulCopied = ulHeld;
    if (p->ulDelivered >= p->ulTotal) return SND_C_STREAM_LAST;
    if (poNext->bPending) return SND_C_STREAM_PARTIAL;
    const uint32_t ulNextHeld = ulUnconsumed(poNext);
    if (ulNextHeld == 0) return bEndedTooSoon(p) ? SND_C_STREAM_END_OF_FILE : SND_C_STREAM_PARTIAL;
    const uint32_t ulRest = std::min(n - ulHeld, ulNextHeld);
    Copy(p, poNext, pucTo + ulHeld, ulRest);
    *pulCopied += ulRest;
    // The current buffer is used up (the next one too when the request was larger than both):
    // it is read into next, while more remains.
    Swap(p);
    if (p->ulRequested < p->ulTotal) bIssueRead(p, p->pstNext);
    return eAfterDelivery(p, ulRest < n - ulHeld ? SND_C_STREAM_PARTIAL : SND_C_STREAM_DELIVERED);
}

}  // namespace

bool SND_fn_bInitStreamAsyncSnd(uint32_t, float fPrefetchSeconds) {
    s_fPrefetchSeconds.store(fPrefetchSeconds);
    return true;
}

void SND_fn_vDesInitStreamAsyncSnd() {}

float SND_fn_fGetStreamAsyncPrefetchSnd() { return s_fPrefetchSeconds.load(); }

SND_tdhStreamAsync SND_fn_hCreateStreamAsyncSnd(const char* szName, int32_t lBytesPerSecond) {
    if (lBytesPerSecond == 0) SND_vHostError("sndstrmfile", 86, "Invalid sound transfer rate");
    SND_tdstStreamAsync* p = ZorvExt::Memory::New<SND_tdstStreamAsync>();
    if (!p) return SND_C_INVALID_STREAM;
    p->pstCurrent = &p->stBufferA;
    p->pstNext = &p->stBufferB;
    p->poStream = ZorvExt::Memory::New<STRM_NgcDVD>();
    if (!p->poStream || !szName || !p->poStream->iOpen(szName, "rb")) {
        DestroyRecord(p);
        return SND_C_INVALID_STREAM;
    }
    p->poStream->SetWaitsForDrive(true);
    const uint32_t ulCapacity = ulBufferCapacity(lBytesPerSecond, szName);
    for (SND_tdstStreamBuffer* b : {&p->stBufferA, &p->stBufferB}) {
        b->ulCapacity = ulCapacity;
        b->pucData = static_cast<unsigned char*>(Alloc(ulCapacity, 32));
    }
    const uint32_t ulHandle = p->stBufferA.pucData && p->stBufferB.pucData ? s_oStreams.Add(p) : 0;
    if (!ulHandle) {
        DestroyRecord(p);
        return SND_C_INVALID_STREAM;
    }
    return static_cast<SND_tdhStreamAsync>(ulHandle);
}

void SND_fn_vStartStreamAsyncSnd(SND_tdhStreamAsync hStream, uint32_t ulOffset, int32_t lSize) {
    SND_tdstStreamAsync* p = poRecord(hStream);
    if (!p) return;
    // A read of an earlier start ends first: its buffer is read into again.
    while (p->poStream->uiAsyncStatus()) OSYieldThread();
    p->pstCurrent = &p->stBufferA;
    p->pstNext = &p->stBufferB;
    for (SND_tdstStreamBuffer* b : {p->pstCurrent, p->pstNext}) b->bPending = b->ulReadSize = b->ulConsumed = b->ulFilled = 0;
    p->ulTotal = lSize > 0 ? static_cast<uint32_t>(lSize) : 0;
    p->ulStartOffset = ulOffset;
    p->ulDelivered = p->ulRequested = p->ulRead = p->bCutShort = 0;
    p->poStream->iSeek(static_cast<int>(std::min<uint32_t>(ulOffset, 0x7FFFFFFF)), 0);
    bIssueRead(p, p->pstCurrent);
}

SND_tdeStreamAsyncState SND_fn_eSynchStreamAsyncSnd(SND_tdhStreamAsync hStream, uint32_t ulSize, void* pvBuffer,
                                                    uint32_t* pulDelivered) {
    uint32_t ulCopied = 0;
    SND_tdstStreamAsync* p = poRecord(hStream);
    const SND_tdeStreamAsyncState eState =
        p ? eDeliver(p, pvBuffer ? ulSize : 0, static_cast<unsigned char*>(pvBuffer), &ulCopied) : SND_C_STREAM_NONE;
    if (pulDelivered) *pulDelivered = ulCopied;
    return eState;
}

bool SND_fn_bIsLastStreamAsyncDoneSnd(SND_tdhStreamAsync hStream) {
    const SND_tdstStreamAsync* p = poRecord(hStream);
    return p && p->ulTotal - p->ulDelivered <= p->pstCurrent->ulCapacity;
}

void SND_fn_vDestroyStreamAsyncSnd(SND_tdhStreamAsync hStream) {
    SND_tdstStreamAsync* p = s_oStreams.Remove(hStream);
    if (!p) SND_fn_vReportDeadHandle("stream", hStream);
    DestroyRecord(p);
}

const SND_tdstStreamAsync* SND_fn_pstGetStreamAsyncSnd(SND_tdhStreamAsync hStream) { return s_oStreams.Get(hStream); }

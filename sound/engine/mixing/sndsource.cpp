/*
 * Feeds a voice with encoded bytes from a loaded object, from a disc stream, or from a memory head
 * followed by a stream, and times silences that have no data at all. Create_Source picks the class
 * from the format, and the factory attaches the resource before handing the source out. The
 * consumer then pulls with GetDataByte, whose status and byte count belong together, since the end
 * can arrive with the last bytes. Streamed sources share one count of active streams, checked
 * before a file is opened. TVirtualSample stands apart and is pulled with GetDataSample.
 */
#include "sound/engine/mixing/sndsource.h"

#include <cstdio>
#include <cstring>

#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/snddirs.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndresource.h"

namespace {
// In bytes: how far past the end SMemory::SetPosByte still accepts a position and clamps it.
constexpr uint32_t kSetPosSlack = 500;
constexpr SndReal kRealFinished = -2 * SND_C_REAL_ONE;
constexpr SndReal kRealHalf = SND_C_REAL_ONE / 2;

// Handed to the CSource constructor, so a holder of a plain CSource pointer can destroy the object
// as its concrete type. The caller's pointer is nulled as well as the local copy.
void vDestroySMemory(CSource** pp) {
    SMemory* p = static_cast<SMemory*>(*pp);
    SND_fn_vDestroyTool(&p);
    *pp = nullptr;
}
}  // namespace

int32_t SND_fn_bInitSourceModule() {
    // The configured length is a raw 16.16 value, so one second is 65536 and becomes 65538 /
    // 65536, about 1.00003 s. The sum is done in double and narrowed to float only afterwards.
    const float fPrefetch = static_cast<float>(static_cast<double>(SND_fn_rGetStreamingPrefetchBufferLength()) + 2.0) / 65536.0f;
    return SND_fn_bInitStreamAsyncSnd(SND_fn_ulGetNumberOfStreams(), fPrefetch) ? 1 : 0;
}

void SND_fn_vDesInitSourceModule() { SND_fn_vDesInitStreamAsyncSnd(); }

SMemory::SMemory() : CSource(vDestroySMemory) {}

int32_t SMemory::PreSetResource(const _SND_tdstToolSourceFormat&) { return 1; }

// Binds the source to a loaded object and rewinds it. On failure the data pointer and size are
// cleared, so a later GetDataByte cannot read what an earlier resource left behind.
int32_t SMemory::SetResource(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource&) {
    Reset();
    m_oData = ObjectInfoHandle(stFormat.ulDataOrHeadKept);
    const ObjectInfo* pstInfo = m_oData.GetObjectInfo();
    if (!pstInfo || !pstInfo->m_pvObject) {
        char sz[64];
        std::snprintf(sz, sizeof sz, "Atomic object 0x%X has not been loaded!\n", m_oData.GetId());
        SND_fn_vDisplayError(20, sz);
        m_pucData = nullptr;
        m_ulSize = 0;
        return 0;
    }
    m_pucData = static_cast<const uint8_t*>(pstInfo->m_pvObject);
    // Never past the object's own bytes, whatever the format says. Lent data (a part of another
    // object's bytes) has no size of its own: whoever lent it bounds the format.
    const uint32_t ulReal = pstInfo->m_ulType == SND_C_ATOMIC_LENT_SNDDATA
                                ? stFormat.ulDataSize
                                : SND_fn_ulGetAtomicObjectDataSize(pstInfo->m_pvObject, pstInfo->m_ulType);
    // With a format size of 10000 and an object of 8000 bytes, 8000 is kept. GetDataByte and
    // SetPosByte rely on this bound alone.
    m_ulSize = stFormat.ulDataSize < ulReal ? stFormat.ulDataSize : ulReal;
    m_stSourceFormat = stFormat;
    m_stFormat.ulDataType = SND_C_TOOL_DATA_BYTES;
    m_ulPosition = 0;
    m_bEndApproaching = 0;
    // The byte rate goes in as a raw value, so multiplying by the real one half gives plain bytes:
    // a rate of 48000 gives a threshold of 24000.
    m_ulThreshold = static_cast<uint32_t>(SND_fn_rMulRealRealSnd(static_cast<SndReal>(stFormat.ulByteRate), kRealHalf));
    return 1;
}

// For a size of 1000, position 1000 is accepted and the next pull ends with no bytes, 1400 is
// clamped to 1000, and 1501 is refused. Only the first branch sets the state to playing again; a
// finished source that is clamped stays finished.
void SMemory::SetPosByte(uint32_t ulByte) {
    if (ulByte <= m_ulSize) {
        m_ulPosition = ulByte;
        m_lState = SND_C_TOOL_PLAYING;
    } else if (ulByte - m_ulSize <= kSetPosSlack) {
        m_ulPosition = m_ulSize;
    } else {
        SND_fn_vDisplayErrorEx(0, "");
    }
}

SndReal SMemory::GetPosByte(void*) {
    return m_lState == SND_C_TOOL_STATE_FINISHED ? kRealFinished : static_cast<SndReal>(m_ulPosition);
}

int32_t SMemory::GetDataByte(_SND_tdstToolBufferByte* pstRequest, uint32_t* pulCount, void*, int32_t) {
    int32_t lStatus = SND_C_TOOL_DATA;
    if (AnswersAtOnce(pulCount, &lStatus)) return lStatus;
    *pulCount = 0;
    if (m_lState != SND_C_TOOL_PLAYING || !m_pucData) return SND_C_TOOL_ERROR;
    // Cannot wrap below zero: SetPosByte and the copy below both keep the position at or under the
    // size.
    const uint32_t ulLeft = m_ulSize - m_ulPosition;
    const uint32_t ulCopy = pstRequest->ulCount < ulLeft ? pstRequest->ulCount : ulLeft;
    if (ulCopy) std::memcpy(pstRequest->pvBuffer, m_pucData + m_ulPosition, ulCopy);
    m_ulPosition += ulCopy;
    *pulCount = ulCopy;
    // The end is told with the last bytes, not one pull later. At position 800 of 1000, a request
    // for 200 copies 200 and returns the end at once, so the caller must use the count even with
    // this status.
    if (ulCopy < pstRequest->ulCount || m_ulPosition == m_ulSize) {
        m_lState = SND_C_TOOL_STATE_FINISHED;
        return SND_C_TOOL_END_OF_DATA;
    }
    // The flag makes this a single notice; later pulls inside the threshold answer plain data
    // until the end.
    if (!m_bEndApproaching && m_ulSize - m_ulPosition <= m_ulThreshold) {
        m_bEndApproaching = 1;
        return SND_C_TOOL_END_APPROACHING;
    }
    return SND_C_TOOL_DATA;
}

int32_t Create_SMemory(CSource** ppOut, const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) {
    *ppOut = nullptr;
    SMemory* p = ZorvExt::Memory::New<SMemory>();
    if (!p) return -1;
    // The qualified call is needed because SMemory's own SetResource hides the base version that
    // takes only the resource.
    p->CTool::SetResource(hResource);
    if (!p->SetResource(stFormat, hResource)) {
        SND_fn_vDestroyTool(&p);
        return -1;
    }
    *ppOut = p;
    return 0;
}

// Needs SetInputFrequency first, since the duration is length over frequency: 96000 frames at
// 48000 give 2.0 s. A zero length or a zero frequency is refused before the division.
int32_t TVirtualSample::SetLoopSampleInfo(const _SND_tdstLoopSampleInfo& stInfo) {
    m_ulLength = stInfo.aulWords[2];
    if (!m_ulLength || !m_ulInputFrequency) return 0;
    m_rDuration = SND_fn_rDivRealRealSnd(static_cast<SndReal>(m_ulLength), static_cast<SndReal>(m_ulInputFrequency));
    return 1;
}

int32_t TVirtualSample::PreSetResource(const _SND_tdstToolSourceFormat&) { return 1; }
// A silence is a leaf of the chain, so the child calls and the input format check all refuse.
int32_t TVirtualSample::AddChild(CTool*) { return -1; }
int32_t TVirtualSample::ChangeChild(CTool*, int32_t) { return 0; }
int32_t TVirtualSample::RemoveChild(int32_t) { return 0; }
int32_t TVirtualSample::IsInputFormatValid(const _SND_tdstToolFormat&) const { return 0; }
// The value is not checked here. A position beyond the duration makes the next GetDataSample end
// with a count of 0.
void TVirtualSample::SetPos(SndReal rSeconds) { m_rPosition = rSeconds; }

float TVirtualSample::GetPos() const {
    return m_lState == SND_C_TOOL_STATE_FINISHED ? -2.0f : SND_fn_fConvertRealTimeToFloatTime(m_rPosition);
}

// Leaves the request's buffer untouched and only advances the time; the status tells the caller to
// treat the frames as silence.
int32_t TVirtualSample::GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void*) {
    int32_t lStatus = SND_C_TOOL_DATA;
    if (AnswersAtOnce(pulCount, &lStatus)) return lStatus;
    // A frequency of 0 is replaced by 1 to keep the division below defined.
    const uint32_t ulFrequency = m_stFormat.ulFrequency ? m_stFormat.ulFrequency : 1;
    const SndReal rStep = SND_fn_rDivRealRealSnd(static_cast<SndReal>(pstRequest->ulCount), static_cast<SndReal>(ulFrequency));
    // The comparison is strict. With 0.5 s left, a request worth exactly 0.5 s is still answered
    // in full, and the following pull reports the end with no frames.
    if (m_rPosition + rStep > m_rDuration) {
        // Turns the remaining time back into frames: 0.25 s left at 32000 gives 8000. The test
        // guards against a position already beyond the duration.
        const SndReal rLeft = m_rDuration > m_rPosition ? m_rDuration - m_rPosition : 0;
        *pulCount = static_cast<uint32_t>(SND_fn_rMulRealRealSnd(rLeft, static_cast<SndReal>(ulFrequency)));
        m_lState = SND_C_TOOL_STATE_FINISHED;
        m_rPosition = kRealFinished;
        m_bEndApproaching = 0;
        return SND_C_TOOL_SILENT_END;
    }
    m_rPosition += rStep;
    // The fade only runs its clock here, on the same step as the position, so IsFadeRunning turns
    // false on time although no gain is applied.
    if (m_bFadeRunning) {
        m_rFadeLeft -= rStep;
        if (m_rFadeLeft <= 0) m_bFadeRunning = 0;
    }
    *pulCount = pstRequest->ulCount;
    if (m_rDuration - m_rPosition < m_rThreshold && !m_bEndApproaching) {
        m_bEndApproaching = 1;
        return SND_C_TOOL_SILENT_END_APPROACHING;
    }
    return SND_C_TOOL_SILENCE;
}

// lDuration is stored as a raw SndReal in seconds, because GetDataSample subtracts its step from
// it. The fade type and the target play no part for a silence.
void TVirtualSample::StartFade(int32_t lDuration, int32_t, int32_t) {
    m_bFadeRunning = 1;
    m_rFadeLeft = lDuration;
}

void TVirtualSample::InitFadeVolume(int32_t) { m_bFadeRunning = 0; }

// ---- streams ----

namespace {
// Shared by every SStream, including the stream part of SZeroLatencyStream. Change it only through
// AddNewStream and RemoveStream, whose m_bCounted flag keeps each source from counting twice or
// being taken off twice.
uint32_t gs_ulNbActiveSStreams = 0;

// SZeroLatencyStream is built through the SStream constructor, so it is destroyed through here
// too; the virtual destructor is what lets it release its head.
void vDestroySStream(CSource** pp) {
    SStream* p = static_cast<SStream*>(*pp);
    SND_fn_vDestroyTool(&p);
    *pp = nullptr;
}
}  // namespace

SStream::SStream() : CSource(vDestroySStream) {}

// A source can hold a main or a draining stream when it dies, so both handles are given back.
// RemoveStream does nothing if the slot was already released.
SStream::~SStream() {
    SND_fn_vDestroyStreamAsyncSnd(m_hMain);
    SND_fn_vDestroyStreamAsyncSnd(m_hDraining);
    RemoveStream();
}

uint32_t SStream::GetNbActiveStreams() { return gs_ulNbActiveSStreams; }

// Only tests the limit and reserves nothing: with 4 configured streams, a fifth is refused while 4
// are counted. The slot is taken later by AddNewStream.
int32_t SStream::CheckIfExceedsMaximumNumberOfStream() {
    if (gs_ulNbActiveSStreams < SND_fn_ulGetNumberOfStreams()) return 0;
    SND_fn_vDisplayErrorEx(8, "Too Many Streaming ::SStream");
    return 1;
}

void SStream::AddNewStream() {
    if (m_bCounted) return;
    ++gs_ulNbActiveSStreams;
    m_bCounted = 1;
}

void SStream::RemoveStream() {
    if (!m_bCounted) return;
    --gs_ulNbActiveSStreams;
    m_bCounted = 0;
}

// The slot is counted last, once the file is open and started, so neither failure path has a count
// to undo.
int32_t SStream::PreSetResource(const _SND_tdstToolSourceFormat& stFormat) {
    if (CheckIfExceedsMaximumNumberOfStream()) return 0;
    sndCString oName;
    stFormat.GetStreamFileName(oName);
    SND_fn_vResolveFileName(oName, m_acFileName, sizeof m_acFileName);
    m_hMain = SND_fn_hCreateStreamAsyncSnd(m_acFileName, static_cast<int32_t>(stFormat.ulByteRate));
    if (m_hMain == SND_C_INVALID_STREAM) {
        char acText[320];
        std::snprintf(acText, sizeof acText, "Stream file %s cannot be read.", m_acFileName);
        SND_fn_vDisplayErrorEx(13, acText);
        return 0;
    }
    SND_fn_vStartStreamAsyncSnd(m_hMain, stFormat.GetStreamingOffset(), static_cast<int32_t>(stFormat.ulDataSize));
    m_ulMainTotal = m_ulMainLeft = stFormat.ulDataSize;
    m_stFormat.ulDataType = SND_C_TOOL_DATA_BYTES;
    AddNewStream();
    return 1;
}

// Opens nothing itself; the answer depends on PreSetResource having run before.
int32_t SStream::SetResource(const _SND_tdstToolSourceFormat&, const SND_tdhToolResource& hResource) {
    CTool::SetResource(hResource);
    return m_hMain != SND_C_INVALID_STREAM;
}

// Seeking is ignored: the stream is read forward from the offset it was started with.
void SStream::SetPosByte(uint32_t) {}

SndResult SStream::GetStreamFileName(sndCString& oName) const {
    const _tdstBlockResourceMem* pstResource = m_hResource.GetNativePtr();
    if (!pstResource) return SND_C_E_FAIL;
    if (pstResource->ulKind != SND_E_RES_SAMPLE && pstResource->ulKind != SND_E_RES_MULTITRACK) return SND_C_E_INVALIDARG;
    // A temporary format with only the stream data word filled in is enough to ask for the name;
    // nothing is opened.
    _SND_tdstToolSourceFormat stFormat = {};
    stFormat.ulStreamData = pstResource->aulKindWords[SND_C_RESW_SNDDATA];
    stFormat.GetStreamFileName(oName);
    return SND_C_OK;
}

SndReal SStream::GetPosByte(void*) {
    return m_lState == SND_C_TOOL_STATE_FINISHED ? kRealFinished : static_cast<SndReal>(m_ulPosition);
}

// Translates a copy result into a pull status. hStream is a reference to m_hMain or m_hDraining,
// so a stream that ends is invalidated in the member itself and the next pull cannot touch it.
int32_t SStream::lAnswer(int32_t lCopy, SND_tdhStreamHandle& hStream) {
    char acText[320];
    switch (lCopy) {
        case SND_C_STREAM_DELIVERED: return SND_C_TOOL_DATA;
        // The next buffer is late: wait for it.
        case SND_C_STREAM_PARTIAL:
        case SND_C_STREAM_READING: return SND_C_TOOL_NOT_READY;
        case SND_C_STREAM_LAST: break;
        case SND_C_STREAM_END_OF_FILE:
            std::snprintf(acText, sizeof acText, "End of file %s occured too soon (file is probably corrupted).", m_acFileName);
            SND_fn_vDisplayErrorEx(13, acText);
            break;
        default:
            std::snprintf(acText, sizeof acText, "Unexpected error %d while streaming %s.", lCopy, m_acFileName);
            SND_fn_vDisplayErrorEx(13, acText);
            break;
    }
    SND_fn_vDestroyStreamAsyncSnd(hStream);
    hStream = SND_C_INVALID_STREAM;
    RemoveStream();
    // The reset waits for the next pull, so GetPosByte still gives the final position after the
    // end is reported.
    m_bResetPosition = 1;
    return SND_C_TOOL_END_OF_DATA;
}

int32_t SStream::GetDataByte(_SND_tdstToolBufferByte* pstRequest, uint32_t* pulCount, void*, int32_t) {
    if (m_bResetPosition) {
        m_bResetPosition = 0;
        m_ulPosition = 0;
    }
    int32_t lStatus = SND_C_TOOL_DATA;
    if (AnswersAtOnce(pulCount, &lStatus)) return lStatus;
    *pulCount = 0;
    if (m_lState != SND_C_TOOL_PLAYING) return SND_C_TOOL_ERROR;
    uint32_t ulCopied = 0;
    // The draining stream goes first; while it lasts, m_hMain is not read.
    if (m_hDraining != SND_C_INVALID_STREAM) {
        const uint32_t ulAsk = pstRequest->ulCount < m_ulDrainingLeft ? pstRequest->ulCount : m_ulDrainingLeft;
        int32_t lCopy = SND_fn_eSynchStreamAsyncSnd(m_hDraining, ulAsk, pstRequest->pvBuffer, &ulCopied);
        m_ulDrainingLeft -= ulCopied;
        // Once the expected bytes are all out, a normal or partial copy counts as the last one.
        // With 3000 left and 4096 asked, 3000 are delivered together with the end, sparing an
        // empty pull.
        if (!m_ulDrainingLeft && (lCopy == SND_C_STREAM_DELIVERED || lCopy == SND_C_STREAM_PARTIAL)) lCopy = SND_C_STREAM_LAST;
        lStatus = lAnswer(lCopy, m_hDraining);
    } else if (m_hMain == SND_C_INVALID_STREAM) {
        return SND_C_TOOL_END_OF_DATA;
    } else {
        const uint32_t ulAsk = pstRequest->ulCount < m_ulMainLeft ? pstRequest->ulCount : m_ulMainLeft;
        const int32_t lCopy = SND_fn_eSynchStreamAsyncSnd(m_hMain, ulAsk, pstRequest->pvBuffer, &ulCopied);
        m_ulMainLeft -= ulCopied;
        // Bytes can remain to be copied after the last disc read, so the handle moves to the
        // draining side instead of being destroyed. Giving up the slot here lets the next sound
        // open its file before this one falls silent.
        if (lCopy == SND_C_STREAM_DELIVERED && SND_fn_bIsLastStreamAsyncDoneSnd(m_hMain)) {
            // The last read is out: drain, and let another stream start.
            m_hDraining = m_hMain;
            m_hMain = SND_C_INVALID_STREAM;
            m_ulDrainingTotal = m_ulMainTotal;
            m_ulDrainingLeft = m_ulMainLeft;
            RemoveStream();
            lStatus = SND_C_TOOL_END_APPROACHING;
        } else {
            lStatus = lAnswer(lCopy, m_hMain);
        }
    }
    m_ulPosition += ulCopied;
    *pulCount = ulCopied;
    return lStatus;
}

int32_t Create_SStream(CSource** ppOut, const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) {
    *ppOut = nullptr;
    SStream* p = ZorvExt::Memory::New<SStream>();
    if (!p) {
        SND_fn_vDisplayErrorEx(0, "SStream Error: Not enough memory to create streaming source.");
        return -1;
    }
    p->CTool::SetResource(hResource);
    // Unlike Create_SMemory, this makes the source ready through PreSetResource, which opens the
    // file and starts reading.
    if (!p->PreSetResource(stFormat)) {
        SND_fn_vDestroyTool(&p);
        return -1;
    }
    *ppOut = p;
    return 0;
}

// The head is released here; the base destructor then takes care of the streams.
SZeroLatencyStream::~SZeroLatencyStream() { Desinit(); }

void SZeroLatencyStream::Desinit() { Destroy_Source(&m_poHead); }

// Splits the data into a memory head and a streamed rest, whose file part does not include the
// head. Take base offset 10000, head 8000, size 50000: the stream is 42000 bytes from 10000.
// Starting 20000 bytes in, with offset 30000 and size 30000, it reads 30000 bytes from 22000. Both
// end at 52000.
void SZeroLatencyStream::PreSetSourcesFormat(const _SND_tdstToolSourceFormat& stFormat) {
    m_stHeadFormat = stFormat;
    m_stHeadFormat.ulStreamed = 0;
    m_stHeadFormat.ulDataOrHeadKept = stFormat.ulHeadData;
    m_stHeadFormat.ulDataSize = stFormat.ulHeadSize;
    m_stStreamFormat = stFormat;
    m_ulStart = stFormat.ulStreamOffset - m_ulBaseOffset;
    if (m_ulStart < stFormat.ulHeadSize) {
        m_stStreamFormat.ulStreamOffset = stFormat.ulStreamOffset - m_ulStart;
        m_stStreamFormat.ulDataSize = stFormat.ulDataSize - (stFormat.ulHeadSize - m_ulStart);
    } else {
        m_stStreamFormat.ulStreamOffset = stFormat.ulStreamOffset - stFormat.ulHeadSize;
    }
}

// The base offset must be set before the formats are worked out, since the start is measured from
// it. The head must exist before PreSetResource and SetResource, which pass their work on to it.
int32_t SZeroLatencyStream::Init(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) {
    CTool::SetResource(hResource);
    m_ulBaseOffset = stFormat.ulStreamOffset;
    m_ulTotalSize = stFormat.ulDataSize;
    PreSetSourcesFormat(stFormat);
    if (Create_SMemory(&m_poHead, m_stHeadFormat, hResource) < 0) return 0;
    if (!PreSetResource(stFormat) || !SetResource(stFormat, hResource)) {
        Destroy_Source(&m_poHead);
        return 0;
    }
    return 1;
}

int32_t SZeroLatencyStream::PreSetResource(const _SND_tdstToolSourceFormat& stFormat) {
    PreSetSourcesFormat(stFormat);
    if (!SStream::PreSetResource(m_stStreamFormat)) return 0;
    return bStartInHead() && m_poHead ? m_poHead->PreSetResource(m_stHeadFormat) : 1;
}

// Works from the two formats left by PreSetResource and ignores the one passed in, so
// PreSetResource must come first.
int32_t SZeroLatencyStream::SetResource(const _SND_tdstToolSourceFormat&, const SND_tdhToolResource& hResource) {
    if (!SStream::SetResource(m_stStreamFormat, hResource)) return 0;
    if (bStartInHead() && m_poHead) {
        if (!m_poHead->SetResource(m_stHeadFormat, hResource)) return 0;
        // Besides moving the head, this puts it in the playing state that its GetDataByte
        // requires.
        m_poHead->SetPosByte(m_ulStart);
    }
    m_ulReadPosition = m_ulStart;
    m_ulHeadEnd = m_stHeadFormat.ulDataSize;
    return 1;
}

// The read position decides how the next pull is split, so the head is moved only when the
// position falls inside it.
void SZeroLatencyStream::SetPosByte(uint32_t ulByte) {
    if (ulByte < m_ulHeadEnd && m_poHead) m_poHead->SetPosByte(ulByte);
    m_ulReadPosition = ulByte;
}

// Counts from the base offset across head and stream together, whereas SStream counts only the
// bytes its stream delivered.
SndReal SZeroLatencyStream::GetPosByte(void*) {
    return m_lState == SND_C_TOOL_STATE_FINISHED ? kRealFinished : static_cast<SndReal>(m_ulReadPosition);
}

int32_t SZeroLatencyStream::GetDataByte(_SND_tdstToolBufferByte* pstRequest, uint32_t* pulCount, void* pvCaller,
                                        int32_t lStrict) {
    *pulCount = 0;
    const uint32_t n = pstRequest->ulCount;
    uint32_t ulHead = 0;
    // A request may straddle the seam: at position 7000 with the head ending at 8000, 4096 bytes
    // split into 1000 from the head and 3096 from the stream.
    if (m_ulReadPosition < m_ulHeadEnd) ulHead = n < m_ulHeadEnd - m_ulReadPosition ? n : m_ulHeadEnd - m_ulReadPosition;
    const uint32_t ulStream = n - ulHead;
    int32_t lStatus = SND_C_TOOL_DATA;
    uint32_t ulStreamGot = 0;
    // The stream is asked first and writes behind the space kept for the head. If it has nothing
    // yet, the call returns before the head is consumed, and the same request can be repeated
    // whole.
    if (ulStream) {
        _SND_tdstToolBufferByte stPart = {ulStream, static_cast<uint8_t*>(pstRequest->pvBuffer) + ulHead};
        lStatus = SStream::GetDataByte(&stPart, &ulStreamGot, pvCaller, lStrict);
        if (!ulStreamGot) {
            // Reported only on the first pull that needs the stream: the head was used up before
            // the first buffer arrived.
            if (m_bFirstRead && lStatus == SND_C_TOOL_NOT_READY)
                SND_fn_vDisplayErrorEx(8, "Zero latency streaming: memory part is too small.\n");
            m_bFirstRead = 0;
            return lStatus;
        }
        m_bFirstRead = 0;
    }
    uint32_t ulHeadGot = 0;
    if (ulHead && m_poHead) {
        _SND_tdstToolBufferByte stPart = {ulHead, pstRequest->pvBuffer};
        lStatus = m_poHead->GetDataByte(&stPart, &ulHeadGot, pvCaller, lStrict);
        // The end of the head is only the seam to the stream, so it must not reach the caller as
        // the end of the sound.
        if (lStatus == SND_C_TOOL_END_OF_DATA || lStatus == SND_C_TOOL_END_APPROACHING) lStatus = SND_C_TOOL_DATA;
    }
    *pulCount = ulHeadGot + ulStreamGot;
    m_ulReadPosition += *pulCount;
    return lStatus;
}

int32_t Create_SZeroLatencyStream(CSource** ppOut, const _SND_tdstToolSourceFormat& stFormat,
                                  const SND_tdhToolResource& hResource) {
    *ppOut = nullptr;
    SZeroLatencyStream* p = ZorvExt::Memory::New<SZeroLatencyStream>();
    if (!p) return -1;
    if (!p->Init(stFormat, hResource)) {
        SND_fn_vDestroyTool(&p);
        return -1;
    }
    *ppOut = p;
    return 0;
}

// For a streamed format, word 1 serves only as a flag that a head is kept; the head's own object
// comes from ulHeadData.
int32_t Create_Source(CSource** ppOut, const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) {
    if (!stFormat.ulStreamed) return Create_SMemory(ppOut, stFormat, hResource);
    if (!stFormat.ulDataOrHeadKept) return Create_SStream(ppOut, stFormat, hResource);
    return Create_SZeroLatencyStream(ppOut, stFormat, hResource);
}

int32_t Create_TVirtualSample(TVirtualSample** ppOut, const _SND_tdstToolFormat& stFormat,
                              const _SND_tdstLoopSampleInfo& stInfo, uint32_t ulFrequency) {
    // The frequency has to be set before the length, because SetLoopSampleInfo divides by it and
    // refuses 0.
    if (SND_fn_lCreateTool<TVirtualSample>(ppOut, stFormat) < 0) return -1;
    (*ppOut)->SetInputFrequency(ulFrequency);
    if (!(*ppOut)->SetLoopSampleInfo(stInfo)) {
        Destroy_TVirtualSample(ppOut);
        return -1;
    }
    return 0;
}

void Destroy_TVirtualSample(TVirtualSample** ppTool) { SND_fn_vDestroyTool(ppTool); }

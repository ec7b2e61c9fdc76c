// The sequence player: one voice per playing sequence, which keeps the request's parameters to
// start the next element by itself when the current one has ended.
#include <cstring>

#include "sound/engine/data/sndmem.h"
#include "sound/engine/runtime/sndcontainer_inl.h"
#include "sound/engine/runtime/sndplay.h"
#include "sound/engine/runtime/sndsoundparam.h"

namespace {

// The record owns copies of the request's parameters because the next element starts inside a
// later update or end test, after the play call has returned. ulIndex is the current element; once
// bPlaying drops to 0, bGoOn or vSeqStop frees the record.
struct CSeqVoice {
    _tduRefRes tdSequence;
    int32_t lPriority;
    int32_t lArg2;
    intptr_t hElementVoice;
    uint32_t ulIndex;
    uint32_t ulLoopsDone;
    int32_t bLoopFinished;
    int32_t bPlaying;
    _SoundParam stParam;
    int32_t bHasMultiLayerParam;
    _MultiLayerParam stMultiLayerParam;
    const ZORVFXCHAININFO* pstFXChain;  // the type's chain, which outlives every voice
};

uint32_t g_ulSeqVoices = 0;

CSeqVoice* pSeq(void* h) { return static_cast<CSeqVoice*>(h); }

// Balances the increment in SND_fn_lPlaySeq, also when the first element fails to start.
void vFreeSeq(CSeqVoice* v) {
    ZorvExt::Memory::Delete(v);
    --g_ulSeqVoices;
}

void vKeep(CSeqVoice* v, const _SoundParam* sp, const _MultiLayerParam* ml, const ZORVFXCHAININFO& fx) {
    v->stParam = *sp;
    v->pstFXChain = &fx;
    // A null ml clears the flag and leaves the old copy in place, so stMultiLayerParam may be read
    // only while the flag is set.
    v->bHasMultiLayerParam = ml ? 1 : 0;
    if (ml) v->stMultiLayerParam = *ml;
}

// The current element has ended: the next one, the loop region's start again, or the end.
void fn_vSequenceTransition(CSeqVoice* v) {
    const _tdstBlockResourceMem* r = v->tdSequence.GetNativePtr();
    const uint32_t ulCount = ulElementCount(r);
    v->ulIndex += 1;
    bool bPlay = v->ulIndex < ulCount;
    // The region plays LOOP_COUNT + 1 times. With start 1, end 2 and count 2, index 3 is reached
    // with ulLoopsDone at 1, 2, then 3: the first two go back to 1, the third carries on at 3. A
    // count of 0 keeps ulLoopsDone at 0, which differs from 1, so the region repeats without
    // limit.
    if (r && r->aulKindWords[SND_C_SEQW_LOOP] && !v->bLoopFinished &&
        v->ulIndex == r->aulKindWords[SND_C_SEQW_LOOP_END] + 1u) {
        const uint32_t ulLoopCount = r->aulKindWords[SND_C_SEQW_LOOP_COUNT];
        if (ulLoopCount) v->ulLoopsDone += 1;
        if (v->ulLoopsDone != ulLoopCount + 1u) {
            v->ulIndex = r->aulKindWords[SND_C_SEQW_LOOP_START];
            // Tested again because a region that ends on the last element has just made bPlay
            // false.
            bPlay = v->ulIndex < ulCount;
        } else {
            v->bLoopFinished = 1;
        }
    }
    if (!bPlay) {
        // The record is not freed here, since bGoOn still reads bPlaying after this returns.
        v->bPlaying = 0;
        v->hElementVoice = SND_C_NO_VOICE_SND;
        return;
    }
    v->hElementVoice = SND_fn_lPlaySnd(SND_fn_hGetContainerElement(r, v->ulIndex), -1, &v->stParam, v->lPriority, v->lArg2,
                                       v->bHasMultiLayerParam ? &v->stMultiLayerParam : nullptr, *v->pstFXChain);
    // An element that cannot start ends the sequence; those after it are not tried.
    if (v->hElementVoice == SND_C_NO_VOICE_SND) v->bPlaying = 0;
}

intptr_t lPlay(int32_t, _tduRefRes hRes, _SoundParam* sp, int32_t lPriority, int32_t lArg2, const _MultiLayerParam* ml,
               const ZORVFXCHAININFO& fx) {
    // The channel is dropped: elements play on channel -1, as they do in every later transition.
    return SND_fn_lPlaySeq(hRes, sp, lPriority, lArg2, ml, fx);
}

// After the element's answer: the next element when it has ended; false, the voice freed, when
// nothing plays any more.
bool bGoOn(CSeqVoice* v, bool bElementPlays) {
    // A call makes at most one transition, and the element it starts is first questioned at the
    // next call.
    if (v->bPlaying && !bElementPlays) fn_vSequenceTransition(v);
    if (v->bPlaying) return true;
    vFreeSeq(v);
    return false;
}

bool bSetParam(void* h, _SoundParam* sp, const _MultiLayerParam* ml, const ZORVFXCHAININFO& fx) {
    CSeqVoice* v = pSeq(h);
    if (!v->bPlaying) return bGoOn(v, false);
    // The switch values read when the sequence started stay in force.
    if (v->stParam.bSwitchValuesRead && !sp->bSwitchValuesRead) {
        // The caller's record is completed, not just the kept copy, so the element playing now
        // receives the same switch values through sp as later elements will.
        sp->bSwitchValuesRead = v->stParam.bSwitchValuesRead;
        std::memcpy(sp->alSwitchValue, v->stParam.alSwitchValue, 31 * sizeof(int32_t));
    }
    // Must come before bGoOn: an element started by this same update then uses the new parameters.
    vKeep(v, sp, ml, fx);
    return bGoOn(v, SND_fn_bSetParamSnd(v->hElementVoice, sp, ml, fx));
}

bool bSeqTestIsPlaying(void* h, const CWaveMarkerParams& wm) {
    CSeqVoice* v = pSeq(h);
    return bGoOn(v, v->bPlaying && SND_fn_bTestIsPlayingSnd(v->hElementVoice, wm));
}

bool bSeqWaveMarkers(void* h, const CWaveMarkerParams& wm) {
    CSeqVoice* v = pSeq(h);
    return !v->bPlaying || SND_fn_vGetWaveMarkerOccurenceListSnd(v->hElementVoice, wm);
}

void vSeqStop(void* h) {
    CSeqVoice* v = pSeq(h);
    v->bPlaying = 0;
    // The element is stopped while the record still holds its voice handle; the sequence's own
    // handle is dead after the next line.
    SND_fn_vStopSnd(v->hElementVoice);
    vFreeSeq(v);
}

void vSeqPause(void* h) { SND_fn_vPauseSnd(pSeq(h)->hElementVoice); }
void vSeqResume(void* h) { SND_fn_vResumeSnd(pSeq(h)->hElementVoice); }

}  // namespace

const SND_tdstContainerRow g_stSeqRow = {lPlay,     bSetParam,  bSeqTestIsPlaying, bSeqWaveMarkers,     vSeqStop,
                                         vSeqPause, vSeqResume, SND_fn_fGetPosSeq, SND_fn_fGetLengthSeq};

intptr_t SND_fn_lPlaySeq(_tduRefRes hRes, _SoundParam* sp, int32_t lPriority, int32_t lArg2, const _MultiLayerParam* ml,
                         const ZORVFXCHAININFO& fx) {
    const _tdstBlockResourceMem* r = hRes.GetNativePtr();
    if (r->ulKind != SND_E_RES_SEQUENCE || !ulElementCount(r)) return -1;  // an empty sequence does not play
    CSeqVoice* v = ZorvExt::Memory::New<CSeqVoice>();
    if (!v) return -1;
    ++g_ulSeqVoices;
    v->tdSequence = hRes;
    v->lPriority = lPriority;
    v->lArg2 = lArg2;
    v->ulIndex = v->ulLoopsDone = 0;
    v->bLoopFinished = 0;
    v->hElementVoice = SND_C_NO_VOICE_SND;
    vKeep(v, sp, ml, fx);
    v->hElementVoice = SND_fn_lPlaySnd(SND_fn_hGetContainerElement(r, 0), -1, sp, lPriority, lArg2, ml, fx);
    if (v->hElementVoice == SND_C_NO_VOICE_SND) {
        vFreeSeq(v);
        return -1;
    }
    // Set once the first element really plays; the failure path above frees the record without
    // reaching it.
    v->bPlaying = 1;
    return reinterpret_cast<intptr_t>(v);
}

float SND_fn_fGetPosSeq(void*) { return -1.0f; }

float SND_fn_fGetLengthSeq(_tduRefRes hRes) {
    const _tdstBlockResourceMem* r = hRes.GetNativePtr();
    if (!r) return -1.0f;
    float f;
    // The word holds the bits of a float, so they are copied as they are; a cast would convert
    // them as an integer.
    std::memcpy(&f, &r->aulKindWords[SND_C_SEQW_LENGTH], sizeof f);
    return f;
}

void SND_fn_vInitSeq() {}
void SND_fn_vDesInitSeq() {}
uint32_t SND_fn_ulGetNbSeqVoices() { return g_ulSeqVoices; }

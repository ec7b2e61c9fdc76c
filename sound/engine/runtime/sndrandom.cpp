// The random and switch players: one element picked per play (by chance, by shuffle, or by a
// switch value of the request) and played through the resource player; a pick of nothing plays
// silence and ends at the next update.
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/runtime/sndcontainer_inl.h"
#include "sound/engine/runtime/sndplay.h"

namespace {

// Random element: reference, weight (real), may repeat, played this cycle (written at run time).
constexpr uint32_t kWeight = 4, kMayRepeat = 8, kPlayed = 12;
// Switch element: reference, value.
constexpr uint32_t kValue = 4;

// One record per playing random, allocated by lPlayRandom; the player handle is its address.
// bTestIsPlaying, bSetParamRandom and vStop delete it, so the handle is dead after a false answer
// from the first two or after a stop.
struct tdstRandomVoice {
    intptr_t hElementVoice;  // -1 when silence was picked
    _tduRefRes tdResource;
    int32_t bNothing;
};

// Besides the element's voice, the record keeps the switch, the priority and the play argument,
// because bSetParamSwitch may have to start another element later from this record and the
// update's parameters.
struct tdstSwitchVoice {
    intptr_t hElementVoice;
    _tduRefRes tdElement;  // null when nothing matched
    _tduRefRes tdSwitch;
    int32_t lPriority;
    int32_t lArg2;
    int32_t bNothing;
};

// What random and switch voices do alike with the element that plays (nothing after a pick of
// nothing); the end test and the stop free the record.
template <typename V>
bool bTestIsPlaying(void* h, const CWaveMarkerParams& wm) {
    V* v = static_cast<V*>(h);
    // bNothing is tested first, so the -1 of a silent pick is not handed to the resource player.
    const bool b = !v->bNothing && SND_fn_bTestIsPlayingSnd(v->hElementVoice, wm);
    if (!b) ZorvExt::Memory::Delete(v);
    return b;
}
template <typename V>
bool bWaveMarkers(void* h, const CWaveMarkerParams& wm) {
    V* v = static_cast<V*>(h);
    // A silent pick answers true without asking for markers. Unlike the end test, this call leaves
    // the record alive whatever the answer.
    return v->bNothing || SND_fn_vGetWaveMarkerOccurenceListSnd(v->hElementVoice, wm);
}
template <typename V>
void vStop(void* h) {
    V* v = static_cast<V*>(h);
    if (!v->bNothing) SND_fn_vStopSnd(v->hElementVoice);
    ZorvExt::Memory::Delete(v);
}
template <typename V>
void vPause(void* h) {
    if (!static_cast<V*>(h)->bNothing) SND_fn_vPauseSnd(static_cast<V*>(h)->hElementVoice);
}
template <typename V>
void vResume(void* h) {
    if (!static_cast<V*>(h)->bNothing) SND_fn_vResumeSnd(static_cast<V*>(h)->hElementVoice);
}
template <typename V>
float fGetPos(void* h) {
    return static_cast<V*>(h)->bNothing ? -1.0f : SND_fn_fGetPosSnd(static_cast<V*>(h)->hElementVoice);
}

// Element tables stay big-endian in memory, so words are read through SND_lReadBE32 and the played
// flag is written back with vStoreBE32.
int32_t lElementWord(const _tdstBlockResourceMem* r, uint32_t i, uint32_t ulAt) {
    return SND_lReadBE32(pucElement(r, i) + ulAt);
}
bool bMayRepeat(const _tdstBlockResourceMem* r, int32_t i) { return lElementWord(r, static_cast<uint32_t>(i), kMayRepeat) != 0; }

// ---- Random picks

// The shuffle cycle's next element; its played flag set.
_tduRefRes fn_GetShuffleElement(_tdstBlockResourceMem* r) {
    uint32_t* w = r->aulKindWords;
    const uint32_t ulCount = ulElementCount(r);
    const SndReal R = SND_fn_rGetRandomSnd(SND_C_REAL_ONE);
    // k is a rank among the elements not yet played, not an element index. With 3 left and R at
    // 0.5 (32768), 0.5 * 3 = 1.5 gives k = 1, the second unplayed one.
    int32_t k = static_cast<int32_t>(static_cast<float>(R) / 65536.0f * static_cast<float>(w[SND_C_RNDW_REMAINING]));
    // A draw equal to SND_C_REAL_ONE would give k = REMAINING, one past the last rank.
    if (R == SND_C_REAL_ONE) k -= 1;
    const int32_t lLast = lKindWord(r, SND_C_RNDW_LAST_RESULT);
    // At the first draw of a cycle nothing is flagged, so rank and element index coincide and k
    // can be compared with the element that closed the previous cycle. A match moves to the next
    // index, or from the end to 0: with 4 elements, 3 becomes 0. A lone element still follows
    // itself.
    if (w[SND_C_RNDW_REMAINING] == ulCount && lLast != -2 && k == lLast)
        k = k + 1 >= static_cast<int32_t>(w[SND_C_RNDW_REMAINING]) ? 0 : k + 1;
    int32_t n = 0;
    for (uint32_t i = 0; i < ulCount; ++i) {
        uint8_t* puc = pucElement(r, i);
        if (SND_ulReadBE32(puc + kPlayed)) continue;
        if (n++ != k) continue;
        vStoreBE32(puc + kPlayed, 1);
        // The element that closes the cycle is remembered for the comparison above. The played
        // flags stay set until the next pick, when SND_fn_tdGetEffectiveResourceRandom clears
        // them.
        if (--w[SND_C_RNDW_REMAINING] == 0) {
            w[SND_C_RNDW_LAST_RESULT] = i;
            w[SND_C_RNDW_RESET_CYCLE] = 1;
        }
        return SND_fn_hGetContainerElement(r, i);
    }
    // Reached when fewer than k + 1 flags are clear; the null reference then plays as silence.
    return _tduRefRes::NullRef();
}

// The draw is placed along a line: the silence share first, then each element's weight in table
// order. With silence 0.25, weights 0.5 and 0.25 and R = 0.8, rest starts at 0.55, passes element
// 0 leaving 0.05, and picks element 1.
_tduRefRes tdPickWeighted(_tdstBlockResourceMem* r) {
    uint32_t* w = r->aulKindWords;
    const int32_t lCount = static_cast<int32_t>(ulElementCount(r));
    const int32_t lLastElement = lKindWord(r, SND_C_RNDW_LAST_ELEMENT), lLastResult = lKindWord(r, SND_C_RNDW_LAST_RESULT);
    const bool bValid = [&](int32_t i) { return i >= 0 && i < lCount; }(lLastElement);
    // X bars the last element that played, even when silence came between; B bars the last result,
    // silence included. -3 equals no index and not the -1 of silence, so it bars nothing.
    const int32_t X = bValid && !bMayRepeat(r, lLastElement) ? lLastElement : -3;
    int32_t B = -3;
    if (lLastResult >= 0 && lLastResult < lCount && !bMayRepeat(r, lLastResult))
        B = lLastResult;
    else if (lLastResult == -1 && !w[SND_C_RNDW_SILENCE_REPEAT])
        B = -1;
    const SndReal rSilence = lKindWord(r, SND_C_RNDW_SILENCE);
    const SndReal R = SND_fn_rGetRandomSnd(SND_C_REAL_ONE);
    int32_t lPick = -1;
    // When silence may not follow silence and R falls in its share, rest starts negative, and with
    // weights of 0 or more the first element other than X takes the draw.
    if (!(R < rSilence && B != -1)) {
        int64_t rest = static_cast<int64_t>(R) - rSilence;
        lPick = -2;
        for (int32_t i = 0; i < lCount && lPick == -2; ++i) {
            const int64_t weight = lElementWord(r, static_cast<uint32_t>(i), kWeight);
            // A draw that lands on the barred element subtracts its weight as well, so rest drops
            // to 0 or below and the next element takes it.
            if (rest <= weight && i != X)
                lPick = i;
            else
                rest -= weight;
        }
        // Nothing picked: element 0, unless it was the last and may not repeat (or there is none).
        if (lPick == -2) lPick = B != 0 && lCount > 0 ? 0 : -1;
    }
    w[SND_C_RNDW_LAST_RESULT] = static_cast<uint32_t>(lPick);
    // Silence leaves LAST_ELEMENT as it was, which is how X outlasts it.
    if (lPick >= 0) w[SND_C_RNDW_LAST_ELEMENT] = static_cast<uint32_t>(lPick);
    return lPick >= 0 ? SND_fn_hGetContainerElement(r, static_cast<uint32_t>(lPick)) : _tduRefRes::NullRef();
}

// ---- Random voice

tdstRandomVoice* pRandom(void* h) { return static_cast<tdstRandomVoice*>(h); }

// A silent pick is a success: it returns a live handle with bNothing set and no element voice. -1
// is kept for a failed allocation or an element that does not start.
intptr_t lPlayRandom(int32_t lChannel, _tduRefRes hRes, _SoundParam* sp, int32_t lPriority, int32_t lArg2,
                     const _MultiLayerParam* ml, const ZORVFXCHAININFO& fx) {
    tdstRandomVoice* v = ZorvExt::Memory::New<tdstRandomVoice>();
    if (!v) return -1;
    v->tdResource = hRes;
    // The pick advances the cycle or last result stored in the resource, which its voices share,
    // even when the play below fails.
    const _tduRefRes hPick = SND_fn_tdGetEffectiveResourceRandom(hRes);
    v->hElementVoice = SND_C_NO_VOICE_SND;
    if (hPick.IsNull()) {
        v->bNothing = 1;
    } else if ((v->hElementVoice = SND_fn_lPlaySnd(hPick, lChannel, sp, lPriority, lArg2, ml, fx)) == SND_C_NO_VOICE_SND) {
        ZorvExt::Memory::Delete(v);
        return -1;
    }
    return reinterpret_cast<intptr_t>(v);
}

bool bSetParamRandom(void* h, _SoundParam* sp, const _MultiLayerParam* ml, const ZORVFXCHAININFO& fx) {
    tdstRandomVoice* v = pRandom(h);
    // The element chosen at the start is kept; an update makes no new pick.
    const bool b = !v->bNothing && SND_fn_bSetParamSnd(v->hElementVoice, sp, ml, fx);
    if (!b) ZorvExt::Memory::Delete(v);
    return b;
}

// A length is asked of the resource, not of a voice, so there is no picked element to measure.
float fNoLength(_tduRefRes) { return -1.0f; }

// ---- Switch voice

tdstSwitchVoice* pSwitch(void* h) { return static_cast<tdstSwitchVoice*>(h); }

intptr_t lPlaySwitch(int32_t lChannel, _tduRefRes hRes, _SoundParam* sp, int32_t lPriority, int32_t lArg2,
                     const _MultiLayerParam* ml, const ZORVFXCHAININFO& fx) {
    tdstSwitchVoice* v = ZorvExt::Memory::New<tdstSwitchVoice>();
    if (!v) return -1;
    v->tdSwitch = hRes;
    v->lPriority = lPriority;
    v->lArg2 = lArg2;
    v->tdElement = SND_fn_tdGetEffectiveResourceSwitch(hRes, sp);
    v->hElementVoice = SND_C_NO_VOICE_SND;
    if (v->tdElement.IsNull()) {
        v->bNothing = 1;
    } else if ((v->hElementVoice = SND_fn_lPlaySnd(v->tdElement, lChannel, sp, lPriority, lArg2, ml, fx)) ==
               SND_C_NO_VOICE_SND) {
        ZorvExt::Memory::Delete(v);
        return -1;
    }
    return reinterpret_cast<intptr_t>(v);
}

// A dynamic switch is evaluated again at each update and changes element when the pick changes; a
// fixed one keeps its first. A voice that began with nothing ends here, even if a value would
// match by now.
bool bSetParamSwitch(void* h, _SoundParam* sp, const _MultiLayerParam* ml, const ZORVFXCHAININFO& fx) {
    tdstSwitchVoice* v = pSwitch(h);
    bool b = false;
    if (!v->bNothing) {
        const _tdstBlockResourceMem* r = v->tdSwitch.GetNativePtr();
        const _tduRefRes hPick =
            r && r->aulKindWords[SND_C_SWTW_DYNAMIC] ? SND_fn_tdGetEffectiveResourceSwitch(v->tdSwitch, sp) : v->tdElement;
        if (hPick == v->tdElement) {
            b = SND_fn_bSetParamSnd(v->hElementVoice, sp, ml, fx);
        } else {
            // The old element stops before the new one starts, on channel -1 with the stored
            // priority and argument. If nothing matches or the start fails, b is false and the
            // record is freed with no voice left to stop.
            SND_fn_vStopSnd(v->hElementVoice);
            v->hElementVoice =
                hPick.IsNull() ? SND_C_NO_VOICE_SND : SND_fn_lPlaySnd(hPick, -1, sp, v->lPriority, v->lArg2, ml, fx);
            v->tdElement = hPick;
            b = v->hElementVoice != SND_C_NO_VOICE_SND;
        }
    }
    if (!b) ZorvExt::Memory::Delete(v);
    return b;
}

template <typename V>
constexpr SND_tdstContainerRow stRow(decltype(SND_tdstContainerRow::pfnPlay) pfnPlay,
                                     decltype(SND_tdstContainerRow::pfnSetParam) pfnSetParam) {
    // The initialiser is positional, so its order must follow the fields of SND_tdstContainerRow.
    return {pfnPlay, pfnSetParam, bTestIsPlaying<V>, bWaveMarkers<V>, vStop<V>, vPause<V>, vResume<V>, fGetPos<V>, fNoLength};
}

}  // namespace

const SND_tdstContainerRow g_stRandomRow = stRow<tdstRandomVoice>(lPlayRandom, bSetParamRandom);
const SND_tdstContainerRow g_stSwitchRow = stRow<tdstSwitchVoice>(lPlaySwitch, bSetParamSwitch);

// For a random that has elements, a call is a draw that changes the resource's run-time words, not
// a query to repeat for the same play.
_tduRefRes SND_fn_tdGetEffectiveResourceRandom(_tduRefRes hRes) {
    _tdstBlockResourceMem* r = hRes.GetNativePtr();
    if (!r || r->ulKind != SND_E_RES_RANDOM || !ulElementCount(r)) return _tduRefRes::NullRef();  // empty: silence
    if (!r->aulKindWords[SND_C_RNDW_SHUFFLE]) return tdPickWeighted(r);
    // A finished cycle is reopened ahead of the draw. The flags and REMAINING are reset together
    // because the shuffle's rank is valid only while REMAINING equals the number of clear flags.
    if (r->aulKindWords[SND_C_RNDW_RESET_CYCLE]) {
        for (uint32_t i = 0; i < ulElementCount(r); ++i) vStoreBE32(pucElement(r, i) + kPlayed, 0);
        r->aulKindWords[SND_C_RNDW_RESET_CYCLE] = 0;
        r->aulKindWords[SND_C_RNDW_REMAINING] = ulElementCount(r);
    }
    return fn_GetShuffleElement(r);
}

// Nothing is written to the resource, so unlike the random's pick this one can be repeated at each
// update.
_tduRefRes SND_fn_tdGetEffectiveResourceSwitch(_tduRefRes hRes, const _SoundParam* sp) {
    const _tdstBlockResourceMem* r = hRes.GetNativePtr();
    if (!r) return _tduRefRes::NullRef();
    const uint32_t ulParam = r->aulKindWords[SND_C_SWTW_PARAM];
    // When several elements carry the same value, the first in the table wins.
    const auto find = [r](int32_t lValue) {
        for (uint32_t i = 0; i < ulElementCount(r); ++i)
            if (lElementWord(r, i, kValue) == lValue) return SND_fn_hGetContainerElement(r, i);
        return _tduRefRes::NullRef();
    };
    // A parameter past the request's values (entry 31, the theme's starting part, is the last) has
    // no value: no element matches it, the default may.
    const _tduRefRes hFound = ulParam < SND_C_NB_SWITCH_VALUES ? find(sp->alSwitchValue[ulParam]) : _tduRefRes::NullRef();
    // -1 in the default word means no default. With element values 2 and 5 and default 2, a
    // request value of 7 finds nothing and falls back to the element for 2.
    if (!hFound.IsNull() || lKindWord(r, SND_C_SWTW_DEFAULT) == -1) return hFound;
    return find(lKindWord(r, SND_C_SWTW_DEFAULT));
}

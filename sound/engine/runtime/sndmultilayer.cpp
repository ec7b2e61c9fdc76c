// The multilayer player: every layer on its own voice, its volume, pitch and pan following the
// game's multilayer parameters through piecewise-linear graphs, silenced (-96 dB, still playing)
// while its activation flag is off.
#include <cmath>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndvolume.h"
#include "sound/engine/runtime/sndcontainer_inl.h"
#include "sound/engine/runtime/sndplay.h"
#include "sound/engine/runtime/sndsoundparam.h"

namespace {

// Layer: reference, graph count, graph table offset, activation flag index (-1 always active),
// inverted. Graph: effect type, parameter id, coordinate count, coordinate table offset.
constexpr uint32_t kGraphCount = 4, kGraphTable = 8, kFlagIndex = 12, kInverted = 16;
constexpr uint32_t kEffectType = 0, kParamId = 4, kCoordCount = 8, kCoordTable = 12;
enum : int32_t { kVolume = 0, kPitch = 1, kPan = 2 };
// The lowest pitch ratio a graph may give, and the pan range.
constexpr SndReal kMinPitch = static_cast<SndReal>(0.008 * 65536.0);
constexpr int32_t kMaxPan = 128;

// One playing multilayer. Its address is the voice handle, and slot i belongs to element i of the
// resource. vStopAll frees it, so the handle is dead after vStop and once bSetParam or
// bTestIsPlaying has returned false.
struct tdstMultiLayerVoice {
    intptr_t ahLayer[SND_C_ML_MAX_LAYERS];  // -1: no voice (no resource, or ended)
    _tduRefRes tdResource;
    int32_t lPriority;
};

struct tdstCoord {
    float x, y;
};

// Each coordinate is two big-endian floats, x then y: coordinate 2 lies at bytes 16 and 20.
tdstCoord stCoord(const uint8_t* pucTable, uint32_t i) {
    return {SND_fReadBE32(pucTable + i * SND_C_ML_COORD_SIZE), SND_fReadBE32(pucTable + i * SND_C_ML_COORD_SIZE + 4)};
}

// Limits x to the range between the first and last coordinate, which relies on the table being
// sorted by rising x. A NaN fails both comparisons and passes through unchanged; the search in
// fn_bModifyMultiLayerParams catches it.
void vClampInRange(const uint8_t* pucCoords, uint32_t ulCount, float& x) {
    if (!ulCount) return;
    const float fFirst = stCoord(pucCoords, 0).x, fLast = stCoord(pucCoords, ulCount - 1).x;
    if (x < fFirst) {
        SND_fn_vDisplayErrorEx(
            29,
            "MULTILAYER : The parameter value you try to send is lower than the minimum range value set in the multilayer.\n"
            "The sound designer should lower the minimum range in sound editor or a programmer should fix the bug in the "
            "game.\n(Note : the current param value will be set to the minimum range value to prevent a crash)");
        x = fFirst;
    } else if (x > fLast) {
        SND_fn_vDisplayErrorEx(
            29,
            "MULTILAYER : The parameter value you try to send is higher than the maximum range value set in the multilayer.\n"
            "The sound designer should higher the maximum range in sound editor or a programmer should fix the bug in the "
            "game.\n(Note : the current param value will be set to the maximum range value to prevent a crash)");
        x = fLast;
    }
}

const uint8_t* pucLayer(const _tdstBlockResourceMem* r, uint32_t i) { return pucElement(r, i); }

// Stops the layers that still have a voice and frees the record, so callers must not touch v
// afterwards.
void vStopAll(tdstMultiLayerVoice* v) {
    for (intptr_t h : v->ahLayer)
        if (h != SND_C_NO_VOICE_SND) SND_fn_vStopSnd(h);
    ZorvExt::Memory::Delete(v);
}

bool bActive(const uint8_t* pucL, const _MultiLayerParam* ml) {
    return fn_bActivatedLayer(SND_lReadBE32(pucL + kFlagIndex), SND_lReadBE32(pucL + kInverted), ml);
}

tdstMultiLayerVoice* pML(void* h) { return static_cast<tdstMultiLayerVoice*>(h); }

// Asks the resource again on each call. If the reference no longer leads to a multilayer the count
// is 0, so the loops read no data, and bSetParam then finds no living layer and ends the voice.
uint32_t ulLayers(const tdstMultiLayerVoice* v) {
    const _tdstBlockResourceMem* r = v->tdResource.GetNativePtr();
    return r && r->ulKind == SND_E_RES_MULTILAYER ? ulElementCount(r) : 0;
}

intptr_t lPlay(int32_t, _tduRefRes hRes, _SoundParam* sp, int32_t lPriority, int32_t lArg2, const _MultiLayerParam* ml,
               const ZORVFXCHAININFO& fx) {
    const _tdstBlockResourceMem* r = hRes.GetNativePtr();
    // A voice has 16 layer slots, so a resource with more layers is refused before anything is
    // allocated.
    if (!r || r->ulKind != SND_E_RES_MULTILAYER || ulElementCount(r) > SND_C_ML_MAX_LAYERS) return -1;
    if (!ulElementCount(r)) {
        SND_fn_vDisplayErrorEx(30, "\nMULTILAYER : Trying to play a MultiLayer with no layer.\n)");
        return -1;
    }
    tdstMultiLayerVoice* v = ZorvExt::Memory::New<tdstMultiLayerVoice>();
    if (!v) {
        SND_fn_vDisplayErrorEx(10, "\nMULTILAYER: Cannot allocate memory for multilayer.\n");
        return -1;
    }
    // The slots are emptied before any layer starts, so that vStopAll after an early failure stops
    // only the voices that were really started.
    for (intptr_t& h : v->ahLayer) h = SND_C_NO_VOICE_SND;
    v->tdResource = hRes;
    v->lPriority = lPriority;
    for (uint32_t i = 0; i < ulElementCount(r); ++i) {
        const _tduRefRes hLayer = SND_fn_hGetContainerElement(r, i);
        // A layer without a resource leaves its slot empty and does not make the play fail.
        if (hLayer.IsNull()) continue;
        // Each layer works on its own copy, so one layer's graphs do not leak into the next.
        _SoundParam st = *sp;
        // An inactive layer is started all the same, at the minimum volume and without its graphs,
        // so a later bSetParam can make it audible without starting it anew.
        if (!bActive(pucLayer(r, i), ml)) {
            st.rVolume = SND_C_VOLUME_MIN_DB;
        } else if (!fn_bModifyMultiLayerParams(r, i, &st, ml)) {
            vStopAll(v);
            return -1;
        }
        v->ahLayer[i] = SND_fn_lPlaySnd(hLayer, -1, &st, lPriority, lArg2, ml, fx);
        // If one layer cannot start, the layers already started are stopped and the whole play
        // fails.
        if (v->ahLayer[i] == SND_C_NO_VOICE_SND) {
            vStopAll(v);
            return -1;
        }
    }
    return reinterpret_cast<intptr_t>(v);
}

// Works out each layer afresh from the request's parameters, not from its last result, so graph
// volumes and pitches do not pile up from call to call. A layer that refuses the parameters loses
// its slot; when none accepts them the voice is freed and false returned.
bool bSetParam(void* h, _SoundParam* sp, const _MultiLayerParam* ml, const ZORVFXCHAININFO& fx) {
    tdstMultiLayerVoice* v = pML(h);
    const _tdstBlockResourceMem* r = v->tdResource.GetNativePtr();
    bool bAny = false;
    for (uint32_t i = 0; i < ulLayers(v); ++i) {
        if (v->ahLayer[i] == SND_C_NO_VOICE_SND) continue;
        _SoundParam st = *sp;
        if (!bActive(pucLayer(r, i), ml))
            st.rVolume = SND_C_VOLUME_MIN_DB;
        else if (!fn_bModifyMultiLayerParams(r, i, &st, ml))
            st = *sp;  // the layer plays with the request's parameters as they came
        if (SND_fn_bSetParamSnd(v->ahLayer[i], &st, ml, fx))
            bAny = true;
        else
            v->ahLayer[i] = SND_C_NO_VOICE_SND;
    }
    if (bAny) return true;
    vStopAll(v);
    return false;
}

// Stops at the first layer still playing; ended layers met before it are forgotten, and later ones
// are not tested in this call. When none plays the voice is freed.
bool bTestIsPlaying(void* h, const CWaveMarkerParams& wm) {
    tdstMultiLayerVoice* v = pML(h);
    for (intptr_t& hLayer : v->ahLayer) {
        if (hLayer == SND_C_NO_VOICE_SND) continue;
        if (SND_fn_bTestIsPlayingSnd(hLayer, wm)) return true;
        hLayer = SND_C_NO_VOICE_SND;
    }
    vStopAll(v);
    return false;
}

// Asks the living layers in turn and gives up at the first that fails. With no living layer the
// result is true.
bool bWaveMarkers(void* h, const CWaveMarkerParams& wm) {
    for (intptr_t hLayer : pML(h)->ahLayer)
        if (hLayer != SND_C_NO_VOICE_SND && !SND_fn_vGetWaveMarkerOccurenceListSnd(hLayer, wm)) return false;
    return true;
}

void vStop(void* h) {
    if (h) vStopAll(pML(h));
}
void vPause(void* h) {
    for (intptr_t hLayer : pML(h)->ahLayer)
        if (hLayer != SND_C_NO_VOICE_SND) SND_fn_vPauseSnd(hLayer);
}
void vResume(void* h) {
    for (intptr_t hLayer : pML(h)->ahLayer)
        if (hLayer != SND_C_NO_VOICE_SND) SND_fn_vResumeSnd(hLayer);
}

// Several layers have no common position, so only a multilayer of exactly one living layer reports
// one; otherwise the answer is -1.
float fGetPos(void* h) {
    tdstMultiLayerVoice* v = pML(h);
    return ulLayers(v) == 1 && v->ahLayer[0] != SND_C_NO_VOICE_SND ? SND_fn_fGetPosSnd(v->ahLayer[0]) : -1.0f;
}

float fGetLength(_tduRefRes hRes) {
    const _tdstBlockResourceMem* r = hRes.GetNativePtr();
    return r && ulElementCount(r) == 1 ? SND_fn_fGetLengthSnd(SND_fn_hGetContainerElement(r, 0)) : -1.0f;
}

}  // namespace

const SND_tdstContainerRow g_stMultiLayerRow = {lPlay, bSetParam, bTestIsPlaying, bWaveMarkers, vStop,
                                                vPause, vResume, fGetPos, fGetLength};

bool fn_bActivatedLayer(int32_t lFlagIndex, int32_t bInverted, const _MultiLayerParam* ml) {
    // Index -1 or missing parameters mean active, and the inverted word does not change that.
    if (lFlagIndex == -1 || !ml) return true;
    // An index outside 0 to 31 reads as a flag that is off, which also keeps the shift valid. With
    // flags 0b100, index 2 is active, or inactive when inverted.
    const bool s = lFlagIndex >= 0 && lFlagIndex < 32 && ((ml->ulActivationFlags >> lFlagIndex) & 1u);
    return bInverted ? !s : s;
}

float Multilayer_Interpolate(float x0, float y0, float x1, float y1, float x) {
    const float dy = y1 - y0, dx = x1 - x0;
    // A nearly flat or nearly vertical segment gives its left value, which avoids dividing by a
    // width close to zero. Otherwise, between (0, -10) and (10, 0), x = 5 gives slope 1 and the
    // result -5.
    if (std::fabs(dy) < 0.001f || std::fabs(dx) < 0.001f) return y0;
    const float slope = dy / dx;
    return y0 - slope * x0 + slope * x;
}

// Applies the layer's graphs in order: volumes add up, pitches multiply, and a later pan replaces
// an earlier one. On false the parameters may already be partly changed, so callers pass a copy
// and discard it or restore it.
bool fn_bModifyMultiLayerParams(const _tdstBlockResourceMem* r, uint32_t ulLayer, _SoundParam* sp,
                                const _MultiLayerParam* ml) {
    const uint8_t* pucL = pucLayer(r, ulLayer);
    if (!pucL) return false;
    const uint32_t ulGraphs = SND_ulReadBE32(pucL + kGraphCount);
    for (uint32_t g = 0; g < ulGraphs; ++g) {
        const uint8_t* pucG = r->pucData + SND_ulReadBE32(pucL + kGraphTable) + g * SND_C_ML_GRAPH_SIZE;
        // Missing parameters are an error only for a layer that has graphs; one without succeeds.
        if (!ml) return false;
        const uint32_t ulParam = SND_ulReadBE32(pucG + kParamId);
        if (ulParam >= 32) {
            SND_fn_vDisplayError(29, "fn_bModifyMultiLayerParams: Probleme with multilayer, Parameter id is to big");
            return false;
        }
        const uint32_t ulCoords = SND_ulReadBE32(pucG + kCoordCount);
        if (ulCoords < 2) {
            SND_fn_vDisplayError(30, "fn_bModifyMultiLayerParams: Number of coordinate should be 2 or greater");
            return false;
        }
        const uint8_t* pucC = r->pucData + SND_ulReadBE32(pucG + kCoordTable);
        float x = ml->afParam[ulParam];
        vClampInRange(pucC, ulCoords, x);
        // Finds the first coordinate whose x is not below the value: with x at 0, 10 and 20, a
        // value of 15 stops at index 2 and uses the segment from 10 to 20. After the clamp only a
        // NaN can run past the end.
        uint32_t i = 0;
        while (i < ulCoords && x > stCoord(pucC, i).x) ++i;
        if (i == ulCoords) return false;  // not a number
        // At index 0 the clamped value equals the first x, so the point serves as its own
        // predecessor and its y is taken directly.
        const tdstCoord c = stCoord(pucC, i), p = i ? stCoord(pucC, i - 1) : c;
        // An exact hit takes the coordinate's own y. Interpolating would give the left value
        // instead on a segment narrower than 0.001.
        const float y = x == c.x || p.y == c.y ? c.y : Multilayer_Interpolate(p.x, p.y, c.x, c.y, x);
        if (std::isnan(y)) {
            SND_fn_vDisplayError(30, "fn_bModifyMultiLayerParams: A graph's value is not a number");
            return false;
        }
        switch (SND_lReadBE32(pucG + kEffectType)) {
            case kVolume: {
                // Beyond 2^40 (2^24 dB) the sum is clamped either way.
                const float fy = std::fmin(std::fmax(y * 65536.0f, -0x1p40f), 0x1p40f);
                // The graph gives decibels, scaled by 65536 like the volume: -6 adds -393216. The
                // sum is made in 64 bits so that it can be clamped before it is narrowed.
                const int64_t ll = static_cast<int64_t>(sp->rVolume) + static_cast<int64_t>(fy);
                sp->rVolume = ll < SND_C_VOLUME_MIN_DB ? SND_C_VOLUME_MIN_DB : ll > INT32_MAX ? INT32_MAX : static_cast<SndReal>(ll);
                break;
            }
            case kPitch: {
                const float fy = y * 65536.0f;
                // As a float the upper bound is 2^31, so each value too large for the cast is
                // caught. A ratio of 1.5 becomes 98304; zero or less becomes 0 and is then raised
                // to the minimum pitch.
                const SndReal rY = fy >= 2147483647.0f ? INT32_MAX : fy <= 0.0f ? 0 : static_cast<SndReal>(fy);
                sp->rPitch = SND_fn_rMulRealRealSnd(sp->rPitch, rY);
                if (sp->rPitch < kMinPitch) sp->rPitch = kMinPitch;
                break;
            }
            case kPan: {
                // The fraction is cut off: 64.7 gives 64, while -3 gives 0 and 200 gives 128.
                const int32_t lPan = y <= 0.0f ? 0 : y >= static_cast<float>(kMaxPan) ? kMaxPan : static_cast<int32_t>(y);
                sp->ucPan = static_cast<uint8_t>(lPan);
                sp->ulFlags |= SND_C_PARAM_FLAG_NO_POSITION;
                break;
            }
            // An unknown effect type fails the whole layer, even if earlier graphs were applied.
            default: return false;
        }
    }
    return true;
}

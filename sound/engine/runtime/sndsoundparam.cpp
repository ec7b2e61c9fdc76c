/*
 * Fills the parameter record of a sound request in two stages run by SND_fn_bComputeSoundParam.
 * The object stage asks the type's callbacks for position, speed, roll-off and microphone link;
 * the event stage adds volumes, pitch, pan, switch values and occlusion. The order is fixed,
 * because the first stage resets the flags, volume and switch mark that the second builds on. A
 * request that is not dynamic gets its volume changes alone. Multilayer values go to a global
 * instead of the record. The accessors at the end derive detune, fade and channel from an event.
 */
#include "sound/engine/runtime/sndsoundparam.h"

#include <cstdio>
#include <cstring>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndvolume.h"
#include "sound/engine/runtime/snd3d.h"
#include "sound/engine/runtime/sndasso.h"
#include "sound/engine/runtime/sndtype.h"
#include "sound/engine/runtime/sndvolumeline.h"

// One instance serves all requests, and GetMultiLayerParam overwrites it. An event without
// multilayer masks leaves it alone, so it then still holds an earlier request's values.
_MultiLayerParam gs_stMLParam;

namespace {

constexpr uint32_t kBit0 = SND_C_PARAM_FLAG_NO_POSITION;
constexpr uint32_t kBit1 = SND_C_PARAM_FLAG_NO_DOPPLER;
constexpr uint32_t kBit2 = SND_C_PARAM_FLAG_OWN_ROLLOFF;

SndReal R(const _SND_tdstBlockEvent* e, uint32_t i) { return static_cast<SndReal>(e->aulWords[i]); }
// Event words hold either fixed-point reals, read by R, or float bits, read here by copying; the
// wrong reader gives a meaningless number.
float F(const _SND_tdstBlockEvent* e, uint32_t i) {
    float f;
    std::memcpy(&f, &e->aulWords[i], 4);
    return f;
}
bool bIsExtra(uint32_t t) {
    return t == SND_E_EVT_EXTRA_PITCH || t == SND_E_EVT_EXTRA_VOLUME || t == SND_E_EVT_EXTRA_PAN || t == SND_E_EVT_EXTRA_ALL;
}
bool bPlays(uint32_t t) { return t == SND_E_EVT_PLAY || bIsExtra(t); }

// Sum of two volumes, at least -96 dB (without wrapping).
SndReal rAddVolume(SndReal a, SndReal b) {
    // The sum is made in 64 bits and then clamped: -60 dB and -60 dB give -96 dB, not -120.
    const int64_t ll = static_cast<int64_t>(a) + b;
    return ll < SND_C_VOLUME_MIN_DB ? SND_C_VOLUME_MIN_DB : ll > INT32_MAX ? INT32_MAX : static_cast<SndReal>(ll);
}

void vReportUnknownType(void* hType) {
    char sz[80];
    std::snprintf(sz, sizeof(sz), "Sound object type %lu was never registered.",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hType)));
    SND_fn_vDisplayError(8, sz);
}

// Null for a type that is not registered, which callers must test before using a callback.
CTypeObjectInfos* pType(void* hType) {
    SND_tdTypeEntry* p = SND_fn_pFindSoundObjectType(hType);
    return p ? &p->second : nullptr;
}

}  // namespace

// Takes r as distances along the axes i, j and k and adds the origin o. With o = (10, 0, 0), r =
// (2, 0, 0) and i = (0, 1, 0), out is (10, 2, 0). out must not be r, since out->x is written
// before r->x is read again.
void fn_vComputeRelToAbsCoord(const _SND_tdstVectorFloat* o, const _SND_tdstVectorFloat* r, const _SND_tdstVectorFloat* i,
                              const _SND_tdstVectorFloat* j, const _SND_tdstVectorFloat* k, _SND_tdstVectorFloat* out) {
    out->x = o->x + r->x * i->x + r->y * j->x + r->z * k->x;
    out->y = o->y + r->x * i->y + r->y * j->y + r->z * k->y;
    out->z = o->z + r->x * i->z + r->y * j->z + r->z * k->z;
}

// ---- Object stage

void GetObjectParam(int32_t lChannel, void* pObject, void* hType, _SoundParam* sp, int32_t bDynamic) {
    // A request that is not dynamic leaves the record as the caller filled it, rVolume included,
    // and the event stage adds to that volume.
    if (!bDynamic) return;
    CTypeObjectInfos* t = pType(hType);
    if (!t) {
        vReportUnknownType(hType);
        return;
    }
    const _SND_tdstAllRetSoundObject& cb = t->m_stRetSoundObject;
    // Cleared first because everything after it, in both stages, ORs its flags in.
    sp->ulFlags = 0;
    if (lChannel == -1) {
        if (cb.pfnRetMultitrack3DPos) {
            cb.pfnRetMultitrack3DPos(pObject, &sp->stMultitrack3DPos);
            // The count comes from a callback and is cut to the table's size, so that a reader
            // looping over it stays inside.
            if (sp->stMultitrack3DPos.ulCount > SND_C_NB_TRACK_ENTRIES) sp->stMultitrack3DPos.ulCount = SND_C_NB_TRACK_ENTRIES;
            sp->ulFlags |= kBit1;
        }
        // Without an object there is no position to ask for: the sound is centred (64 on the 0 to
        // 128 pan scale), with position and Doppler switched off.
        if (pObject == SND_C_NO_OBJECT) {
            sp->ucPan = 64;
            sp->ulFlags |= kBit0 | kBit1;
            sp->stPosition = sp->stSpeed = {0.0f, 0.0f, 0.0f};
        } else {
            cb.pfnRetPos(pObject, &sp->stPosition);
            cb.pfnRetSpeed(pObject, &sp->stSpeed);
            sp->ucPan = 64;
        }
    } else {
        const _SND_tdstAllRetSoundChannel& ch = t->m_stRetSoundChannel;
        // An absolute channel answers directly in world coordinates. Otherwise its position and
        // speed are given in the object's axes and are turned and added to the object's own.
        if (ch.bChannelAbsolute) {
            ch.pfnRetChannelPos(pObject, lChannel, &sp->stPosition);
            ch.pfnRetChannelSpeed(pObject, lChannel, &sp->stSpeed);
        } else {
            _SND_tdstVectorFloat i, j, k, pos, speed, chPos, chSpeed;
            cb.pfnRetVectorI(pObject, &i);
            cb.pfnRetVectorJ(pObject, &j);
            cb.pfnRetVectorK(pObject, &k);
            cb.pfnRetPos(pObject, &pos);
            cb.pfnRetSpeed(pObject, &speed);
            ch.pfnRetChannelPos(pObject, lChannel, &chPos);
            ch.pfnRetChannelSpeed(pObject, lChannel, &chSpeed);
            fn_vComputeRelToAbsCoord(&pos, &chPos, &i, &j, &k, &sp->stPosition);
            fn_vComputeRelToAbsCoord(&speed, &chSpeed, &i, &j, &k, &sp->stSpeed);
        }
        sp->ucPan = 64;
    }
    GetDynamicRollOff(pObject, hType, sp);
    // Marks the switch values as not yet read, so that GetEventParam reads them for this
    // computation.
    sp->bSwitchValuesRead = 0;
    // The record has room for one link: the first microphone's, by the mixing side's handle that
    // the conversion looks up.
    if (MICRO_DESCRIPTION_* m = SND_fn_pGetFirstSoundMicro()) {
        sp->stMicroLink.hMicro = m->hMicroSxd;
        // A sound without an object is linked without asking the callback. With no microphone at
        // all, the link fields keep their former content.
        sp->stMicroLink.bLinked = pObject == SND_C_NO_OBJECT ? 1 : cb.pfnRetMicroLink(pObject, m->hMicroSxd);
    }
    // 0 dB is the base to which the event stage adds its volumes.
    sp->rVolume = 0;
}

// Two independent sources: a table by track, then one roll-off for the whole sound. Either sets
// the own roll-off flag, and what a callback does not supply stays at its default.
// GetStaticRolloff runs later and may replace the whole-sound values.
void GetDynamicRollOff(void* pObject, void* hType, _SoundParam* sp) {
    sp->ulFlags &= ~kBit2;
    sp->stTrackRollOff.ulCount = 0;
    // Unused entries carry the identifier 0xFFFFFFFF, so no values from an earlier computation
    // remain in them.
    for (auto& e : sp->stTrackRollOff.a_stTracks) e = {0xFFFFFFFF, {-1.0f, -1.0f, -1.0f, -1.0f}};
    SND_tdTypeEntry* t = SND_fn_pFindSoundObjectType(hType);
    if (t && t->second.m_pfnRetTrackRollOff) {
        SND_tdstTrackRollOffs st = {};
        if (t->second.m_pfnRetTrackRollOff(pObject, &st, t)) {
            sp->stTrackRollOff.ulCount = st.ulCount > SND_C_NB_TRACK_ENTRIES ? SND_C_NB_TRACK_ENTRIES : st.ulCount;
            for (uint32_t i = 0; i < sp->stTrackRollOff.ulCount; ++i) {
                sp->stTrackRollOff.a_stTracks[i].ulTrackId = st.a_stTracks[i].ulTrackId;
                ConvertPublicToPrivateRollOffParam(st.a_stTracks[i].stRollOff, sp->stTrackRollOff.a_stTracks[i].stRollOff);
            }
            sp->ulFlags |= kBit2;
        }
    }
    sp->stRollOff = {SND_C_ROLLOFF_DEFAULT, SND_C_ROLLOFF_DEFAULT, SND_C_ROLLOFF_DEFAULT, SND_C_ROLLOFF_DEFAULT};
    _SND_tdstRollOffParam st;
    // st is uninitialised and is read only after the callback has answered true. A sound without
    // an object skips this callback, though not the track one.
    if (pObject != SND_C_NO_OBJECT && t && t->second.m_pfnRetDynamicRollOff && t->second.m_pfnRetDynamicRollOff(pObject, &st, t)) {
        ConvertPublicToPrivateRollOffParam(st, sp->stRollOff);
        sp->ulFlags |= kBit2;
    }
}

// ---- Event stage

void GetEventStaticRolloffParams(const _SND_tdstBlockEvent* e, _RollOffParam* out) {
    const uint32_t t = e->GetType();
    // Offset 0 stands for an event type that carries no roll-off.
    const uint32_t w = t == SND_E_EVT_PLAY ? uint32_t{SND_C_EVTW_PLAY_ROLLOFF} : bIsExtra(t) ? uint32_t{SND_C_EVTW_EXTRA_ROLLOFF} : 0u;
    if (!w) {
        *out = {SND_C_ROLLOFF_DEFAULT, SND_C_ROLLOFF_DEFAULT, SND_C_ROLLOFF_DEFAULT, SND_C_ROLLOFF_DEFAULT};
        return;
    }
    *out = {F(e, w), F(e, w + 1), F(e, w + 2), F(e, w + 3)};
}

void GetStaticRolloff(const _SND_tdstBlockEvent* e, _SoundParam* sp) {
    _RollOffParam st;
    GetEventStaticRolloffParams(e, &st);
    // Four defaults mean that the event has no roll-off and the object's stays. A single other
    // value replaces all four, so the remaining defaults also overwrite what the object gave.
    if (st.fDistSatur == SND_C_ROLLOFF_DEFAULT && st.fDistBackGround == SND_C_ROLLOFF_DEFAULT &&
        st.fDistTransitLinear == SND_C_ROLLOFF_DEFAULT && st.fDistInaudible == SND_C_ROLLOFF_DEFAULT)
        return;
    sp->stRollOff = st;
    sp->ulFlags |= kBit2;
}

namespace {

// The extra coefficients of types 5, 6, 7 and 9.
void vExtraCoefs(ASSOCIATION_DESCRIPTION_* a, CTypeObjectInfos& t, _SoundParam* sp) {
    const _SND_tdstBlockEvent* e = a->pEvent;
    const uint32_t ty = e->GetType();
    // In an Extra All event each input has one word with A and B packed together, and a zero word
    // switches that input off. The single-input types use two full words instead.
    const bool bPitch = ty == SND_E_EVT_EXTRA_PITCH || (ty == SND_E_EVT_EXTRA_ALL && e->Word(SND_C_EVTW_EXTRA_COEF) != 0);
    const bool bVolume = ty == SND_E_EVT_EXTRA_VOLUME || (ty == SND_E_EVT_EXTRA_ALL && e->Word(SND_C_EVTW_EXTRA_COEF + 1) != 0);
    const bool bPan = ty == SND_E_EVT_EXTRA_PAN || (ty == SND_E_EVT_EXTRA_ALL && e->Word(SND_C_EVTW_EXTRA_COEF + 2) != 0);
    if (!bPitch && !bVolume && !bPan) return;
    float fPitch = 0.0f, fPan = 0.0f, fVolume = 0.0f;
    // A null pointer tells the callback that the input is not wanted.
    t.m_stRetSoundObject.pfnRetExtraCoef(a->pObject, a->hEvent, bPitch ? &fPitch : nullptr, bPan ? &fPan : nullptr,
                                         bVolume ? &fVolume : nullptr);
    // y = A x + B; word: the pair of a type 9 input.
    auto y = [&](float f, uint32_t ulWord) {
        SndReal rA, rB;
        if (ty == SND_E_EVT_EXTRA_ALL) {
            SND_fn_vSndRealTwinToSndReal(static_cast<int32_t>(e->Word(ulWord)), &rA, &rB);
        } else {
            rA = R(e, SND_C_EVTW_EXTRA_COEF);
            rB = R(e, SND_C_EVTW_EXTRA_COEF + 1);
        }
        const SndReal x = SND_fn_rFloatToRealSnd(f * 65536.0f);
        // Added as unsigned so that an overflow wraps instead of being undefined.
        return static_cast<SndReal>(static_cast<uint32_t>(SND_fn_rMulRealRealSnd(rA, x)) + static_cast<uint32_t>(rB));
    };
    if (bPitch) {
        // Multiplies the pitch already set from the detune, so GetEventParam must assign rPitch
        // before calling this function.
        sp->rPitch = SND_fn_rMulRealRealSnd(y(fPitch, SND_C_EVTW_EXTRA_COEF), sp->rPitch);
        if (sp->rPitch <= 0) {
            SND_fn_vDisplayError(8,
                                 "The resulting pitch of the Extra_Pitch event callback was below 0. Verify Coefficient A "
                                 "and B of the Extra Pitch (or Extra All) event");
            // The fallback is the neutral pitch, without the detune.
            sp->rPitch = SND_C_REAL_ONE;
        }
    }
    if (bVolume) {
        const SndReal r = y(fVolume, SND_C_EVTW_EXTRA_COEF + 1);
        // The input can only attenuate. -6 dB on -10 dB gives -16 dB, +3 dB leaves -10 dB
        // unchanged, and a result under the minimum sets the minimum outright.
        if (r < SND_C_VOLUME_MIN_DB)
            sp->rVolume = SND_C_VOLUME_MIN_DB;
        else if (r <= 0)
            sp->rVolume = rAddVolume(sp->rVolume, r);
    }
    if (bPan) {
        // The shift keeps the integer part: A = 64.0, B = 64.0 and x = 0.5 give 96. The flag below
        // then turns positioning off, as the pan is now given explicitly.
        const int32_t p = y(fPan, SND_C_EVTW_EXTRA_COEF + 2) >> 16;
        sp->ucPan = static_cast<uint8_t>(p < 0 ? 0 : p > 128 ? 128 : p);
        sp->ulFlags |= kBit0;
    }
}

}  // namespace

void GetEventParam(ASSOCIATION_DESCRIPTION_* a, _SoundParam* sp, int32_t bDynamic) {
    CTypeObjectInfos* t = pType(a->pType);
    if (!t) {
        vReportUnknownType(a->pType);
        return;
    }
    const _SND_tdstBlockEvent* e = a->pEvent;
    // The volume line and the three volume changes come before the dynamic test, so they also
    // reach requests that are not dynamic.
    if (t->m_hVolumeLine) sp->rVolume = rAddVolume(sp->rVolume, SND_fn_rGetSoundVolumeLineVolume(t->m_hVolumeLine));
    SndReal rType, rObject, rRequest;
    SND_fn_vGetVolumeChanges(a, &rType, &rObject, &rRequest);
    // Summed in 64 bits because three 32-bit values can exceed the range before rAddVolume clamps
    // the result.
    const int64_t llChanges = static_cast<int64_t>(rType) + rObject + rRequest;
    if (rType || rObject || rRequest)
        sp->rVolume = rAddVolume(sp->rVolume, llChanges < INT32_MIN ? INT32_MIN : static_cast<SndReal>(llChanges));
    if (!bDynamic) return;
    GetStaticRolloff(e, sp);
    if (!e->Word(SND_C_EVTW_DOPPLER)) sp->ulFlags |= kBit1;
    if (!e->Word(SND_C_EVTW_POSITIONAL)) sp->ulFlags |= kBit0;
    // Assigned, not multiplied, so each computation starts again from the request's detune: 0.5
    // with an event pitch of 2.0 gives 1.0.
    sp->rPitch = a->rDetune;
    if (e->GetType() == SND_E_EVT_PLAY && R(e, SND_C_EVTW_PLAY_PITCH) != SND_C_REAL_ONE)
        sp->rPitch = SND_fn_rMulRealRealSnd(R(e, SND_C_EVTW_PLAY_PITCH), a->rDetune);
    if (bIsExtra(e->GetType())) vExtraCoefs(a, *t, sp);
    if (e->Word(SND_C_EVTW_SWITCH_FLAG) && !sp->bSwitchValuesRead) GetSwitchParam(a, sp);
    // The result lands in gs_stMLParam, not in sp.
    if (e->Word(SND_C_EVTW_ML_PARAM_MASK) || e->Word(SND_C_EVTW_ML_FLAG_MASK)) GetMultiLayerParam(a->pObject, a->pType, e);
    const _SND_tdstAllRetSoundObject& cb = t->m_stRetSoundObject;
    // This callback is optional. Without it, or when it answers false, each entry gets its own
    // index as track identifier and no occlusion or obstruction.
    if (!(cb.pfnRetTrackOccObst && cb.pfnRetTrackOccObst(a->pObject, &sp->stTrackOccObst))) {
        sp->stTrackOccObst.ulCount = SND_C_NB_TRACK_ENTRIES;
        for (uint32_t i = 0; i < SND_C_NB_TRACK_ENTRIES; ++i) {
            sp->stTrackOccObst.a_stTracks[i].ulTrackId = i;
            sp->stTrackOccObst.a_stTracks[i].stOccObst.ulNbEntries = 0;
            sp->stTrackOccObst.a_stTracks[i].stOccObst.fObstruction = 0.0f;
        }
    } else if (sp->stTrackOccObst.ulCount > SND_C_NB_TRACK_ENTRIES) {
        sp->stTrackOccObst.ulCount = SND_C_NB_TRACK_ENTRIES;
    }
    // A false answer may leave the fields unset, so they are cleared here. This callback is called
    // without a null test: a type has to supply it.
    if (!cb.pfnRetOccObst(a->pObject, &sp->stOccObst)) {
        sp->stOccObst.ulNbEntries = 0;
        sp->stOccObst.fObstruction = 0.0f;
    }
}

void GetSwitchParam(ASSOCIATION_DESCRIPTION_* a, _SoundParam* sp) {
    CTypeObjectInfos* t = pType(a->pType);
    if (!t) return;
    uint32_t ulMask;
    // The first read of a request uses the event's starting mask, later ones the per-frame mask,
    // so a value can be read once and then left alone.
    if (!a->bSwitchParamInit) {
        ulMask = a->pEvent->Word(SND_C_EVTW_SWITCH_FIRST_MASK);
        a->bSwitchParamInit = 1;
    } else {
        ulMask = a->pEvent->Word(SND_C_EVTW_SWITCH_FRAME_MASK);
    }
    // Stops before entry 31, the theme's starting part, which is not asked of the object. If the
    // mask selects nothing, bSwitchValuesRead stays 0, and a playing sequence then restores the
    // values it kept.
    for (int32_t i = 0; i < 31; ++i)
        if (fn_bIsUsedParam(i, ulMask)) {
            sp->alSwitchValue[i] = t->m_stRetSoundObject.pfnRetSwitch(a->pObject, i);
            sp->bSwitchValuesRead = 1;
        }
}

void GetMultiLayerParam(void* pObject, void* hType, const _SND_tdstBlockEvent* e) {
    CTypeObjectInfos* t = pType(hType);
    if (!t) return;
    const _SND_tdstAllRetSoundObject& cb = t->m_stRetSoundObject;
    const uint32_t ulParams = e->Word(SND_C_EVTW_ML_PARAM_MASK), ulFlags = e->Word(SND_C_EVTW_ML_FLAG_MASK);
    // Parameters that the mask leaves out are set to 0.0, so none survives from the previous
    // request.
    for (int32_t i = 0; i < 32; ++i)
        gs_stMLParam.afParam[i] = fn_bIsUsedParam(i, ulParams) ? cb.pfnRetMultiLayerParameter(pObject, i) : 0.0f;
    gs_stMLParam.ulActivationFlags = 0;
    for (int32_t i = 0; i < 32; ++i)
        if (fn_bIsUsedParam(i, ulFlags))
            fn_vSetMultiLayerFlag(i, &gs_stMLParam.ulActivationFlags, cb.pfnRetMultiLayerActivationFlag(pObject, i) != 0);
}

int32_t fn_bIsUsedParam(int32_t lIndex, uint32_t ulMask) {
    // The range is tested first because shifting a 32-bit value by 32 or more is undefined. Mask
    // 0x5 selects indexes 0 and 2.
    return lIndex >= 0 && lIndex < 32 && ((ulMask >> lIndex) & 1u) ? 1 : 0;
}

void fn_vSetMultiLayerFlag(int32_t lIndex, uint32_t* pulFlags, int32_t bOn) {
    if (lIndex < 0 || lIndex >= 32) return;
    if (bOn)
        *pulFlags |= 1u << lIndex;
    else
        *pulFlags &= ~(1u << lIndex);
}

// A false answer comes before anything is written to sp, with the error reported.
bool SND_fn_bComputeSoundParam(ASSOCIATION_DESCRIPTION_* a, _SoundParam* sp) {
    if (!IsValidType(a->pType)) {
        vReportUnknownType(a->pType);
        return false;
    }
    if (!a->pEvent || !a->pEvent->IsInitialised()) {
        char sz[64];
        std::snprintf(sz, sizeof(sz), "Sound3D cannot play event 0x%x; event is not loaded.",
                      a->pEvent ? a->pEvent->GetEditorId() : 0u);
        SND_fn_vDisplayError(8, sz);
        return false;
    }
    // Both the request and its event must be dynamic for the callbacks to be asked.
    const int32_t bDynamic = a->bDynamic && a->pEvent->Word(SND_C_EVTW_DYNAMIC) ? 1 : 0;
    sp->lNbMicros = SND_fn_lGetNbSoundMicros();
    sp->ulEventId = a->pEvent->GetEditorId();
    sp->pObject = a->pObject;
    sp->pObjectType = a->pType;
    sp->lRequestId = a->lRequestId;
    GetObjectParam(-1, a->pObject, a->pType, sp, bDynamic);
    GetEventParam(a, sp, bDynamic);
    return true;
}

// ---- Creation accessors

SndReal GetDeTune(const _SND_tdstBlockEvent* e) {
    const uint32_t t = e->GetType();
    SndReal rD = 0;
    if (t == SND_E_EVT_PLAY) rD = R(e, SND_C_EVTW_PLAY_DETUNE);
    if (t == SND_E_EVT_EXTRA_PITCH || t == SND_E_EVT_EXTRA_VOLUME || t == SND_E_EVT_EXTRA_PAN) rD = R(e, SND_C_EVTW_EXTRA_DETUNE);
    if (rD == 0) return SND_C_REAL_ONE;
    // Uniform around 1.0: a detune of 0.1 starts at 0.9 and adds up to 0.2, so the factor lies
    // between 0.9 and 1.1.
    return SND_C_REAL_ONE - rD + SND_fn_rGetRandomSnd(2 * rD);
}

uint32_t GetResHi(const _SND_tdstBlockEvent* e) { return bPlays(e->GetType()) ? e->Word(SND_C_EVTW_REF) : 0; }

SndReal GetFadeDuration(const _SND_tdstBlockEvent* e) {
    switch (e->GetType()) {
        case SND_E_EVT_PLAY: return R(e, SND_C_EVTW_PLAY_FADE_DUR);
        case SND_E_EVT_STOP_AND_GO: return R(e, SND_C_EVTW_STOPGO_FADE_DUR);
        case SND_E_EVT_EXTRA_PITCH:
        case SND_E_EVT_EXTRA_VOLUME:
        case SND_E_EVT_EXTRA_PAN:
        case SND_E_EVT_EXTRA_ALL: return R(e, SND_C_EVTW_EXTRA_FADE_DUR);
        default: return 0;
    }
}

int32_t GetTypeOfFade(const _SND_tdstBlockEvent* e) {
    // Also filters out the event types that have no fade, whose duration is 0, so the default case
    // below is reached by the extra types alone.
    if (GetFadeDuration(e) == 0) return 0;
    switch (e->GetType()) {
        case SND_E_EVT_PLAY: return static_cast<int32_t>(e->Word(SND_C_EVTW_PLAY_FADE_TYPE));
        case SND_E_EVT_STOP_AND_GO: return static_cast<int32_t>(e->Word(SND_C_EVTW_STOPGO_FADE_TYPE));
        default: return static_cast<int32_t>(e->Word(SND_C_EVTW_EXTRA_FADE_TYPE));
    }
}

// Looks for a voice the new sound can share: same object and type, an event with the channel flag,
// and no fade-out running. On the way it raises lChannel to the highest voice met, so after a
// false answer the caller still has a usable result.
bool GetCanalVoiceRecursive(void* pObject, void* hType, ASSOCIATION_DESCRIPTION_* a, int32_t& lChannel) {
    switch (a->eKind) {
        case SND_E_ASSO_STOP_AND_GO:
        case SND_E_ASSO_SWITCH: return a->pChild && GetCanalVoiceRecursive(pObject, hType, a->pChild, lChannel);
        case SND_E_ASSO_MULTI:
            for (ASSOCIATION_DESCRIPTION_* c = a->stChildren.pFirst; c; c = c->pNext)
                if (GetCanalVoiceRecursive(pObject, hType, c, lChannel)) return true;
            return false;
        default: break;
    }
    // A request that is fading out is not shared, but its voice still counts towards the maximum
    // below.
    if (a->pObject == pObject && a->pType == hType && a->pEvent && a->pEvent->Word(SND_C_EVTW_CHANNEL_VOICE) &&
        a->stFadeOut.hTimer == SND_C_INVALID_TIMER) {
        lChannel = a->lVoice;
        return true;
    }
    if (a->lVoice != -1 && a->lVoice > lChannel) lChannel = a->lVoice;
    return false;
}

// -1 when the event asks for no channel, the shared voice when one is found, otherwise one above
// the highest in use. With voices 1 and 4 live and no match the answer is 5; gaps are not reused.
// With none live it is 1.
int32_t GetCanahVoice(void* pObject, void* hType, const _SND_tdstBlockEvent* e) {
    if (!e->Word(SND_C_EVTW_CHANNEL_VOICE)) return -1;
    int32_t lChannel = 0;
    for (ASSOCIATION_DESCRIPTION_* a = SND_Sound3d_PrivateMethods::GetGlobalAssocList().pFirst; a; a = a->pNext)
        if (!a->bDead && GetCanalVoiceRecursive(pObject, hType, a, lChannel)) return lChannel;
    return lChannel + 1;
}

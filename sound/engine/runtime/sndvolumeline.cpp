#include "sound/engine/runtime/sndvolumeline.h"

#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndvolume.h"
#include "sound/engine/runtime/sndasso.h"
#include "sound/engine/runtime/sndplay.h"

SndReal SND_fn_rGetSoundVolumeLineVolume(void*) { return 0; }

void SND_fn_vGetVolumeChanges(const ASSOCIATION_DESCRIPTION_*, SndReal* prType, SndReal* prObject, SndReal* prRequest) {
    *prType = *prObject = *prRequest = 0;
}

void desinit_volume_lines() {}

void ResurectObjectVolumeStructure(void*, void*) {}
void DeleteObjectVolumeStructure(ASSOCIATION_DESCRIPTION_*) {}
void ChangeVolumeForTypeWithFade(void*, SndReal, float, int32_t) {}
void ChangeVolumeForObjectWithFade(void*, void*, SndReal, float, int32_t) {}

void SetLastEventForSoundObjectType(void* pType, const SNDObjectHandle& hEvent) {
    SND_tdTypeEntry* t = SND_fn_pFindSoundObjectType(pType);
    const _SND_tdstBlockEvent* e = hEvent.IsNull() ? nullptr : SNDObjectHandle::EventReference(hEvent).GetNativePtr();
    if (t) t->second.m_ulLastEventEditorId = e ? e->GetEditorId() : 0xFFFFFFFF;
}

void SetVolFadeIn(ASSOCIATION_DESCRIPTION_* a, _SoundParam* sp) {
    SND_tdstAssoFade& f = a->stFadeIn;
    if (f.hTimer == SND_C_INVALID_TIMER) return;
    if (f.bWaitForStart) {
        const float fPos = GetPosAssoPlay(a);
        if (fPos == -1.0f || fPos > 0.0f) {
            SND_fn_vResumeTimer(f.hTimer);
            f.bWaitForStart = 0;
        }
    }
    SndReal rDuration = f.rDuration;
    _SND_tdeFadeType eCurve = static_cast<_SND_tdeFadeType>(f.eFadeType);
    if (rDuration == SND_C_FADE_DEFAULT) {
        rDuration = SND_fn_rGetDefaultEventFadeInDur();
        eCurve = SND_fn_eGetDefaultEventFadeInType();
    }
    const SndReal rElapsed = SND_fn_rGetCurrentTime(f.hTimer) + f.rTimeOffset;
    if (rDuration <= 0 || rElapsed >= rDuration) {
        SND_fn_vDestroyTimer(f.hTimer);
        f.hTimer = SND_C_INVALID_TIMER;
        f.rTimeOffset = 0;
        return;
    }
    const int64_t ll = static_cast<int64_t>(sp->rVolume) +
                       fn_rGetVolFadeAttenuation(SND_fn_rDivRealRealSnd(rElapsed, rDuration), eCurve);
    sp->rVolume = ll < SND_C_VOLUME_MIN_DB ? SND_C_VOLUME_MIN_DB : static_cast<SndReal>(ll);
}

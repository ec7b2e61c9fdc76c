/*
 * Registers sound object types in one map and completes their callback tables, so that callers
 * find a function in nearly every slot. A new type gets the map's size as its handle, a copy of a
 * blank record, the game's callbacks with gaps filled from the defaults, and the default channel
 * table. Lookups by handle go through SND_fn_pFindSoundObjectType. init_object_type has to run on
 * an empty map, or the default type would not get handle 0. Shutdown resets the volume of each
 * type before the records go.
 */
#include "sound/engine/runtime/sndtype.h"

#include "sound/engine/data/sndthread.h"
#include "sound/engine/runtime/sndvolumeline.h"

namespace {

SND_tdTypeMap s_oTypes;  // g_TypeObjectSoundInfosMap

uint32_t ulKey(void* hType) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hType)); }

void vSetVector(_SND_tdstVectorFloat* pstOut, float x, float y, float z) {
    if (pstOut) *pstOut = {x, y, z};
}

}  // namespace

// ---- Defaults

void fn_rRetObjectSoundSndVectorFloatDefault(void*, _SND_tdstVectorFloat* pstOut) { vSetVector(pstOut, 0, 0, 0); }
void fn_vRetObjectSoundExtraCoefDefault(void*, SNDObjectHandle, float* pfPitch, float* pfPan, float* pfVolume) {
    if (pfPitch) *pfPitch = 1.0f;
    if (pfPan) *pfPan = 64.0f;
    if (pfVolume) *pfVolume = 1.0f;
}
int32_t fn_lRetObjectSoundSwitchDefault(void*, int32_t) { return 0; }
float fn_fRetObjectSoundMultiLayerParameterDefault(void*, int32_t) { return 0.0f; }
int32_t fn_bRetObjectSoundMultiLayerActivationFlagDefault(void*, int32_t) { return 0; }
int32_t fn_vRetObjectSoundOccObstDefault(void*, _SND_tdstOccObstParam*) { return 0; }
// The one integer default that answers 1 and not 0.
int32_t fn_bRetObjectSoundMicroLinkDefault(void*, void*) { return 1; }
// With J and K this gives the unit axes, so an object without axis callbacks counts as unrotated.
void fn_vRetObjectSoundVectorIDefault(void*, _SND_tdstVectorFloat* pstOut) { vSetVector(pstOut, 1, 0, 0); }
void fn_vRetObjectSoundVectorJDefault(void*, _SND_tdstVectorFloat* pstOut) { vSetVector(pstOut, 0, 1, 0); }
void fn_vRetObjectSoundVectorKDefault(void*, _SND_tdstVectorFloat* pstOut) { vSetVector(pstOut, 0, 0, 1); }
void fn_rRetChannelSoundSndVectorFloatDefault(void*, int32_t, _SND_tdstVectorFloat* pstOut) {
    vSetVector(pstOut, 0, 0, 0);
}

// Filled by position, so the order must follow the struct. The two null slots stay null unless the
// game supplies them, so code that calls them has to test first.
const _SND_tdstAllRetSoundObject g_astTypeObjectSoundInfosDefault = {
    fn_rRetObjectSoundSndVectorFloatDefault,
    nullptr,
    fn_rRetObjectSoundSndVectorFloatDefault,
    fn_vRetObjectSoundExtraCoefDefault,
    fn_lRetObjectSoundSwitchDefault,
    fn_fRetObjectSoundMultiLayerParameterDefault,
    fn_bRetObjectSoundMultiLayerActivationFlagDefault,
    fn_vRetObjectSoundOccObstDefault,
    nullptr,
    fn_bRetObjectSoundMicroLinkDefault,
    fn_vRetObjectSoundVectorIDefault,
    fn_vRetObjectSoundVectorJDefault,
    fn_vRetObjectSoundVectorKDefault,
};
const _SND_tdstAllRetSoundChannel g_astChannelSoundInfosDefault = {
    fn_rRetChannelSoundSndVectorFloatDefault, fn_rRetChannelSoundSndVectorFloatDefault, nullptr, 1};

// Example: a source with only pfnRetPos set keeps it, takes ten defaults, and leaves
// pfnRetMultitrack3DPos and pfnRetTrackOccObst null.
void fn_vUpdateTypeObjectSoundInfos(_SND_tdstAllRetSoundObject* pstDst, const _SND_tdstAllRetSoundObject* pstSrc) {
    *pstDst = pstSrc ? *pstSrc : g_astTypeObjectSoundInfosDefault;
    const _SND_tdstAllRetSoundObject& d = g_astTypeObjectSoundInfosDefault;
    if (!pstDst->pfnRetPos) pstDst->pfnRetPos = d.pfnRetPos;
    if (!pstDst->pfnRetSpeed) pstDst->pfnRetSpeed = d.pfnRetSpeed;
    if (!pstDst->pfnRetExtraCoef) pstDst->pfnRetExtraCoef = d.pfnRetExtraCoef;
    if (!pstDst->pfnRetSwitch) pstDst->pfnRetSwitch = d.pfnRetSwitch;
    if (!pstDst->pfnRetMultiLayerParameter) pstDst->pfnRetMultiLayerParameter = d.pfnRetMultiLayerParameter;
    if (!pstDst->pfnRetMultiLayerActivationFlag) pstDst->pfnRetMultiLayerActivationFlag = d.pfnRetMultiLayerActivationFlag;
    if (!pstDst->pfnRetOccObst) pstDst->pfnRetOccObst = d.pfnRetOccObst;
    if (!pstDst->pfnRetMicroLink) pstDst->pfnRetMicroLink = d.pfnRetMicroLink;
    if (!pstDst->pfnRetVectorI) pstDst->pfnRetVectorI = d.pfnRetVectorI;
    if (!pstDst->pfnRetVectorJ) pstDst->pfnRetVectorJ = d.pfnRetVectorJ;
    if (!pstDst->pfnRetVectorK) pstDst->pfnRetVectorK = d.pfnRetVectorK;
}

// ---- The record

CTypeObjectInfos::CTypeObjectInfos()
    : m_stRetSoundObject(),
      m_stRetSoundChannel(),
      m_hVolumeLine(nullptr),
      m_pfnRetInfo(nullptr),
      m_pfnRetDynamicRollOff(nullptr),
      m_pfnRetTrackRollOff(nullptr),
      m_pfnRetSpeakerFlags(nullptr),
      m_ulLastEventEditorId(0xFFFFFFFF),
      m_stVolumeChange(),
      m_stObjectVolumes() {
    // The empty initialiser zeroes the handle, but the destructor takes anything other than
    // SND_C_INVALID_TIMER for a live timer.
    m_stVolumeChange.hTimer = SND_C_INVALID_TIMER;
}

// Copies the timer handle without making a new timer, so two records copied with a live one would
// both destroy it. Registration copies only a fresh record, which has none.
CTypeObjectInfos::CTypeObjectInfos(const CTypeObjectInfos& o)
    : m_stRetSoundObject(o.m_stRetSoundObject),
      m_stRetSoundChannel(o.m_stRetSoundChannel),
      m_hVolumeLine(o.m_hVolumeLine),
      m_pfnRetInfo(o.m_pfnRetInfo),
      m_pfnRetDynamicRollOff(o.m_pfnRetDynamicRollOff),
      m_pfnRetTrackRollOff(o.m_pfnRetTrackRollOff),
      m_pfnRetSpeakerFlags(o.m_pfnRetSpeakerFlags),
      m_ulLastEventEditorId(o.m_ulLastEventEditorId),
      m_stVolumeChange(o.m_stVolumeChange),
      m_stObjectVolumes(o.m_stObjectVolumes) {}

CTypeObjectInfos::~CTypeObjectInfos() {
    if (m_stVolumeChange.hTimer != SND_C_INVALID_TIMER) {
        SND_fn_vDestroyTimer(m_stVolumeChange.hTimer);
        m_stVolumeChange.hTimer = SND_C_INVALID_TIMER;
    }
}

// ---- The map

void* SND_fn_hAddSoundObjectType(const _SND_tdstAllRetSoundObject* pstCallbacks, void* hVolumeLine) {
    const CTypeObjectInfos oDefault;
    SND_CApiLockScope oLock;
    // Free as a key because no function here erases a single entry: with 0 and 1 registered, the
    // size is 2. Read under the lock, so that two registrations cannot get the same number.
    const uint32_t ulHandle = static_cast<uint32_t>(s_oTypes.size());
    CTypeObjectInfos& o = s_oTypes.emplace(ulHandle, oDefault).first->second;
    o.m_hVolumeLine = hVolumeLine;
    fn_vUpdateTypeObjectSoundInfos(&o.m_stRetSoundObject, pstCallbacks);
    o.m_stRetSoundChannel = g_astChannelSoundInfosDefault;
    return reinterpret_cast<void*>(static_cast<uintptr_t>(ulHandle));
}

void SND_fn_vSetRetInfoSoundObjectType(void* hType, void (*pfnInfo)(void*, char*, int32_t)) {
    SND_CApiLockScope oLock;
    if (hType == nullptr) return;
    if (SND_tdTypeEntry* p = SND_fn_pFindSoundObjectType(hType)) p->second.m_pfnRetInfo = pfnInfo;
}

int32_t IsValidType(void* hType) { return SND_fn_pFindSoundObjectType(hType) ? 1 : 0; }

// Without the width test, ulKey would cut 0x100000001 down to 1 and the record of type 1 would be
// returned.
SND_tdTypeEntry* SND_fn_pFindSoundObjectType(void* hType) {
    // A handle wider than 32 bits was never given.
    if (reinterpret_cast<uintptr_t>(hType) > 0xFFFFFFFFu) return nullptr;
    // Gives the first key not below the handle, so equality still has to be checked. With 0, 1 and
    // 2 registered, handle 5 reaches end() and the answer is null.
    const auto it = s_oTypes.lower_bound(ulKey(hType));
    return it != s_oTypes.end() && it->first == ulKey(hType) ? &*it : nullptr;
}

SND_tdTypeMap& SND_fn_rGetTypeObjectSoundInfosMap() { return s_oTypes; }

void init_object_type() { SND_fn_hAddSoundObjectType(&g_astTypeObjectSoundInfosDefault, nullptr); }

void SND_fn_vDestroyAllSoundObjectTypes() {
    // Done while the records can still be found by handle; clear then runs the destructors, which
    // destroy any timer still set.
    for (SND_tdTypeEntry& t : s_oTypes) ResetVolumeForObjectType(reinterpret_cast<void*>(static_cast<uintptr_t>(t.first)));
    s_oTypes.clear();
}

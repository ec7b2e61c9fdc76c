/*
 * Holds the sound settings in file-level globals behind plain setter and getter functions. One
 * flag, s_bEngineConfInitialised, governs the engine record: SND_fn_eInitEngineConf clears the
 * record and raises the flag, the guarded setters then store into it, and
 * SND_fn_vDesInitEngineConf lowers the flag again. Default fades, the event-name flag and the
 * allocator hook live outside that record and work whatever the flag says. Locking is left to the
 * callers, except in SND_fn_bIsProjectLocalised.
 */
#include "sound/engine/data/sndconf.h"

#include "sound/engine/data/sndconflists.h"
#include "sound/engine/data/sndthread.h"

namespace {

// A value with the flag telling that a project set it.
template <typename T>
struct TSetValue {
    T value;
    // Usually gates only the value's own getter; the flag of stNumberOfStreams also gates the
    // prefetch length.
    bool bSet;
};

// The engine configuration record; cleared by SND_fn_eInitEngineConf.
struct TEngineConf {
    // Carries no flag of its own, because its getter asks whether stNumberOfStreams was set.
    SndReal rStreamingPrefetchBufferLength;
    TSetValue<uint32_t> stNumberOfStreams;
    TSetValue<int32_t> stReverbEnabled;
    TSetValue<float> stObstructionLFRatio;
    TSetValue<uint32_t> stNumberOfIOPVoices;
    TSetValue<uint32_t> stMaxIOPMemory;
    TSetValue<uint32_t> stMaxNbHWStreams;
    // This field and the other plain ones below are stored through the first SetGuarded overload,
    // which records no set flag.
    uint32_t ulNbPacketsHWStreams;
    int32_t lStereoFrontVolume;
    int32_t lStereoRearVolume;
    uint32_t ulMaxNbAtrac3Voices;
    uint32_t ulMaxNbAtrac3PlusVoices;
    TSetValue<int32_t> stProjectLocalised;
};

// A default fade: its duration and curve.
struct TDefaultFade {
    SndReal rDuration;
    _SND_tdeFadeType eCurve;
};

// Shutdown only lowers this flag and leaves the old values in the record; they are cleared by the
// next initialisation.
bool s_bEngineConfInitialised = false;
TEngineConf s_stEngineConf = {};
// Kept out of TEngineConf so that clearing the record does not reset them. Until a setter runs,
// durations and curves are zero.
TDefaultFade s_stIndexedFadeIn = {}, s_stIndexedFadeOut = {}, s_stFadeOut = {};
TDefaultFade s_stEventFadeIn = {}, s_stEventFadeOut = {}, s_stEventChangeVolume = {};
int32_t s_lEventNameInBinaryMode = 0;
SND_tdfnInitSoundMemoryAllocator s_pfnInitSoundMemoryAllocator = nullptr;

// Stores a value of the record while the store is set up.
template <typename T>
void SetGuarded(T& field, T value) {
    // T is deduced from both arguments, so the value must have exactly the field's type; a
    // mismatch fails to compile instead of converting.
    if (s_bEngineConfInitialised) field = value;
}
// Chosen for flagged fields: the plain overload drops out there, since TSetValue<T> and T cannot
// be deduced as one type.
template <typename T>
void SetGuarded(TSetValue<T>& field, T value) {
    if (s_bEngineConfInitialised) field = {value, true};
}
template <typename T>
T GetGuarded(const TSetValue<T>& field) {
    // T() is zero for the numeric types used here, so a caller cannot tell an unset value from one
    // explicitly set to 0.
    return s_bEngineConfInitialised && field.bSet ? field.value : T();
}

}  // namespace

_tdePlatform SND_fn_eGetCurrentPlatform() { return SND_E_PLATFORM_CURRENT; }

uint32_t SND_fn_ulGetPlatformMemoryAlignment(_tdePlatform ePlatform) {
    static constexpr uint32_t kAlignments[] = {0, 64, 0, 32, 0, 0, 0, 32};
    constexpr int32_t kNbPlatforms = sizeof kAlignments / sizeof kAlignments[0];
    // The platform number is signed, so both ends are checked: 7 gives 32, while -1 and 8 give 0
    // without touching the table.
    return ePlatform >= 0 && ePlatform < kNbPlatforms ? kAlignments[ePlatform] : 0;
}

int32_t SND_fn_eInitEngineConf() {
    // A repeated call while set up keeps the stored values and still returns 1; after a shutdown
    // the same call starts from a cleared record.
    if (!s_bEngineConfInitialised) {
        s_stEngineConf = {};
        s_bEngineConfInitialised = true;
    }
    return 1;
}

void SND_fn_vDesInitEngineConf() {
    // Runs whether or not the store is set up. It releases lists that the flag does not guard, so
    // it must not be skipped on the flag's account.
    SND_fn_vFreeEngineConfLists();
    s_bEngineConfInitialised = false;
}

bool SND_fn_bIsEngineConfInitialised() { return s_bEngineConfInitialised; }

void SND_fn_vSetStreamingPrefetchBufferLength(SndReal rSeconds) {
    // May be called before or after the stream count is set. For example, a length of 2 reads as 0
    // until SND_fn_vSetNumberOfStreams has run, then reads as 2.
    SetGuarded(s_stEngineConf.rStreamingPrefetchBufferLength, rSeconds);
}
void SND_fn_vSetNumberOfStreams(uint32_t ulStreams) { SetGuarded(s_stEngineConf.stNumberOfStreams, ulStreams); }
void SND_fn_vEnableReverb(int32_t lEnabled) { SetGuarded(s_stEngineConf.stReverbEnabled, lEnabled); }
void SND_fn_vSetMaxNbHWStreams(uint32_t ulStreams) { SetGuarded(s_stEngineConf.stMaxNbHWStreams, ulStreams); }
void SND_fn_vSetProjectLocalised(int32_t lLocalised) { SetGuarded(s_stEngineConf.stProjectLocalised, lLocalised); }
void SND_fn_vSetObstructionLFRatio(float fRatio) { SetGuarded(s_stEngineConf.stObstructionLFRatio, fRatio); }
void SND_fn_vSetNumberOfIOPVoices(uint32_t ulVoices) { SetGuarded(s_stEngineConf.stNumberOfIOPVoices, ulVoices); }
void SND_fn_vSetMaxIOPMemory(uint32_t ulBytes) { SetGuarded(s_stEngineConf.stMaxIOPMemory, ulBytes); }
void SND_fn_vSetNbPacketsHWStreamsXB(uint32_t ulPackets) { SetGuarded(s_stEngineConf.ulNbPacketsHWStreams, ulPackets); }
void SND_fn_vSetStereoFrontVolume(int32_t lVolume) { SetGuarded(s_stEngineConf.lStereoFrontVolume, lVolume); }
void SND_fn_vSetStereoRearVolume(int32_t lVolume) { SetGuarded(s_stEngineConf.lStereoRearVolume, lVolume); }
void SND_fn_vSetPSPMaxNbAtrac3Voices(uint32_t ulVoices) { SetGuarded(s_stEngineConf.ulMaxNbAtrac3Voices, ulVoices); }
void SND_fn_vSetPSPMaxNbAtrac3PlusVoices(uint32_t ulVoices) {
    SetGuarded(s_stEngineConf.ulMaxNbAtrac3PlusVoices, ulVoices);
}

uint32_t SND_fn_ulGetNumberOfStreams() { return GetGuarded(s_stEngineConf.stNumberOfStreams); }

SndReal SND_fn_rGetStreamingPrefetchBufferLength() {
    // Tests the flag of the stream count, not its value: a count explicitly set to 0 still lets
    // the length through.
    return s_bEngineConfInitialised && s_stEngineConf.stNumberOfStreams.bSet ? s_stEngineConf.rStreamingPrefetchBufferLength
                                                                              : 0;
}

int32_t SND_fn_bIsReverbEnabled() { return GetGuarded(s_stEngineConf.stReverbEnabled); }
uint32_t SND_fn_ulGetMaxNbHWStreams() { return GetGuarded(s_stEngineConf.stMaxNbHWStreams); }

int32_t SND_fn_bIsProjectLocalised() {
    // Held until the return, so the set-up flag, the set flag and the value are read under one
    // lock.
    SND_CApiLockScope oLock;
    return GetGuarded(s_stEngineConf.stProjectLocalised);
}

// Not guarded: a call made before SND_fn_eInitEngineConf takes effect and is kept through it.
void SND_fn_vSupportEventNameInBinaryMode(int32_t lSupported) { s_lEventNameInBinaryMode = lSupported; }
int32_t SND_fn_bIsEventNameInBinaryModeEnabled() { return s_lEventNameInBinaryMode; }
int32_t SND_PrivateIsZorvRemoteEnabled() { return 0; }

// Duration and curve of a fade are stored by separate calls, so the pair belongs together only
// after both have run. Changing one leaves the other as the previous project set it.
void SND_fn_vSetDefaultIndexedFadeInDur(SndReal rSeconds) { s_stIndexedFadeIn.rDuration = rSeconds; }
void SND_fn_vSetDefaultTypeOfIndFadeIn(_SND_tdeFadeType eCurve) { s_stIndexedFadeIn.eCurve = eCurve; }
void SND_fn_vSetDefaultIndexedFadeOutDur(SndReal rSeconds) { s_stIndexedFadeOut.rDuration = rSeconds; }
void SND_fn_vSetDefaultTypeOfIndFadeOut(_SND_tdeFadeType eCurve) { s_stIndexedFadeOut.eCurve = eCurve; }
void SND_fn_vSetDefaultFadeOutDur(SndReal rSeconds) { s_stFadeOut.rDuration = rSeconds; }
void SND_fn_vSetDefaultTypeOfFadeOut(_SND_tdeFadeType eCurve) { s_stFadeOut.eCurve = eCurve; }
void SND_fn_vSetDefaultEventFadeInDur(SndReal rSeconds) { s_stEventFadeIn.rDuration = rSeconds; }
void SND_fn_vSetDefaultTypeOfEvtFadeIn(_SND_tdeFadeType eCurve) { s_stEventFadeIn.eCurve = eCurve; }
void SND_fn_vSetDefaultEventFadeOutDur(SndReal rSeconds) { s_stEventFadeOut.rDuration = rSeconds; }
void SND_fn_vSetDefaultTypeOfEvtFadeOut(_SND_tdeFadeType eCurve) { s_stEventFadeOut.eCurve = eCurve; }
void SND_fn_vSetDefaultEventFadeChangeVolumeDur(SndReal rSeconds) { s_stEventChangeVolume.rDuration = rSeconds; }
void SND_fn_vSetDefaultTypeOfEvtFadeChangeVolume(_SND_tdeFadeType eCurve) { s_stEventChangeVolume.eCurve = eCurve; }

// The fade getters return the stored field directly, with no set flag to consult, so they keep
// answering after shutdown.
SndReal SND_fn_rGetDefaultIndexedFadeInDur() { return s_stIndexedFadeIn.rDuration; }
_SND_tdeFadeType SND_fn_eGetDefaultIndexedFadeInType() { return s_stIndexedFadeIn.eCurve; }
SndReal SND_fn_rGetDefaultIndexedFadeOutDur() { return s_stIndexedFadeOut.rDuration; }
_SND_tdeFadeType SND_fn_eGetDefaultIndexedFadeOutType() { return s_stIndexedFadeOut.eCurve; }
SndReal SND_fn_rGetDefaultEventFadeInDur() { return s_stEventFadeIn.rDuration; }
_SND_tdeFadeType SND_fn_eGetDefaultEventFadeInType() { return s_stEventFadeIn.eCurve; }
SndReal SND_fn_rGetDefaultEventFadeOutDur() { return s_stEventFadeOut.rDuration; }
_SND_tdeFadeType SND_fn_eGetDefaultEventFadeOutType() { return s_stEventFadeOut.eCurve; }
SndReal SND_fn_rGetDefaultEventFadeChangeVolumeDur() { return s_stEventChangeVolume.rDuration; }
_SND_tdeFadeType SND_fn_eGetDefaultEventFadeChangeVolumeType() { return s_stEventChangeVolume.eCurve; }

int32_t SND_fn_eInitSoundMemoryAllocator(_tdstSoundMemoryAllocator* pstAllocator) {
    // An answer of 0 can mean that no hook is installed or that the hook itself returned 0.
    return s_pfnInitSoundMemoryAllocator ? s_pfnInitSoundMemoryAllocator(pstAllocator) : 0;
}

void SND_fn_vSetSoundMemoryAllocatorHook(SND_tdfnInitSoundMemoryAllocator pfnInit) {
    // There is a single slot: a new hook replaces the previous one without calling either.
    s_pfnInitSoundMemoryAllocator = pfnInit;
}

// The lists of the sound engine's configuration: reverb presets, occlusion presets, sound
// textures and multitrack channels of the active project.
//
// Each list setter replaces the previous list with an owned copy in the engine heap: a null list,
// a null record pointer or a count of 0 or less gives an empty list, and so does a copy that cannot
// be allocated (without a report). The project's activation hands its records in project order;
// the lookups search in that order and the first match wins. SND_fn_vDesInitEngineConf
// (sndconf.h) frees every list.
//
// The records keep the sizes they have in a project (28, 16, 16 and 260 bytes) in native byte
// order; the project loader converts them.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndlist.h"
#include "sound/engine/data/sndobjectmanager.h"
#include "sound/engine/data/sndstring.h"
#include "sound/engine/data/sndtypes.h"

// A reverb preset: its id, then time (s), pre-delay (s), coloration, damping, mix and crosstalk.
struct _tdstReverbPreset {
    int32_t lId;
    SndReal rTime;
    SndReal rPreDelay;
    SndReal rColoration;
    SndReal rDamping;
    SndReal rMix;
    SndReal rCrosstalk;
};
static_assert(sizeof(_tdstReverbPreset) == 28, "a reverb preset is 28 bytes");

// An occlusion preset: the material id, the software attenuation (dB), the hardware level (dB)
// and the hardware low-pass cutoff (Hz).
struct _tdstOcclusionPreset {
    int32_t lId;
    float fSWAttenuationDb;
    float fHWLevelDb;
    float fLowPassCutoffHz;
};
static_assert(sizeof(_tdstOcclusionPreset) == 16, "an occlusion preset is 16 bytes");

// A sound texture as a project stores it: a first word, the atomic identifier of a resource, two
// floats.
struct _tdstSoundTextureDesc {
    uint32_t ulFirstWord;
    uint32_t ulResourceId;
    float fFirstValue;
    float fSecondValue;
};
static_assert(sizeof(_tdstSoundTextureDesc) == 16, "a sound texture is 16 bytes in a project");

// A multitrack channel as a project stores it: its name (ended by a zero, or filling all 256
// bytes) and its id.
constexpr uint32_t SND_C_MTT_CHANNEL_NAME_SIZE = 256;
struct _tdstMTTChannelDesc {
    char acName[SND_C_MTT_CHANNEL_NAME_SIZE];
    int32_t lId;
};
static_assert(sizeof(_tdstMTTChannelDesc) == 260, "a multitrack channel is 260 bytes");

// The lists a project hands over: its records and their count.
struct _tdstReverbPresetList {
    const _tdstReverbPreset* pstPresets;
    int32_t lCount;
};
struct _tdstOcclusionPresetList {
    const _tdstOcclusionPreset* pstPresets;
    int32_t lCount;
};
struct _tdstSoundTextureList {
    const _tdstSoundTextureDesc* pstTextures;
    int32_t lCount;
};
struct _tdstMTTChannelList {
    const _tdstMTTChannelDesc* pstChannels;
    int32_t lCount;
};

void SND_fn_vSetReverbPresetList(const _tdstReverbPresetList* pstList);
void SND_fn_vSetOcclusionPresetList(const _tdstOcclusionPresetList* pstList);
// The first preset with the id; null when none has it.
const _tdstReverbPreset* SND_fn_pstGetReverbPresetFromId(int32_t lId);
const _tdstOcclusionPreset* SND_fn_pstGetOcclusionPresetFromId(int32_t lId);

// A sound texture of the configuration. The resource handle names the resource's atomic object
// once SND_fn_vUpdateAllSoundTextureReferences has run; the first word and the floats are kept for
// the texture's users.
struct _tdstSoundTexture {
    static uint32_t GetBinarySize() { return sizeof(_tdstSoundTextureDesc); }

    uint32_t ulFirstWord = 0xFFFFFFFE;
    uint32_t ulResourceId = 0xFFFFFFFE;
    ObjectHandle<_tdstBlockResourceMem> hResource;
    float fFirstValue = 1.0f;
    float fSecondValue = 0.0f;
};

// Destroys the old textures (releasing their handles), then copies the new ones with empty handles.
// Takes the engine API lock.
void SND_fn_vSetSoundTextureList(const _tdstSoundTextureList* pstList);
// Points every texture's handle at the atomic object of its resource identifier (registering the
// identifier when new, never loading it); the old references are released. Run when the atomic
// mode starts and after each bank load or unload. Takes the engine API lock.
void SND_fn_vUpdateAllSoundTextureReferences();
// The textures and their count (null and 0 when there are none).
_tdstSoundTexture* SND_fn_pstGetSoundTextures(uint32_t* pulCount);

// The per-track volumes of a multitrack channel (engine-real dB), set up and released by the
// mixing side.
struct _tdstMTTrackVolume {
    SndReal* prVolumes;
    uint32_t ulCount;
};

// One multitrack channel of the configuration.
struct _tdstMTTChannelIDElement {
    // Copies the name, read within its 256 bytes; has the mixing side set up the track volumes.
    _tdstMTTChannelIDElement(int32_t lId, const char* szName);
    // Has the mixing side release the track volumes; frees the name.
    ~_tdstMTTChannelIDElement();
    _tdstMTTChannelIDElement(const _tdstMTTChannelIDElement&) = delete;
    _tdstMTTChannelIDElement& operator=(const _tdstMTTChannelIDElement&) = delete;

    int32_t lId;
    sndCString oName;
    _tdstMTTrackVolume stTrackVolume{nullptr, 0};
};

// Destroys every channel, then makes one per record (a channel that cannot be allocated is
// skipped); the count is kept as the project gives it.
void SND_fn_vSetMTTChannelIDList(const _tdstMTTChannelList* pstList);
const sndCList<_tdstMTTChannelIDElement*>& SND_fn_oGetMTTChannelList();
int32_t SND_fn_lGetNbMTTChannels();
// The track volumes of the first channel with the id; for an unknown id, null and code 8 "Trying
// to access volume information on an invalid MTTChannelID.".
_tdstMTTrackVolume* SND_fn_pstGetMTTrackVolume(int32_t lChannelId);

// The mixing side's SND_fn_vInitMTTrackVolumeArraySxd and SND_fn_vDesInitMTTrackVolumeArraySxd,
// installed when it starts (null removes them). Without them the track volumes stay empty.
typedef void (*SND_tdfnMTTrackVolumeArray)(_tdstMTTrackVolume* pstVolumes);
void SND_fn_vSetMTTrackVolumeArrayHooks(SND_tdfnMTTrackVolumeArray pfnInit, SND_tdfnMTTrackVolumeArray pfnDesInit);

// Frees every list (engine shutdown).
void SND_fn_vFreeEngineConfLists();

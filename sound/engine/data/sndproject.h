// The sound project: the descriptor of the project-settings object (0x40000000), its validation
// and activation, the data load mode store, and the lookups that answer which resource or event
// is behind an identifier in the active mode.
//
// The descriptor's fixed part is 348 bytes of big-endian words on disc; it is read into the native
// _tdstProjectDesc, whose (offset, count) pairs become bounded views of the variable data behind
// it (SND_LoadProject). Every table, every bucket of the sound table of contents and every bank
// set's element table must lie inside the variable data, else the project is refused as corrupted.
//
// Activation (SND_fn_bInitDataLoadSnd) applies the configuration, starts the load mode named by
// the keyword ("ATOMIC", "PACKAGE"; "MAP " and "BANK" prepare their state but run the atomic
// mode) and marks the project initialised; SND_fn_bDesInitDataLoadSnd ends it, the prepared map
// or bank state included. A localised project never starts (no language is ever set).
#pragma once

#include <cstdint>

#include "sound/engine/data/snddatahooks.h"
#include "sound/engine/data/sndobjecthandle.h"
#include "sound/engine/data/sndtypes.h"

// Data load modes.
enum : int32_t {
    SND_E_LOADMODE_NONE = -1,
    SND_E_LOADMODE_BANK = 0,
    SND_E_LOADMODE_MAP = 1,
    SND_E_LOADMODE_ATOMIC = 2,
    SND_E_LOADMODE_PACKAGE = 3,
};

constexpr uint32_t SND_C_PROJECT_FIXED_SIZE = 348;
constexpr uint32_t SND_C_PROJECT_VERSION = 27 * 65536 + 1;
constexpr uint32_t SND_C_PROJECT_NAME_LENGTH = 32;
constexpr uint32_t SND_C_PROJECT_FIXED_SIZE_AT = 184;  // the fixed part's own size field
// Record sizes in the variable data.
constexpr uint32_t SND_C_REVERB_PRESET_SIZE = 28;
constexpr uint32_t SND_C_OCCLUSION_PRESET_SIZE = 16;
constexpr uint32_t SND_C_MTT_CHANNEL_SIZE = 260;
constexpr uint32_t SND_C_SOUND_TEXTURE_SIZE = 16;
constexpr uint32_t SND_C_BANK_SET_SIZE = 48;
constexpr uint32_t SND_C_BANK_ELEMENT_SIZE = 44;
constexpr uint32_t SND_C_TOC_BUCKETS = 256;
constexpr uint32_t SND_C_TOC_ENTRY_SIZE = 44;

// A table of the variable data: its offset and count as stored, and its bytes once loaded (null
// when it is empty).
struct SND_tdstProjectTable {
    uint32_t ulOffset;
    int32_t lCount;
    const uint8_t* pucData;
};

struct _tdstSoundMemoryAllocatorBlock {
    uint32_t ulOffset;
    uint32_t ulSize;
    const uint8_t* pucData;
};
struct _tdstSoundMemoryAllocator {
    uint32_t ulKind;
    _tdstSoundMemoryAllocatorBlock astBlocks[2];
};

// Default fades, in the descriptor's order.
enum : uint32_t {
    SND_C_FADE_INDEXED_IN,
    SND_C_FADE_INDEXED_OUT,
    SND_C_FADE_OUT,
    SND_C_FADE_EVENT_IN,
    SND_C_FADE_EVENT_OUT,
    SND_C_FADE_EVENT_CHANGE_VOLUME,
    SND_C_NB_DEFAULT_FADES
};

struct _tdstProjectDesc {
    uint32_t ulVersion;
    uint32_t ulNameLength;
    char acText[128];  // the load-mode keyword first
    int32_t lLocalised;
    int32_t lReverbEnabled;
    uint32_t ulNbStreams;
    float fObstructionLFRatio;
    uint32_t ulIOPVoices;
    uint32_t ulIOPMemory;
    uint32_t ulMaxHWStreams;
    uint32_t ulHWStreamPackets;
    int32_t lStereoFrontVolume;
    int32_t lStereoRearVolume;
    uint32_t ulAtrac3Voices;
    uint32_t ulAtrac3PlusVoices;
    uint32_t ulFixedSize;  // where the variable data starts in the object's file data
    SndReal rPrefetchLength;
    SND_tdstProjectTable stReverbPresets;
    SND_tdstProjectTable stOcclusionPresets;
    SND_tdstProjectTable stMTTChannels;
    SND_tdstProjectTable stSoundTextures;
    SND_tdstProjectTable stBankSets;
    uint32_t ulTocSize;
    uint32_t ulTocOffset;
    const uint8_t* pucToc;
    _tdstSoundMemoryAllocator stAllocator;
    SndReal arFadeDuration[SND_C_NB_DEFAULT_FADES];
    uint32_t aulFadeType[SND_C_NB_DEFAULT_FADES];
    SND_tdstProjectRollOff stRollOff;
    int32_t lEventNamesInBinary;
    uint8_t aucTitleId[16];  // all 0xFF: none
    uint32_t ulVariableSize;  // bytes of variable data behind the descriptor in its object

    const uint8_t* pucVariable() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};

// Reads the 348-byte fixed part; the tables keep their offsets (no data yet).
void SND_fn_vReadProjectDesc(const uint8_t* pucFixed, _tdstProjectDesc* pstDesc);
// Turns the offsets into views of the desc.ulVariableSize bytes at pvBase. → 0; 0x80004005 for a
// table of contents of size 0 ("ERROR: Error reading, Size of SndToc is 0.") or a table beyond the
// data ("ERROR: Error reading, project file is corrupted."), both code 13.
SndResult SND_LoadProject(_tdstProjectDesc& stDesc, const void* pvBase);
// → 1 valid; 0 (reported, code 13) for another version, another name length under an all-0xFF
// title, or a localised project without a language.
int32_t SND_IsProjectDescValid(const _tdstProjectDesc& stDesc);
// → 0 or 0x80004005.
SndResult SND_SetActiveProject(_tdstProjectDesc& stDesc);
// → 1 when the handle's loaded project-settings object was activated.
int32_t SND_fn_bInitDataLoadSnd(const SNDObjectHandle& oProject);
// → 1 when a project was initialised and its mode's end succeeded.
int32_t SND_fn_bDesInitDataLoadSnd();
int32_t fn_bUnLoadProject();
int32_t SND_fn_bIsProjectInitialised();
int32_t SND_fn_eGetProjectDataLoadMode();
int32_t SND_GetProjectLoadingModeInternal();
const char* SND_fn_cGetProjectName();
int32_t SND_fn_bGetPlatformChar(char* pcOut);
// The active project's title identifier (16 bytes).
const uint8_t* SND_fn_pucGetTitleId();
// Whether the load-mode store exists (tests).
bool SND_fn_bHasLoadModeStore();

// Lookups in the active mode; each reference carries one count that the caller owns.
typedef CObjectUFReference<_SND_tdstBlockEvent, SND_E_ADOT_EVENT> _tduRefEvt;
typedef CObjectUFReference<SndData, SND_E_ADOT_SNDDATA> _tduRefSndData;
_tduRefRes SND_fn_pGetBinRes(uint32_t ulId);
_tduRefEvt SND_fn_pGetBinEvent(uint32_t ulId);
SNDObjectHandle SND_fn_hGetSoundEventHandleFromEditorId(uint32_t ulEditorId);
// The editor id of the loaded event behind the handle; 0xFFFFFFFF otherwise.
uint32_t SND_fn_ulGetEditorIdFromSoundEventHandle(const SNDObjectHandle& oEvent);

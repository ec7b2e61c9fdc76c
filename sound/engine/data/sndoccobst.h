// Software occlusion and obstruction: the attenuation the mixing side adds to a voice's volume
// for the materials between the sound and the listener, and for what stands in the way.
//
// The runtime fills a sound's occlusion block from the game's callback: up to two entries, each a
// weight and up to five (material, amount) items, and an obstruction amount from 0 to 1. The
// attenuation is, in dB, the sum over entries of weight x the sum over items of the material's
// preset attenuation x amount (material 0 is none; -1 is the output renderer's own preset; other
// ids are the project's occlusion presets, sndconflists.h), plus the obstruction as the level of
// a linear gain of 1 - obstruction, clamped to -96.0 .. 0.0. Counts above 2 entries and 5 items
// are read as 2 and 5.
//
// A voice keeps the last block it saw and the attenuation computed for it, so that an unchanged
// block costs one comparison.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "sound/engine/data/sndconflists.h"
#include "sound/engine/data/sndtypes.h"

constexpr uint32_t SND_C_MAX_OCC_ENTRIES = 2;
constexpr uint32_t SND_C_MAX_OCC_ITEMS = 5;
constexpr int32_t SND_C_OCC_MATERIAL_NONE = 0;
constexpr int32_t SND_C_OCC_MATERIAL_RENDERER = -1;

struct _SND_tdstOccObstItem {
    int32_t lMaterialId;
    float fAmount;
};
struct _SND_tdstOccObstEntry {
    float fWeight;
    uint32_t ulNbItems;
    _SND_tdstOccObstItem a_stItems[SND_C_MAX_OCC_ITEMS];
};
static_assert(sizeof(_SND_tdstOccObstEntry) == 48, "an occlusion entry is 48 bytes");

// The occlusion part of a sound's parameters; the obstruction amount lies at byte 100.
struct _SND_tdstOccObstParam {
    uint32_t ulNbEntries;
    _SND_tdstOccObstEntry a_stEntries[SND_C_MAX_OCC_ENTRIES];
    float fObstruction;
};
static_assert(sizeof(_SND_tdstOccObstParam) == 104, "the occlusion block is 104 bytes");

// One voice output's cache: the block as last seen and the attenuation (engine-real dB) computed
// for it. Zeroed when the output is made.
struct _tdstSWOccObst {
    uint32_t ulNbEntries;
    _SND_tdstOccObstEntry a_stEntries[SND_C_MAX_OCC_ENTRIES];
    float fObstruction;
    SndReal rAttenuation;
};

// The attenuation in dB, -96.0 to 0.0; 0.0 for a null block. An unknown material stops the
// computation: code 8 "Invalid occlusion material Id." and 0.0.
float SND_fn_fGetSWOccObstAttenuationdB(const _SND_tdstOccObstParam* pstParam);

// Adds the attenuation of the block to the volume (engine-real dB), from the cache when the count,
// the two entries and the obstruction (within 0.0001) are those it holds; otherwise it is computed
// and cached. Nothing when bit 0 of the flags is set (the event asks for no software occlusion).
constexpr uint32_t SND_C_PARAM_FLAG_NO_SW_OCCLUSION = 1;
void SND_fn_vApplySoftwareOccObst(_tdstSWOccObst* pstCache, const _SND_tdstOccObstParam* pstParam, uint32_t ulFlags,
                                  SndReal* prVolumeDb);
// The same for a sound's parameter record: its stOccObst and rVolume, and its ulFlags when it has
// one (a record without flags is always occluded).
template <typename TParam>
void SND_fn_vApplySoftwareOccObst(_tdstSWOccObst* pstCache, TParam* pstParam);

// The output renderer's own occlusion preset (material -1), installed when the output starts;
// null removes it. Without it material -1 has no preset.
typedef const _tdstOcclusionPreset* (*SND_tdfnGetOccObstPresets)();
void SND_fn_vSetRendererOccObstPresetsHook(SND_tdfnGetOccObstPresets pfnGet);

namespace snd_detail {
template <typename T, typename = void>
struct THasFlags : std::false_type {};
template <typename T>
struct THasFlags<T, std::void_t<decltype(std::declval<T&>().ulFlags)>> : std::true_type {};
}  // namespace snd_detail

template <typename TParam>
void SND_fn_vApplySoftwareOccObst(_tdstSWOccObst* pstCache, TParam* pstParam) {
    uint32_t ulFlags = 0;
    if constexpr (snd_detail::THasFlags<TParam>::value) ulFlags = pstParam->ulFlags;
    SND_fn_vApplySoftwareOccObst(pstCache, &pstParam->stOccObst, ulFlags, &pstParam->rVolume);
}

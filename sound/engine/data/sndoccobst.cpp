/*
 * Turns an occlusion and obstruction block into one decibel offset and adds it to a voice's
 * volume. The apply function first compares the block with the voice's cache and runs the sum only
 * on a difference, storing result and block together. Material presets come from the project's
 * list or, for the renderer's own material, from an installed hook.
 */
#include "sound/engine/data/sndoccobst.h"

#include <cstring>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndvolume.h"

namespace {

constexpr float kObstructionTolerance = 0.0001f;

SND_tdfnGetOccObstPresets s_pfnGetRendererPresets = nullptr;

uint32_t AtMost(uint32_t ulValue, uint32_t ulMax) { return ulValue < ulMax ? ulValue : ulMax; }

// The preset of a material; null when there is none.
const _tdstOcclusionPreset* MaterialPreset(int32_t lMaterialId) {
    if (lMaterialId == SND_C_OCC_MATERIAL_RENDERER) return s_pfnGetRendererPresets ? s_pfnGetRendererPresets() : nullptr;
    return SND_fn_pstGetOcclusionPresetFromId(lMaterialId);
}

// The entries are compared as raw bytes, unused items included, so leftovers there can cost a
// needless recomputation but not a false match.
bool CacheHolds(const _tdstSWOccObst& c, const _SND_tdstOccObstParam& p) {
    return c.ulNbEntries == p.ulNbEntries && std::memcmp(c.a_stEntries, p.a_stEntries, sizeof c.a_stEntries) == 0 &&
           SND_SndFloatEqual(p.fObstruction, c.fObstruction, kObstructionTolerance);
}

}  // namespace

float SND_fn_fGetSWOccObstAttenuationdB(const _SND_tdstOccObstParam* pstParam) {
    if (!pstParam) return 0.0f;
    float fTotal = 0.0f;
    const uint32_t ulNbEntries = AtMost(pstParam->ulNbEntries, SND_C_MAX_OCC_ENTRIES);
    for (uint32_t e = 0; e < ulNbEntries; ++e) {
        const _SND_tdstOccObstEntry& stEntry = pstParam->a_stEntries[e];
        float fSum = 0.0f;
        const uint32_t ulNbItems = AtMost(stEntry.ulNbItems, SND_C_MAX_OCC_ITEMS);
        for (uint32_t i = 0; i < ulNbItems; ++i) {
            const _SND_tdstOccObstItem& stItem = stEntry.a_stItems[i];
            if (stItem.lMaterialId == SND_C_OCC_MATERIAL_NONE) continue;
            const _tdstOcclusionPreset* pstPreset = MaterialPreset(stItem.lMaterialId);
            if (!pstPreset) {
                SND_fn_vDisplayError(8, "Invalid occlusion material Id.");
                return 0.0f;
            }
            // A preset of -6.0 at amount 0.5 gives -3.0; an entry weight of 0.5 then adds -1.5 to
            // the total.
            fSum += pstPreset->fSWAttenuationDb * stItem.fAmount;
        }
        fTotal += stEntry.fWeight * fSum;
    }
    // The remaining gain goes in as a percentage in 16.16 fixed point: obstruction 0.25 gives 75 x
    // 65536 = 4915200.
    const int32_t lPercent = SND_fn_rFloatToRealSnd((1.0f - pstParam->fObstruction) * 100.0f * 65536.0f);
    fTotal += static_cast<float>(SND_fn_rConvertLinearVolume2dB(lPercent)) / 65536.0f;
    // Written so that a NaN total ends at 0.0.
    if (!(fTotal >= -96.0f)) fTotal = fTotal < 0.0f ? -96.0f : 0.0f;
    // Positive sums are cut, so the result cannot make a voice louder.
    if (fTotal > 0.0f) fTotal = 0.0f;
    return fTotal;
}

void SND_fn_vApplySoftwareOccObst(_tdstSWOccObst* pstCache, const _SND_tdstOccObstParam* pstParam, uint32_t ulFlags,
                                  SndReal* prVolumeDb) {
    if ((ulFlags & SND_C_PARAM_FLAG_NO_SW_OCCLUSION) || !pstCache || !pstParam || !prVolumeDb) return;
    if (!CacheHolds(*pstCache, *pstParam)) {
        pstCache->rAttenuation = SND_fn_rFloatToRealSnd(SND_fn_fGetSWOccObstAttenuationdB(pstParam) * 65536.0f);
        pstCache->ulNbEntries = pstParam->ulNbEntries;
        std::memcpy(pstCache->a_stEntries, pstParam->a_stEntries, sizeof pstCache->a_stEntries);
        // Replaced only on a recomputation, so small drifts add up against this value until they
        // pass the tolerance.
        pstCache->fObstruction = pstParam->fObstruction;
    }
    *prVolumeDb += pstCache->rAttenuation;
}

void SND_fn_vSetRendererOccObstPresetsHook(SND_tdfnGetOccObstPresets pfnGet) { s_pfnGetRendererPresets = pfnGet; }

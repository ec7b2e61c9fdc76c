/*
 * Keeps the project's list settings as copies the engine owns, so the caller's lists are not
 * needed after the setters return. Reverb and occlusion presets are byte copies searched by id,
 * sound textures sit in one block with a count header, and MTT channels are separately allocated
 * elements in a linked list. Setting any list first discards the old one, so pointers handed out
 * earlier die with it. Textures need a second step, SND_fn_vUpdateAllSoundTextureReferences, to
 * fill their resource handles. SND_fn_vFreeEngineConfLists empties everything.
 */
#include "sound/engine/data/sndconflists.h"

#include <cstring>
#include <limits>
#include <new>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndthread.h"

namespace {

// An owned copy of a project's records.
template <typename T>
struct TCopiedList {
    // No destructor releases this memory; it goes only through Free, which Set also calls.
    T* pstRecords = nullptr;
    int32_t lCount = 0;

    // Replaces the copy with one of lCount records; empty when there is nothing to copy or no room.
    void Set(const T* pstSource, int32_t lSourceCount) {
        // The old copy goes first, so a failed Set leaves an empty list rather than stale records.
        // The source must therefore not point into this copy.
        Free();
        // The size is computed in 64 bits because it must fit the 32-bit size used below; at 48
        // bytes a record, for instance, 100 million records would need 4.8 billion bytes and be
        // refused.
        if (!pstSource || lSourceCount <= 0 ||
            static_cast<uint64_t>(lSourceCount) * sizeof(T) > std::numeric_limits<uint32_t>::max())
            return;
        const uint32_t ulSize = static_cast<uint32_t>(lSourceCount * sizeof(T));
        pstRecords = static_cast<T*>(ZorvExt::Memory::Alloc(ulSize, alignof(T)));
        if (!pstRecords) return;
        // Copies raw bytes, so T must be a plain record; any pointer inside one would still refer
        // to the source's data.
        ZorvExt::Memory::MemCopy(pstRecords, pstSource, ulSize);
        lCount = lSourceCount;
    }
    void Free() {
        ZorvExt::Memory::Free(pstRecords);
        pstRecords = nullptr;
        lCount = 0;
    }
    const T* Find(int32_t lId) const {
        // Linear search: with duplicate ids the first record wins.
        for (int32_t i = 0; i < lCount; ++i)
            if (pstRecords[i].lId == lId) return &pstRecords[i];
        return nullptr;
    }
};

// The sound textures: an array with its element count in the header before the first element.
struct TTextureArrayHeader {
    uint32_t ulCount;
};
// The larger of the two keeps the first element aligned behind the header: an element alignment of
// 8 gives a header of 8 bytes, one of 4 gives 4. It also serves as the block's alignment.
constexpr uint32_t kTextureHeaderSize = alignof(_tdstSoundTexture) > sizeof(TTextureArrayHeader)
                                            ? alignof(_tdstSoundTexture)
                                            : sizeof(TTextureArrayHeader);

TCopiedList<_tdstReverbPreset> s_oReverbPresets;
TCopiedList<_tdstOcclusionPreset> s_oOcclusionPresets;
// Points at the first element, not at the start of the allocation, so it must be released through
// DeleteTextureArray.
_tdstSoundTexture* s_pstSoundTextures = nullptr;
sndCList<_tdstMTTChannelIDElement*> s_oMTTChannels;
int32_t s_lNbMTTChannels = 0;
SND_tdfnMTTrackVolumeArray s_pfnInitMTTrackVolumes = nullptr;
SND_tdfnMTTrackVolumeArray s_pfnDesInitMTTrackVolumes = nullptr;

uint32_t TextureCount(const _tdstSoundTexture* pst) {
    return pst ? reinterpret_cast<const TTextureArrayHeader*>(reinterpret_cast<const char*>(pst) - kTextureHeaderSize)->ulCount
               : 0;
}

// Null when the array cannot be allocated.
_tdstSoundTexture* NewTextureArray(uint32_t ulCount) {
    // Dividing the limit instead of multiplying the count keeps the size sum below from wrapping
    // in 32 bits.
    if (ulCount > (std::numeric_limits<uint32_t>::max() - kTextureHeaderSize) / sizeof(_tdstSoundTexture)) return nullptr;
    const uint32_t ulSize = kTextureHeaderSize + ulCount * static_cast<uint32_t>(sizeof(_tdstSoundTexture));
    char* pc = static_cast<char*>(ZorvExt::Memory::Alloc(ulSize, kTextureHeaderSize));
    if (!pc) return nullptr;
    new (pc) TTextureArrayHeader{ulCount};
    _tdstSoundTexture* pst = reinterpret_cast<_tdstSoundTexture*>(pc + kTextureHeaderSize);
    // The memory is raw, so each element is constructed in place; DeleteTextureArray runs the
    // matching destructors.
    for (uint32_t i = 0; i < ulCount; ++i) new (&pst[i]) _tdstSoundTexture();
    return pst;
}

void DeleteTextureArray(_tdstSoundTexture* pst) {
    if (!pst) return;
    // Read before the block is freed, because the count lives inside that block.
    const uint32_t ulCount = TextureCount(pst);
    for (uint32_t i = 0; i < ulCount; ++i) pst[i].~_tdstSoundTexture();
    ZorvExt::Memory::Free(reinterpret_cast<char*>(pst) - kTextureHeaderSize);
}

// Leaves s_lNbMTTChannels alone; both callers set it themselves.
void DeleteMTTChannels() {
    while (!s_oMTTChannels.IsEmpty()) ZorvExt::Memory::Delete(s_oMTTChannels.RemoveHead());
}

}  // namespace

void SND_fn_vSetReverbPresetList(const _tdstReverbPresetList* pstList) {
    // A null list becomes a null source with count 0, which just empties the presets.
    s_oReverbPresets.Set(pstList ? pstList->pstPresets : nullptr, pstList ? pstList->lCount : 0);
}

void SND_fn_vSetOcclusionPresetList(const _tdstOcclusionPresetList* pstList) {
    s_oOcclusionPresets.Set(pstList ? pstList->pstPresets : nullptr, pstList ? pstList->lCount : 0);
}

const _tdstReverbPreset* SND_fn_pstGetReverbPresetFromId(int32_t lId) { return s_oReverbPresets.Find(lId); }
const _tdstOcclusionPreset* SND_fn_pstGetOcclusionPresetFromId(int32_t lId) { return s_oOcclusionPresets.Find(lId); }

void SND_fn_vSetSoundTextureList(const _tdstSoundTextureList* pstList) {
    SND_CApiLockScope oLock;
    DeleteTextureArray(s_pstSoundTextures);
    // Cleared at once, so the early returns below leave no textures instead of a dangling pointer.
    s_pstSoundTextures = nullptr;
    if (!pstList || !pstList->pstTextures || pstList->lCount <= 0) return;
    s_pstSoundTextures = NewTextureArray(static_cast<uint32_t>(pstList->lCount));
    if (!s_pstSoundTextures) return;
    for (int32_t i = 0; i < pstList->lCount; ++i) {
        const _tdstSoundTextureDesc& d = pstList->pstTextures[i];
        _tdstSoundTexture& o = s_pstSoundTextures[i];
        // Only the descriptor's four values are copied; hResource is filled later by
        // SND_fn_vUpdateAllSoundTextureReferences, to be called after each new list.
        o.ulFirstWord = d.ulFirstWord;
        o.ulResourceId = d.ulResourceId;
        o.fFirstValue = d.fFirstValue;
        o.fSecondValue = d.fSecondValue;
    }
}

void SND_fn_vUpdateAllSoundTextureReferences() {
    SND_CApiLockScope oLock;
    const uint32_t ulCount = TextureCount(s_pstSoundTextures);
    // With no textures the object manager is not even asked for.
    if (!ulCount) return;
    SND_ObjectManagerBase* poManager = SND_ObjectManagerBase::Instance();
    for (uint32_t i = 0; i < ulCount; ++i)
        s_pstSoundTextures[i].hResource = poManager->GetObjectHandle<_tdstBlockResourceMem>(s_pstSoundTextures[i].ulResourceId);
}

_tdstSoundTexture* SND_fn_pstGetSoundTextures(uint32_t* pulCount) {
    // Takes no lock itself, so the caller must keep the list from being replaced while it uses the
    // returned array.
    if (pulCount) *pulCount = TextureCount(s_pstSoundTextures);
    return s_pstSoundTextures;
}

_tdstMTTChannelIDElement::_tdstMTTChannelIDElement(int32_t lChannelId, const char* szName) : lId(lChannelId) {
    // The extra zeroed byte guarantees a terminator even when the name fills all
    // SND_C_MTT_CHANNEL_NAME_SIZE characters.
    char acName[SND_C_MTT_CHANNEL_NAME_SIZE + 1] = {};
    if (szName) std::memcpy(acName, szName, strnlen(szName, SND_C_MTT_CHANNEL_NAME_SIZE));
    oName = acName;
    // Runs only at construction, so the hooks must be installed before the channel list is set.
    if (s_pfnInitMTTrackVolumes) s_pfnInitMTTrackVolumes(&stTrackVolume);
}

_tdstMTTChannelIDElement::~_tdstMTTChannelIDElement() {
    if (s_pfnDesInitMTTrackVolumes) s_pfnDesInitMTTrackVolumes(&stTrackVolume);
    oName.FreeString();
}

void SND_fn_vSetMTTChannelIDList(const _tdstMTTChannelList* pstList) {
    DeleteMTTChannels();
    s_lNbMTTChannels = pstList ? pstList->lCount : 0;
    if (!pstList || !pstList->pstChannels) return;
    for (int32_t i = 0; i < pstList->lCount; ++i) {
        const _tdstMTTChannelDesc& d = pstList->pstChannels[i];
        _tdstMTTChannelIDElement* poChannel = ZorvExt::Memory::New<_tdstMTTChannelIDElement>(d.lId, d.acName);
        // If the list cannot take the element, nothing else owns it, so it is deleted here.
        if (poChannel && !s_oMTTChannels.AddTail(poChannel)) ZorvExt::Memory::Delete(poChannel);
    }
}

const sndCList<_tdstMTTChannelIDElement*>& SND_fn_oGetMTTChannelList() { return s_oMTTChannels; }
int32_t SND_fn_lGetNbMTTChannels() { return s_lNbMTTChannels; }

_tdstMTTrackVolume* SND_fn_pstGetMTTrackVolume(int32_t lChannelId) {
    // The address returned lies inside the list element and is valid only until the channel list
    // is next set or freed. An unknown id is reported as error 8 and gives null.
    for (auto* p = s_oMTTChannels.GetHeadNode(); p; p = p->pNext)
        if (p->data->lId == lChannelId) return &p->data->stTrackVolume;
    SND_fn_vDisplayError(8, "Trying to access volume information on an invalid MTTChannelID.");
    return nullptr;
}

void SND_fn_vSetMTTrackVolumeArrayHooks(SND_tdfnMTTrackVolumeArray pfnInit, SND_tdfnMTTrackVolumeArray pfnDesInit) {
    // Existing channels are not visited; the new hooks apply to elements constructed or destroyed
    // from now on.
    s_pfnInitMTTrackVolumes = pfnInit;
    s_pfnDesInitMTTrackVolumes = pfnDesInit;
}

void SND_fn_vFreeEngineConfLists() {
    // Each channel's destructor calls the release hook, so that hook must still be installed at
    // this point.
    DeleteMTTChannels();
    s_lNbMTTChannels = 0;
    s_oReverbPresets.Free();
    s_oOcclusionPresets.Free();
    // Passing null reuses the setter's own cleanup, including its API lock.
    SND_fn_vSetSoundTextureList(nullptr);
}

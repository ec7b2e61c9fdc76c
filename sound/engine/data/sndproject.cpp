/*
 * Turns a big-endian project record into engine settings and selects the load mode through which
 * resources and events are found. A record is read by SND_fn_vReadProjectDesc, has its tables
 * checked and placed by SND_LoadProject, and is then applied by SND_SetActiveProject, which starts
 * the mode and marks the store initialised last. The lookups near the end dispatch on the mode
 * kept in that store. SND_fn_bDesInitDataLoadSnd empties the lists, ends the mode and frees the
 * store, after which another project can be activated.
 */
#include "sound/engine/data/sndproject.h"

#include <cstring>

#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/sndbinevent.h"
#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/sndconflists.h"
#include "sound/engine/data/snddirs.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndloadmodes.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndstring.h"
#include "sound/engine/data/sndthread.h"
#include "sound/engine/data/sndtoc.h"

namespace {

// The load-mode store; made on first use, freed when a project fails or ends. The map or bank
// state a "MAP " or "BANK" project prepared is remembered so that the end can end it.
struct LoadModeStore {
    // Set to 1 as the last step of SND_SetActiveProject. Until then lModeOrNone reports no mode,
    // whatever lMode holds.
    uint32_t ulInitialised;
    int32_t lMode;
    int32_t lPrepared;  // SND_E_LOADMODE_MAP, SND_E_LOADMODE_BANK or SND_E_LOADMODE_NONE
};
// Many queries go through pstStore and so make the store as a side effect; code that only wants to
// look reads this pointer directly.
LoadModeStore* s_pstStore = nullptr;
// Kept outside the store, so it survives the end of a project until the next activation overwrites
// it.
uint8_t s_aucTitleId[16];

// The lock covers both the test and the creation, so two threads cannot each make a store. Callers
// must handle null, for when there is no memory.
LoadModeStore* pstStore() {
    SND_CToolLockScope oLock;
    if (!s_pstStore) s_pstStore = ZorvExt::Memory::New<LoadModeStore>(LoadModeStore{0, SND_E_LOADMODE_ATOMIC, SND_E_LOADMODE_NONE});
    return s_pstStore;
}

void vFreeStore() {
    SND_CToolLockScope oLock;
    ZorvExt::Memory::Delete(s_pstStore);
    s_pstStore = nullptr;
}

// Ends the map or bank state a project prepared.
void vEndPreparedState(int32_t lPrepared) {
    // Works on a value the caller read earlier, because the store itself may already be freed.
    // SND_E_LOADMODE_NONE ends nothing.
    if (lPrepared == SND_E_LOADMODE_MAP) SND_fn_bDesInitDataLoadSnd_Map();
    if (lPrepared == SND_E_LOADMODE_BANK) SND_fn_bDesInitDataLoadSnd_Bank();
}

// During an activation ulInitialised is still 0, so bStartMode can change the mode here without
// causing the report.
void vSetMode(int32_t lMode) {
    LoadModeStore* pst = pstStore();
    if (!pst) return;
    SND_CToolLockScope oLock;
    if (pst->lMode != lMode && pst->ulInitialised)
        SND_fn_vDisplayError(0, "Setting Data Loading Mode is only allowed before loading a sound project..");
    pst->lMode = lMode;
}

// Reports and returns the failure, so that callers can return this call directly.
SndResult eCorrupted() {
    SND_fn_vDisplayError(13, "ERROR: Error reading, project file is corrupted.");
    return SND_C_E_FAIL;
}

// The table's view of the variable data; false when it lies beyond it.
bool bPlace(SND_tdstProjectTable& stTable, uint32_t ulStride, const uint8_t* pucBase, uint32_t ulSize) {
    // From here on a null pucData stands for an empty table, and the later steps test that rather
    // than the count. Without a base the table is accepted as empty; SND_LoadProject refuses a
    // missing base further on.
    stTable.pucData = nullptr;
    if (stTable.lCount == 0 || !pucBase) return true;
    // The negative test must come before the cast, which would turn a count of -1 into 4294967295.
    if (stTable.lCount < 0 || !SND_bTableFits(stTable.ulOffset, static_cast<uint32_t>(stTable.lCount), ulStride, ulSize))
        return false;
    stTable.pucData = pucBase + stTable.ulOffset;
    return true;
}

// Every bank set's element table inside the data.
bool bBankSetsInside(const SND_tdstProjectTable& stSets, uint32_t ulSize) {
    // Needs bPlace to have run on the sets, because it reads through pucData; a null pointer means
    // there is nothing to check.
    for (int32_t i = 0; stSets.pucData && i < stSets.lCount; ++i) {
        const uint8_t* puc = stSets.pucData + i * SND_C_BANK_SET_SIZE;
        const int32_t lCount = SND_lReadBE32(puc + 44);
        // Each set has the offset of its elements at 40 and their count at 44. With a count of 0
        // the offset is not looked at.
        if (lCount < 0 || (lCount && !SND_bTableFits(SND_ulReadBE32(puc + 40), static_cast<uint32_t>(lCount), SND_C_BANK_ELEMENT_SIZE, ulSize)))
            return false;
    }
    return true;
}

// Native copies of the project's big-endian records for the configuration's setters.
template <typename T>
struct HeapArray {
    // The memory is raw and no constructors run, so T has to be a plain record that is filled in
    // afterwards. When the allocation fails the count becomes 0, and loops over the array then do
    // nothing.
    explicit HeapArray(int32_t lCount)
        : p(lCount > 0 ? static_cast<T*>(ZorvExt::Memory::Alloc(static_cast<uint32_t>(lCount * sizeof(T)))) : nullptr),
          lCount(p ? lCount : 0) {}
    ~HeapArray() { ZorvExt::Memory::Free(p); }
    // A copy would free the same memory twice.
    HeapArray(const HeapArray&) = delete;
    HeapArray& operator=(const HeapArray&) = delete;
    // Must stay declared before lCount: members are initialised in the order of declaration, and
    // the initialiser of lCount reads p.
    T* p;
    int32_t lCount;
};

// Hands the table's records, read into native copies, to the configuration's list setter; an
// empty table (or no memory) empties the list.
template <typename T, typename L>
void vApplyTable(const SND_tdstProjectTable& st, uint32_t ulStride, void (*pfnRead)(const uint8_t*, T&),
                 void (*pfnSet)(const L*)) {
    // The native copies are freed when this function returns, so a setter must take what it needs
    // from the list before it returns.
    HeapArray<T> o(st.pucData ? st.lCount : 0);
    for (int32_t i = 0; i < o.lCount; ++i) pfnRead(st.pucData + i * ulStride, o.p[i]);
    const L stList{o.p, o.lCount};
    pfnSet(&stList);
}

// Reads field by field because the record is big-endian: seven consecutive 32-bit values at
// offsets 0 to 24, in the order of the structure's members.
void vReadReverbPreset(const uint8_t* puc, _tdstReverbPreset& o) {
    o = {SND_lReadBE32(puc),      SND_lReadBE32(puc + 4),  SND_lReadBE32(puc + 8), SND_lReadBE32(puc + 12),
         SND_lReadBE32(puc + 16), SND_lReadBE32(puc + 20), SND_lReadBE32(puc + 24)};
}
void vReadOcclusionPreset(const uint8_t* puc, _tdstOcclusionPreset& o) {
    o = {SND_lReadBE32(puc), SND_fReadBE32(puc + 4), SND_fReadBE32(puc + 8), SND_fReadBE32(puc + 12)};
}
void vReadMTTChannel(const uint8_t* puc, _tdstMTTChannelDesc& o) {
    // The name is copied as it stands and no terminator is added; the identifier follows straight
    // after its fixed-size field.
    std::memcpy(o.acName, puc, SND_C_MTT_CHANNEL_NAME_SIZE);
    o.lId = SND_lReadBE32(puc + SND_C_MTT_CHANNEL_NAME_SIZE);
}
void vReadSoundTexture(const uint8_t* puc, _tdstSoundTextureDesc& o) {
    o = {SND_ulReadBE32(puc), SND_ulReadBE32(puc + 4), SND_fReadBE32(puc + 8), SND_fReadBE32(puc + 12)};
}

// Also used with an empty description to clear the lists, so it must cope with tables that have no
// data.
void vApplyLists(const _tdstProjectDesc& st) {
    vApplyTable(st.stReverbPresets, SND_C_REVERB_PRESET_SIZE, vReadReverbPreset, SND_fn_vSetReverbPresetList);
    vApplyTable(st.stOcclusionPresets, SND_C_OCCLUSION_PRESET_SIZE, vReadOcclusionPreset, SND_fn_vSetOcclusionPresetList);
    vApplyTable(st.stMTTChannels, SND_C_MTT_CHANNEL_SIZE, vReadMTTChannel, SND_fn_vSetMTTChannelIDList);
    vApplyTable(st.stSoundTextures, SND_C_SOUND_TEXTURE_SIZE, vReadSoundTexture, SND_fn_vSetSoundTextureList);
    // Unlike the other four lists, the bank sets are passed on as the table itself, with its
    // records still big-endian.
    SND_fn_vSetBankSetList(st.stBankSets);
}

// Needs the pointers that SND_LoadProject fills in: before that the tables have no data and would
// empty the lists instead of setting them.
void vApplyConfiguration(_tdstProjectDesc& st) {
    SND_fn_vSetProjectLocalised(st.lLocalised);
    SND_fn_vSetStreamingPrefetchBufferLength(st.rPrefetchLength);
    vApplyLists(st);
    SND_fn_vSetSndToc(st.pucToc, st.ulTocSize);
    SND_fn_vSetNumberOfIOPVoices(st.ulIOPVoices);
    SND_fn_vSetMaxIOPMemory(st.ulIOPMemory);
    SND_fn_vSetMaxNbHWStreams(st.ulMaxHWStreams);
    SND_fn_vSetNbPacketsHWStreamsXB(st.ulHWStreamPackets);
    SND_fn_vSetStereoFrontVolume(st.lStereoFrontVolume);
    SND_fn_vSetStereoRearVolume(st.lStereoRearVolume);
    SND_fn_vSetPSPMaxNbAtrac3Voices(st.ulAtrac3Voices);
    SND_fn_vSetPSPMaxNbAtrac3PlusVoices(st.ulAtrac3PlusVoices);
    SND_fn_vSetObstructionLFRatio(st.fObstructionLFRatio);
    SND_fn_vSetNumberOfStreams(st.ulNbStreams);
    SND_fn_vEnableReverb(st.lReverbEnabled);
    // Durations and types are two parallel arrays with the same SND_C_FADE indices, so a fade
    // added to one block of calls needs its partner in the other.
    SND_fn_vSetDefaultIndexedFadeInDur(st.arFadeDuration[SND_C_FADE_INDEXED_IN]);
    SND_fn_vSetDefaultIndexedFadeOutDur(st.arFadeDuration[SND_C_FADE_INDEXED_OUT]);
    SND_fn_vSetDefaultFadeOutDur(st.arFadeDuration[SND_C_FADE_OUT]);
    SND_fn_vSetDefaultEventFadeInDur(st.arFadeDuration[SND_C_FADE_EVENT_IN]);
    SND_fn_vSetDefaultEventFadeOutDur(st.arFadeDuration[SND_C_FADE_EVENT_OUT]);
    SND_fn_vSetDefaultEventFadeChangeVolumeDur(st.arFadeDuration[SND_C_FADE_EVENT_CHANGE_VOLUME]);
    const uint32_t* pulTypes = st.aulFadeType;
    SND_fn_vSetDefaultTypeOfIndFadeIn(static_cast<_SND_tdeFadeType>(pulTypes[SND_C_FADE_INDEXED_IN]));
    SND_fn_vSetDefaultTypeOfIndFadeOut(static_cast<_SND_tdeFadeType>(pulTypes[SND_C_FADE_INDEXED_OUT]));
    SND_fn_vSetDefaultTypeOfFadeOut(static_cast<_SND_tdeFadeType>(pulTypes[SND_C_FADE_OUT]));
    SND_fn_vSetDefaultTypeOfEvtFadeIn(static_cast<_SND_tdeFadeType>(pulTypes[SND_C_FADE_EVENT_IN]));
    SND_fn_vSetDefaultTypeOfEvtFadeOut(static_cast<_SND_tdeFadeType>(pulTypes[SND_C_FADE_EVENT_OUT]));
    SND_fn_vSetDefaultTypeOfEvtFadeChangeVolume(static_cast<_SND_tdeFadeType>(pulTypes[SND_C_FADE_EVENT_CHANGE_VOLUME]));
    SND_fn_vSetDefaultSoundRollOff(&st.stRollOff);
    SND_fn_vSupportEventNameInBinaryMode(st.lEventNamesInBinary);
}

// Starts the keyword's mode; false for an unknown keyword or a mode that does not start.
bool bStartMode(const _tdstProjectDesc& st) {
    // One byte longer than the field, because a text that fills the field completely has no
    // terminator of its own.
    char acKeyword[sizeof st.acText + 1];
    std::memcpy(acKeyword, st.acText, sizeof st.acText);
    acKeyword[sizeof st.acText] = '\0';
    // This keyword includes a trailing space, unlike the others.
    const bool bMap = SND_fn_lStriCmp(acKeyword, "MAP ") == 0;
    if (bMap || SND_fn_lStriCmp(acKeyword, "BANK") == 0) {
        SND_fn_vDisplayErrorEx(8, "Configuration allows only atomic loading mode");
        const bool bStarted = bMap ? SND_fn_bInitDataLoadSnd_Map() : SND_fn_bInitDataLoadSnd_Bank();
        // Only lPrepared is recorded; lMode is left alone. With a newly made store, a "BANK"
        // project therefore has lPrepared at SND_E_LOADMODE_BANK while lMode remains
        // SND_E_LOADMODE_ATOMIC, and lookups go to the atomic functions.
        if (bStarted && pstStore()) pstStore()->lPrepared = bMap ? SND_E_LOADMODE_MAP : SND_E_LOADMODE_BANK;
        return bStarted;
    }
    if (SND_fn_lStriCmp(acKeyword, "ATOMIC") == 0) {
        // Stored before the mode is started, so that lookups made during the start already
        // dispatch to it.
        vSetMode(SND_E_LOADMODE_ATOMIC);
        return SND_fn_bInitDataLoadSnd_Atomic();
    }
    if (SND_fn_lStriCmp(acKeyword, "PACKAGE") == 0) {
        vSetMode(SND_E_LOADMODE_PACKAGE);
        return SND_fn_bInitDataLoadSnd_Package();
    }
    return false;
}

SndResult eFailActivation() {
    // Has to be read before the store that holds it is freed. The pointer is used directly so that
    // a failure does not make a new store.
    const int32_t lPrepared = s_pstStore ? s_pstStore->lPrepared : SND_E_LOADMODE_NONE;
    vFreeStore();
    vEndPreparedState(lPrepared);
    return SND_C_E_FAIL;
}

// The mode as the rest of the engine may see it: none until a project is fully active.
int32_t lModeOrNone() {
    LoadModeStore* pst = pstStore();
    SND_CToolLockScope oLock;
    return pst && pst->ulInitialised ? pst->lMode : SND_E_LOADMODE_NONE;
}

// The mode regardless of activation. With a new store this gives SND_E_LOADMODE_ATOMIC where
// lModeOrNone gives SND_E_LOADMODE_NONE.
int32_t lStoredMode() {
    LoadModeStore* pst = pstStore();
    SND_CToolLockScope oLock;
    return pst ? pst->lMode : SND_E_LOADMODE_NONE;
}

}  // namespace

// Only decodes the fixed part and checks nothing, so puc must hold the complete record. Offsets
// are stored as read and the data pointers stay null until SND_LoadProject. ulVariableSize does
// not come from the record, so it must be set before that call.
void SND_fn_vReadProjectDesc(const uint8_t* puc, _tdstProjectDesc* pst) {
    auto ulAt = [puc](uint32_t ul) { return SND_ulReadBE32(puc + ul); };
    auto lAt = [puc](uint32_t ul) { return SND_lReadBE32(puc + ul); };
    // A table takes 8 bytes, its offset and then its count: the reverb presets have them at 196
    // and 200, and the next table starts at 204.
    auto stTable = [&](uint32_t ul) { return SND_tdstProjectTable{ulAt(ul), lAt(ul + 4), nullptr}; };
    *pst = _tdstProjectDesc{};
    pst->ulVersion = ulAt(0);
    pst->ulNameLength = ulAt(4);
    std::memcpy(pst->acText, puc + 8, sizeof pst->acText);
    pst->lLocalised = lAt(136);
    pst->lReverbEnabled = lAt(140);
    pst->ulNbStreams = ulAt(144);
    pst->fObstructionLFRatio = SND_fReadBE32(puc + 148);
    pst->ulIOPVoices = ulAt(152);
    pst->ulIOPMemory = ulAt(156);
    pst->ulMaxHWStreams = ulAt(160);
    pst->ulHWStreamPackets = ulAt(164);
    pst->lStereoFrontVolume = lAt(168);
    pst->lStereoRearVolume = lAt(172);
    pst->ulAtrac3Voices = ulAt(176);
    pst->ulAtrac3PlusVoices = ulAt(180);
    pst->ulFixedSize = ulAt(SND_C_PROJECT_FIXED_SIZE_AT);
    pst->rPrefetchLength = lAt(192);
    pst->stReverbPresets = stTable(196);
    pst->stOcclusionPresets = stTable(204);
    pst->stMTTChannels = stTable(212);
    pst->stSoundTextures = stTable(220);
    pst->stBankSets = stTable(228);
    pst->ulTocSize = ulAt(236);
    pst->ulTocOffset = ulAt(240);
    pst->stAllocator.ulKind = ulAt(244);
    pst->stAllocator.astBlocks[0] = {ulAt(248), ulAt(252), nullptr};
    pst->stAllocator.astBlocks[1] = {ulAt(256), ulAt(260), nullptr};
    for (uint32_t i = 0; i < SND_C_NB_DEFAULT_FADES; ++i) {
        // Durations start at 264 and types at 288, with 4 bytes for each fade; fade 2 has its
        // duration at 272 and its type at 296.
        pst->arFadeDuration[i] = lAt(264 + 4 * i);
        pst->aulFadeType[i] = ulAt(288 + 4 * i);
    }
    for (uint32_t i = 0; i < 4; ++i) pst->stRollOff.afParam[i] = SND_fReadBE32(puc + 312 + 4 * i);
    pst->lEventNamesInBinary = lAt(328);
    std::memcpy(pst->aucTitleId, puc + 332, sizeof pst->aucTitleId);
}

// Checks the tables against the variable data and points them into it; nothing is copied and no
// setting is changed. The memory at pvBase must therefore stay in place for as long as the
// description's pointers are used.
SndResult SND_LoadProject(_tdstProjectDesc& st, const void* pvBase) {
    SND_CApiLockScope oLock;
    const uint8_t* pucBase = static_cast<const uint8_t*>(pvBase);
    const uint32_t ulSize = st.ulVariableSize;
    // The order matters: bBankSetsInside comes last because it reads through the pointer that
    // bPlace has just checked and set.
    if (!bPlace(st.stReverbPresets, SND_C_REVERB_PRESET_SIZE, pucBase, ulSize) ||
        !bPlace(st.stOcclusionPresets, SND_C_OCCLUSION_PRESET_SIZE, pucBase, ulSize) ||
        !bPlace(st.stMTTChannels, SND_C_MTT_CHANNEL_SIZE, pucBase, ulSize) ||
        !bPlace(st.stSoundTextures, SND_C_SOUND_TEXTURE_SIZE, pucBase, ulSize) ||
        !bPlace(st.stBankSets, SND_C_BANK_SET_SIZE, pucBase, ulSize) || !bBankSetsInside(st.stBankSets, ulSize))
        return eCorrupted();
    // Cleared first, so that a failure below cannot leave a pointer from an earlier call.
    st.pucToc = nullptr;
    if (st.ulTocSize == 0) {
        SND_fn_vDisplayError(13, "ERROR: Error reading, Size of SndToc is 0.");
        return SND_C_E_FAIL;
    }
    // A count of 1 with the table's whole size as its stride makes the fit test a plain check of a
    // byte range. The base is required here, since every project needs a SndToc.
    if (!pucBase || !SND_bTableFits(st.ulTocOffset, 1, st.ulTocSize, ulSize) ||
        !SND_fn_bIsSndTocInside(pucBase + st.ulTocOffset, st.ulTocSize))
        return eCorrupted();
    st.pucToc = pucBase + st.ulTocOffset;
    // The blocks are looked up in the variable data for this kind only; for others their pointers
    // are left as they are.
    if (st.stAllocator.ulKind == 2)
        for (_tdstSoundMemoryAllocatorBlock& stBlock : st.stAllocator.astBlocks) {
            stBlock.pucData = nullptr;
            // An empty block keeps its null pointer, and its offset is not checked.
            if (!stBlock.ulSize) continue;
            if (!SND_bTableFits(stBlock.ulOffset, 1, stBlock.ulSize, ulSize)) return eCorrupted();
            stBlock.pucData = pucBase + stBlock.ulOffset;
        }
    return SND_C_OK;
}

int32_t SND_IsProjectDescValid(const _tdstProjectDesc& st) {
    if (st.ulVersion != SND_C_PROJECT_VERSION) {
        SND_fn_vDisplayError(13, "ERROR: Obsolete project file; Zorv's version and project's version doesn't match.");
        return 0;
    }
    bool bNoTitle = true;
    // Stays true only when each byte is 0xFF. One different byte counts as a title, and the name
    // length is then not compared.
    for (uint8_t uc : st.aucTitleId) bNoTitle = bNoTitle && uc == 0xFF;
    if (bNoTitle && st.ulNameLength != SND_C_PROJECT_NAME_LENGTH) {
        SND_fn_vDisplayError(13, "ERROR: Obsolete project file; Zorv's name length and project's name length doesn't match.");
        return 0;
    }
    // The language directory must be set before a localised project is activated, as an empty one
    // is refused here.
    if (st.lLocalised && !*SND_fn_csGetCurrentLangDirectory()) {
        SND_fn_vDisplayError(13, "ERROR: This project is localised and you have not set any language.");
        return 0;
    }
    return 1;
}

// Expects a description that SND_LoadProject has accepted. The steps run from validation through
// settings and allocator to the mode, and the project counts as active only after all of them
// succeed.
SndResult SND_SetActiveProject(_tdstProjectDesc& st) {
    SND_CApiLockScope oLock;
    if (SND_fn_bIsProjectInitialised()) {
        SND_fn_vDisplayError(8, "Project already initialized.");
        // Returns directly and not through eFailActivation, which would free the store of the
        // project that is already running.
        return SND_C_E_FAIL;
    }
    // Checked before any setting is applied, so a refused project leaves the configuration
    // unchanged.
    if (!SND_IsProjectDescValid(st)) return eFailActivation();
    vApplyConfiguration(st);
    if (!SND_fn_eInitSoundMemoryAllocator(&st.stAllocator)) return eFailActivation();
    if (!bStartMode(st)) return eFailActivation();
    if (SND_fn_ePostInitEngineConf() != 1) return eFailActivation();
    LoadModeStore* pst = pstStore();
    if (!pst) return eFailActivation();
    // Taken while the API lock is held, the same order as in SND_fn_bIsProjectInitialised; taking
    // the two the other way round elsewhere could deadlock.
    SND_CToolLockScope oToolLock;
    pst->ulInitialised = 1;
    std::memcpy(s_aucTitleId, st.aucTitleId, sizeof s_aucTitleId);
    return SND_C_OK;
}

int32_t SND_fn_bInitDataLoadSnd(const SNDObjectHandle& oProject) {
    if (oProject.IsNull()) return 0;
    SND_CApiLockScope oLock;
    const ObjectInfoHandle& oHandle = oProject.GetObjectHandle();
    _tdstProjectDesc* pstDesc = static_cast<_tdstProjectDesc*>(oHandle.GetObjectInternal());
    // The kind held in the identifier's bits must be checked before pstDesc is used, since the
    // cast above is not checked.
    if (!pstDesc || (oHandle.GetId() & SND_E_ADOT_MASK) != SND_E_ADOT_PROJECT) return 0;
    return SND_SetActiveProject(*pstDesc) >= 0 ? 1 : 0;
}

int32_t fn_bUnLoadProject() {
    // An empty description has no table data, so each list is set to an empty one.
    vApplyLists(_tdstProjectDesc{});
    return 1;
}

// Returns 0 when no project was active, and otherwise the result of ending the stored mode. The
// API lock is held throughout, including while the package mode waits for its loader thread.
int32_t SND_fn_bDesInitDataLoadSnd() {
    SND_CApiLockScope oLock;
    SND_fn_vResetEffectSnd();
    if (!SND_fn_bIsProjectInitialised()) {
        // The query above makes a store when there is none, so it is freed here even though no
        // project was active.
        vFreeStore();
        return 0;
    }
    fn_bUnLoadProject();
    // The prepared map or bank state ends first: the events of its banks release the references
    // they hold while the objects' manager still exists.
    const int32_t lPrepared = s_pstStore ? s_pstStore->lPrepared : SND_E_LOADMODE_NONE;
    vEndPreparedState(lPrepared);
    int32_t bResult = 0;
    // Must run before vFreeStore: with the store gone, lStoredMode would make a new one and answer
    // SND_E_LOADMODE_ATOMIC whatever mode was running.
    switch (lStoredMode()) {
        case SND_E_LOADMODE_BANK: bResult = SND_fn_bDesInitDataLoadSnd_Bank(); break;
        case SND_E_LOADMODE_MAP: bResult = SND_fn_bDesInitDataLoadSnd_Map(); break;
        case SND_E_LOADMODE_ATOMIC: bResult = SND_fn_bDesInitDataLoadSnd_Atomic(); break;
        case SND_E_LOADMODE_PACKAGE: bResult = SND_fn_bDesInitDataLoadSnd_Package(); break;
        default: SND_fn_vDisplayError(0, "ERROR: Cannot get binary event, load mode is not valid."); break;
    }
    vFreeStore();
    SND_fn_vUnSetSndToc();
    SND_fn_vPostDesInitEngineConf();
    return bResult;
}

// Makes the store if there is none, and gives 0 for a new store or when it cannot be made.
int32_t SND_fn_bIsProjectInitialised() {
    SND_CApiLockScope oApiLock;
    LoadModeStore* pst = pstStore();
    SND_CToolLockScope oLock;
    return pst ? static_cast<int32_t>(pst->ulInitialised) : 0;
}

// Looks at the pointer without calling pstStore, so unlike the other queries it does not make a
// store.
bool SND_fn_bHasLoadModeStore() { return s_pstStore != nullptr; }

int32_t SND_fn_eGetProjectDataLoadMode() { return lModeOrNone(); }
int32_t SND_GetProjectLoadingModeInternal() { return lModeOrNone(); }

const char* SND_fn_cGetProjectName() {
    static const char s_acName[37] = "";
    return s_acName;
}

int32_t SND_fn_bGetPlatformChar(char* pcOut) {
    // Writes a single character without a terminator; a null pointer is accepted and the result is
    // still 1.
    if (pcOut) *pcOut = '7';
    return 1;
}

// Gives 16 raw bytes without a terminator, in static storage that the next successful activation
// overwrites.
const uint8_t* SND_fn_pucGetTitleId() { return s_aucTitleId; }

_tduRefRes SND_fn_pGetBinRes(uint32_t ulId) {
    // Uses the stored mode and not lModeOrNone, so a lookup also works while a project is still
    // being activated. The default branch is reached when the store cannot be made, and the caller
    // then gets a null reference.
    switch (lStoredMode()) {
        case SND_E_LOADMODE_BANK: return SND_fn_pGetBinRes_Bank(ulId);
        case SND_E_LOADMODE_MAP: return SND_fn_pGetBinRes_Map(ulId);
        case SND_E_LOADMODE_ATOMIC: return SND_fn_pGetBinRes_Atomic(ulId);
        case SND_E_LOADMODE_PACKAGE: return SND_fn_pGetBinRes_Package(ulId);
        default: SND_fn_vDisplayError(0, "ERROR: Cannot get binary resource, load mode is not valid."); return _tduRefRes::NullRef();
    }
}

_tduRefEvt SND_fn_pGetBinEvent(uint32_t ulId) {
    // Dispatches on the stored mode in the same way as SND_fn_pGetBinRes, so the two need the same
    // cases.
    switch (lStoredMode()) {
        case SND_E_LOADMODE_BANK: return SND_fn_pGetBinEvent_Bank(ulId);
        case SND_E_LOADMODE_MAP: return SND_fn_pGetBinEvent_Map(ulId);
        case SND_E_LOADMODE_ATOMIC: return SND_fn_pGetBinEvent_Atomic(ulId);
        case SND_E_LOADMODE_PACKAGE: return SND_fn_pGetBinEvent_Package(ulId);
        default: SND_fn_vDisplayError(0, "ERROR: Cannot get binary event, load mode is not valid."); return _tduRefEvt::NullRef();
    }
}

SNDObjectHandle SND_fn_hGetSoundEventHandleFromEditorId(uint32_t ulEditorId) {
    SND_CApiLockScope oLock;
    // Unlike the two lookups above, this one refuses to work until activation is complete, and
    // SND_E_LOADMODE_NONE gets a message of its own.
    switch (lModeOrNone()) {
        case SND_E_LOADMODE_NONE:
            SND_fn_vDisplayError(0, "ERROR: Cannot resolve event pointer with editor Id, project has not been initialized yet.");
            return SNDObjectHandle();
        case SND_E_LOADMODE_BANK: return SND_fn_hGetSoundEventHandleFromEditorId_Bank(ulEditorId);
        case SND_E_LOADMODE_MAP: return SND_fn_hGetSoundEventHandleFromEditorId_Map(ulEditorId);
        case SND_E_LOADMODE_ATOMIC: return SND_fn_hGetSoundEventHandleFromEditorId_Atomic(ulEditorId);
        case SND_E_LOADMODE_PACKAGE: return SND_fn_hGetSoundEventHandleFromEditorId_Package(ulEditorId);
        default:
            SND_fn_vDisplayError(0, "ERROR: Cannot resolve event pointer with editor Id, load mode is not valid.");
            return SNDObjectHandle();
    }
}

uint32_t SND_fn_ulGetEditorIdFromSoundEventHandle(const SNDObjectHandle& oEvent) {
    SND_CApiLockScope oLock;
    const ObjectInfoHandle& oHandle = oEvent.GetObjectHandle();
    const _SND_tdstBlockEvent* pstEvent = static_cast<const _SND_tdstBlockEvent*>(oHandle.GetObjectInternal());
    // Gives 0xFFFFFFFF both for a handle without an object and for an object of another kind; the
    // kind is tested before the event is read.
    if (!pstEvent || (oHandle.GetId() & SND_E_ADOT_MASK) != SND_E_ADOT_EVENT) return 0xFFFFFFFF;
    return pstEvent->GetEditorId();
}

/*
 * Builds sound objects in memory from their stored images, takes them down again, and checks that
 * what an event needs is loaded. An image is a header naming the kind, then a body;
 * SND_fn_eLoadAtomicObjectFromMemory picks a builder by that kind, whether the bytes came from the
 * caller or from the object's file. The factory offers loading, unloading and checking to the
 * object manager, so the public load, unload and is-loaded calls install it before they use the
 * manager. Those calls hold the API lock throughout. The type recorded at loading must be given
 * back at unloading, because it decides how the memory is freed.
 */
#include "sound/engine/data/sndatomic.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "sdk/os/os_alloc.h"
#include "sound/engine/data/sndbinevent.h"
#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/sndconflists.h"
#include "sound/engine/data/snddatahooks.h"
#include "sound/engine/data/snddirs.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndfile.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndpackage.h"
#include "sound/engine/data/sndresource.h"
#include "sound/engine/data/sndthread.h"

namespace {

// Sound data is kept behind a small header holding its size, at the alignment the hardware reads.
constexpr uint32_t kSndDataHeader = 32;
// Dependency walks deeper than this are refused (a chain of events and containers).
constexpr uint32_t kMaxWalkDepth = 64;
constexpr uint32_t kFileNameSize = 255;

bool s_bForceFullPrefetch = false;

// Identifiers and types carry the kind in the same bits, so this serves for both.
uint32_t ulKindOf(uint32_t ulIdOrType) { return ulIdOrType & SND_E_ADOT_MASK; }

// The type is written only when the allocation succeeds. Blocks are asked for with 32, the size of
// kSndDataHeader, so sample data behind that header is aligned as its block is.
void* pvMallocAtomic(uint32_t ulSize, uint32_t ulType, uint32_t* pulType) {
    void* pv = ZorvExt::Memory::Alloc(ulSize, 32);
    if (pv && pulType) *pulType = ulType;
    return pv;
}

// The record and the bytes behind it go into one block, so a single free releases both. As in the
// other builders, *ppv is written only on success.
SndResult eBuildEvent(const uint8_t* pucBody, uint32_t ulBody, void** ppv) {
    // Must come before the subtraction, which is unsigned and would wrap to a huge size for a
    // short body.
    if (ulBody < SND_C_EVENT_RECORD_SIZE) return SND_C_E_INVALIDARG;
    const uint32_t ulExtra = ulBody - SND_C_EVENT_RECORD_SIZE;
    auto* pst = static_cast<_SND_tdstBlockEvent*>(pvMallocAtomic(sizeof(_SND_tdstBlockEvent) + ulExtra, 0, nullptr));
    if (!pst) return SND_C_E_OUTOFMEMORY;
    SND_fn_vReadBinEvent(pucBody, pst);
    pst->ulExtraSize = ulExtra;
    std::memcpy(pst->pucExtra(), pucBody + SND_C_EVENT_RECORD_SIZE, ulExtra);
    // Runs on the copied bytes, not on the image, which eLoadFromFile frees as soon as the object
    // is built.
    if (!SND_fn_bInitBinEvent(pst, pst->pucExtra(), ulExtra)) {
        ZorvExt::Memory::Free(pst);
        return SND_C_E_FAIL;
    }
    *ppv = pst;
    return SND_C_OK;
}

SndResult eBuildResource(const uint8_t* pucBody, uint32_t ulBody, void** ppv) {
    if (ulBody < SND_C_RESOURCE_DISK_SIZE) return SND_C_E_INVALIDARG;
    const uint32_t ulExtra = ulBody - SND_C_RESOURCE_DISK_SIZE;
    auto* pst = static_cast<_tdstBlockResourceMem*>(pvMallocAtomic(sizeof(_tdstBlockResourceMem) + ulExtra, 0, nullptr));
    if (!pst) return SND_C_E_OUTOFMEMORY;
    // Clears the fixed part only, and must come before ulExtraSize is set or that would be lost.
    std::memset(pst, 0, sizeof *pst);
    pst->ulExtraSize = ulExtra;
    std::memcpy(pst->pucExtra(), pucBody + SND_C_RESOURCE_DISK_SIZE, ulExtra);
    if (!SND_fn_bLoadResBinarySnd(pucBody, pst, pst->pucExtra(), ulExtra)) {
        ZorvExt::Memory::Free(pst);
        return SND_C_E_FAIL;
    }
    *ppv = pst;
    return SND_C_OK;
}

// The caller gets a pointer 32 bytes into the block, with the length in the word at the block's
// start. SND_fn_ulGetAtomicObjectDataSize and vFreeAtomic both step back by the header to reach
// it. An empty body is accepted and gives a block of header alone.
SndResult eBuildSndData(const uint8_t* pucBody, uint32_t ulBody, void** ppv) {
    auto* puc = static_cast<uint8_t*>(pvMallocAtomic(kSndDataHeader + ulBody, 0, nullptr));
    if (!puc) return SND_C_E_OUTOFMEMORY;
    SND_vStoreWord(puc, ulBody);
    std::memcpy(puc + kSndDataHeader, pucBody, ulBody);
    // Writes the copied samples out of the data cache, since hardware reading main memory would
    // otherwise find stale bytes.
    DCFlushRange(puc + kSndDataHeader, ulBody);
    *ppv = puc + kSndDataHeader;
    return SND_C_OK;
}

SndResult eBuildProject(const uint8_t* pucBody, uint32_t ulBody, void** ppv) {
    if (ulBody < SND_C_PROJECT_FIXED_SIZE) return SND_C_E_INVALIDARG;
    // The body itself says where its variable part starts. The offset is checked before the
    // subtraction, which would wrap if it lay beyond the end.
    const uint32_t ulVariableAt = SND_ulReadBE32(pucBody + SND_C_PROJECT_FIXED_SIZE_AT);
    if (ulVariableAt > ulBody) return SND_C_E_INVALIDARG;
    const uint32_t ulVariable = ulBody - ulVariableAt;
    auto* pst = static_cast<_tdstProjectDesc*>(pvMallocAtomic(sizeof(_tdstProjectDesc) + ulVariable, 0, nullptr));
    if (!pst) return SND_C_E_OUTOFMEMORY;
    SND_fn_vReadProjectDesc(pucBody, pst);
    pst->ulVariableSize = ulVariable;
    std::memcpy(pst + 1, pucBody + ulVariableAt, ulVariable);
    // Takes the copied variable part, which lies straight behind the descriptor. On failure the
    // block is freed and the project loader's own status is passed on.
    const SndResult eStatus = SND_LoadProject(*pst, pst + 1);
    if (eStatus < 0) {
        ZorvExt::Memory::Free(pst);
        return eStatus;
    }
    *ppv = pst;
    return SND_C_OK;
}

void vFreeAtomic(void* pvObject, uint32_t ulType) {
    // Sound data pointers lie behind the header, so the start of the block is recovered first. A
    // wrong type here would free the wrong address.
    ZorvExt::Memory::Free(ulKindOf(ulType) == SND_E_ADOT_SNDDATA ? static_cast<uint8_t*>(pvObject) - kSndDataHeader : pvObject);
}

// In package mode a streamed object lies in the file its package named; otherwise "%08x.bao".
void vFileName(uint32_t ulId, char* szOut) {
    SND_fn_vResolveFileName(SND_GetStreamedObjectFileName(ulId).c_str(), szOut, kFileNameSize);
}

// Reads the whole file into a temporary image and builds from it. The builders copy what they
// keep, so the image is freed whether the build works or not.
SndResult eLoadFromFile(uint32_t ulId, void** ppv, uint32_t* pulType) {
    char acPath[kFileNameSize];
    vFileName(ulId, acPath);
    const SND_tdhFileHandle hFile = SND_fn_hOpenFileReadSnd(acPath);
    if (hFile == SND_C_INVALID_FILE_HANDLE) return SND_C_E_FAIL;
    const uint32_t ulSize = SND_fn_ulGetFileSize(hFile);
    // An empty file still asks for one byte, so a null result means only that memory ran out. The
    // empty image is refused later by the header size test.
    void* pvImage = ZorvExt::Memory::Alloc(ulSize ? ulSize : 1);
    SndResult eStatus = SND_C_E_OUTOFMEMORY;
    // A short read counts as failure; a partly filled image is never built from.
    if (pvImage) eStatus = SND_fn_ulReadFileSnd(hFile, ulSize, pvImage) < ulSize ? SND_C_E_FAIL : SND_C_OK;
    SND_fn_vCloseFileSnd(hFile);
    if (eStatus == SND_C_OK) eStatus = SND_fn_eLoadAtomicObjectFromMemory(ulId, static_cast<uint8_t*>(pvImage), ulSize, ppv, pulType);
    ZorvExt::Memory::Free(pvImage);
    return eStatus;
}

// The dependency walk (variant: whether streamed files must exist); ids on the current path pass.
struct Walk {
    int32_t lCheckStreamedFiles;
    uint32_t aulPath[kMaxWalkDepth];
    uint32_t ulDepth;
};

bool bWalkObject(uint32_t ulId, Walk& stWalk);

const char* szKindName(uint32_t ulId) {
    switch (ulKindOf(ulId)) {
        case SND_E_ADOT_EVENT: return "Event";
        case SND_E_ADOT_RESOURCE: return "Resource";
        default: return "SndData";
    }
}

// Passes for a null reference or one whose entry has an object; otherwise reports it.
bool VerifyIsLoaded(uint32_t ulRef) {
    if (!ulRef) return true;
    const ObjectInfo* pstInfo = SND_ObjectManagerBase::GetObjectInfo(ulRef);
    // An index without an entry fails silently, as there is no identifier to name in the message.
    if (!pstInfo) return false;
    if (pstInfo->m_pvObject) return true;
    char sz[128];
    std::snprintf(sz, sizeof sz, "ERROR: Atomic %s Object 0x%08x is required for playing an event and is not loaded !",
                  szKindName(pstInfo->m_ulId), pstInfo->m_ulId);
    SND_fn_vDisplayErrorEx(0, sz);
    return false;
}

// A referenced event or resource: loaded, and what it needs too.
bool bVerifyReference(uint32_t ulRef, Walk& stWalk) {
    if (!VerifyIsLoaded(ulRef)) return false;
    // References are indices into the manager's entries, while the walk goes by identifier, so the
    // entry is looked up to translate.
    const ObjectInfo* pstInfo = ulRef ? SND_ObjectManagerBase::GetObjectInfo(ulRef) : nullptr;
    return !pstInfo || bWalkObject(pstInfo->m_ulId, stWalk);
}

bool bEnsureStreamedFileExists(uint32_t ulId) {
    char acPath[kFileNameSize];
    vFileName(ulId, acPath);
    return SND_fn_bTestFileExistSnd(acPath);
}

// Called for each reference of a resource. Streamed sound data is not expected in memory: it
// passes outright, or only if its file exists when the walk checks files. Other sound data must be
// loaded but refers to nothing, so it is not walked.
bool bVisitResourceRef(uint32_t& ulRef, bool bSoundData, void* pvWalk) {
    Walk& stWalk = *static_cast<Walk*>(pvWalk);
    if (!bSoundData) return bVerifyReference(ulRef, stWalk);
    const ObjectInfo* pstInfo = ulRef ? SND_ObjectManagerBase::GetObjectInfo(ulRef) : nullptr;
    if (pstInfo && SND_IsAtomicStreamedSoundDataId(pstInfo->m_ulId))
        return !stWalk.lCheckStreamedFiles || bEnsureStreamedFileExists(pstInfo->m_ulId);
    return VerifyIsLoaded(ulRef);
}

bool bWalkEvent(_SND_tdstBlockEvent* pstEvent, Walk& stWalk) {
    const uint32_t* pulWords = pstEvent->aulWords;
    switch (pstEvent->GetType()) {
        case SND_E_EVT_PLAY:
        case SND_E_EVT_EXTRA_PITCH:
        case SND_E_EVT_EXTRA_VOLUME:
        case SND_E_EVT_EXTRA_PAN:
        case SND_E_EVT_EXTRA_ALL:
        case SND_E_EVT_STOP: return bVerifyReference(pulWords[SND_C_EVTW_REF], stWalk);
        case SND_E_EVT_STOP_AND_GO: {
            // The first result is kept rather than returned at once, so that both references are
            // checked and both missing objects reported.
            const bool bStop = bVerifyReference(pulWords[SND_C_EVTW_REF], stWalk);
            return bVerifyReference(pulWords[SND_C_EVTW_GO_REF], stWalk) && bStop;
        }
        case SND_E_EVT_SWITCH:  // its elements are loaded lazily, which is off
        case SND_E_EVT_STOP_ALL:
        case SND_E_EVT_EFFECT:
        case SND_E_EVT_CHANGE_VOLUME: return true;
        case SND_E_EVT_MULTI: {
            uint32_t ulCount = 0;
            uint8_t* pucTable = SND_fn_pucGetEventTable(pstEvent, pstEvent->pucExtra(), &ulCount);
            // The count comes from the event's data, so the table of 4-byte entries must fit in
            // the extra bytes before it is read. An empty table is not tested and passes.
            if (ulCount && !SND_bTableFits(static_cast<uint32_t>(pucTable - pstEvent->pucExtra()), ulCount, 4, pstEvent->ulExtraSize))
                return false;
            bool bOk = true;
            // The check stands left of && so that it runs even after a failure, and all missing
            // elements are reported in one pass.
            for (uint32_t i = 0; i < ulCount; ++i) bOk = bVerifyReference(SND_ulLoadWord(pucTable + 4 * i), stWalk) && bOk;
            return bOk;
        }
        default: return false;
    }
}

bool bWalkObject(uint32_t ulId, Walk& stWalk) {
    SNDObjectHandle oHandle = SND_GetAtomicObject(ulId);
    void* pvObject = oHandle.GetObjectHandle().GetObjectInternal();
    if (oHandle.IsNull() || !pvObject) return false;
    // Stops cycles: for A that refers to B that refers back to A, the path is A, B when A comes up
    // again, and it passes because its check is still under way.
    for (uint32_t i = 0; i < stWalk.ulDepth; ++i)
        if (stWalk.aulPath[i] == ulId) return true;  // already being checked further up
    const uint32_t ulKind = ulKindOf(ulId);
    // Kinds without references end the walk here and pass, even at full depth; an unknown kind
    // fails.
    if (ulKind != SND_E_ADOT_EVENT && ulKind != SND_E_ADOT_RESOURCE)
        return ulKind == SND_E_ADOT_SNDDATA || ulKind == SND_E_ADOT_PROJECT || ulKind == SND_E_ADOT_STREAMED_SNDDATA;
    // The path has room for 64 identifiers, so a 65th nested event or resource is refused before
    // it could be written past the array.
    if (stWalk.ulDepth == kMaxWalkDepth) {
        SND_fn_vDisplayErrorEx(0, "ERROR: Atomic object dependencies are nested too deeply.");
        return false;
    }
    stWalk.aulPath[stWalk.ulDepth++] = ulId;
    const bool bOk = ulKind == SND_E_ADOT_EVENT
                         ? bWalkEvent(static_cast<_SND_tdstBlockEvent*>(pvObject), stWalk)
                         : SND_fn_bForEachResourceReference(static_cast<_tdstBlockResourceMem*>(pvObject), bVisitResourceRef, &stWalk);
    // Taken off again so the path holds ancestors only. An object shared by two branches is
    // therefore walked once for each.
    --stWalk.ulDepth;
    return bOk;
}

// The reference is zeroed after its release, so a second pass over the same resource finds a null
// one.
bool bReleaseRef(uint32_t& ulRef, bool, void*) {
    UnionFriendlyObjectHandle<ZORVObject>::FromIndex(ulRef).ReleaseRef();
    ulRef = 0;
    return true;
}

class ZorvAtomicObjectFactory : public ZorvObjectFactory {
public:
    void* LoadObject(uint32_t ulId, uint32_t& ulType) override {
        uint32_t ulSize = 0;
        // An image handed over for this identifier takes precedence; without one the object's file
        // is read.
        const void* pvImage = GetNextLoadData(ulId, &ulSize);
        void* pvObject = nullptr;
        const SndResult eStatus = pvImage ? SND_fn_eLoadAtomicObjectFromMemory(ulId, static_cast<const uint8_t*>(pvImage), ulSize, &pvObject, &ulType)
                                          : eLoadFromFile(ulId, &pvObject, &ulType);
        // The manager sees only a null object on failure, and ulType is then left as it was.
        return eStatus < 0 ? nullptr : pvObject;
    }
    void UnloadObject(uint32_t ulId, void* pvObject, uint32_t ulType) override { SND_fn_vUnloadAtomicObject(ulId, pvObject, ulType); }
    bool VerifyDependencies(uint32_t ulId, int32_t lCheckStreamedFiles) override {
        Walk stWalk{lCheckStreamedFiles, {}, 0};
        return bWalkObject(ulId, stWalk);
    }
};

ZorvAtomicObjectFactory s_oFactory;

}  // namespace

// On failure *ppvObject and *pulType keep their old values, so callers must look at the status
// first. The image stays the caller's and is not needed after the return.
SndResult SND_fn_eLoadAtomicObjectFromMemory(uint32_t ulId, const uint8_t* pucImage, uint32_t ulSize, void** ppvObject,
                                             uint32_t* pulType) {
    char sz[96];
    if (!pucImage || ulSize < SND_C_BAO_HEADER_SIZE) {
        SND_fn_vDisplayErrorEx(9, "Invalid object size: you have probably loaded an old version of the data");
        return SND_C_E_INVALIDARG;
    }
    // The header's kind alone picks the builder; the kind bits of ulId are not compared with it.
    const uint32_t ulKind = SND_ulReadBE32(pucImage + SND_C_BAO_KIND_AT);
    const uint8_t* pucBody = pucImage + SND_C_BAO_HEADER_SIZE;
    const uint32_t ulBody = ulSize - SND_C_BAO_HEADER_SIZE;
    void* pvObject = nullptr;
    SndResult eStatus = SND_C_E_FAIL;
    // The loaders' reports name the object's file: "%08x.bao" in the master directory (at most
    // SND_kPathSize - 1 characters), whole.
    char szFile[SND_kPathSize - 1 + sizeof "01234567.bao"];
    std::snprintf(szFile, sizeof szFile, "%.*s%08x.bao", static_cast<int>(SND_kPathSize - 1),
                  SND_fn_szGetMasterDirectory(), ulId);
    // Set around the builders only, so that their error messages can name the file. It must be
    // cleared on the way out because szFile is a local array.
    SND_fn_vSetLoadingFile(szFile);
    switch (ulKind) {
        case SND_E_ADOT_EVENT: eStatus = eBuildEvent(pucBody, ulBody, &pvObject); break;
        case SND_E_ADOT_RESOURCE: eStatus = eBuildResource(pucBody, ulBody, &pvObject); break;
        case SND_E_ADOT_SNDDATA: eStatus = eBuildSndData(pucBody, ulBody, &pvObject); break;
        case SND_E_ADOT_PROJECT: eStatus = eBuildProject(pucBody, ulBody, &pvObject); break;
        default: break;
    }
    // Asked before the loading file is cleared, while the answer still concerns this object.
    const bool bReported = SND_fn_bLoadErrorReported();
    SND_fn_vSetLoadingFile(nullptr);
    // SND_C_E_INVALIDARG is reported here in any case. Other failures get the general message only
    // if the builder has not reported one, which avoids two messages for one error.
    if (eStatus == SND_C_E_INVALIDARG) {
        std::snprintf(sz, sizeof sz, "ERROR: Atomic object 0x%08x is shorter than its record.", ulId);
        SND_fn_vDisplayError(13, sz);
    } else if (eStatus < 0 && !bReported) {
        std::snprintf(sz, sizeof sz, "ERROR: Atomic object 0x%08x (kind 0x%08x) cannot be built.", ulId, ulKind);
        SND_fn_vDisplayErrorEx(13, sz);
    }
    if (eStatus < 0) return eStatus;
    *ppvObject = pvObject;
    if (pulType) *pulType = ulKind;
    return SND_C_OK;
}

void SND_fn_vUnloadAtomicObject(uint32_t, void* pvObject, uint32_t ulType) {
    // A type whose low two bits are 01, such as 5, returns here with nothing released or freed.
    if ((ulType & 3) == 1 || !pvObject) return;
    switch (ulKindOf(ulType)) {
        case SND_E_ADOT_SNDDATA: SndManager_UnloadSndDataBinary(static_cast<SndData*>(pvObject)); break;
        case SND_E_ADOT_RESOURCE: {
            auto* pst = static_cast<_tdstBlockResourceMem*>(pvObject);
            // The references lie in the resource's own data, so they are let go before that data
            // is taken down.
            SND_fn_bForEachResourceReference(pst, bReleaseRef, nullptr);
            SndManager_UnloadResourceBinary(pst);
            break;
        }
        case SND_E_ADOT_EVENT: static_cast<_SND_tdstBlockEvent*>(pvObject)->Destroy(); break;
        default: break;
    }
    // Reached by all kinds, including those with no teardown of their own, and only after the
    // teardown has finished reading the object.
    vFreeAtomic(pvObject, ulType);
}

// Counts the data behind the fixed structure, not the structure itself; for sound data that is the
// whole body. A null object or another kind gives 0.
uint32_t SND_fn_ulGetAtomicObjectDataSize(void* pvObject, uint32_t ulType) {
    if (!pvObject) return 0;
    switch (ulKindOf(ulType)) {
        case SND_E_ADOT_SNDDATA: return SND_ulLoadWord(static_cast<uint8_t*>(pvObject) - kSndDataHeader);
        case SND_E_ADOT_RESOURCE: return static_cast<_tdstBlockResourceMem*>(pvObject)->ulExtraSize;
        case SND_E_ADOT_EVENT: return static_cast<_SND_tdstBlockEvent*>(pvObject)->ulExtraSize;
        case SND_E_ADOT_PROJECT: return static_cast<_tdstProjectDesc*>(pvObject)->ulVariableSize;
        default: return 0;
    }
}

void SND_fn_vInstallAtomicFactory() { SND_ObjectManagerBase::SetObjectFactory(&s_oFactory); }

bool SND_fn_bInitDataLoadSnd_Atomic() {
    SND_fn_vUpdateAllSoundTextureReferences();
    return true;
}

bool SND_fn_bDesInitDataLoadSnd_Atomic() {
    SND_ObjectManagerBase::ReleaseInstance();
    return true;
}

namespace {

// A union-friendly reference to the entry of the identifier, counting one reference for the caller.
template <typename R>
R rReference(uint32_t ulId) {
    // Declared first and so destroyed last: the handle is dropped while the lock is still held.
    // The added reference belongs to the caller, who must release it.
    SND_CApiLockScope oLock;
    ObjectInfoHandle oHandle = SND_ObjectManagerBase::Instance()->GetObjectHandle(ulId);
    R oRef = R::FromIndex(oHandle.GetIndex());
    oRef.AddRef();
    return oRef;
}

}  // namespace

_tduRefRes SND_fn_pGetBinRes_Atomic(uint32_t ulId) { return rReference<_tduRefRes>(ulId); }
_tduRefEvt SND_fn_pGetBinEvent_Atomic(uint32_t ulId) { return rReference<_tduRefEvt>(ulId); }
_tduRefSndData SND_fn_pGetBinSndData(uint32_t ulId, void*) { return rReference<_tduRefSndData>(ulId); }

SNDObjectHandle SND_fn_hGetSoundEventHandleFromEditorId_Atomic(uint32_t ulEditorId) {
    // Tested before the mask, which this value would fail too, so that it gets its own message.
    if (ulEditorId == 0xFFFFFFFF) {
        SND_fn_vDisplayError(0, "Invalid Editor Id.");
        return SNDObjectHandle();
    }
    // The kind bits must be free, because the event kind is put into them below; bits already set
    // would turn the identifier into another one.
    if (ulEditorId & SND_E_ADOT_MASK) {
        SND_fn_vDisplayError(0, "Editor Id shouldn't have SND_E_ADOT_MASK bits set.");
        return SNDObjectHandle();
    }
    return SND_GetAtomicObject(ulEditorId | SND_E_ADOT_EVENT);
}

SNDObjectHandle SND_LoadAtomicObject(uint32_t ulId, const void* pvImage, uint32_t ulSize) {
    SND_CApiLockScope oLock;
    // Streamed sound data is played from its file and has no object in memory, so loading it is
    // refused with a null handle.
    if (SND_IsAtomicStreamedSoundDataId(ulId)) {
        char sz[96];
        std::snprintf(sz, sizeof sz, "Can't load atomic object id (0x%X) because it's a streamed sound data.\n", ulId);
        SND_fn_vDisplayError(8, sz);
        return SNDObjectHandle();
    }
    SND_fn_vInstallAtomicFactory();
    return SNDObjectHandle(SND_ObjectManagerBase::Instance()->LoadObject(ulId, pvImage, ulSize));
}

SNDObjectHandle SND_GetAtomicObject(uint32_t ulId) {
    SND_CApiLockScope oLock;
    return SNDObjectHandle(SND_ObjectManagerBase::Instance()->GetObjectHandle(ulId));
}

// Takes back one load. An unknown identifier and an object with no loads left get different codes,
// so a caller can tell them apart.
SndResult SND_UnloadAtomicObject(uint32_t ulId) {
    SND_CApiLockScope oLock;
    if (SND_IsAtomicStreamedSoundDataId(ulId)) {
        SND_fn_vDisplayError(8, "Error: Atomic Unloading forbidden! This atomic object is streamed sound data.\n");
        return SND_C_STREAMED_REFUSED;
    }
    SND_fn_vInstallAtomicFactory();
    SND_ObjectManagerBase* poManager = SND_ObjectManagerBase::Instance();
    const SND_ObjectManagerBase::const_iterator it = poManager->get(ulId);
    if (it == poManager->end()) return SND_C_E_NOT_REGISTERED;
    // Keeps the load count from being taken below zero by one unload too many.
    if (it.GetLoadCount() == 0) return SND_C_E_NOTHING_TO_UNLOAD;
    poManager->GetObjectHandleNoCreate(ulId).DecLoadCountAndUnloadIfNecessary();
    return SND_C_OK;
}

bool SND_IsLoadedAtomicObject(uint32_t ulId, int32_t lCheckDependencies, int32_t lCheckStreamedFiles) {
    SND_CApiLockScope oLock;
    SND_fn_vInstallAtomicFactory();
    // VerifyObject answers with a status, and any value that isn't negative counts as loaded.
    return SND_ObjectManagerBase::Instance()->VerifyObject(ulId, lCheckDependencies, lCheckStreamedFiles) >= 0;
}

// Walks from the object directly, without going through the manager's VerifyObject or installing
// the factory.
bool SND_VerifyAtomicDependencies(uint32_t ulId, int32_t lCheckStreamedFiles) {
    SND_CApiLockScope oLock;
    Walk stWalk{lCheckStreamedFiles, {}, 0};
    return bWalkObject(ulId, stWalk);
}

bool SND_VerifyAtomicDependenciesBeforePlay(const SNDObjectHandle& oEvent) {
    SND_CApiLockScope oLock;
    // Asks for both dependencies and streamed files. The lock is taken again inside this call, so
    // the lock scope has to allow nesting on one thread.
    return SND_IsLoadedAtomicObject(oEvent.GetObjectHandle().GetId(), 1, 1);
}

bool SND_IsAtomicLazy() { return false; }

void SND_ForceFullAtomicPrefetch(int32_t lOn) { s_bForceFullPrefetch = lOn != 0; }

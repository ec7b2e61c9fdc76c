/*
 * Loads package files on a background thread and counts the references to the streamed objects
 * they name. QueuePackageLoad puts a request on a queue; Run takes it, and Serve loads the common
 * file, then the localised one, records the package in the maps and calls back. LoadFile walks one
 * package file and calls itself for the huge-object packages it names, all sharing the same
 * identifier lists so that a failure undoes the whole tree. Shared maps are touched under the API
 * lock, which the loader waits for in a way that lets shutdown interrupt it.
 */
#include "sound/engine/data/sndpackage.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

#include "foundation/stream.h"
#include "sdk/os/alloc_scope.h"
#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/sndatomicid.h"
#include "sound/engine/data/snddirs.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndloadmodes.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndthread.h"

namespace {

constexpr uint32_t kFileNameSize = 256;
// Reported only when the stream cannot be opened; the failures LoadFile finds after or before that
// carry kCodeRead.
constexpr uint32_t kCodeOpen = 12;
constexpr uint32_t kCodeRead = 13;

// Builds the value byte by byte, so neither the host's byte order nor the alignment of puc
// matters: the bytes 10 02 00 00 (hexadecimal) give 0x210, which is 528.
uint32_t ulLE32(const uint8_t* puc) {
    return static_cast<uint32_t>(puc[0]) | static_cast<uint32_t>(puc[1]) << 8 | static_cast<uint32_t>(puc[2]) << 16 |
           static_cast<uint32_t>(puc[3]) << 24;
}

// The package file open for reading: its stream and size.
struct PackageStream {
    SND_tdhStreamAsync hStream = SND_C_INVALID_STREAM;
    uint64_t ullSize = 0;
    // Runs on each way out of LoadFile, so its early returns need no clean-up of the stream.
    ~PackageStream() { SND_fn_vDestroyStreamAsyncSnd(hStream); }
    // Reads size bytes at offset; false for bytes past the end of the file or a failed read.
    bool Read(uint64_t ullOffset, uint64_t ullBytes, std::vector<uint8_t>& aOut) const {
        // Compares with what is left after the offset instead of adding the two, since a sum could
        // wrap. With a size of 100 and an offset of 90, a request for 20 bytes is refused because
        // 20 > 10.
        if (ullOffset > ullSize || ullBytes > ullSize - ullOffset) return false;
        aOut.assign(static_cast<size_t>(ullBytes), 0);
        // The buffer belongs to the vector, so StreamFromFile must not free it on an error.
        return SND_PackageManager::StreamFromFile(hStream, static_cast<uint32_t>(ullOffset), static_cast<uint32_t>(ullBytes),
                                                  aOut.data(), false);
    }
};

bool s_bHostFailThreadStart = false;

}  // namespace

SND_PackageManager* SND_PackageManager::_instance = nullptr;

// Null when the allocation fails, which the caller has to check. The loader thread is not running
// until Initialize.
SND_PackageManager* SND_PackageManager::Instance() {
    if (!_instance) {
        HostAllocScope oHost;
        _instance = new (std::nothrow) SND_PackageManager;
    }
    return _instance;
}

SND_PackageManager* SND_PackageManager::InstanceIfAny() { return _instance; }

void SND_PackageManager::DestroyInstance() {
    SND_PackageManager* po = _instance;
    // Cleared before the delete, so InstanceIfAny already answers null while the destructor waits
    // for the loader thread.
    _instance = nullptr;
    HostAllocScope oHost;
    delete po;
}

void SND_PackageManager::HostFailThreadStart(bool bFail) { s_bHostFailThreadStart = bFail; }

SND_PackageManager::~SND_PackageManager() {
    {
        // The flag is set under the queue mutex so that it cannot change between Run's test of its
        // condition and its going to sleep; without that the notification could be missed and the
        // join would wait for ever.
        std::lock_guard<std::mutex> oLock(m_oQueueLock);
        m_bQuit = true;
    }
    m_oQueueSignal.notify_all();
    // The thread must be gone before the containers below are emptied, since Run and Serve work on
    // them.
    if (m_oThread.joinable()) m_oThread.join();
    m_bInitialized = false;
    // Requests still waiting are dropped without their callback being called.
    for (Request* pst : m_oPending) delete pst;
    for (auto& oPair : m_oPackages) delete oPair.second;
}

bool SND_PackageManager::Initialize() {
    // A second call succeeds without starting another thread. After a failed start the flag is
    // still false, so a later call tries again.
    if (m_bInitialized) return true;
    HostAllocScope oHost;
    try {
        // Throws the same type as a failing std::thread constructor, so the forced failure takes
        // the same path as a real one.
        if (s_bHostFailThreadStart) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        m_oThread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        SND_fn_vDisplayError(0, "ERROR: The package loader thread cannot start.");
        return false;
    }
    m_bThreadCreated = true;
    m_bInitialized = true;
    return true;
}

// The request keeps its own copy of the name, so the caller's string may go once this returns.
// Nothing here needs the thread: requests queued before Initialize wait for it or for
// ServeNextRequest.
bool SND_PackageManager::QueuePackageLoad(void* pvHandle, const char* szName, Callback pfnCallback) {
    if (!szName || !*szName) return false;
    {
        HostAllocScope oHost;
        std::lock_guard<std::mutex> oLock(m_oQueueLock);
        m_oPending.push_back(new Request{pvHandle, szName, pfnCallback});
    }
    m_oQueueSignal.notify_one();
    return true;
}

// Ownership of the request passes to the caller; Serve deletes it.
SND_PackageManager::Request* SND_PackageManager::GetNextPendingLoadPackage() {
    std::lock_guard<std::mutex> oLock(m_oQueueLock);
    if (m_oPending.empty()) return nullptr;
    Request* pst = m_oPending.front();
    m_oPending.pop_front();
    return pst;
}

size_t SND_PackageManager::GetNbPendingRequests() {
    std::lock_guard<std::mutex> oLock(m_oQueueLock);
    return m_oPending.size();
}

// Does the whole load on the calling thread, so the request's callback also runs there and not on
// the loader thread.
bool SND_PackageManager::ServeNextRequest() {
    Request* pst = GetNextPendingLoadPackage();
    if (pst) Serve(pst);
    return pst != nullptr;
}

void SND_PackageManager::Run() {
    for (;;) {
        Request* pst = nullptr;
        {
            std::unique_lock<std::mutex> oLock(m_oQueueLock);
            // The condition is tested before sleeping and after each wake-up, so requests queued
            // before the thread started are found and spurious wake-ups do nothing.
            m_oQueueSignal.wait(oLock, [this] { return m_bQuit.load() || !m_oPending.empty(); });
            // Quitting wins over pending requests, which stay in the queue for the destructor to
            // delete.
            if (m_bQuit) return;
            pst = m_oPending.front();
            m_oPending.pop_front();
        }
        // Runs with the queue mutex released, so other threads can go on queuing during a long
        // load.
        Serve(pst);
    }
}

// Polls instead of blocking because DestroyInstance may be called by a thread that holds the API
// lock, as SND_fn_bDesInitDataLoadSnd does, and that thread then joins the loader. A loader
// blocked on the lock would never see m_bQuit and neither thread could go on. True means the
// caller must release the lock.
bool SND_PackageManager::EnterUnlessQuitting() {
    while (!SND_fn_bTryEnterCriticalSectionThreadSnd()) {
        if (m_bQuit) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The flag may have been set after the last test in the loop, so it is tested again with the
    // lock held.
    if (!m_bQuit) return true;
    SND_fn_vQuitCriticalSectionThreadSnd();
    return false;
}

// Takes ownership of the request. The API lock is held only for the lookup and for the final
// registration, not across the load between them, in which LoadFile takes it in short stretches.
// When the manager is quitting the result stays 0 and the callback is still called.
void SND_PackageManager::Serve(Request* pstRequest) {
    int32_t lResult = 0;
    if (EnterUnlessQuitting()) {
        LoadedPackage* pstExisting = nullptr;
        GetExistingPackageHandle(pstRequest->oName.c_str(), pstExisting);
        // Counted under the same hold of the lock as the lookup. Past the release below the
        // pointer is only compared with null.
        if (pstExisting) ++pstExisting->ulUseCount;
        SND_fn_vQuitCriticalSectionThreadSnd();
        if (pstExisting) {
            lResult = 2;
        } else {
            auto* pst = new LoadedPackage{{}, {}, {}, {}, 1, pstRequest->oName};
            lResult = LoadPackage(pst->oName, 0, pst->aIds, pst->aStreamed);
            if (lResult == 1) {
                lResult = LoadPackage(pst->oName, 1, pst->aLocalisedIds, pst->aLocalisedStreamed);
                // The failed localised load has already emptied its own lists, so only the common
                // file's objects are left to undo.
                if (lResult != 1) UnloadPackage(pst->aIds, pst->aStreamed);
            }
            // The package enters the maps only once both files are loaded, so a lookup by name
            // never finds a half-loaded one.
            if (lResult == 1 && EnterUnlessQuitting()) {
                UpdatePackageMaps(pstRequest->pvHandle, pst);
                SND_fn_vQuitCriticalSectionThreadSnd();
            } else {
                if (lResult == 1) {
                    UnloadPackage(pst->aLocalisedIds, pst->aLocalisedStreamed);
                    UnloadPackage(pst->aIds, pst->aStreamed);
                }
                lResult = 0;
                delete pst;
            }
        }
    }
    // Called without the API lock held by this function, and before the request that supplies the
    // handle is deleted.
    if (pstRequest->pfnCallback) pstRequest->pfnCallback(pstRequest->pvHandle, lResult);
    delete pstRequest;
}

void* SND_PackageManager::GetExistingPackageHandle(const char* szName, LoadedPackage*& pstPackage) {
    SND_CApiLockScope oLock;
    pstPackage = nullptr;
    const auto it = m_oPackageNames.find(szName);
    // Going through uintptr_t keeps the value at 0xFFFFFFFF where pointers have 64 bits, rather
    // than setting all of them.
    if (it == m_oPackageNames.end()) return reinterpret_cast<void*>(static_cast<uintptr_t>(0xFFFFFFFFu));
    const auto itPackage = m_oPackages.find(it->second);
    if (itPackage != m_oPackages.end()) pstPackage = itPackage->second;
    return it->second;
}

// The map takes the package over: the manager's destructor deletes what m_oPackages holds.
void SND_PackageManager::UpdatePackageMaps(void* pvHandle, LoadedPackage* pstPackage) {
    SND_CApiLockScope oLock;
    m_oPackageNames[pstPackage->oName] = pvHandle;
    m_oPackages[pvHandle] = pstPackage;
}

// A name such as "music" gives "music.pk" when lLocalised is 0 and "music.lpk" otherwise.
int32_t SND_PackageManager::LoadPackage(const std::string& oName, int32_t lLocalised, IdList& aIds, IdList& aStreamed) {
    const std::string oFile = oName + (lLocalised ? ".lpk" : ".pk");
    char acPath[kFileNameSize];
    SND_fn_vResolveFileName(oFile.c_str(), acPath, kFileNameSize);
    return LoadPackageFile(acPath, aIds, aStreamed);
}

int32_t SND_PackageManager::LoadPackageFile(const char* szFileName, IdList& aIds, IdList& aStreamed) {
    std::vector<std::string> aOpen;
    return LoadFile(szFileName, aIds, aStreamed, aOpen);
}

int32_t SND_PackageManager::ReportPackageLoadingError(const std::string& oFileName, const char* szReason, uint32_t ulCode,
                                                      IdList& aIds, IdList& aStreamed) {
    // Undoes what the lists record before reporting, and leaves them empty. The 0 returned below
    // lets callers return this call directly.
    UnloadPackage(aIds, aStreamed);
    char sz[kFileNameSize + 160];
    // The buffer has 416 bytes; snprintf cuts a longer message short and still terminates it.
    std::snprintf(sz, sizeof sz, "Problem while opening the package file %s.\n%s", oFileName.c_str(), szReason);
    SND_fn_vDisplayErrorEx(ulCode, sz);
    return 0;
}

// Reads the file strictly front to back, with ullAt as the position of the next section. aOpen
// holds the files whose huge-object sections are being loaded, outermost first. Each failure must
// go through fail or ReportPackageLoadingError, with the API lock released, so that the objects
// loaded so far are undone.
int32_t SND_PackageManager::LoadFile(const char* szFileName, IdList& aIds, IdList& aStreamed, std::vector<std::string>& aOpen) {
    const std::string oFile = szFileName;
    auto fail = [&](const char* szReason) { return ReportPackageLoadingError(oFile, szReason, kCodeRead, aIds, aStreamed); };
    for (const std::string& o : aOpen)
        if (o == oFile) return fail("The package is already being opened.");
    // The outermost file sees a size of 0 and the fourth level a size of 3; a fifth level sees 4
    // and is refused.
    if (aOpen.size() >= SND_C_PACKAGE_MAX_NESTING) return fail("Huge objects packages are nested too deeply.");

    PackageStream oStream;
    oStream.hStream = SND_fn_hCreateStreamAsyncSnd(szFileName, SND_C_STREAM_RATE_SMALL);
    const SND_tdstStreamAsync* pstStream = SND_fn_pstGetStreamAsyncSnd(oStream.hStream);
    if (!pstStream) return ReportPackageLoadingError(oFile, "Couldn't open file.", kCodeOpen, aIds, aStreamed);
    oStream.ullSize = pstStream->poStream->ulGetSize();

    std::vector<uint8_t> aHeader, aTable, aBytes;
    if (!oStream.Read(0, SND_C_PACKAGE_HEADER_SIZE, aHeader)) return fail("Couldn't read package header.");
    if (aHeader[1] != SND_C_ENGINE_VERSION_MAJOR || aHeader[2] != SND_C_ENGINE_VERSION_MINOR)
        return fail("Obsolete package file; ZORV's version and package's version doesn't match.");
    const uint32_t ulTableSize = ulLE32(&aHeader[4]);
    // Each pair takes 8 bytes. A table of 24 bytes holds 3 pairs, and the first object's image
    // then starts at 64 + 24 = 88.
    if (ulTableSize % 8 || !oStream.Read(SND_C_PACKAGE_HEADER_SIZE, ulTableSize, aTable)) return fail("Couldn't read package header baos.");

    uint64_t ullAt = SND_C_PACKAGE_HEADER_SIZE + static_cast<uint64_t>(ulTableSize);
    for (uint32_t i = 0; i < ulTableSize / 8; ++i) {
        const uint32_t ulId = ulLE32(&aTable[8 * i]);
        const uint32_t ulSize = ulLE32(&aTable[8 * i + 4]);
        // Taken anew for each object, so other threads get a chance at the lock between objects
        // and a quit is noticed at each step.
        if (!EnterUnlessQuitting()) return fail("Package loading stopped.");
        bool bOk = true;
        // An object that is already loaded is not read again; its range is still checked against
        // the file, and it is then passed on below with a null image.
        if (!SND_IsLoadedAtomicObject(ulId, 0, 0)) bOk = oStream.Read(ullAt, ulSize, aBytes);
        else if (ullAt + ulSize > oStream.ullSize) bOk = false;
        else aBytes.clear();
        if (bOk) {
            const SNDObjectHandle oHandle = SND_LoadAtomicObject(ulId, aBytes.empty() ? nullptr : aBytes.data(), ulSize);
            if (oHandle.IsNull()) bOk = false;
            else {
                // Recorded before the check that follows, so that a failure there also unloads
                // this object. An identifier loaded twice is listed twice and unloaded twice.
                aIds.push_back(ulId);
                bOk = SND_IsLoadedAtomicObject(ulId, 0, 0);
            }
        }
        SND_fn_vQuitCriticalSectionThreadSnd();
        if (!bOk) return fail("Could not load BAO from package.");
        ullAt += ulSize;
    }

    std::vector<uint8_t> aNames, aEntries;
    if (!oStream.Read(ullAt, 8, aBytes)) return fail("Could not load streamed package file header.");
    const uint32_t ulNbStreamed = ulLE32(&aBytes[0]);
    const uint32_t ulNamesSize = ulLE32(&aBytes[4]);
    if (!oStream.Read(ullAt + 8, ulNamesSize, aNames)) return fail("Could not read streamed file names.");
    ullAt += 8 + static_cast<uint64_t>(ulNamesSize);
    // The product is formed in 64 bits: a count of 0x10000000 gives 4294967296 bytes, which Read
    // can refuse, where 32 bits would wrap to 0.
    if (!oStream.Read(ullAt, 16 * static_cast<uint64_t>(ulNbStreamed), aEntries)) return fail("Could not load streamed package file header baos.");
    ullAt += 16 * static_cast<uint64_t>(ulNbStreamed);
    // Each name offset must start a zero-terminated name inside the block.
    for (uint32_t i = 0; i < ulNbStreamed; ++i) {
        const uint32_t ulNameAt = ulLE32(&aEntries[16 * i + 4]);
        if (ulNameAt >= aNames.size() || !std::memchr(&aNames[ulNameAt], 0, aNames.size() - ulNameAt))
            return fail("Could not read streamed file names.");
    }
    // All names have been checked by now, so the entries are registered in one hold of the lock
    // with no failure halfway.
    if (!EnterUnlessQuitting()) return fail("Package loading stopped.");
    for (uint32_t i = 0; i < ulNbStreamed; ++i) {
        const uint8_t* puc = &aEntries[16 * i];
        AddStreamingReference({ulLE32(puc), ulLE32(puc + 4), ulLE32(puc + 8), ulLE32(puc + 12)},
                              reinterpret_cast<const char*>(aNames.data()), aStreamed);
    }
    SND_fn_vQuitCriticalSectionThreadSnd();

    if (!oStream.Read(ullAt, 8, aBytes)) return fail("Could not load streamed package file header.");
    const uint32_t ulNbHuge = ulLE32(&aBytes[0]);
    const uint32_t ulHugeSize = ulLE32(&aBytes[4]);
    std::vector<uint8_t> aHuge;
    if (!oStream.Read(ullAt + 8, ulHugeSize, aHuge)) return fail("Could not read huge objects package file names.");
    // Only nested loads look at this list, so the file is added just before them. It is taken off
    // again on success alone: a failure ends each enclosing LoadFile too, and the list is not used
    // again.
    aOpen.push_back(oFile);
    size_t at = 0;
    for (uint32_t i = 0; i < ulNbHuge; ++i) {
        // In a block of 5 bytes holding "a" and "bc", the names start at 0 and 2 and at ends at 5.
        // A third name would start at the size of the block, which gives null and a failure.
        const void* pvEnd = at < aHuge.size() ? std::memchr(&aHuge[at], 0, aHuge.size() - at) : nullptr;
        if (!pvEnd) return fail("Could not read huge objects package file names.");
        const char* szName = reinterpret_cast<const char*>(&aHuge[at]);
        at = static_cast<size_t>(static_cast<const uint8_t*>(pvEnd) - aHuge.data()) + 1;
        char acPath[kFileNameSize];
        SND_fn_vResolveFileName(szName, acPath, kFileNameSize);
        // The nested file adds to the same lists, so its failure has already unloaded this file's
        // objects as well; the fail here finds empty lists and adds its own report.
        if (LoadFile(acPath, aIds, aStreamed, aOpen) != 1) return fail("Could not load huge objects package.");
    }
    aOpen.pop_back();
    return 1;
}

// Releases one reference for each list entry. When the manager is quitting nothing is released and
// the lists are just emptied.
void SND_PackageManager::UnloadPackage(IdList& aIds, IdList& aStreamed) {
    if (EnterUnlessQuitting()) {
        for (uint32_t ulId : aIds) SND_UnloadAtomicObject(ulId);
        for (uint32_t ulId : aStreamed) RemoveStreamingReference(ulId);
        SND_fn_vQuitCriticalSectionThreadSnd();
    }
    // Swapping with a temporary also gives the memory back, and a repeated call finds nothing to
    // release.
    IdList().swap(aIds);
    IdList().swap(aStreamed);
}

// An identifier already registered keeps its first file, offset and size, and counts one more
// reference on that file's name: every removal then releases the name it counts on.
void SND_PackageManager::AddStreamingReference(const _tdstStreamedBaoInfo& stEntry, const char* szNames, IdList& aStreamed) {
    SND_CApiLockScope oLock;
    HostAllocScope oHost;
    const auto it = m_oStreaming.find(stEntry.ulId);
    if (it != m_oStreaming.end()) {
        ++it->second.ulRefCount;
        ++it->second.pstFile->ulRefCount;
    } else {
        const std::string oName = szNames + stEntry.ulNameOffset;
        auto itName = m_oFileNames.find(oName);
        if (itName == m_oFileNames.end()) itName = m_oFileNames.emplace(oName, StreamedFileNameInfo{oName, 0}).first;
        ++itName->second.ulRefCount;
        // Keeping a pointer to the name's entry works because std::map does not move its elements
        // when others are added or removed.
        m_oStreaming.emplace(stEntry.ulId, StreamingInfo{1, stEntry.ulOffset, stEntry.ulSize, &itName->second});
    }
    aStreamed.push_back(stEntry.ulId);
}

// Mirrors AddStreamingReference: an identifier registered twice has 2 on both its entry and its
// file name, and two removals bring both to 0. An unknown identifier is ignored.
void SND_PackageManager::RemoveStreamingReference(uint32_t ulId) {
    SND_CApiLockScope oLock;
    const auto it = m_oStreaming.find(ulId);
    if (it == m_oStreaming.end()) return;
    StreamedFileNameInfo* pstFile = it->second.pstFile;
    if (--pstFile->ulRefCount == 0) m_oFileNames.erase(pstFile->oName);
    if (--it->second.ulRefCount == 0) m_oStreaming.erase(it);
}

// The pointer leads into the map and is good only until the entry is removed, so a caller must
// hold the API lock for as long as it reads through it.
const SND_PackageManager::StreamingInfo* SND_PackageManager::GetStreamingInfo(uint32_t ulId) const {
    SND_CApiLockScope oLock;
    const auto it = m_oStreaming.find(ulId);
    return it == m_oStreaming.end() ? nullptr : &it->second;
}

uint32_t SND_PackageManager::GetFileNameRefCount(const std::string& oName) const {
    SND_CApiLockScope oLock;
    const auto it = m_oFileNames.find(oName);
    return it == m_oFileNames.end() ? 0 : it->second.ulRefCount;
}

bool SND_PackageManager::StreamFromFile(SND_tdhStreamAsync hStream, uint32_t ulOffset, uint32_t ulSize, void* pvBuffer,
                                        bool bFreeOnError) {
    // A request for nothing succeeds without starting the stream.
    if (!ulSize) return true;
    SND_fn_vStartStreamAsyncSnd(hStream, ulOffset, static_cast<int32_t>(ulSize));
    uint32_t ulGot = 0;
    while (ulGot < ulSize) {
        uint32_t ulDelivered = 0;
        const SND_tdeStreamAsyncState e =
            SND_fn_eSynchStreamAsyncSnd(hStream, ulSize - ulGot, static_cast<uint8_t*>(pvBuffer) + ulGot, &ulDelivered);
        if (e == SND_C_STREAM_END_OF_FILE || e == SND_C_STREAM_NONE) {
            if (bFreeOnError) ZorvExt::Memory::Free(pvBuffer);
            return false;
        }
        ulGot += ulDelivered;
        if (ulGot < ulSize) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

namespace {
// The entry of a streamed object, looked up under the API lock held by the caller; a lookup never
// makes a manager (one ended at shutdown stays ended).
const SND_PackageManager::StreamingInfo* pstStreamingInfo(uint32_t ulId) {
    SND_PackageManager* po = SND_PackageManager::InstanceIfAny();
    return po ? po->GetStreamingInfo(ulId) : nullptr;
}

bool bPackageMode() { return SND_fn_eGetProjectDataLoadMode() == SND_E_LOADMODE_PACKAGE; }
}  // namespace

std::string SND_GetStreamedPackageFileName(uint32_t ulId) {
    SND_CApiLockScope oLock;
    const SND_PackageManager::StreamingInfo* pst = pstStreamingInfo(ulId);
    // The name is copied while the lock is still held, so the result stays good after the package
    // is unloaded.
    return pst ? pst->pstFile->oName : std::string();
}

uint32_t SND_GetStreamedPackageFileOffset(uint32_t ulId) {
    SND_CApiLockScope oLock;
    const SND_PackageManager::StreamingInfo* pst = pstStreamingInfo(ulId);
    return pst ? pst->ulOffset : 0;
}

std::string SND_GetStreamedObjectFileName(uint32_t ulId) {
    SND_CApiLockScope oLock;
    const SND_PackageManager::StreamingInfo* pst = bPackageMode() ? pstStreamingInfo(ulId) : nullptr;
    if (pst) return pst->pstFile->oName;
    // Eight digits, ".bao" and the terminator take 13 bytes; identifier 0x1234 gives
    // "00001234.bao".
    char acName[16];
    std::snprintf(acName, sizeof acName, "%08x.bao", ulId);
    return acName;
}

uint32_t SND_GetStreamedObjectOffset(uint32_t ulId, uint32_t ulOffset) {
    SND_CApiLockScope oLock;
    const SND_PackageManager::StreamingInfo* pst = bPackageMode() ? pstStreamingInfo(ulId) : nullptr;
    return pst ? pst->ulOffset : ulOffset;
}

bool SND_fn_bInitDataLoadSnd_Package() {
    // Started first because the loader thread loads its objects through the atomic interface.
    if (!SND_fn_bInitDataLoadSnd_Atomic()) return false;
    SND_PackageManager* po = SND_PackageManager::Instance();
    if (po && po->Initialize()) return true;
    SND_PackageManager::DestroyInstance();
    return false;
}

bool SND_fn_bDesInitDataLoadSnd_Package() {
    // Joins the loader thread before the atomic interface it calls is ended.
    SND_PackageManager::DestroyInstance();
    return SND_fn_bDesInitDataLoadSnd_Atomic();
}

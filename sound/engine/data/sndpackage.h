// The package load mode: atomic objects come in package files ("NAME.pk" common, "NAME.lpk"
// localised), loaded by a loader thread of the package manager through the atomic interface.
//
// A package file: byte 1 the engine's major version (27), byte 2 its minor version (1), at 4 the
// little-endian size T of the object table, at 64 the table of T / 8 (identifier, size) pairs,
// then the objects' ".bao" images back to back in table order. After them the streamed section:
// N entries, the size M of a block of zero-terminated file names, the names, then N 16-byte
// entries (identifier, offset of its file name in the block, offset of its data in that file,
// size of the data). Last the huge-object section: K package file names in a block of L bytes,
// each loaded as a package file of its own. Every count, size and name offset is checked against
// the file; huge-object packages nest at most four deep and never reopen a file already open.
//
// The manager's containers are guarded by the engine API lock; the request queue has a mutex of
// its own, on which the loader thread waits for work. Requests are served one at a time, in
// order, as they arrive. Thread priorities are not set on the host.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sound/engine/data/sndstrmfile.h"

constexpr uint8_t SND_C_ENGINE_VERSION_MAJOR = 27;
constexpr uint8_t SND_C_ENGINE_VERSION_MINOR = 1;
constexpr uint8_t SND_C_ENGINE_VERSION_PATCH = 0;
constexpr uint32_t SND_C_PACKAGE_HEADER_SIZE = 64;
constexpr uint32_t SND_C_PACKAGE_MAX_NESTING = 4;

// One streamed-object entry of a package file.
struct _tdstStreamedBaoInfo {
    uint32_t ulId;
    uint32_t ulNameOffset;
    uint32_t ulOffset;
    uint32_t ulSize;
};

class SND_PackageManager {
public:
    // Called on the loader thread with the request's handle and 1 loaded, 2 already loaded, 0 failed.
    typedef void (*Callback)(void* pvHandle, int32_t lResult);
    typedef std::vector<uint32_t> IdList;

    struct StreamedFileNameInfo {
        std::string oName;
        uint32_t ulRefCount;
    };
    struct StreamingInfo {
        uint32_t ulRefCount;
        uint32_t ulOffset;
        uint32_t ulSize;
        StreamedFileNameInfo* pstFile;
    };
    struct LoadedPackage {
        IdList aIds;                // loaded from the common file
        IdList aLocalisedIds;       // loaded from the localised file
        IdList aStreamed;           // registered by the common file
        IdList aLocalisedStreamed;  // registered by the localised file
        uint32_t ulUseCount;
        std::string oName;
    };
    struct Request {
        void* pvHandle;
        std::string oName;  // without extension
        Callback pfnCallback;
    };

    // The manager, made (without its thread) when there is none.
    static SND_PackageManager* Instance();
    static SND_PackageManager* InstanceIfAny();
    // Ends the thread cooperatively and joins it, then frees the manager (loaded packages are not
    // unloaded). Must not be called from the loader thread.
    static void DestroyInstance();
    // Host (tests): the loader thread fails to start while set.
    static void HostFailThreadStart(bool bFail);

    // Starts the loader thread once. False, reported, when the thread cannot start.
    bool Initialize();
    bool IsInitialized() const { return m_bInitialized; }
    // Queues a package load; false without a name.
    bool QueuePackageLoad(void* pvHandle, const char* szName, Callback pfnCallback);
    // Serves the oldest pending request, if any; true when one was served.
    bool ServeNextRequest();
    // The requests queued that no thread has taken yet.
    size_t GetNbPendingRequests();

    // The handle of the loaded package of that name and the package; 0xFFFFFFFF and null when none.
    void* GetExistingPackageHandle(const char* szName, LoadedPackage*& pstPackage);
    // "NAME.pk" or "NAME.lpk", resolved. → 1 loaded, 0 failed (reported, what it loaded undone).
    int32_t LoadPackage(const std::string& oName, int32_t lLocalised, IdList& aIds, IdList& aStreamed);
    int32_t LoadPackageFile(const char* szFileName, IdList& aIds, IdList& aStreamed);
    void UnloadPackage(IdList& aIds, IdList& aStreamed);
    void UpdatePackageMaps(void* pvHandle, LoadedPackage* pstPackage);

    // Streamed-reference counting; names is the names block the entry's name offset points into.
    void AddStreamingReference(const _tdstStreamedBaoInfo& stEntry, const char* szNames, IdList& aStreamed);
    void RemoveStreamingReference(uint32_t ulId);
    // Null for an identifier no loaded package registered.
    const StreamingInfo* GetStreamingInfo(uint32_t ulId) const;
    // 0 for a name no entry names.
    uint32_t GetFileNameRefCount(const std::string& oName) const;
    uint32_t GetNbStreamingInfos() const { return static_cast<uint32_t>(m_oStreaming.size()); }

    // Reads size bytes at offset through the stream, polling it; false when the stream fails (the
    // buffer, from the engine heap, is then freed when freeOnError is set).
    static bool StreamFromFile(SND_tdhStreamAsync hStream, uint32_t ulOffset, uint32_t ulSize, void* pvBuffer, bool bFreeOnError);

private:
    SND_PackageManager() = default;
    ~SND_PackageManager();
    void Run();
    Request* GetNextPendingLoadPackage();
    void Serve(Request* pstRequest);
    int32_t LoadFile(const char* szFileName, IdList& aIds, IdList& aStreamed, std::vector<std::string>& aOpen);
    int32_t ReportPackageLoadingError(const std::string& oFileName, const char* szReason, uint32_t ulCode, IdList& aIds,
                                      IdList& aStreamed);
    // The API lock, taken unless the manager is quitting (then false and not taken).
    bool EnterUnlessQuitting();

    static SND_PackageManager* _instance;

    std::map<std::string, void*> m_oPackageNames;
    std::map<void*, LoadedPackage*> m_oPackages;
    std::map<std::string, StreamedFileNameInfo> m_oFileNames;
    std::map<uint32_t, StreamingInfo> m_oStreaming;

    std::mutex m_oQueueLock;
    std::condition_variable m_oQueueSignal;
    std::deque<Request*> m_oPending;
    std::atomic<bool> m_bQuit{false};
    std::thread m_oThread;
    bool m_bThreadCreated = false;
    bool m_bInitialized = false;
};

// The file holding a streamed object and its data's offset there ("" and 0 for an identifier no
// loaded package registered).
std::string SND_GetStreamedPackageFileName(uint32_t ulId);
uint32_t SND_GetStreamedPackageFileOffset(uint32_t ulId);

// Where a streamed object is read from: in the package load mode the file its package named and
// its data's offset there; otherwise, or when no loaded package names it, "%08x.bao" of the
// identifier and ulOffset. The name is not resolved.
std::string SND_GetStreamedObjectFileName(uint32_t ulId);
uint32_t SND_GetStreamedObjectOffset(uint32_t ulId, uint32_t ulOffset);

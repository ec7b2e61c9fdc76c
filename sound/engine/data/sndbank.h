// The bank load mode: a project's sounds grouped in banks, one file per bank, loaded and unloaded
// whole by two step-by-step machines (CASyncBankLoader, CASyncBankUnLoader) that a queue of
// asynchronous requests advances (fn_vSynchroLoadBank); the editor-id search over loaded banks.
//
// Bank file "NAME.SB7" (found through the data directories, read through an engine stream;
// big-endian), sections one after the other:
// - header, 28 bytes: u32 version (27 × 65536 + 1), event count E, resource count R, sub-block
//   count S, extra data size X, two sub-block allocation parameters;
// - E × 100-byte event records sorted by editor id; R × 124-byte resource disc records;
// - X bytes of extra data that the events' and resources' tables point into (offsets from its
//   start);
// - S × 8-byte sub-block entries {u32 id, also its _tdeBlockType; u32 size};
// - the sub-blocks' contents in table order, moved into their blocks through two 32 KB buffers
//   (one is read from the stream while the other is transferred).
// The counts and sizes are checked against the file before anything is allocated for them.
//
// Statuses of a bank: 1 load queued, 2 loading, 3 loaded, 4 load failed, 5 unload queued,
// 6 unloading (or a load being cancelled), 7 as 6 with a load queued afterwards, 8 unloaded.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndbinevent.h"
#include "sound/engine/data/sndobjecthandle.h"
#include "sound/engine/data/sndproject.h"
#include "sound/engine/data/sndresource.h"
#include "sound/engine/data/sndstrmfile.h"

constexpr uint32_t SND_C_BANK_VERSION = 27 * 65536 + 1;
constexpr uint32_t SND_C_BANK_HEADER_SIZE = 28;
constexpr uint32_t SND_C_BANK_SUBBLOCK_ENTRY_SIZE = 8;
constexpr uint32_t SND_C_BANK_BUFFER_SIZE = 32768;
constexpr uint32_t SND_C_BANK_NAME_SIZE = 36;

enum _tdeBankStatus : int32_t {
    SND_E_BANK_LOAD_QUEUED = 1,
    SND_E_BANK_LOADING = 2,
    SND_E_BANK_LOADED = 3,
    SND_E_BANK_LOAD_FAILED = 4,
    SND_E_BANK_UNLOAD_QUEUED = 5,
    SND_E_BANK_UNLOADING = 6,
    SND_E_BANK_UNLOADING_THEN_LOAD = 7,
    SND_E_BANK_UNLOADED = 8,
};

struct _tdstBankHeader {
    uint8_t aucBytes[SND_C_BANK_HEADER_SIZE];  // as read
    uint32_t ulVersion;
    uint32_t ulNbEvents;
    uint32_t ulNbResources;
    uint32_t ulNbSubBlocks;
    uint32_t ulExtraSize;
    long alAllocParams[2];
};

// A sub-block entry; the address is kept beside the size (the file's size word is not reused).
struct _tdstBankSubBlock {
    uint32_t ulId;
    uint32_t ulSize;
    void* pvBlock;
};

struct _tdstBankElement {
    uint32_t ulLoaded;
    char szName[SND_C_BANK_NAME_SIZE];
    _tdstBankHeader* pstHeader;
    _SND_tdstBlockEvent* pstEvents;          // E records (no variable data behind them)
    _tdstBlockResourceMem* pstResources;     // R records
    _tdstBankSubBlock* pstSubBlocks;         // S entries
    uint8_t* pucExtra;                       // X bytes
    int32_t lStatus;
    uint32_t ulKeepCopies;                   // 0 at creation; nothing sets it
    _SND_tdstBlockEvent* pstEventsCopy;
    uint32_t ulNbEventsCopy;
    uint8_t* pucResourcesCopy;               // the disc records
    _tdstBankSubBlock* pstSubBlocksCopy;
    uint8_t* pucExtraCopy;
};

// The header's 28 bytes of a file of ulFileSize bytes → its fields, or false with the report's
// text in szError (a wrong version; sections beyond the file).
bool SND_fn_bReadBankHeader(const uint8_t* pucBytes, uint32_t ulFileSize, _tdstBankHeader* pstHeader, const char*& szError);
// The sub-block table's ulCount × 8 bytes → the entries (no blocks yet); false when their sizes
// add up to more than the ulRemaining bytes behind the table.
bool SND_fn_bReadBankSubBlocks(const uint8_t* pucBytes, uint32_t ulCount, uint32_t ulRemaining, _tdstBankSubBlock* pstEntries);

enum _tdeASyncBankRequestType : int32_t { SND_E_BANK_REQUEST_LOAD = 0, SND_E_BANK_REQUEST_UNLOAD = 1 };

struct _tdstASyncBankRequest {
    _tdeASyncBankRequestType eType;
    _tdstBankElement* pstBank;
    bool operator==(const _tdstASyncBankRequest& o) const { return eType == o.eType && pstBank == o.pstBank; }
};

class CASyncBankLoader {
public:
    enum { STATE_IDLE = 0, STATE_BUSY = 1, STATE_ABORTED = 2, STATE_LOADED = 3 };
    // Steps of the machine.
    enum : int32_t {
        STEP_TEST = 0,
        STEP_OPEN,
        STEP_READ_HEADER,
        STEP_TEST_HEADER,
        STEP_CHECK_HEADER,
        STEP_READ_EVENTS,
        STEP_TEST_EVENTS,
        STEP_READ_RESOURCES,
        STEP_TEST_RESOURCES,
        STEP_READ_EXTRA,
        STEP_TEST_EXTRA,
        STEP_READ_TABLE,
        STEP_TEST_TABLE,
        STEP_PREPARE_SUBBLOCK,
        STEP_START_TRANSFER,
        STEP_TEST_TRANSFER,
        STEP_INIT_RESOURCES,
        STEP_INIT_EVENTS,
        STEP_FREE_WAVEFORMS,
        STEP_ABORTING,
        STEP_ABORTED,
        STEP_LOADED,
    };
    static constexpr uint32_t NO_SLOT = 0xFFFFFFFE;

    CASyncBankLoader();
    ~CASyncBankLoader();
    void InitFields(long lFirst);
    void Start(void* pvBank);
    bool IsIdle() const { return m_bIdle; }
    // 0 idle, 1 busy, 2 aborted, 3 loaded; the last two make the loader idle.
    int32_t GetState();
    void* GetBankHandle() const { return m_pstBank; }
    // One step.
    void Synchro();
    // Aborts the load (not once it has aborted).
    void Cancel();

    // Host (tests and tools): the current step, and the steps the last Synchro ran, in order.
    int32_t GetStep() const { return m_lState; }
    uint32_t HostStepsOfLastSynchro(const int32_t** pplSteps) const {
        *pplSteps = m_alTrace;
        return m_ulTraceCount;
    }

private:
    struct Buffer {
        uint8_t* pucAddress;
        uint32_t ulCount;
    };
    // → 1 complete, 0 still reading, -1 failed (reported, the loader aborting).
    int32_t TestRead();
    void StartRead(uint8_t* pucDestination, uint32_t ulSize);
    void StartStream(uint32_t ulSize);
    void Step();
    void AbortStep();
    void Abort();
    void Fail(uint32_t ulCode, const char* szFormat);
    void Finish();
    void FreeBuffers();
    bool CheckFits(uint64_t ullBytes);
    // False (reported, the loader aborting) for an allocation that failed.
    bool Got(bool bAllocated);

    bool m_bIdle;
    int32_t m_lState;
    int32_t m_lAbortStep;
    _tdstBankElement* m_pstBank;
    uint8_t* m_pucRecords;       // R × 124 disc records
    _tdstBankHeader* m_pstHeader;
    SND_tdhStreamAsync m_hStream;
    bool m_bReadComplete;
    uint32_t m_ulPosition;
    uint32_t m_ulWanted;
    uint32_t m_ulReceived;
    uint8_t* m_pucDestination;
    uint8_t* m_pucDestinationStart;
    bool m_bTransferComplete;
    uint32_t m_ulReadSlot;
    uint32_t m_ulTransferSlot;
    uint32_t m_ulSubBlockSize;
    Buffer m_astBuffers[2];
    uint32_t m_ulSubBlockRead;
    uint32_t m_ulSubBlockTransferred;
    void* m_hTransfer;
    uint32_t m_ulNextSubBlock;
    uint32_t m_ulNextResource;
    uint32_t m_ulAbortResource;
    uint32_t m_ulAbortSubBlock;
    void* m_hResourceLoad;
    uint8_t* m_pucStaging;       // raw events or sub-block entries while they are read
    uint32_t m_ulFileSize;
    int32_t m_alTrace[24];
    uint32_t m_ulTraceCount;
};

class CASyncBankUnLoader {
public:
    enum { STATE_IDLE = 0, STATE_BUSY = 1, STATE_UNLOADED = 2 };
    CASyncBankUnLoader();
    ~CASyncBankUnLoader() = default;
    void InitFields();
    void Start(void* pvBank);
    bool IsIdle() const { return m_bIdle; }
    // 0 idle, 1 busy, 2 unloaded (the unloader then idle).
    int32_t GetState();
    void Synchro();
    int32_t GetStep() const { return m_lState; }

private:
    bool m_bIdle;
    int32_t m_lState;
    _tdstBankElement* m_pstBank;
    uint32_t m_ulSubBlock;
    uint32_t m_ulResource;
    bool m_bDone;
};

// Mode start and end (the project's "BANK" keyword).
bool SND_fn_bInitDataLoadSnd_Bank();
bool SND_fn_bDesInitDataLoadSnd_Bank();
bool SND_fn_bIsBankStatePrepared();

// The project's bank sets (48-byte records and their 44-byte elements); an empty table empties
// the list.
void SND_fn_vSetBankSetList(const SND_tdstProjectTable& stBankSets);
void SND_fn_vResetBankSetList();
void fn_vEmptyBankSetList();
int32_t SND_fn_lGetNbBankSets();

// The bank of that name (without regard to ASCII case); with lCreate a new unloaded element when
// none exists (null, code 10, without memory).
_tdstBankElement* fn_pstGetBank(const char* szName, long lCreate);
void fn_vAddASyncBankRequest(_tdeASyncBankRequestType eType, _tdstBankElement* pstBank);
void fn_vRemoveASyncBankRequest(_tdeASyncBankRequestType eType, _tdstBankElement* pstBank);
long fn_bExecLoadBankRequest(_tdstASyncBankRequest& stRequest);
long fn_bExecUnLoadBankRequest(_tdstASyncBankRequest& stRequest);
// Runs the head request, and the next ones at once while each finishes.
void fn_vSynchroLoadBank();
// Asks for a bank's unloading → the bank, or null (unknown name: "Invalid bank"; a bank already
// unloaded or unloading: a warning).
_tdstBankElement* fn_hUnLoadBankASync(const char* szName);
// → 0 error (a handle that is not a bank of the list: "Invalid sound bank handle."), 1 still
// unloading, 2 unloaded.
int32_t fn_eTestUnLoadBank(void* pvBank);
long fn_bUnLoadBank(const char* szName);
// The project's own entry point: the bank's element (made when new) and a queued load → the bank
// or null. A bank loaded, loading or queued is left as it is; one being unloaded is loaded again
// afterwards (7); one whose unload is only queued stays loaded (its unload request removed).
_tdstBankElement* fn_hLoadBankASync(const char* szName);
// Loads synchronously: 1 when the bank ends loaded.
long fn_bLoadBank(const char* szName);
// The list of banks and the request queue (tools and tests walk them).
int32_t SND_fn_lGetNbBanks();
_tdstBankElement* SND_fn_pstGetBankAt(int32_t lIndex);
int32_t SND_fn_lGetNbBankRequests();
CASyncBankLoader* SND_fn_pGetBankLoader();

// Lookups: resource or event `index` of the bank being loaded; null without a loader, a bank in it
// or such a record (an index past the bank's count is reported).
_tdstBlockResourceMem* fn_pstGetBinResMem_Bank(uint32_t ulIndex);
_SND_tdstBlockEvent* fn_pstGetBinEventMem_Bank(uint32_t ulIndex);
_tduRefRes SND_fn_pGetBinRes_Bank(uint32_t ulIndex);
_tduRefEvt SND_fn_pGetBinEvent_Bank(uint32_t ulIndex);
SNDObjectHandle SND_fn_hGetSoundEventHandleFromEditorId_Bank(uint32_t ulEditorId);
// The binary search over events sorted by editor id → the index, or -1 (also for no events).
int32_t fn_lEventFastSearch(uint32_t ulEditorId, const _SND_tdstBlockEvent* pstEvents, uint32_t ulCount);
// The handle of the event found: a raw bank event is not an object of the manager, so the handle
// stays empty.
SNDObjectHandle fn_hEventFastSearch(uint32_t ulEditorId, const _SND_tdstBlockEvent* pstEvents, uint32_t ulCount);

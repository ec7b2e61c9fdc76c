/*
 * Keeps the sound banks, each read from its own file, and brings them in and out of memory a step
 * at a time. Load and unload calls change a bank's status and queue a request; fn_vSynchroLoadBank
 * takes the request at the head and advances the single loader or unloader, and drops the request
 * once the machine reports an end. The loader streams header, events, resources, extra data and
 * waveforms in file order, then initialises the resources and the events, while an abort or the
 * unloader takes this apart in stages. Bank list, queue and both machines are shared by these
 * functions, and SND_fn_bInitDataLoadSnd_Bank must succeed before a load is accepted.
 */
#include "sound/engine/data/sndbank.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "foundation/stream.h"
#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/sndconflists.h"
#include "sound/engine/data/snddatahooks.h"
#include "sound/engine/data/snddirs.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndlist.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndsubblock.h"
#include "sound/engine/data/sndthread.h"

namespace {

// The first 36 bytes are copied as they stand from the project's table; the two pointers exist in
// memory only and start null. vClearBankSetPointers resets them when the matching request is
// withdrawn, so that they do not outlive it.
struct tdstBankSetElement {
    uint8_t aucBytes[36];
    _tdstBankElement* pstPendingLoad;
    _tdstBankElement* pstPendingUnload;
};

// In the project's table a set also holds the offset of its elements at byte 40 and their count at
// byte 44; here these become pstElements and lCount.
struct tdstBankSet {
    uint8_t aucBytes[36];
    int32_t lStatus;
    tdstBankSetElement* pstElements;
    int32_t lCount;
};

struct tdstBankSetList {
    tdstBankSet* pstSets;  // one block: the sets, then their elements
    int32_t lCount;
    int32_t lLoadingMode;  // 1 without bank sets, 2 with; not read
};

// The list owns its banks. An unloaded bank stays in it with its status, so the pointer handed out
// as a handle holds until the mode is started again or ended.
sndCList<_tdstBankElement*> s_oBanks;
// Requests run strictly from the head. The head stays queued while its machine works and is
// removed when the machine has reported its end, so code that withdraws a request must reckon with
// the head being half done.
sndCList<_tdstASyncBankRequest> s_oRequests;
// The bank-set requests and the deferred ones: nothing queues them; emptied at the mode's end.
sndCList<_tdstASyncBankRequest> s_oBankSetRequests;
sndCList<_tdstASyncBankRequest> s_oDeferredBankSetRequests;
tdstBankSetList s_stBankSets = {nullptr, 0, 1};
// One loader and one unloader serve the whole list, so a bank's load has to end, by success or
// abort, before the next can start.
CASyncBankLoader* s_pLoader = nullptr;
CASyncBankUnLoader* s_pUnLoader = nullptr;
bool s_bBankMode = false;

const char kBadVersion[] = "The version of the bank %s is incorrect.";
const char kCorrupted[] = "ERROR: The bank %s is corrupted: its counts go beyond the file.";

void vReport(uint32_t ulCode, const char* szText) { SND_fn_vDisplayErrorEx(ulCode, szText); }

void vReportBank(uint32_t ulCode, const char* szFormat, const char* szName) {
    char szText[SND_kPathSize + 96];
    std::snprintf(szText, sizeof szText, szFormat, szName);
    vReport(ulCode, szText);
}

// Sizes come in as 64 bits because they are often a count from the file times a record size.
// 0x20000000 entries of 8 bytes make 0x100000000, which would wrap to 0 in 32 bits; here it is
// refused with null, as a failed allocation.
void* pvAlloc(uint64_t ullSize, const char* szTag) {
    if (ullSize > 0xFFFFFFFFu) return nullptr;
    return ZorvExt::Memory::Alloc(static_cast<uint32_t>(ullSize), 32, szTag);
}

// A copy of the bytes (the keep-copies flag); cleared without a source.
template <typename T>
T* pCopyOf(const T* pSource, uint64_t ullSize) {
    // A size beyond 32 bits has already given null here, so the casts below lose nothing. A null
    // result means no memory and is left to the caller to report.
    T* p = static_cast<T*>(pvAlloc(ullSize, "BankCopy"));
    if (p && ullSize) {
        if (pSource)
            ZorvExt::Memory::MemCopy(p, pSource, static_cast<uint32_t>(ullSize));
        else
            ZorvExt::Memory::MemSet(p, 0, static_cast<uint32_t>(ullSize));
    }
    return p;
}

// The event copies are destroyed with the help of pucExtraCopy, so this must come before that
// block is freed. Without bEvents the event copies and their count are left as they are, which is
// what an abort asks for.
void vFreeCopies(_tdstBankElement* pstBank, bool bEvents) {
    if (bEvents) {
        for (uint32_t i = 0; pstBank->pstEventsCopy && i < pstBank->ulNbEventsCopy; ++i)
            pstBank->pstEventsCopy[i].Destroy(pstBank->pucExtraCopy);
        ZorvExt::Memory::Free(pstBank->pstEventsCopy);
        pstBank->pstEventsCopy = nullptr;
        pstBank->ulNbEventsCopy = 0;
    }
    ZorvExt::Memory::Free(pstBank->pucResourcesCopy);
    ZorvExt::Memory::Free(pstBank->pstSubBlocksCopy);
    ZorvExt::Memory::Free(pstBank->pucExtraCopy);
    pstBank->pucResourcesCopy = nullptr;
    pstBank->pstSubBlocksCopy = nullptr;
    pstBank->pucExtraCopy = nullptr;
}

// A bank without a header counts as having nothing, so the loops of the abort and of the unloader
// need no separate test for a load that stopped before its header was accepted.
uint32_t ulCountOf(const _tdstBankElement* pstBank, uint32_t _tdstBankHeader::*pCount) {
    return pstBank && pstBank->pstHeader ? pstBank->pstHeader->*pCount : 0;
}

// Compares the pointer with those in the list and does not read through it, so it can be called
// with a handle whose memory is gone.
bool bIsBank(const void* pvBank) {
    for (auto* p = s_oBanks.GetHeadNode(); p; p = p->pNext)
        if (p->data == pvBank) return true;
    return false;
}

// Load and unload requests have a pointer each, and eType chooses which one is cleared; the other
// may still stand for a queued request.
void vClearBankSetPointers(_tdeASyncBankRequestType eType, const _tdstBankElement* pstBank) {
    for (int32_t i = 0; i < s_stBankSets.lCount; ++i) {
        tdstBankSet& stSet = s_stBankSets.pstSets[i];
        for (int32_t j = 0; j < stSet.lCount; ++j) {
            tdstBankSetElement& stElement = stSet.pstElements[j];
            _tdstBankElement*& pst = eType == SND_E_BANK_REQUEST_LOAD ? stElement.pstPendingLoad : stElement.pstPendingUnload;
            if (pst == pstBank) pst = nullptr;
        }
    }
}

// The loader is working on a bank (not idle, neither aborted nor loaded).
bool bLoaderWorking() {
    return s_pLoader && !s_pLoader->IsIdle() && s_pLoader->GetStep() != CASyncBankLoader::STEP_ABORTED &&
           s_pLoader->GetStep() != CASyncBankLoader::STEP_LOADED;
}

// The loader is driven to idle before it is deleted, since a transfer or a resource load may still
// be using the bank's memory. GetState does part of the work: it turns an aborted or loaded
// machine idle, and while it answers busy Synchro advances the abort. The loop therefore blocks
// until pending operations have ended.
void vDestroyMachines() {
    if (s_pLoader) {
        s_pLoader->Cancel();
        while (!s_pLoader->IsIdle())
            if (s_pLoader->GetState() == CASyncBankLoader::STATE_BUSY) s_pLoader->Synchro();
    }
    ZorvExt::Memory::Delete(s_pLoader);
    ZorvExt::Memory::Delete(s_pUnLoader);
    s_pLoader = nullptr;
    s_pUnLoader = nullptr;
}

// An aborted load leaves its event array allocated although the events in it are destroyed, so the
// array is freed here along with the copies.
void vFreeBank(_tdstBankElement* pstBank) {
    ZorvExt::Memory::Free(pstBank->pstEvents);
    vFreeCopies(pstBank, true);
    ZorvExt::Memory::Free(pstBank);
}

void vFreeAllBanks() {
    while (!s_oBanks.IsEmpty()) vFreeBank(s_oBanks.RemoveHead());
}

}  // namespace

// ---- File ----

bool SND_fn_bReadBankHeader(const uint8_t* puc, uint32_t ulFileSize, _tdstBankHeader* pst, const char*& szError) {
    // On refusal szError points to one of the two message formats, and the caller compares that
    // pointer to choose the error code. On success it is null.
    szError = nullptr;
    if (ulFileSize < SND_C_BANK_HEADER_SIZE) {
        szError = kCorrupted;
        return false;
    }
    // The header begins with seven big-endian words, 28 bytes in all. They are decoded before the
    // checks, so the fields of pst are filled even when the version or the sizes are refused.
    pst->ulVersion = SND_ulReadBE32(puc);
    pst->ulNbEvents = SND_ulReadBE32(puc + 4);
    pst->ulNbResources = SND_ulReadBE32(puc + 8);
    pst->ulNbSubBlocks = SND_ulReadBE32(puc + 12);
    pst->ulExtraSize = SND_ulReadBE32(puc + 16);
    pst->alAllocParams[0] = SND_lReadBE32(puc + 20);
    pst->alAllocParams[1] = SND_lReadBE32(puc + 24);
    // The version is tested before the sizes, so that a bank of another version is reported as
    // such even when its counts would not fit the file.
    if (pst->ulVersion != SND_C_BANK_VERSION) {
        szError = kBadVersion;
        return false;
    }
    // Every section the counts announce must lie in the file.
    const uint64_t ullSections = uint64_t{pst->ulNbEvents} * SND_C_EVENT_RECORD_SIZE +
                                 uint64_t{pst->ulNbResources} * SND_C_RESOURCE_DISK_SIZE + pst->ulExtraSize +
                                 uint64_t{pst->ulNbSubBlocks} * SND_C_BANK_SUBBLOCK_ENTRY_SIZE;
    // The subtraction cannot wrap because a file shorter than the header was refused above, and
    // the sum is made in 64 bits so that large counts cannot wrap it either. The loader relies on
    // this check when it later adds up the same sections in 32 bits.
    if (ullSections > ulFileSize - SND_C_BANK_HEADER_SIZE) {
        szError = kCorrupted;
        return false;
    }
    return true;
}

// Each entry is two big-endian words, 8 bytes, and the caller provides room for ulCount results.
// Block pointers start null, which marks a waveform not yet allocated. The total is kept in 64
// bits: two sizes of 0x80000000 add up to 0x100000000 and are refused, where 32 bits would give 0.
bool SND_fn_bReadBankSubBlocks(const uint8_t* puc, uint32_t ulCount, uint32_t ulRemaining, _tdstBankSubBlock* pstEntries) {
    uint64_t ullTotal = 0;
    for (uint32_t i = 0; i < ulCount; ++i) {
        pstEntries[i] = {SND_ulReadBE32(puc + 8 * i), SND_ulReadBE32(puc + 8 * i + 4), nullptr};
        ullTotal += pstEntries[i].ulSize;
    }
    return ullTotal <= ulRemaining;
}

// ---- Loader ----

CASyncBankLoader::CASyncBankLoader() {
    m_astBuffers[0] = m_astBuffers[1] = {nullptr, 0};
    m_pucRecords = nullptr;
    m_pstHeader = nullptr;
    m_pucStaging = nullptr;
    m_hStream = SND_C_INVALID_STREAM;
    InitFields(1);
}

CASyncBankLoader::~CASyncBankLoader() {
    FreeBuffers();
    ZorvExt::Memory::Free(m_pucRecords);
    ZorvExt::Memory::Free(m_pucStaging);
    if (m_hStream != SND_C_INVALID_STREAM) SND_fn_vDestroyStreamAsyncSnd(m_hStream);
}

// A nonzero lFirst is for the constructor, where there is nothing to free yet. m_pstHeader is
// dropped without being freed: after a load it belongs to the bank, and after an abort it has been
// freed already.
void CASyncBankLoader::InitFields(long lFirst) {
    if (!lFirst) {
        FreeBuffers();
        ZorvExt::Memory::Free(m_pucRecords);
        ZorvExt::Memory::Free(m_pucStaging);
    }
    m_bIdle = true;
    m_lState = STEP_TEST;
    m_lAbortStep = 1;
    m_pstBank = nullptr;
    m_pucRecords = nullptr;
    m_pstHeader = nullptr;
    m_hStream = SND_C_INVALID_STREAM;
    m_bReadComplete = true;
    m_ulPosition = m_ulWanted = m_ulReceived = 0;
    m_pucDestination = m_pucDestinationStart = nullptr;
    m_bTransferComplete = true;
    m_ulReadSlot = m_ulTransferSlot = NO_SLOT;
    m_ulSubBlockSize = 0;
    m_astBuffers[0] = m_astBuffers[1] = {nullptr, 0};
    m_ulSubBlockRead = m_ulSubBlockTransferred = 0;
    m_hTransfer = nullptr;
    m_ulNextSubBlock = m_ulNextResource = m_ulAbortResource = m_ulAbortSubBlock = 0;
    m_hResourceLoad = nullptr;
    m_pucStaging = nullptr;
    m_ulFileSize = 0;
    m_ulTraceCount = 0;
}

// Opens no file: it resets the machine and notes the bank, and the first Synchro begins the work.
// The machine must be idle, as the reset forgets the stream and the handles of a load in progress.
void CASyncBankLoader::Start(void* pvBank) {
    InitFields(0);
    m_pstBank = static_cast<_tdstBankElement*>(pvBank);
    m_bIdle = false;
}

// Asking for the state also acknowledges the end. STATE_ABORTED or STATE_LOADED is given once,
// after which the machine is idle and can be started again, so the caller has to act on the answer
// it gets.
int32_t CASyncBankLoader::GetState() {
    if (m_bIdle) return STATE_IDLE;
    if (m_lState == STEP_ABORTED) {
        m_bIdle = true;
        return STATE_ABORTED;
    }
    if (m_lState == STEP_LOADED) {
        Finish();
        m_bIdle = true;
        return STATE_LOADED;
    }
    return STATE_BUSY;
}

void CASyncBankLoader::Cancel() {
    // A load that has completed is not undone here: the bank is unloaded as a loaded one.
    if (m_bIdle || m_lState == STEP_ABORTED || m_lState == STEP_ABORTING || m_lState == STEP_LOADED) return;
    Abort();
}

// Nothing is released here. The next calls of Synchro go through AbortStep from its first stage,
// which lets pending operations finish without blocking the caller.
void CASyncBankLoader::Abort() {
    m_lState = STEP_ABORTING;
    m_lAbortStep = 1;
}

// Some formats have no place for the name, in which case the extra argument is ignored. The load
// is only marked for aborting, so callers leave their step at once; bThen is still false there and
// the clean-up begins with the next Synchro.
void CASyncBankLoader::Fail(uint32_t ulCode, const char* szFormat) {
    vReportBank(ulCode, szFormat, m_pstBank ? m_pstBank->szName : "");
    Abort();
}

void CASyncBankLoader::FreeBuffers() {
    for (Buffer& stBuffer : m_astBuffers) {
        ZorvExt::Memory::Free(stBuffer.pucAddress);
        stBuffer = {nullptr, 0};
    }
}

// The transfer buffers, the record buffer and the stream go; the bank keeps what was loaded.
void CASyncBankLoader::Finish() {
    FreeBuffers();
    ZorvExt::Memory::Free(m_pucRecords);
    m_pucRecords = nullptr;
    ZorvExt::Memory::Free(m_pucStaging);
    m_pucStaging = nullptr;
    if (m_hStream != SND_C_INVALID_STREAM) SND_fn_vDestroyStreamAsyncSnd(m_hStream);
    m_hStream = SND_C_INVALID_STREAM;
    m_pstBank = nullptr;
}

// A failure has already been reported and turned into an abort when this returns false, so the
// caller only has to break.
bool CASyncBankLoader::Got(bool bAllocated) {
    if (!bAllocated) Fail(10, "Problem while Allocating memory.");
    return bAllocated;
}

// Written without adding position and size, which could wrap. With a file of 120 bytes, a position
// of 100 and 28 bytes wanted, 100 is compared with 92 and the load fails as corrupted.
bool CASyncBankLoader::CheckFits(uint64_t ullBytes) {
    if (ullBytes <= m_ulFileSize && m_ulPosition <= m_ulFileSize - ullBytes) return true;
    Fail(13, kCorrupted);
    return false;
}

// Asks the stream for a whole run of sections from the current position; the StartRead calls that
// follow then take the sections out of it one by one, in file order.
void CASyncBankLoader::StartStream(uint32_t ulSize) {
    if (ulSize) SND_fn_vStartStreamAsyncSnd(m_hStream, m_ulPosition, static_cast<int32_t>(ulSize));
}

// Sets only the target and the amount; the data is fetched by TestRead. A read of 0 bytes counts
// as complete at once, so an empty section or waveform does not wait for the stream.
void CASyncBankLoader::StartRead(uint8_t* pucDestination, uint32_t ulSize) {
    m_pucDestination = m_pucDestinationStart = pucDestination;
    m_ulWanted = ulSize;
    m_ulReceived = 0;
    m_bReadComplete = ulSize == 0;
}

// Returns 1 when the read is complete, 0 when it must be tried again at a later call, and -1 when
// it failed and the abort is already set. Partial deliveries add up: of 100 bytes wanted, after 60
// have come the next call asks for 40 at 60 bytes past the start.
int32_t CASyncBankLoader::TestRead() {
    if (m_bReadComplete) return 1;
    uint32_t ulGot = 0;
    const int32_t eState = SND_fn_eSynchStreamAsyncSnd(m_hStream, m_ulWanted - m_ulReceived, m_pucDestination, &ulGot);
    switch (eState) {
        case SND_C_STREAM_DELIVERED:
        case SND_C_STREAM_LAST:  // the stream's last byte: what was received completes the read
            m_ulReceived += ulGot;
            m_ulPosition += ulGot;
            m_pucDestination += ulGot;
            m_bReadComplete = true;
            return 1;
        case SND_C_STREAM_PARTIAL:
            m_ulReceived += ulGot;
            m_ulPosition += ulGot;
            m_pucDestination += ulGot;
            return 0;
        case SND_C_STREAM_READING: return 0;
        default: break;
    }
    char szText[96];
    std::snprintf(szText, sizeof szText, "Unexpected return value %d of SND_fn_eSynchStreamAsyncSnd.", eState);
    vReport(13, szText);
    Abort();
    return -1;
}

// The trace restarts here, so it lists the steps run by a single call.
void CASyncBankLoader::Synchro() {
    m_ulTraceCount = 0;
    if (m_bIdle) return;
    if (m_lState == STEP_LOADED) {
        Finish();
        return;
    }
    Step();
}

void CASyncBankLoader::Step() {
    _tdstBankElement* pstBank = m_pstBank;
    bool bThen = true;
    // A step that can be followed at once sets bThen and the loop goes on in the same call. A step
    // that waits, fails or has done a share of costly work leaves it false and ends the call,
    // which spreads a load over many calls.
    while (bThen) {
        bThen = false;
        if (m_ulTraceCount < sizeof m_alTrace / sizeof m_alTrace[0]) m_alTrace[m_ulTraceCount++] = m_lState;
        // Read again on each pass, because STEP_READ_HEADER allocates the header within the loop
        // and later passes need the new pointer.
        const _tdstBankHeader* pstHeader = m_pstHeader;
        switch (m_lState) {
            // A bank already in memory goes straight to the loaded state and its file is not
            // opened.
            case STEP_TEST: m_lState = pstBank->ulLoaded ? STEP_LOADED : STEP_OPEN; break;
            case STEP_OPEN: {
                char szFile[64];
                char cPlatform = '7';
                SND_fn_bGetPlatformChar(&cPlatform);
                // At most 37 characters of the name, 3 of ".SB", the platform character and the
                // ending zero make 42, which fits the 64 of the buffer.
                std::snprintf(szFile, sizeof szFile, "%.37s.SB%c", pstBank->szName, cPlatform);
                char szPath[SND_kPathSize];
                SND_fn_vResolveFileName(szFile, szPath, sizeof szPath);
                m_hStream = SND_fn_hCreateStreamAsyncSnd(szPath, SND_C_STREAM_RATE_SMALL);
                const SND_tdstStreamAsync* pstStream = SND_fn_pstGetStreamAsyncSnd(m_hStream);
                // The stream handle is set back to the invalid value before failing, so that the
                // abort does not try to close a stream that was not opened.
                if (!pstStream) {
                    m_hStream = SND_C_INVALID_STREAM;
                    Fail(12, "Problem while opening the bank file %s.");
                    break;
                }
                // This size is the limit for the later checks on the header, the sections and the
                // waveforms.
                m_ulFileSize = static_cast<uint32_t>(pstStream->poStream->ulGetSize());
                m_lState = STEP_READ_HEADER;
                break;
            }
            case STEP_READ_HEADER:
                m_pstHeader = static_cast<_tdstBankHeader*>(pvAlloc(sizeof(_tdstBankHeader), "BankHeader"));
                if (!Got(m_pstHeader)) break;
                m_ulPosition = 0;
                if (!CheckFits(SND_C_BANK_HEADER_SIZE)) break;
                StartStream(SND_C_BANK_HEADER_SIZE);
                StartRead(m_pstHeader->aucBytes, SND_C_BANK_HEADER_SIZE);
                m_lState = STEP_TEST_HEADER;
                bThen = true;
                break;
            case STEP_TEST_HEADER:
                if (TestRead() == 1) m_lState = STEP_CHECK_HEADER, bThen = true;
                break;
            case STEP_CHECK_HEADER: {
                const char* szError = nullptr;
                if (!SND_fn_bReadBankHeader(m_pstHeader->aucBytes, m_ulFileSize, m_pstHeader, szError)) {
                    Fail(szError == kBadVersion ? 9 : 13, szError);
                    break;
                }
                // From here on the bank can be asked for its counts. Until now it had no header,
                // so an abort found zero events and sub-blocks to undo. Bank and loader point to
                // the same block, which must be freed once only.
                pstBank->pstHeader = m_pstHeader;
                m_lState = STEP_READ_EVENTS;
                bThen = true;
                break;
            }
            case STEP_READ_EVENTS: {
                const uint32_t ulNb = pstHeader->ulNbEvents;
                // An array kept from an earlier load may be for another count: it is made anew.
                ZorvExt::Memory::Free(pstBank->pstEvents);
                pstBank->pstEvents = static_cast<_SND_tdstBlockEvent*>(pvAlloc(uint64_t{ulNb} * sizeof(_SND_tdstBlockEvent), "BankEvents"));
                // The disc records go to a staging block because they have to be decoded one by
                // one into the in-memory form. An abort in between leaves the block to Finish.
                m_pucStaging = static_cast<uint8_t*>(pvAlloc(uint64_t{ulNb} * SND_C_EVENT_RECORD_SIZE, "BankRead"));
                if (!Got(pstBank->pstEvents && m_pucStaging)) break;
                // Cleared: an abort before the records arrive finds them uninitialised.
                std::memset(pstBank->pstEvents, 0, ulNb * sizeof(_SND_tdstBlockEvent));
                if (pstBank->ulKeepCopies) {
                    // Copies from an earlier load are released first, which also sets the copied
                    // event count to 0. It stays 0 until the records have arrived, so an abort
                    // before that destroys no copied event.
                    vFreeCopies(pstBank, true);
                    pstBank->pstEventsCopy = pCopyOf<_SND_tdstBlockEvent>(nullptr, uint64_t{ulNb} * sizeof(_SND_tdstBlockEvent));
                    if (!Got(pstBank->pstEventsCopy)) break;
                }
                // One stream request covers the four sections, which lie in the file as events,
                // resources, extra data and sub-block table. The 32-bit sum cannot wrap, since the
                // header check found it to lie within the file.
                StartStream(ulNb * SND_C_EVENT_RECORD_SIZE + pstHeader->ulNbResources * SND_C_RESOURCE_DISK_SIZE +
                            pstHeader->ulExtraSize + pstHeader->ulNbSubBlocks * SND_C_BANK_SUBBLOCK_ENTRY_SIZE);
                StartRead(m_pucStaging, ulNb * SND_C_EVENT_RECORD_SIZE);
                m_lState = STEP_TEST_EVENTS;
                bThen = true;
                break;
            }
            case STEP_TEST_EVENTS:
                if (TestRead() != 1) break;
                for (uint32_t i = 0; i < pstHeader->ulNbEvents; ++i) {
                    _SND_tdstBlockEvent& stEvent = pstBank->pstEvents[i];
                    SND_fn_vReadBinEvent(m_pucStaging + i * SND_C_EVENT_RECORD_SIZE, &stEvent);
                    // Cleared whatever the record held: the events are initialised in
                    // STEP_INIT_EVENTS, after the extra data and the resources are in place.
                    stEvent.aulWords[SND_C_EVTW_INITIALISED] = 0;
                    stEvent.ulExtraSize = 0;
                }
                if (pstBank->pstEventsCopy) {
                    // The copy is taken here, before STEP_INIT_EVENTS, so it holds the events as
                    // read and not as initialised.
                    ZorvExt::Memory::MemCopy(pstBank->pstEventsCopy, pstBank->pstEvents, pstHeader->ulNbEvents * sizeof(_SND_tdstBlockEvent));
                    pstBank->ulNbEventsCopy = pstHeader->ulNbEvents;
                }
                ZorvExt::Memory::Free(m_pucStaging);
                m_pucStaging = nullptr;
                m_lState = STEP_READ_RESOURCES;
                bThen = true;
                break;
            case STEP_READ_RESOURCES: {
                const uint32_t ulNb = pstHeader->ulNbResources;
                if (ulNb < 1) {
                    m_lState = STEP_READ_EXTRA, bThen = true;
                    break;
                }
                pstBank->pstResources = static_cast<_tdstBlockResourceMem*>(pvAlloc(uint64_t{ulNb} * sizeof(_tdstBlockResourceMem), "BankResources"));
                if (!Got(pstBank->pstResources)) break;
                std::memset(pstBank->pstResources, 0, ulNb * sizeof(_tdstBlockResourceMem));
                // The disc records are kept aside until the end of the load, because
                // STEP_INIT_RESOURCES needs them once the waveforms are in memory. Finish frees
                // them.
                m_pucRecords = static_cast<uint8_t*>(pvAlloc(uint64_t{ulNb} * SND_C_RESOURCE_DISK_SIZE, "BankRecords"));
                if (!Got(m_pucRecords)) break;
                StartRead(m_pucRecords, ulNb * SND_C_RESOURCE_DISK_SIZE);
                m_lState = STEP_TEST_RESOURCES;
                bThen = true;
                break;
            }
            case STEP_TEST_RESOURCES:
                if (TestRead() != 1) break;
                // m_ulWanted still holds the size of the read that just ended, which is the size
                // of the whole section.
                if (pstBank->ulKeepCopies && !Got(pstBank->pucResourcesCopy = pCopyOf(m_pucRecords, m_ulWanted))) break;
                m_lState = STEP_READ_EXTRA, bThen = true;
                break;
            case STEP_READ_EXTRA:
                if (pstHeader->ulExtraSize < 1) {
                    m_lState = STEP_READ_TABLE, bThen = true;
                    break;
                }
                pstBank->pucExtra = static_cast<uint8_t*>(pvAlloc(pstHeader->ulExtraSize, "BankExtra"));
                if (!Got(pstBank->pucExtra)) break;
                StartRead(pstBank->pucExtra, pstHeader->ulExtraSize);
                m_lState = STEP_TEST_EXTRA, bThen = true;
                break;
            case STEP_TEST_EXTRA:
                if (TestRead() != 1) break;
                if (pstBank->ulKeepCopies && !Got(pstBank->pucExtraCopy = pCopyOf(pstBank->pucExtra, m_ulWanted))) break;
                m_lState = STEP_READ_TABLE, bThen = true;
                break;
            case STEP_READ_TABLE: {
                const uint32_t ulNb = pstHeader->ulNbSubBlocks;
                if (ulNb < 1) {
                    m_lState = STEP_PREPARE_SUBBLOCK, bThen = true;
                    break;
                }
                pstBank->pstSubBlocks = static_cast<_tdstBankSubBlock*>(pvAlloc(uint64_t{ulNb} * sizeof(_tdstBankSubBlock), "BankTable"));
                m_pucStaging = static_cast<uint8_t*>(pvAlloc(uint64_t{ulNb} * SND_C_BANK_SUBBLOCK_ENTRY_SIZE, "BankRead"));
                if (!Got(pstBank->pstSubBlocks && m_pucStaging)) break;
                std::memset(pstBank->pstSubBlocks, 0, ulNb * sizeof(_tdstBankSubBlock));
                StartRead(m_pucStaging, ulNb * SND_C_BANK_SUBBLOCK_ENTRY_SIZE);
                m_lState = STEP_TEST_TABLE, bThen = true;
                break;
            }
            case STEP_TEST_TABLE: {
                // The position now stands at the first waveform, so what is left of the file is
                // the room for them. With a file of 1000 bytes and a position of 600, the sizes in
                // the table may add up to 400 at most.
                if (TestRead() != 1) break;
                // The waveforms must lie in the file as well.
                const bool bFits = SND_fn_bReadBankSubBlocks(m_pucStaging, pstHeader->ulNbSubBlocks,
                                                             m_ulFileSize - std::min(m_ulPosition, m_ulFileSize), pstBank->pstSubBlocks);
                ZorvExt::Memory::Free(m_pucStaging);
                m_pucStaging = nullptr;
                if (!bFits) {
                    Fail(13, kCorrupted);
                    break;
                }
                if (pstBank->ulKeepCopies &&
                    !Got(pstBank->pstSubBlocksCopy = pCopyOf(pstBank->pstSubBlocks, uint64_t{pstHeader->ulNbSubBlocks} * sizeof(_tdstBankSubBlock))))
                    break;
                m_lState = STEP_PREPARE_SUBBLOCK, bThen = true;
                break;
            }
            // Entered once for each sub-block and once more when none is left. On the first visit
            // the stream is asked for all the waveforms together, as they follow one another in
            // the file; later visits continue in the same stream.
            case STEP_PREPARE_SUBBLOCK: {
                const uint32_t ulNb = pstHeader->ulNbSubBlocks;
                if (m_ulNextSubBlock == 0 && ulNb) {
                    uint64_t ullTotal = 0;
                    for (uint32_t i = 0; i < ulNb; ++i) ullTotal += pstBank->pstSubBlocks[i].ulSize;
                    StartStream(static_cast<uint32_t>(ullTotal));
                    const uint32_t ulAlign = std::max<uint32_t>(4, SND_fn_ulGetPlatformMemoryAlignment(SND_E_PLATFORM_CURRENT));
                    // Two buffers, so that one can be filled while the other is moved to its
                    // block. A failed allocation is not tested here but in STEP_START_TRANSFER,
                    // when the buffer is first needed.
                    for (Buffer& stBuffer : m_astBuffers)
                        if (!stBuffer.pucAddress)
                            stBuffer.pucAddress = static_cast<uint8_t*>(ZorvExt::Memory::Alloc(SND_C_BANK_BUFFER_SIZE, ulAlign, "BankBuffer"));
                }
                m_astBuffers[0].ulCount = m_astBuffers[1].ulCount = 0;
                m_ulSubBlockRead = m_ulSubBlockTransferred = 0;
                // A sub-block begins with buffer 0 to be read and nothing to transfer, since no
                // data has come in yet.
                m_ulReadSlot = 0;
                m_ulTransferSlot = NO_SLOT;
                if (m_ulNextSubBlock >= ulNb) {
                    m_lState = STEP_INIT_RESOURCES, bThen = true;
                    break;
                }
                _tdstBankSubBlock& stEntry = pstBank->pstSubBlocks[m_ulNextSubBlock];
                m_ulSubBlockSize = stEntry.ulSize;
                stEntry.pvBlock = SND_fn_pvMallocSubBlock(static_cast<long>(stEntry.ulSize),
                                                          &m_pstHeader->alAllocParams,
                                                          static_cast<_tdeBlockType>(stEntry.ulId));
                if (!stEntry.pvBlock) {
                    Fail(10, "Problem while Allocating memory for Bank %s.");
                    break;
                }
                // Counted only once the block exists. Until the next visit, the sub-block being
                // filled is therefore the one at m_ulNextSubBlock - 1.
                ++m_ulNextSubBlock;
                m_lState = STEP_START_TRANSFER;
                break;
            }
            // Starts one round: a read into one buffer and a transfer out of the other. A waveform
            // of two and a half buffers takes four rounds: read 0; read 1 and transfer 0; read the
            // last half into 0 and transfer 1; transfer 0.
            case STEP_START_TRANSFER: {
                if (m_ulReadSlot != NO_SLOT) {
                    Buffer& stBuffer = m_astBuffers[m_ulReadSlot];
                    if (!Got(stBuffer.pucAddress)) break;
                    // The last part of a waveform is shorter than the buffer. Reading more would
                    // take the start of the next waveform from the stream.
                    stBuffer.ulCount = std::min(m_ulSubBlockSize - m_ulSubBlockRead, SND_C_BANK_BUFFER_SIZE);
                    StartRead(stBuffer.pucAddress, stBuffer.ulCount);
                } else {
                    m_bReadComplete = true;
                }
                m_bTransferComplete = true;
                if (m_ulTransferSlot != NO_SLOT) {
                    const Buffer& stBuffer = m_astBuffers[m_ulTransferSlot];
                    const _tdstBankSubBlock& stEntry = pstBank->pstSubBlocks[m_ulNextSubBlock - 1];
                    // The target is moved on by what earlier rounds transferred, which can differ
                    // from what has been read, as reading runs one buffer ahead.
                    m_hTransfer = SND_fn_hStartAsyncSubBlockTransfer(stBuffer.pucAddress,
                                                                     static_cast<uint8_t*>(stEntry.pvBlock) + m_ulSubBlockTransferred,
                                                                     stBuffer.ulCount, static_cast<_tdeBlockType>(stEntry.ulId));
                    if (!m_hTransfer) {
                        Fail(8, "Problem while transfering data to memory.");
                        break;
                    }
                    m_bTransferComplete = false;
                }
                m_lState = STEP_TEST_TRANSFER, bThen = true;
                break;
            }
            case STEP_TEST_TRANSFER: {
                if (!m_bReadComplete) {
                    const int32_t lRead = TestRead();
                    if (lRead < 0) break;
                    // After a read the other buffer is next, or none when the waveform is
                    // complete. If no transfer has begun yet this was the first buffer, so buffer
                    // 0 becomes the one to transfer.
                    if (lRead == 1) {
                        m_ulSubBlockRead += m_astBuffers[m_ulReadSlot].ulCount;
                        m_ulReadSlot = m_ulSubBlockRead < m_ulSubBlockSize ? 1 - m_ulReadSlot : NO_SLOT;
                        if (m_ulTransferSlot == NO_SLOT && m_bTransferComplete) m_ulTransferSlot = 0;
                    }
                } else if (m_ulTransferSlot == NO_SLOT && m_ulReadSlot == 0 && m_ulSubBlockRead == 0) {
                    m_ulTransferSlot = 0;  // an empty sub-block: its first (empty) buffer is transferred
                    m_ulReadSlot = NO_SLOT;
                }
                if (!m_bTransferComplete) {
                    const int32_t eResult = SND_fn_eSynchAsyncSubBlockTransfer(m_hTransfer);
                    if (eResult == SND_E_TRANSFER_DONE) {
                        m_hTransfer = nullptr;
                        m_bTransferComplete = true;
                        // The buffer's count is added before it is cleared, and the total decides
                        // whether the other buffer follows. For an empty waveform 0 is not below
                        // 0, so a single transfer of 0 bytes ends it.
                        Buffer& stBuffer = m_astBuffers[m_ulTransferSlot];
                        m_ulSubBlockTransferred += stBuffer.ulCount;
                        stBuffer.ulCount = 0;
                        m_ulTransferSlot = m_ulSubBlockTransferred < m_ulSubBlockSize ? 1 - m_ulTransferSlot : NO_SLOT;
                    } else if (eResult != SND_E_TRANSFER_RUNNING) {
                        m_hTransfer = nullptr;
                        Fail(8, "Problem while transfering data to memory.");
                        break;
                    }
                }
                // A new round waits for both halves. Starting one earlier could read into a buffer
                // whose content is still being transferred.
                if (m_bReadComplete && m_bTransferComplete)
                    m_lState = m_ulReadSlot == NO_SLOT && m_ulTransferSlot == NO_SLOT ? STEP_PREPARE_SUBBLOCK : STEP_START_TRANSFER;
                break;
            }
            case STEP_INIT_RESOURCES: {
                const uint32_t ulNb = pstHeader->ulNbResources;
                if (ulNb == 0) {
                    m_lState = STEP_INIT_EVENTS, bThen = true;
                    break;
                }
                // Result 2 means the resource is still loading and the step waits. When it has
                // ended, the next resource is started at the following call, so the resources are
                // loaded one after the other.
                if (m_hResourceLoad) {
                    if (SND_fn_eTestASyncLoadResBinarySnd(m_hResourceLoad) != 2) m_hResourceLoad = nullptr;
                    break;
                }
                if (m_ulNextResource >= ulNb) {
                    m_lState = STEP_INIT_EVENTS;
                    break;
                }
                // The index advances before the load starts, so m_ulNextResource tells the abort
                // how many resources it has to unload, the one in progress included.
                const uint32_t i = m_ulNextResource++;
                const uint8_t* pucDisk = m_pucRecords + i * SND_C_RESOURCE_DISK_SIZE;
                const uint32_t ulKind = SND_ulReadBE32(pucDisk + 4);
                void* pvData = nullptr;
                // A sample or multitrack that is not streamed gets the first sub-block with its
                // identifier. Other kinds, and an identifier found in no entry, pass a null data
                // pointer on to the resource load.
                if ((ulKind == SND_E_RES_SAMPLE || ulKind == SND_E_RES_MULTITRACK) && !SND_fn_bIsResourceStreamedSnd(pucDisk)) {
                    const int32_t lId = SND_fn_lGetSubBlockId(pucDisk);
                    for (uint32_t j = 0; j < pstHeader->ulNbSubBlocks && !pvData; ++j)
                        if (static_cast<int32_t>(pstBank->pstSubBlocks[j].ulId) == lId) pvData = pstBank->pstSubBlocks[j].pvBlock;
                }
                void* hLoad = SND_fn_hASyncLoadResBinarySnd(pucDisk, &pstBank->pstResources[i], pvData, pstBank->pucExtra,
                                                            pstHeader->ulExtraSize);
                // The handle is kept only while the load is still running. A resource that is
                // ready at once leaves it null, and the next call goes on to the next resource.
                if (SND_fn_eTestASyncLoadResBinarySnd(hLoad) == 2) m_hResourceLoad = hLoad;
                break;
            }
            case STEP_INIT_EVENTS:
                // Events come after the resources and take their variable part from pucExtra,
                // which must therefore stay in memory as long as they do.
                for (uint32_t i = 0; i < pstHeader->ulNbEvents; ++i)
                    SND_fn_bInitBinEvent(&pstBank->pstEvents[i], pstBank->pucExtra, pstHeader->ulExtraSize);
                m_lState = STEP_FREE_WAVEFORMS;
                break;
            case STEP_FREE_WAVEFORMS:
                // Some waveforms are needed only while the resources are being built and are given
                // back here. The unloader asks the same question of each identifier, to leave out
                // the blocks freed at this point.
                for (uint32_t i = 0; i < pstHeader->ulNbSubBlocks; ++i) {
                    _tdstBankSubBlock& st = pstBank->pstSubBlocks[i];
                    if (st.pvBlock && SND_fn_bCanFreeSubBlockAtEndOfLoading(static_cast<int32_t>(st.ulId))) {
                        SND_fn_vFreeSubBlock(st.pvBlock, static_cast<_tdeBlockType>(st.ulId));
                        st.pvBlock = nullptr;
                    }
                }
                m_lState = STEP_LOADED;
                // Finish also forgets the bank. The loaded state stays, however, and the following
                // GetState reports it, which is when the bank's own status changes.
                Finish();
                break;
            case STEP_ABORTING: AbortStep(); break;
            default: break;
        }
    }
}

// One stage or one item per call: close the stream, wait for the transfer, destroy the events,
// unload the resources, free the waveforms, then free the rest. Users of memory go before the
// memory they use, so the order must be kept.
void CASyncBankLoader::AbortStep() {
    _tdstBankElement* pstBank = m_pstBank;
    const uint32_t ulNbEvents = ulCountOf(pstBank, &_tdstBankHeader::ulNbEvents);
    const uint32_t ulNbSubBlocks = ulCountOf(pstBank, &_tdstBankHeader::ulNbSubBlocks);
    switch (m_lAbortStep) {
        case 1:
            if (m_hStream != SND_C_INVALID_STREAM) SND_fn_vDestroyStreamAsyncSnd(m_hStream);
            m_hStream = SND_C_INVALID_STREAM;
            m_lAbortStep = 2;
            break;
        case 2:
            // A running transfer still reads a buffer and writes a waveform block, so the stages
            // that free them have to wait. Without a bank there is nothing else to undo and the
            // last stage follows.
            if (m_hTransfer && SND_fn_eSynchAsyncSubBlockTransfer(m_hTransfer) == SND_E_TRANSFER_RUNNING) break;
            m_hTransfer = nullptr;
            m_lAbortStep = pstBank ? 3 : 6;
            break;
        case 3:
            // The references the events took are released with them.
            for (uint32_t i = 0; pstBank->pstEvents && i < ulNbEvents; ++i) pstBank->pstEvents[i].Destroy(pstBank->pucExtra);
            m_lAbortStep = 4;
            break;
        case 4:
            // A resource being loaded is waited for before any is unloaded. After that one
            // resource goes per call, up to the number started; those not reached hold nothing to
            // release.
            if (m_hResourceLoad) {
                if (SND_fn_eTestASyncLoadResBinarySnd(m_hResourceLoad) != 2) m_hResourceLoad = nullptr;
                break;
            }
            if (pstBank->pstResources && m_ulAbortResource < m_ulNextResource) {
                SND_fn_vUnLoadResBinarySnd(&pstBank->pstResources[m_ulAbortResource++]);
                break;
            }
            ZorvExt::Memory::Free(pstBank->pstResources);
            pstBank->pstResources = nullptr;
            m_lAbortStep = 5;
            break;
        case 5:
            // The table was cleared when allocated, so entries whose waveform was not reached have
            // a null block and are passed over.
            if (pstBank->pstSubBlocks && m_ulAbortSubBlock < ulNbSubBlocks) {
                _tdstBankSubBlock& st = pstBank->pstSubBlocks[m_ulAbortSubBlock++];
                if (st.pvBlock) SND_fn_vFreeSubBlock(st.pvBlock, static_cast<_tdeBlockType>(st.ulId));
                st.pvBlock = nullptr;
                break;
            }
            ZorvExt::Memory::Free(pstBank->pstSubBlocks);
            pstBank->pstSubBlocks = nullptr;
            m_lAbortStep = 6;
            break;
        default:
            // The bank's header pointer is cleared before the block is freed through m_pstHeader,
            // as both are the same block. The event array stays with the bank; the next load's
            // STEP_READ_EVENTS or vFreeBank frees it.
            if (pstBank) {
                ZorvExt::Memory::Free(pstBank->pucExtra);
                pstBank->pucExtra = nullptr;
                pstBank->pstHeader = nullptr;
                vFreeCopies(pstBank, false);
            }
            ZorvExt::Memory::Free(m_pstHeader);
            m_pstHeader = nullptr;
            Finish();
            m_lState = STEP_ABORTED;
            break;
    }
}

// ---- Unloader ----

CASyncBankUnLoader::CASyncBankUnLoader() { InitFields(); }

void CASyncBankUnLoader::InitFields() {
    m_bIdle = true;
    m_lState = 0;
    m_pstBank = nullptr;
    m_ulSubBlock = m_ulResource = 0;
    m_bDone = false;
}

void CASyncBankUnLoader::Start(void* pvBank) {
    InitFields();
    m_pstBank = static_cast<_tdstBankElement*>(pvBank);
    m_bIdle = false;
}

// As with the loader, the end is reported once and makes the machine idle again.
int32_t CASyncBankUnLoader::GetState() {
    if (m_bIdle) return STATE_IDLE;
    if (!m_bDone) return STATE_BUSY;
    m_bIdle = true;
    return STATE_UNLOADED;
}

// Goes through its stages one call at a time. A finished machine does nothing until GetState has
// acknowledged the end.
void CASyncBankUnLoader::Synchro() {
    if (m_bIdle || m_bDone) return;
    _tdstBankElement* pstBank = m_pstBank;
    const uint32_t ulNbEvents = ulCountOf(pstBank, &_tdstBankHeader::ulNbEvents);
    const uint32_t ulNbResources = ulCountOf(pstBank, &_tdstBankHeader::ulNbResources);
    const uint32_t ulNbSubBlocks = ulCountOf(pstBank, &_tdstBankHeader::ulNbSubBlocks);
    switch (m_lState) {
        case 0:
            // Cleared in a step of its own before anything is destroyed: the search by editor
            // identifier skips banks that are not marked loaded, so it no longer looks into these
            // events.
            pstBank->ulLoaded = 0;
            m_lState = 1;
            break;
        case 1:
            // Events are stopped and destroyed while resources and extra data are still in memory,
            // as Destroy needs the latter. The resources are stopped next, and the sound engine is
            // synchronised before the following stage starts to unload them.
            for (uint32_t i = 0; pstBank->pstEvents && i < ulNbEvents; ++i) {
                // A raw bank event has no object handle: the handle is empty (see fn_hEventFastSearch).
                SND_fn_vStopEventBeforeUnloadSound(SNDObjectHandle());
                pstBank->pstEvents[i].Destroy(pstBank->pucExtra);
            }
            for (uint32_t i = 0; pstBank->pstResources && i < ulNbResources; ++i)
                SND_fn_vStopBeforeUnLoadResSnd(&pstBank->pstResources[i]);
            SND_fn_vSynchroSound();
            m_lState = 2;
            break;
        case 2:
            // One resource per call. The arrays are freed at the call that finds none left, since
            // the resource records are in use until then.
            if (pstBank->pstResources && m_ulResource < ulNbResources) {
                SND_fn_vUnLoadResBinarySnd(&pstBank->pstResources[m_ulResource++]);
                break;
            }
            ZorvExt::Memory::Free(pstBank->pstResources);
            ZorvExt::Memory::Free(pstBank->pucExtra);
            ZorvExt::Memory::Free(pstBank->pstEvents);
            pstBank->pstResources = nullptr;
            pstBank->pucExtra = nullptr;
            pstBank->pstEvents = nullptr;
            vFreeCopies(pstBank, true);
            m_lState = 3;
            break;
        case 3:
            if (pstBank->pstSubBlocks && m_ulSubBlock < ulNbSubBlocks) {
                _tdstBankSubBlock& st = pstBank->pstSubBlocks[m_ulSubBlock++];
                // Waveforms that could be freed at the end of loading were freed by the loader, so
                // the test is the reverse of the one there. The others were kept for the
                // resources, which are gone by this stage.
                if (st.pvBlock && !SND_fn_bCanFreeSubBlockAtEndOfLoading(static_cast<int32_t>(st.ulId)))
                    SND_fn_vFreeSubBlock(st.pvBlock, static_cast<_tdeBlockType>(st.ulId));
                st.pvBlock = nullptr;
                break;
            }
            ZorvExt::Memory::Free(pstBank->pstSubBlocks);
            pstBank->pstSubBlocks = nullptr;
            m_lState = 4;
            break;
        default:
            // The header goes last because the counts at the top of this method are read from it
            // at each call.
            ZorvExt::Memory::Free(pstBank->pstHeader);
            pstBank->pstHeader = nullptr;
            m_pstBank = nullptr;
            m_bDone = true;
            break;
    }
}

// ---- Mode ----

bool SND_fn_bInitDataLoadSnd_Bank() {
    // May be called while the mode is already on: machines, banks and requests of the previous use
    // are dropped first. If either machine cannot be made, the other is deleted too and the mode
    // stays off.
    vDestroyMachines();
    vFreeAllBanks();
    s_oRequests.RemoveAll();
    s_bBankMode = true;
    s_pLoader = ZorvExt::Memory::New<CASyncBankLoader>();
    s_pUnLoader = ZorvExt::Memory::New<CASyncBankUnLoader>();
    if (!s_pLoader || !s_pUnLoader) {
        vDestroyMachines();
        s_bBankMode = false;
        vReport(10, "Problem while Allocating memory.");
        return false;
    }
    return true;
}

bool SND_fn_bDesInitDataLoadSnd_Bank() {
    if (!s_bBankMode) {
        vReport(8, "ERROR: Cannot unload project, project has not been initialized yet.");
        return false;
    }
    bool bResult = true;
    // Unloads already asked for are run to their end first, so that none is dropped half done.
    for (auto* p = s_oBanks.GetHeadNode(); p; p = p->pNext) {
        _tdstBankElement* pstBank = p->data;
        // The request at the head may belong to another bank, so requests before this one are run
        // as well. The test for an empty queue keeps the loop from turning forever when nothing is
        // left that could change the status.
        while ((pstBank->lStatus == SND_E_BANK_UNLOAD_QUEUED || pstBank->lStatus == SND_E_BANK_UNLOADING ||
                pstBank->lStatus == SND_E_BANK_UNLOADING_THEN_LOAD) && !s_oRequests.IsEmpty() && s_pLoader)
            fn_vSynchroLoadBank();
    }
    while (!s_oBanks.IsEmpty()) {
        _tdstBankElement* pstBank = s_oBanks.GetHeadNode()->data;
        const int32_t lStatus = pstBank->lStatus;
        // Left alone are banks not in memory whose status says unloaded or an unload under way.
        // The others go through the blocking unload, and a failure there is remembered in the
        // result while the remaining banks are still handled.
        if (pstBank->ulLoaded || (lStatus != SND_E_BANK_UNLOAD_QUEUED && lStatus != SND_E_BANK_UNLOADING && lStatus != SND_E_BANK_UNLOADED))
            if (!fn_bUnLoadBank(pstBank->szName)) bResult = false;
        vFreeBank(s_oBanks.RemoveHead());
    }
    fn_vEmptyBankSetList();
    s_oRequests.RemoveAll();
    s_oBankSetRequests.RemoveAll();
    s_oDeferredBankSetRequests.RemoveAll();
    vDestroyMachines();
    s_bBankMode = false;
    return bResult;
}

bool SND_fn_bIsBankStatePrepared() { return s_bBankMode; }

// ---- Bank sets ----

void fn_vEmptyBankSetList() {
    // The elements lie in the same block as the sets, so this one call frees both.
    ZorvExt::Memory::Free(s_stBankSets.pstSets);
    s_stBankSets = {nullptr, 0, 1};
}

void SND_fn_vSetBankSetList(const SND_tdstProjectTable& stTable) {
    SND_CApiLockScope oLock;
    fn_vEmptyBankSetList();
    if (!stTable.pucData || stTable.lCount <= 0) return;
    // The element offsets count from the start of the project's variable data.
    const uint8_t* pucBase = stTable.pucData - stTable.ulOffset;
    // A first pass adds up the elements so that one block can hold everything. A negative count is
    // taken as 0, here and in the second pass alike, or the elements would run past the block.
    uint64_t ullElements = 0;
    for (int32_t i = 0; i < stTable.lCount; ++i)
        ullElements += std::max<int32_t>(0, SND_lReadBE32(stTable.pucData + i * SND_C_BANK_SET_SIZE + 44));
    tdstBankSet* pstSets = static_cast<tdstBankSet*>(
        pvAlloc(stTable.lCount * sizeof(tdstBankSet) + ullElements * sizeof(tdstBankSetElement), "BankSets"));
    if (!pstSets) {
        vReport(10, "Problem while Allocating memory.");
        return;
    }
    // Elements follow the last set and are handed out in turn. With two sets of 3 and 1 elements,
    // four lie behind the sets; the first set starts at element 0 and the second at element 3.
    tdstBankSetElement* pstElement = reinterpret_cast<tdstBankSetElement*>(pstSets + stTable.lCount);
    for (int32_t i = 0; i < stTable.lCount; ++i) {
        const uint8_t* puc = stTable.pucData + i * SND_C_BANK_SET_SIZE;
        tdstBankSet& stSet = pstSets[i];
        std::memcpy(stSet.aucBytes, puc, sizeof stSet.aucBytes);
        stSet.lStatus = 5;
        stSet.lCount = std::max<int32_t>(0, SND_lReadBE32(puc + 44));
        stSet.pstElements = stSet.lCount ? pstElement : nullptr;
        const uint8_t* pucElements = pucBase + SND_ulReadBE32(puc + 40);
        for (int32_t j = 0; j < stSet.lCount; ++j, ++pstElement) {
            std::memcpy(pstElement->aucBytes, pucElements + j * SND_C_BANK_ELEMENT_SIZE, sizeof pstElement->aucBytes);
            pstElement->pstPendingLoad = pstElement->pstPendingUnload = nullptr;
        }
    }
    s_stBankSets = {pstSets, stTable.lCount, 2};
}

void SND_fn_vResetBankSetList() {
    SND_CApiLockScope oLock;
    fn_vEmptyBankSetList();
}

int32_t SND_fn_lGetNbBankSets() { return s_stBankSets.lCount; }

// ---- Banks and requests ----

_tdstBankElement* fn_pstGetBank(const char* szName, long lCreate) {
    if (!szName) return nullptr;
    // Names are compared without regard to case, so two spellings of a name share one bank.
    for (auto* p = s_oBanks.GetHeadNode(); p; p = p->pNext)
        if (strcasecmp(p->data->szName, szName) == 0) return p->data;
    if (!lCreate) return nullptr;
    _tdstBankElement* pstBank = static_cast<_tdstBankElement*>(pvAlloc(sizeof(_tdstBankElement), "BankElement"));
    // The loader counts on a new bank being all zero: it frees the old event array and tests the
    // copy pointers before it has set them itself.
    if (pstBank) std::memset(pstBank, 0, sizeof *pstBank);
    if (!pstBank || !s_oBanks.AddTail(pstBank)) {
        ZorvExt::Memory::Free(pstBank);
        vReport(10, "Problem while Allocating memory.");
        return nullptr;
    }
    std::snprintf(pstBank->szName, sizeof pstBank->szName, "%.32s", szName);
    pstBank->lStatus = SND_E_BANK_UNLOADED;
    return pstBank;
}

// Only queues the request. The status of the bank is set by the caller, and the two must agree,
// since the status decides what later calls withdraw or add.
void fn_vAddASyncBankRequest(_tdeASyncBankRequestType eType, _tdstBankElement* pstBank) {
    s_oRequests.AddTail({eType, pstBank});
}

void fn_vRemoveASyncBankRequest(_tdeASyncBankRequestType eType, _tdstBankElement* pstBank) {
    const _tdstASyncBankRequest stRequest = {eType, pstBank};
    if (eType == SND_E_BANK_REQUEST_LOAD && pstBank && pstBank->lStatus == SND_E_BANK_UNLOADING_THEN_LOAD) {
        // The load asked for after the unload: the last one queued (the head may be the load
        // being cancelled, which the loader still runs).
        for (auto* p = s_oRequests.GetTailNode(); p; p = p->pPrev)
            if (p->data == stRequest) {
                s_oRequests.RemoveAt(p);
                vClearBankSetPointers(eType, pstBank);
                return;
            }
        return;
    }
    // In the other states the matching requests are removed wherever they stand. The next node is
    // noted first because removing a node ends its use.
    for (auto* p = s_oRequests.GetHeadNode(); p;) {
        auto* pNext = p->pNext;
        if (p->data == stRequest) {
            s_oRequests.RemoveAt(p);
            vClearBankSetPointers(eType, pstBank);
        }
        p = pNext;
    }
}

namespace {

// Starts the idle machine on the bank (which takes the status) or steps the busy one; → the
// machine's state before.
template <typename M>
int32_t lAdvance(M* pMachine, _tdstBankElement* pstBank, int32_t lStartStatus) {
    // The answer is the state before this call's step, so an end is noticed at the call after the
    // last step. The status is set only when the machine starts, which leaves alone a change made
    // while it runs, such as a cancelled load.
    const int32_t lState = pMachine->GetState();
    if (lState == M::STATE_IDLE) {
        pMachine->Start(pstBank);
        pstBank->lStatus = lStartStatus;
    }
    if (lState == M::STATE_IDLE || lState == M::STATE_BUSY) pMachine->Synchro();
    return lState;
}

}  // namespace

long fn_bExecLoadBankRequest(_tdstASyncBankRequest& stRequest) {
    _tdstBankElement* pstBank = stRequest.pstBank;
    switch (lAdvance(s_pLoader, pstBank, SND_E_BANK_LOADING)) {
        case CASyncBankLoader::STATE_IDLE:
        case CASyncBankLoader::STATE_BUSY: return 0;
        case CASyncBankLoader::STATE_ABORTED:
            // The status tells why the load was aborted. Still loading means that it failed by
            // itself; unloading means that an unload cancelled it; and if another load was asked
            // for after that, its request is still in the queue and the bank waits for it.
            if (pstBank->lStatus == SND_E_BANK_LOADING) pstBank->lStatus = SND_E_BANK_LOAD_FAILED;
            else if (pstBank->lStatus == SND_E_BANK_UNLOADING) pstBank->lStatus = SND_E_BANK_UNLOADED;
            else if (pstBank->lStatus == SND_E_BANK_UNLOADING_THEN_LOAD) pstBank->lStatus = SND_E_BANK_LOAD_QUEUED;
            return 1;
        default:
            pstBank->lStatus = SND_E_BANK_LOADED;
            pstBank->ulLoaded = 1;
            SND_fn_vUpdateAllSoundTextureReferences();
            return 1;
    }
}

long fn_bExecUnLoadBankRequest(_tdstASyncBankRequest& stRequest) {
    _tdstBankElement* pstBank = stRequest.pstBank;
    if (lAdvance(s_pUnLoader, pstBank, SND_E_BANK_UNLOADING) != CASyncBankUnLoader::STATE_UNLOADED) return 0;
    // A load asked for during the unload has its own request further back in the queue, so the
    // bank becomes queued for loading and not unloaded.
    if (pstBank->lStatus == SND_E_BANK_UNLOADING_THEN_LOAD) pstBank->lStatus = SND_E_BANK_LOAD_QUEUED;
    else if (pstBank->lStatus == SND_E_BANK_UNLOADING) pstBank->lStatus = SND_E_BANK_UNLOADED;
    pstBank->ulLoaded = 0;
    SND_fn_vUpdateAllSoundTextureReferences();
    return 1;
}

void fn_vSynchroLoadBank() {
    SND_CApiLockScope oLock;
    if (!s_pLoader || !s_pUnLoader) return;
    // A finished request is removed and the next one is begun in the same call. The first request
    // that is not finished ends the loop, so a busy machine makes one step per call.
    while (!s_oRequests.IsEmpty()) {
        _tdstASyncBankRequest& stRequest = s_oRequests.GetHeadNode()->data;
        const long bDone = stRequest.eType == SND_E_BANK_REQUEST_LOAD ? fn_bExecLoadBankRequest(stRequest)
                                                                      : fn_bExecUnLoadBankRequest(stRequest);
        if (!bDone) break;
        s_oRequests.RemoveHead();
    }
}

_tdstBankElement* fn_hUnLoadBankASync(const char* szName) {
    SND_CApiLockScope oLock;
    _tdstBankElement* pstBank = fn_pstGetBank(szName, 0);
    if (!pstBank) {
        vReport(8, "Invalid bank");
        return nullptr;
    }
    switch (pstBank->lStatus) {
        // The load has not begun, so taking back its request is enough and the unloader is not
        // needed.
        case SND_E_BANK_LOAD_QUEUED:
            fn_vRemoveASyncBankRequest(SND_E_BANK_REQUEST_LOAD, pstBank);
            pstBank->lStatus = SND_E_BANK_UNLOADED;
            return pstBank;
        case SND_E_BANK_LOADING:
            // The load request stays at the head: the loader needs it to run its abort, and
            // fn_bExecLoadBankRequest then sets the bank to unloaded.
            if (bLoaderWorking()) {
                s_pLoader->Cancel();
                pstBank->lStatus = SND_E_BANK_UNLOADING;
                return pstBank;
            }
            // The loader has ended but its result was not yet fetched. It is taken here, which
            // also makes the loader idle for the next bank, and then the load request is replaced
            // by an unload request.
            if (s_pLoader) {
                _tdstASyncBankRequest stRequest = {SND_E_BANK_REQUEST_LOAD, pstBank};
                fn_bExecLoadBankRequest(stRequest);
            }
            fn_vRemoveASyncBankRequest(SND_E_BANK_REQUEST_LOAD, pstBank);
            fn_vAddASyncBankRequest(SND_E_BANK_REQUEST_UNLOAD, pstBank);
            pstBank->lStatus = SND_E_BANK_UNLOAD_QUEUED;
            return pstBank;
        case SND_E_BANK_LOADED:
            fn_vAddASyncBankRequest(SND_E_BANK_REQUEST_UNLOAD, pstBank);
            pstBank->lStatus = SND_E_BANK_UNLOAD_QUEUED;
            return pstBank;
        case SND_E_BANK_LOAD_FAILED: pstBank->lStatus = SND_E_BANK_UNLOADED; return pstBank;
        case SND_E_BANK_UNLOAD_QUEUED:
        case SND_E_BANK_UNLOADING:
        case SND_E_BANK_UNLOADED: vReport(8, "Warning: Bank is already unloaded or is being unloaded."); return nullptr;
        // The unload goes on as before; only the load that was to follow it is withdrawn.
        case SND_E_BANK_UNLOADING_THEN_LOAD:
            fn_vRemoveASyncBankRequest(SND_E_BANK_REQUEST_LOAD, pstBank);
            pstBank->lStatus = SND_E_BANK_UNLOADING;
            return pstBank;
        default: return nullptr;
    }
}

// Returns 1 while the unload is under way, 2 when it is over and 0 for a bad handle or another
// status. A bank queued for loading counts as 2, because its load has not begun.
int32_t fn_eTestUnLoadBank(void* pvBank) {
    SND_CApiLockScope oLock;
    // Only a bank of the list is read: a freed or forged handle is refused.
    if (!pvBank || !bIsBank(pvBank)) {
        vReport(8, "Invalid sound bank handle.");
        return 0;
    }
    switch (static_cast<_tdstBankElement*>(pvBank)->lStatus) {
        case SND_E_BANK_UNLOAD_QUEUED:
        case SND_E_BANK_UNLOADING:
        case SND_E_BANK_UNLOADING_THEN_LOAD: return 1;
        case SND_E_BANK_LOAD_QUEUED:
        case SND_E_BANK_UNLOADED: return 2;
        default: vReport(8, "Invalid load status."); return 0;
    }
}

long fn_bUnLoadBank(const char* szName) {
    _tdstBankElement* pstBank = fn_hUnLoadBankASync(szName);
    if (!pstBank || !s_pLoader) return 0;
    int32_t eTest;
    // Blocks by stepping the queue until this bank's unload is over, which also runs the requests
    // queued before it. An empty queue ends the loop even if the status still says unloading, as
    // nothing could change it any more.
    do {
        fn_vSynchroLoadBank();
        eTest = fn_eTestUnLoadBank(pstBank);
    } while (eTest == 1 && !s_oRequests.IsEmpty());
    return eTest == 2;
}

_tdstBankElement* fn_hLoadBankASync(const char* szName) {
    SND_CApiLockScope oLock;
    if (!s_bBankMode) {
        vReport(8, "ERROR: Project has not been initialized yet.");
        return nullptr;
    }
    _tdstBankElement* pstBank = fn_pstGetBank(szName, 1);
    if (!pstBank) return nullptr;
    switch (pstBank->lStatus) {
        case SND_E_BANK_UNLOADED:
        case SND_E_BANK_LOAD_FAILED:
            fn_vAddASyncBankRequest(SND_E_BANK_REQUEST_LOAD, pstBank);
            pstBank->lStatus = SND_E_BANK_LOAD_QUEUED;
            break;
        // The running unload is not stopped. The new request waits behind it, and the combined
        // status tells both machines to leave the bank queued for loading when they end.
        case SND_E_BANK_UNLOADING:
            fn_vAddASyncBankRequest(SND_E_BANK_REQUEST_LOAD, pstBank);
            pstBank->lStatus = SND_E_BANK_UNLOADING_THEN_LOAD;
            break;
        // The unload has not begun and the bank is still whole in memory, so withdrawing the
        // request makes it loaded again without reading the file.
        case SND_E_BANK_UNLOAD_QUEUED:
            fn_vRemoveASyncBankRequest(SND_E_BANK_REQUEST_UNLOAD, pstBank);
            pstBank->lStatus = SND_E_BANK_LOADED;
            break;
        // A bank that is loaded, loading or already due to be loaded is returned as it is, without
        // a second request.
        default: break;
    }
    return pstBank;
}

long fn_bLoadBank(const char* szName) {
    _tdstBankElement* pstBank = fn_hLoadBankASync(szName);
    if (!pstBank) return 0;
    // Requests queued earlier are run as well on the way to this one. The loop ends at any settled
    // status, so a load that failed, or was cancelled meanwhile, returns 0.
    while (pstBank->lStatus != SND_E_BANK_LOADED && pstBank->lStatus != SND_E_BANK_LOAD_FAILED &&
           pstBank->lStatus != SND_E_BANK_UNLOADED && !s_oRequests.IsEmpty())
        fn_vSynchroLoadBank();
    return pstBank->lStatus == SND_E_BANK_LOADED;
}

int32_t SND_fn_lGetNbBanks() { return s_oBanks.GetCount(); }

_tdstBankElement* SND_fn_pstGetBankAt(int32_t lIndex) {
    auto* p = s_oBanks.FindIndex(lIndex);
    return p ? p->data : nullptr;
}

int32_t SND_fn_lGetNbBankRequests() { return s_oRequests.GetCount(); }

CASyncBankLoader* SND_fn_pGetBankLoader() { return s_pLoader; }

// ---- Lookups ----

_tdstBlockResourceMem* fn_pstGetBinResMem_Bank(uint32_t ulIndex) {
    // The index counts within the bank that the loader gives as its handle, not across the list.
    // With no such bank or no array the answer is null without a report, while an index beyond the
    // count is reported.
    _tdstBankElement* pstBank = s_pLoader ? static_cast<_tdstBankElement*>(s_pLoader->GetBankHandle()) : nullptr;
    if (!pstBank || !pstBank->pstResources) return nullptr;
    if (ulIndex >= ulCountOf(pstBank, &_tdstBankHeader::ulNbResources)) {
        vReport(8, "ERROR: Cannot find block resource memory");
        return nullptr;
    }
    return &pstBank->pstResources[ulIndex];
}

_SND_tdstBlockEvent* fn_pstGetBinEventMem_Bank(uint32_t ulIndex) {
    _tdstBankElement* pstBank = s_pLoader ? static_cast<_tdstBankElement*>(s_pLoader->GetBankHandle()) : nullptr;
    if (!pstBank || !pstBank->pstEvents) return nullptr;
    if (ulIndex >= ulCountOf(pstBank, &_tdstBankHeader::ulNbEvents)) {
        vReport(8, "ERROR: Cannot find block event.");
        return nullptr;
    }
    return &pstBank->pstEvents[ulIndex];
}

// The bank's records are raw records, not the object manager's objects (as the map mode's): the
// typed references stay null; the index checks and their reports are made all the same.
_tduRefRes SND_fn_pGetBinRes_Bank(uint32_t ulIndex) {
    fn_pstGetBinResMem_Bank(ulIndex);
    return _tduRefRes::NullRef();
}

_tduRefEvt SND_fn_pGetBinEvent_Bank(uint32_t ulIndex) {
    fn_pstGetBinEventMem_Bank(ulIndex);
    return _tduRefEvt::NullRef();
}

// Expects the events in ascending order of editor identifier and returns the index, or -1 when
// absent. With 10, 20, 30, 40, a search for 30 tries index 1, moves lo to 2 and finds it there;
// for 25 lo and hi meet at index 2, which holds 30, and -1 is returned.
int32_t fn_lEventFastSearch(uint32_t ulEditorId, const _SND_tdstBlockEvent* pstEvents, uint32_t ulCount) {
    // A bank of no events is skipped (the search needs one).
    if (!pstEvents || ulCount == 0) return -1;
    if (ulEditorId < pstEvents[0].GetEditorId() || ulEditorId > pstEvents[ulCount - 1].GetEditorId()) return -1;
    uint32_t lo = 0, hi = ulCount - 1;
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        const uint32_t ulId = pstEvents[mid].GetEditorId();
        if (ulId == ulEditorId) return static_cast<int32_t>(mid);
        if (ulId < ulEditorId)
            lo = mid + 1;
        else
            hi = mid;
    }
    return pstEvents[lo].GetEditorId() == ulEditorId ? static_cast<int32_t>(lo) : -1;
}

SNDObjectHandle fn_hEventFastSearch(uint32_t ulEditorId, const _SND_tdstBlockEvent* pstEvents, uint32_t ulCount) {
    fn_lEventFastSearch(ulEditorId, pstEvents, ulCount);
    return SNDObjectHandle();
}

SNDObjectHandle SND_fn_hGetSoundEventHandleFromEditorId_Bank(uint32_t ulEditorId) {
    // Banks are tried in the order they were added and the first loaded one holding the identifier
    // ends the search. The handle is empty in that case too, so a caller cannot tell a found event
    // from a missing one by it.
    for (auto* p = s_oBanks.GetHeadNode(); p; p = p->pNext) {
        const _tdstBankElement* pstBank = p->data;
        const uint32_t ulCount = ulCountOf(pstBank, &_tdstBankHeader::ulNbEvents);
        if (pstBank->ulLoaded && fn_lEventFastSearch(ulEditorId, pstBank->pstEvents, ulCount) >= 0)
            return fn_hEventFastSearch(ulEditorId, pstBank->pstEvents, ulCount);
    }
    return SNDObjectHandle();
}

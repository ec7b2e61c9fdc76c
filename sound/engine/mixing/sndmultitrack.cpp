/*
 * Splits one interleaved byte stream into the byte streams of its tracks. A request names its
 * track by the caller's pointer, set beforehand with Associate; Serve first parses the file header
 * and track headers, then gives the track its own header bytes followed by its chunk data. When a
 * track's buffer runs short, whole chunks are read from the single source and every track's slice
 * is queued, so one track's request also fills the buffers of the others. Reads that stop early
 * keep their fill counters in members, so a "not ready" request is simply made again. Each track
 * buffer queues blocks borrowed from a recycling pool and knows where its track ends.
 * ResetFileInfo starts the header and chunk reading over for another pass while keeping the
 * associations and queued data.
 */
#include "sound/engine/mixing/sndmultitrack.h"

#include <cstring>

#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"

namespace {

constexpr uint32_t kQueueStart = 64;
constexpr uint32_t kQueueGrowth = 16;
constexpr int32_t kStrict = 1;

template <typename T>
T* AllocArray(uint32_t ulCount) {
    return static_cast<T*>(ZorvExt::Memory::Alloc(ulCount * static_cast<uint32_t>(sizeof(T)), alignof(T)));
}

// An approaching end still comes with data, so both statuses let a read go on; end of data, not
// ready and errors do not.
bool IsData(int32_t lStatus) { return lStatus == SND_C_TOOL_DATA || lStatus == SND_C_TOOL_END_APPROACHING; }

}  // namespace

// ---- Blocks and pools ----

CBlockMemory::CBlockMemory(uint32_t ulSize, int32_t lTag) : m_lTag(lTag) {
    // Tag -1 marks a block that owns heap memory; for another tag nothing is allocated here, and
    // the destructor frees nothing.
    if (lTag == -1) {
        // A size of 0 still allocates one byte, so a null pointer means only that the allocation
        // failed.
        m_pucData = static_cast<uint8_t*>(ZorvExt::Memory::Alloc(ulSize ? ulSize : 1));
        m_ulSize = m_pucData ? ulSize : 0;
    }
}

CBlockMemory::~CBlockMemory() {
    if (m_lTag == -1) ZorvExt::Memory::Free(m_pucData);
}

void CBlockMemory::SetIsUsed(int32_t bUsed) {
    m_bUsed = bUsed ? 1 : 0;
    if (bUsed) m_ulCounter = 0;
}

// Both cursors are rewound on taking and on giving back, so a recycled block starts empty. Bytes
// still unread in a block are given up when it is freed.
void CDataBlockMemory::SetIsUsed(int32_t bUsed) {
    CBlockMemory::SetIsUsed(bUsed);
    m_ulRead = 0;
    m_ulFill = 0;
}

CMemoryManager::~CMemoryManager() {
    while (!IsEmpty()) ZorvExt::Memory::Delete(RemoveHead());
}

CBlockMemory* CMemoryManager::GetBlockMemory(uint32_t ulSize, int32_t lTag) {
    // First fit from the head: a larger free block may be returned, so its m_ulSize can exceed the
    // size asked for.
    for (Node* p = GetHeadNode(); p; p = p->pNext) {
        if (!p->data->m_bUsed && p->data->m_ulSize >= ulSize && p->data->m_lTag == lTag) {
            p->data->SetIsUsed(1);
            return p->data;
        }
    }
    CBlockMemory* pBlock = ZorvExt::Memory::New<CBlockMemory>(ulSize, lTag);
    // A block that could not be linked belongs to no list and must be deleted here.
    if (!pBlock || (lTag == -1 && !pBlock->m_pucData) || !AddTail(pBlock)) {
        ZorvExt::Memory::Delete(pBlock);
        return nullptr;
    }
    // Counts the sizes of the blocks made; a reused block adds nothing.
    m_ulTotal += ulSize;
    pBlock->SetIsUsed(1);
    return pBlock;
}

// Searches in a circle from just after the last block handed out, so the blocks in use at the
// front are not walked again each time. The cursor is null after the tail was handed out, and the
// search then starts at the head.
CBlockMemory* CDataMemoryManager::GetUnusedBlockMemory(uint32_t ulSize, int32_t lTag) {
    if (!m_bHasFreeBlock || IsEmpty()) return nullptr;
    Node* pStart = m_pCursor ? m_pCursor : GetHeadNode();
    Node* p = pStart;
    do {
        CBlockMemory* pBlock = p->data;
        if (!pBlock->m_bUsed && pBlock->m_ulSize >= ulSize && pBlock->m_lTag == lTag) {
            m_pCursor = p->pNext;
            return pBlock;
        }
        p = p->pNext ? p->pNext : GetHeadNode();
    } while (p != pStart);
    // A full lap found no fit, so later requests skip the search until SetMemoryBlockFree sets the
    // flag again. Smaller free blocks may still exist then.
    m_bHasFreeBlock = 0;
    return nullptr;
}

// The block is marked used here, not in the search, which also rewinds its cursors before the
// caller writes to it.
CBlockMemory* CDataMemoryManager::GetBlockMemory(uint32_t ulSize, int32_t lTag) {
    CBlockMemory* pBlock = GetUnusedBlockMemory(ulSize, lTag);
    if (!pBlock) {
        CDataBlockMemory* pNew = ZorvExt::Memory::New<CDataBlockMemory>(ulSize, lTag);
        if (!pNew || (lTag == -1 && !pNew->m_pucData) || !AddTail(pNew)) {
            ZorvExt::Memory::Delete(pNew);
            return nullptr;
        }
        pBlock = pNew;
    }
    pBlock->SetIsUsed(1);
    return pBlock;
}

void CDataMemoryManager::SetMemoryBlockFree(CDataBlockMemory* pBlock) {
    if (!pBlock) return;
    pBlock->SetIsUsed(0);
    m_bHasFreeBlock = 1;
}

// ---- Track buffer ----

CTrackBuffer::CTrackBuffer() {
    m_ppQueue = AllocArray<CDataBlockMemory*>(kQueueStart);
    if (m_ppQueue) {
        m_ulCapacity = kQueueStart;
        std::memset(m_ppQueue, 0, kQueueStart * sizeof *m_ppQueue);
    }
}

CTrackBuffer::~CTrackBuffer() {
    // The queue only borrows its blocks from the pool, so they are handed back instead of deleted.
    for (uint32_t i = m_ulCount; i-- > 0;) m_oPool.SetMemoryBlockFree(m_ppQueue[i]);
    ZorvExt::Memory::Free(m_ppQueue);
}

// Takes over the block: it is queued, or returned to the pool when the queue cannot grow. The
// caller must have set m_ulFill before, because the unread bytes are counted here. A full queue
// grows by 16 entries, from 64 to 80 and so on.
bool CTrackBuffer::SetData(CDataBlockMemory* pBlock, int32_t bLast) {
    if (m_ulCount == m_ulCapacity) {
        const uint32_t ulNew = m_ulCapacity + kQueueGrowth;
        void* pv = ZorvExt::Memory::Realloc(m_ppQueue, ulNew * static_cast<uint32_t>(sizeof *m_ppQueue),
                                            alignof(CDataBlockMemory*));
        // A failed growth leaves the queue and its count as they were; only the new block is lost.
        if (!pv) {
            m_oPool.SetMemoryBlockFree(pBlock);
            return false;
        }
        m_ppQueue = static_cast<CDataBlockMemory**>(pv);
        std::memset(m_ppQueue + m_ulCapacity, 0, kQueueGrowth * sizeof *m_ppQueue);
        m_ulCapacity = ulNew;
    }
    m_ulAvailable += pBlock->m_ulFill - pBlock->m_ulRead;
    m_ppQueue[m_ulCount++] = pBlock;
    if (bLast) MarkEnd();
    return true;
}

void CTrackBuffer::MarkEnd() {
    // -1 means the end is not known yet. Otherwise the field counts the unread bytes up to the
    // end, and a second call changes nothing, so SetData and the dispatcher may both mark the same
    // end. A track with nothing queued gets 0, and its next read returns end of data with no
    // bytes.
    if (m_lBytesToEnd == -1) m_lBytesToEnd = static_cast<int32_t>(m_ulAvailable);
}

// Before the end is known a request is met in full or not at all. Once it is known, the rest is
// given out and the status turns to end of data together with the last bytes: with 100 bytes left
// and requests of 64, the first returns 64 with data, the second 36 with end of data.
int32_t CTrackBuffer::GetData(char* pcDest, uint32_t ulWanted, uint32_t& ulGot) {
    const bool bKnown = m_lBytesToEnd >= 0;
    if (bKnown) {
        ulGot = ulWanted < static_cast<uint32_t>(m_lBytesToEnd) ? ulWanted : static_cast<uint32_t>(m_lBytesToEnd);
    } else {
        ulGot = ulWanted < m_ulAvailable ? ulWanted : m_ulAvailable;
        if (ulGot < ulWanted) {
            ulGot = 0;
            return SND_C_TOOL_NOT_READY;
        }
    }
    uint32_t ulCopied = 0, ulFreed = 0, i = 0;
    while (ulCopied < ulGot && i < m_ulCount) {
        CDataBlockMemory* pBlock = m_ppQueue[i];
        const uint32_t ulHeld = pBlock->m_ulFill - pBlock->m_ulRead;
        // A block emptied exactly by a request stays queued, since the loop stops once enough is
        // copied; the next request that copies anything finds it empty here and frees it.
        if (!ulHeld) {
            m_oPool.SetMemoryBlockFree(pBlock);
            ++ulFreed;
            ++i;
            continue;
        }
        const uint32_t ulTake = ulGot - ulCopied < ulHeld ? ulGot - ulCopied : ulHeld;
        std::memcpy(pcDest + ulCopied, pBlock->m_pucData + pBlock->m_ulRead, ulTake);
        pBlock->m_ulRead += ulTake;
        ulCopied += ulTake;
    }
    if (ulFreed) {
        // Blocks are freed strictly from the front, so ulFreed equals i and one move closes the
        // gap.
        std::memmove(m_ppQueue, m_ppQueue + ulFreed, (m_ulCount - ulFreed) * sizeof *m_ppQueue);
        std::memset(m_ppQueue + m_ulCount - ulFreed, 0, ulFreed * sizeof *m_ppQueue);
        m_ulCount -= ulFreed;
    }
    m_ulAvailable -= ulGot;
    if (bKnown) {
        m_lBytesToEnd -= static_cast<int32_t>(ulGot);
        if (m_lBytesToEnd == 0) {
            // Back to "end unknown", so that the same buffer can take the data of another pass.
            m_lBytesToEnd = -1;
            return SND_C_TOOL_END_OF_DATA;
        }
    }
    return SND_C_TOOL_DATA;
}

// ---- The demultiplexer ----

TMultiTrack::TMultiTrack() { m_stFormat = {SND_C_TOOL_DATA_BYTES, 1, 0}; }

TMultiTrack::~TMultiTrack() {
    ReleaseTables();
    ReleaseTrackHeaders();
    ZorvExt::Memory::Free(m_pucChunk);
}

void TMultiTrack::ReleaseTables() {
    if (m_ppTracks)
        for (uint32_t i = 0; i < m_ulNbTracks; ++i) ZorvExt::Memory::Delete(m_ppTracks[i]);
    SND_fn_vFreeTables(m_ppTracks, m_pbFinished, m_ppvCallers, m_pbHeaderPending);
    m_ulNbTracks = 0;
}

void TMultiTrack::ReleaseTrackHeaders() {
    SND_fn_vFreeTables(m_pstTrackHeaders, m_pucTrackHeaders);
    m_ulTrackHeadersFill = 0;
}

// Sets the number of tracks, remaking the buffers only when it changes. The associations are
// cleared in either case, so callers must associate again afterwards. A count out of range changes
// nothing and returns 0.
int32_t TMultiTrack::UpdateParams(uint32_t ulTracks) {
    if (ulTracks < SND_C_MTT_MIN_TRACKS || ulTracks > SND_C_MTT_MAX_TRACKS) return 0;
    if (ulTracks != m_ulNbTracks) {
        ReleaseTables();
        ReleaseTrackHeaders();
        m_ppTracks = AllocArray<CTrackBuffer*>(ulTracks);
        m_pbFinished = AllocArray<uint32_t>(ulTracks);
        m_ppvCallers = AllocArray<void*>(ulTracks);
        m_pbHeaderPending = AllocArray<uint32_t>(ulTracks);
        bool bOk = m_ppTracks && m_pbFinished && m_ppvCallers && m_pbHeaderPending;
        // Nulled before the buffers are made, so that a release after a partial failure meets only
        // buffers or null.
        if (m_ppTracks) std::memset(m_ppTracks, 0, ulTracks * sizeof *m_ppTracks);
        if (bOk) {
            m_ulNbTracks = ulTracks;
            for (uint32_t i = 0; bOk && i < ulTracks; ++i) {
                m_ppTracks[i] = ZorvExt::Memory::New<CTrackBuffer>();
                bOk = m_ppTracks[i] != nullptr;
            }
        }
        if (!bOk) {
            if (!m_ulNbTracks) m_ulNbTracks = ulTracks;  // so that the buffers made are released
            ReleaseTables();
            return 0;
        }
    }
    ResetToInitState();
    return 1;
}

// Only the reading position is reset: track buffers, finished flags and associations stay, which
// lets tracks still playing the previous pass use up their queued data.
void TMultiTrack::RestartHeaderRead() {
    m_ulFileHeaderFill = 0;
    m_bHeaderReady = 0;
    m_ulChunksReceived = 0;
    m_ulChunkFill = 0;
    m_bHeaderToRead = 1;
    m_bApproachPending = 0;
}

void TMultiTrack::ResetToInitState() {
    std::memset(m_aulFileHeader, 0, sizeof m_aulFileHeader);
    RestartHeaderRead();
    m_bEndOfStream = 0;
    m_bHeaderEnd = 0;
    for (uint32_t i = 0; i < m_ulNbTracks; ++i) {
        m_pbFinished[i] = 0;
        m_pbHeaderPending[i] = 1;
        m_ppvCallers[i] = nullptr;
    }
}

void TMultiTrack::ResetFileInfo() {
    RestartHeaderRead();
    // From now on the tool no longer finishes by itself when all tracks have ended, since another
    // pass may follow.
    m_bNoAutoDone = 1;
    m_lState = SND_C_TOOL_PLAYING;
}

int32_t TMultiTrack::Associate(void* pvCaller, uint32_t ulTrack) {
    // A track takes one caller; a second one is refused until ResetToInitState clears the table.
    if (!pvCaller || ulTrack >= m_ulNbTracks || m_ppvCallers[ulTrack]) return 0;
    m_ppvCallers[ulTrack] = pvCaller;
    return 1;
}

int32_t TMultiTrack::GetAssociatedTrack(void* pvCaller) const {
    for (uint32_t i = 0; pvCaller && i < m_ulNbTracks; ++i)
        if (m_ppvCallers[i] == pvCaller) return static_cast<int32_t>(i);
    return -1;
}

int32_t TMultiTrack::AddChild(CTool* pChild) {
    if (!pChild || m_pSource) return -1;
    _SND_tdstToolFormat st;
    pChild->GetOutputFormat(st);
    if (!IsInputFormatValid(st)) return -1;
    m_pSource = pChild;
    m_ulNbChildren = 1;
    return 0;
}

int32_t TMultiTrack::RemoveChild(int32_t lId) {
    if (!m_pSource || lId != 0) return 0;
    m_pSource = nullptr;
    m_ulNbChildren = 0;
    return 1;
}

// The old source must go first, as AddChild refuses a second one; it is put back when the new one
// is not accepted. With a wrong id nothing is removed and the old source stays.
int32_t TMultiTrack::ChangeChild(CTool* pChild, int32_t lId) {
    CTool* pOld = m_pSource;
    RemoveChild(lId);
    if (AddChild(pChild) == 0) return 1;
    if (pOld) AddChild(pOld);
    return 0;
}

int32_t TMultiTrack::IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const {
    return stFormat.ulDataType == SND_C_TOOL_DATA_BYTES;
}

// Fills the buffer up to ulSize, continuing at ulFill, which the caller keeps between calls. If 60
// of 100 bytes arrived before "not ready", the next call asks for the remaining 40. The status is
// that of the last read, so a caller must compare ulFill with ulSize to detect a short read.
int32_t TMultiTrack::ReadExact(uint8_t* pucTo, uint32_t ulSize, uint32_t& ulFill) {
    int32_t lStatus = SND_C_TOOL_DATA;
    // The source is asked at least once: a read of nothing still learns of the end.
    for (bool bFirst = true; bFirst || ulFill < ulSize; bFirst = false) {
        _SND_tdstToolBufferByte st = {ulSize - ulFill, pucTo + ulFill};
        uint32_t ulGot = 0;
        lStatus = m_pSource ? m_pSource->GetDataByte(&st, &ulGot, this, kStrict) : SND_C_TOOL_ERROR;
        // Keeps ulFill from passing ulSize, as the subtraction above would otherwise wrap.
        if (ulGot > ulSize - ulFill) ulGot = ulSize - ulFill;
        ulFill += ulGot;
        // A source that stops short without saying so is not ready yet.
        if (IsData(lStatus) && !ulGot && ulFill < ulSize) return SND_C_TOOL_NOT_READY;
        if (!IsData(lStatus)) break;
    }
    return lStatus;
}

int32_t TMultiTrack::Invalid() {
    SND_fn_vDisplayError(13, "invalid MTT file format");
    m_lState = SND_C_TOOL_STATE_FINISHED;
    return SND_C_TOOL_ERROR;
}

bool TMultiTrack::CheckFileHeader() const {
    const uint32_t* w = m_aulFileHeader;
    // A chunk header is its id, the next chunk's size and one slice size per track: 20 bytes for 3
    // tracks. Of the file header, word 3 is the number of chunks, word 4 this chunk header size,
    // word 5 the size of the track header block and word 6 that of the first chunk. The upper
    // limits bound the later allocations.
    const uint32_t ulChunkHeader = 8 + 4 * m_ulNbTracks;
    return w[0] == SND_C_MTT_TAG && w[2] == m_ulNbTracks && w[3] != 0 && w[4] == ulChunkHeader &&
           w[5] >= 4 * m_ulNbTracks && w[5] <= SND_C_MTT_MAX_CHUNK && w[6] >= ulChunkHeader && w[6] <= SND_C_MTT_MAX_CHUNK;
}

// Reads the file header, then the track header block, and can be called again after "not ready":
// m_bHeaderToRead tells which part is still due, and the fill counters tell how far it got.
int32_t TMultiTrack::ReadHeaders() {
    if (m_bHeaderToRead) {
        const int32_t lStatus = ReadExact(m_aucFileHeader, SND_C_MTT_FILE_HEADER_SIZE, m_ulFileHeaderFill);
        if (lStatus == SND_C_TOOL_NOT_READY) return SND_C_TOOL_NOT_READY;
        m_bHeaderToRead = 0;
        // Remembered in a member, because the following read returns a status of its own and may
        // happen in a later request.
        if (lStatus == SND_C_TOOL_END_APPROACHING) m_bHeaderEnd = 1;
        if (m_ulFileHeaderFill < SND_C_MTT_FILE_HEADER_SIZE || lStatus == SND_C_TOOL_ERROR) {
            m_lState = SND_C_TOOL_STATE_FINISHED;
            return SND_C_TOOL_ERROR;
        }
        for (uint32_t i = 0; i < 7; ++i) m_aulFileHeader[i] = SND_ulReadBE32(m_aucFileHeader + 4 * i);
        if (!CheckFileHeader()) return Invalid();
        // A block of another size than the one held is read afresh.
        ReleaseTrackHeaders();
    }
    const uint32_t ulBlock = m_aulFileHeader[5];
    if (!m_pucTrackHeaders) {
        m_pucTrackHeaders = static_cast<uint8_t*>(ZorvExt::Memory::Alloc(ulBlock));
        m_ulTrackHeadersFill = 0;
        if (!m_pucTrackHeaders) {
            SND_fn_vDisplayError(8, "Allocation Failed.");
            return SND_C_TOOL_ERROR;
        }
    }
    const int32_t lRead = ReadExact(m_pucTrackHeaders, ulBlock, m_ulTrackHeadersFill);
    if (lRead == SND_C_TOOL_NOT_READY) return SND_C_TOOL_NOT_READY;
    if (lRead == SND_C_TOOL_END_APPROACHING) m_bHeaderEnd = 1;
    if (lRead == SND_C_TOOL_ERROR) {
        SND_fn_vDisplayError(8, "Initialize : Problem getting data from source!");
        return SND_C_TOOL_ERROR;
    }
    if (m_ulTrackHeadersFill < ulBlock) return Invalid();
    const int32_t lResult = m_bHeaderEnd ? SND_C_TOOL_END_APPROACHING : lRead;
    if (!IsData(lResult)) {
        SND_fn_vDisplayError(8, "Failed to get data from source");
        // A stream that has nothing past its headers never plays.
        m_lState = SND_C_TOOL_STATE_FINISHED;
        return SND_C_TOOL_ERROR;
    }
    // The size table must describe the block exactly.
    uint64_t ullSum = 4ull * m_ulNbTracks;
    // Summed in 64 bits so that large sizes cannot wrap to a matching total. For two tracks with
    // headers of 40 and 60 bytes, the block must be 8 + 100 = 108 bytes.
    for (uint32_t t = 0; t < m_ulNbTracks; ++t) ullSum += SND_ulReadBE32(m_pucTrackHeaders + 4 * t);
    if (ullSum != ulBlock) return Invalid();
    if (!m_pstTrackHeaders) {
        m_pstTrackHeaders = AllocArray<TrackHeader>(m_ulNbTracks);
        if (!m_pstTrackHeaders) {
            SND_fn_vDisplayError(8, "Allocation Failed.");
            return SND_C_TOOL_ERROR;
        }
    }
    // The entries point into m_pucTrackHeaders, so the table and the block have to be released
    // together.
    const uint8_t* pucData = m_pucTrackHeaders + 4 * m_ulNbTracks;
    for (uint32_t t = 0; t < m_ulNbTracks; ++t) {
        TrackHeader& st = m_pstTrackHeaders[t];
        st.ulSize = SND_ulReadBE32(m_pucTrackHeaders + 4 * t);
        st.pucData = st.ulSize ? pucData : nullptr;
        st.ulDelivered = 0;
        st.bDone = 0;
        pucData += st.ulSize;
    }
    m_bHeaderReady = 1;
    // After a restart the flag still stands from the previous pass; left set, Serve would read no
    // chunk of the new one.
    m_bEndOfStream = 0;
    return lResult;
}

// Copies the next part of the track's header and returns its size: 100 bytes asked for in 64s give
// 64, then 36. An empty header is done at once with 0 bytes. Once done, the pending flag is
// cleared and the track goes on with chunk data.
uint32_t TMultiTrack::DeliverHeader(uint32_t ulTrack, uint8_t* pucTo, uint32_t ulWanted) {
    // Released once every track had its header data: a track that ended waits for a restart.
    if (!m_pstTrackHeaders) return 0;
    TrackHeader& st = m_pstTrackHeaders[ulTrack];
    uint32_t ulCopy = 0;
    if (st.ulSize == st.ulDelivered) {
        st.bDone = 1;
    } else if (!st.bDone) {
        const uint32_t ulLeft = st.ulSize - st.ulDelivered;
        ulCopy = ulWanted < ulLeft ? ulWanted : ulLeft;
        if (ulCopy) std::memcpy(pucTo, st.pucData + st.ulDelivered, ulCopy);
        st.ulDelivered += ulCopy;
        if (st.ulDelivered == st.ulSize) st.bDone = 1;
    }
    if (st.bDone) m_pbHeaderPending[ulTrack] = 0;
    return ulCopy;
}

// Takes back the header bytes of a request that could not be completed. ulBytes must be what
// DeliverHeader has just returned, so that the counter steps back to where that request began.
void TMultiTrack::UndoHeader(uint32_t ulTrack, uint32_t ulBytes) {
    if (!ulBytes || !m_pstTrackHeaders) return;
    TrackHeader& st = m_pstTrackHeaders[ulTrack];
    st.ulDelivered -= ulBytes;
    st.bDone = 0;
    m_pbHeaderPending[ulTrack] = 1;
}

// Checks the whole chunk before queuing anything, then copies each slice to its track. With two
// tracks the header is 16 bytes; slices of 300 and 200 bytes start at 16 and 316. Bytes past the
// slices are ignored.
int32_t TMultiTrack::DispatchChunkDataToTrackBuffers(uint32_t ulDelivered, int32_t bLast) {
    const uint32_t ulHeader = m_aulFileHeader[4];
    if (ulDelivered < ulHeader || SND_ulReadBE32(m_pucChunk) != SND_C_MTT_CHUNK_ID) return Invalid();
    // The slices must lie inside what was read, and the next chunk must be one a stream may hold.
    uint64_t ullSum = 0;
    for (uint32_t t = 0; t < m_ulNbTracks; ++t) ullSum += SND_ulReadBE32(m_pucChunk + 8 + 4 * t);
    if (ullSum > ulDelivered - ulHeader) return Invalid();
    // The last chunk announced names no next one.
    if (!bLast && m_ulChunksReceived < m_aulFileHeader[3]) {
        const uint32_t ulNext = SND_ulReadBE32(m_pucChunk + 4);
        if (ulNext < ulHeader || ulNext > SND_C_MTT_MAX_CHUNK) return Invalid();
    }
    uint32_t ulAt = ulHeader;
    for (uint32_t t = 0; t < m_ulNbTracks; ++t) {
        const uint32_t ulCount = SND_ulReadBE32(m_pucChunk + 8 + 4 * t);
        if (ulCount) {
            // The slice is copied to a pool block, since m_pucChunk is overwritten by the next
            // chunk while tracks read at their own pace.
            CDataBlockMemory* pBlock = m_ppTracks[t]->Pool().GetDataBlock(ulCount, -1);
            if (!pBlock) return SND_C_TOOL_ERROR;
            std::memcpy(pBlock->m_pucData, m_pucChunk + ulAt, ulCount);
            pBlock->m_ulFill = ulCount;
            if (!m_ppTracks[t]->SetData(pBlock, bLast)) return SND_C_TOOL_ERROR;
            ulAt += ulCount;
        }
        // Every track learns where it ends, also one with nothing in the last chunk.
        if (bLast) m_ppTracks[t]->MarkEnd();
    }
    return SND_C_TOOL_DATA;
}

// Reads chunks until this track has gained ulNeeded bytes or the stream ends. On "not ready",
// chunks already dispatched stay in the buffers and a partly read one stays in m_pucChunk, so the
// next request asks only for what is missing.
int32_t TMultiTrack::FeedTrackBuffer(uint32_t ulTrack, uint32_t ulNeeded) {
    int32_t lResult = SND_C_TOOL_DATA;
    bool bApproaching = false;
    for (;;) {
        // The first chunk's size stands in the file header, each later one in the chunk before it.
        const uint32_t ulSize = m_ulChunksReceived ? m_ulNextChunkSize : m_aulFileHeader[6];
        // A chunk after the last announced one has a size no chunk checked.
        if (ulSize > SND_C_MTT_MAX_CHUNK) return Invalid();
        if (ulSize > m_ulChunkCapacity) {
            void* pv = ZorvExt::Memory::Realloc(m_pucChunk, ulSize);
            if (!pv) return SND_C_TOOL_ERROR;
            m_pucChunk = static_cast<uint8_t*>(pv);
            m_ulChunkCapacity = ulSize;
        }
        int32_t lStatus = ReadExact(m_pucChunk, ulSize, m_ulChunkFill);
        if (lStatus == SND_C_TOOL_NOT_READY) return SND_C_TOOL_NOT_READY;
        const uint32_t ulDelivered = m_ulChunkFill;
        // The chunk is complete or the read has failed, so the next one fills from the start.
        m_ulChunkFill = 0;
        if (lStatus == SND_C_TOOL_END_OF_DATA) {
            m_bEndOfStream = 1;
            m_ulNextChunkSize = 0;
            // The stream cannot go on: the tool is done, so that its voice ends.
            if (!ulDelivered) {
                SND_fn_vDisplayError(8, "Problem found with stream source, C_END_OF_STREAM returned without last chunck retrieved!!");
                m_lState = SND_C_TOOL_STATE_FINISHED;
                return SND_C_TOOL_ERROR;
            }
            // The stream may end only in the last chunk announced; this one is not counted yet,
            // hence the + 1.
            if (m_ulChunksReceived + 1 != m_aulFileHeader[3]) {
                SND_fn_vDisplayError(8, "Problem found with stream source, C_END_OF_STREAM never returned!!");
                m_lState = SND_C_TOOL_STATE_FINISHED;
                return SND_C_TOOL_ERROR;
            }
            // The bytes of the last chunk are still to be served. Each track learns of its own end
            // from its buffer, not from this status.
            lStatus = SND_C_TOOL_DATA;
        } else if (IsData(lStatus)) {
            if (ulDelivered < ulSize || ulDelivered < m_aulFileHeader[4]) return Invalid();
            m_ulNextChunkSize = SND_ulReadBE32(m_pucChunk + 4);
            bApproaching = bApproaching || lStatus == SND_C_TOOL_END_APPROACHING;
        } else {
            return lStatus;
        }
        if (ulDelivered >= 8 + 4 * m_ulNbTracks) {
            const uint32_t ulMine = SND_ulReadBE32(m_pucChunk + 8 + 4 * ulTrack);
            // With 1000 bytes needed and 600 in each chunk, 400 remain after the first and 0 after
            // the second, which ends the loop.
            ulNeeded = ulMine < ulNeeded ? ulNeeded - ulMine : 0;
        }
        // Counted before the dispatch, which compares the count with the announced number to
        // decide whether a next size must be valid.
        ++m_ulChunksReceived;
        if (DispatchChunkDataToTrackBuffers(ulDelivered, m_bEndOfStream) != SND_C_TOOL_DATA) return SND_C_TOOL_ERROR;
        lResult = lStatus;
        if (!ulNeeded || m_bEndOfStream) break;
    }
    return bApproaching ? SND_C_TOOL_END_APPROACHING : lResult;
}

// Serves one request in order: headers parsed if needed, the track's own header bytes, then its
// chunk data. A request may span both: with 20 header bytes left and 64 wanted, 44 come from the
// buffer.
int32_t TMultiTrack::Serve(uint32_t ulTrack, uint8_t* pucTo, uint32_t ulWanted, uint32_t* pulCount) {
    if (!m_bHeaderReady) {
        const int32_t lStatus = ReadHeaders();
        if (!IsData(lStatus)) return lStatus;
        // A stream that fits the source's buffer: its end approaches from the headers on.
        m_bApproachPending = lStatus == SND_C_TOOL_END_APPROACHING;
    }
    const uint32_t ulHeader = m_pbHeaderPending[ulTrack] ? DeliverHeader(ulTrack, pucTo, ulWanted) : 0;
    *pulCount = ulHeader;
    int32_t lResult = SND_C_TOOL_DATA;
    // The header alone filled the request, so no chunk is read for it.
    if (ulHeader == ulWanted && ulHeader) {
        lResult = SND_C_TOOL_DATA;
    } else {
        const uint32_t ulRest = ulWanted - ulHeader;
        CTrackBuffer& oBuffer = *m_ppTracks[ulTrack];
        int32_t lFeed = SND_C_TOOL_DATA;
        // Once the stream has ended, the buffers hold all there is and no further read is tried.
        if (!m_bEndOfStream && oBuffer.GetAvailable() < ulRest) {
            lFeed = FeedTrackBuffer(ulTrack, ulRest - oBuffer.GetAvailable());
            if (!IsData(lFeed)) {
                // Delivered again by the track's next request.
                if (lFeed == SND_C_TOOL_NOT_READY) {
                    UndoHeader(ulTrack, ulHeader);
                    *pulCount = 0;
                }
                return lFeed;
            }
        }
        uint32_t ulGot = 0;
        const int32_t lBuffer = oBuffer.GetData(reinterpret_cast<char*>(pucTo + ulHeader), ulRest, ulGot);
        if (lBuffer == SND_C_TOOL_NOT_READY && ulHeader) {
            UndoHeader(ulTrack, ulHeader);
            *pulCount = 0;
            return SND_C_TOOL_NOT_READY;
        }
        if (lBuffer == SND_C_TOOL_END_OF_DATA) {
            m_pbFinished[ulTrack] = 1;
            // The next pass begins with the track's header again.
            m_pbHeaderPending[ulTrack] = 1;
            bool bAll = true;
            for (uint32_t t = 0; t < m_ulNbTracks; ++t) bAll = bAll && m_pbFinished[t];
            // The tool finishes only after the last track has ended; until then the others still
            // draw from their buffers.
            if (bAll && !m_bNoAutoDone) m_lState = SND_C_TOOL_STATE_FINISHED;
        } else if (lBuffer != SND_C_TOOL_DATA && lBuffer != SND_C_TOOL_NOT_READY) {
            SND_fn_vDisplayError(8, "Failed to transfer requested data bytes");
            return SND_C_TOOL_ERROR;
        }
        *pulCount += ulGot;
        lResult = lFeed == SND_C_TOOL_END_APPROACHING ? SND_C_TOOL_END_APPROACHING : lBuffer;
    }
    // The header table goes only once a request that completed it has succeeded.
    if (m_pstTrackHeaders) {
        bool bAll = true;
        for (uint32_t t = 0; t < m_ulNbTracks; ++t) bAll = bAll && m_pstTrackHeaders[t].bDone;
        if (bAll) ReleaseTrackHeaders();
    }
    // The approaching end is told once, with the first data served after it was learnt.
    if (m_bApproachPending && IsData(lResult)) {
        m_bApproachPending = 0;
        lResult = SND_C_TOOL_END_APPROACHING;
    }
    return lResult;
}

// The caller's pointer selects the track, so a caller that was not associated gets an error. The
// last argument is not used: reads from the source are strict in any case.
int32_t TMultiTrack::GetDataByte(_SND_tdstToolBufferByte* pstRequest, uint32_t* pulCount, void* pvCaller, int32_t) {
    int32_t lStatus = SND_C_TOOL_DATA;
    *pulCount = 0;
    if (AnswersAtOnce(pulCount, &lStatus)) return lStatus;
    if (m_lState != SND_C_TOOL_PLAYING) {
        SND_fn_vDisplayError(8, "Invalid Tool state");
        return SND_C_TOOL_ERROR;
    }
    const int32_t lTrack = GetAssociatedTrack(pvCaller);
    if (lTrack < 0) {
        SND_fn_vDisplayError(8, "Problem associating tracks!");
        return SND_C_TOOL_ERROR;
    }
    return Serve(static_cast<uint32_t>(lTrack), static_cast<uint8_t*>(pstRequest->pvBuffer), pstRequest->ulCount, pulCount);
}

// A count of 0 or a failed allocation returns -1 and leaves the out pointer null.
int32_t Create_TMultiTrack(TMultiTrack** ppOut, uint32_t ulTracks) {
    *ppOut = nullptr;
    if (!ulTracks) return -1;
    TMultiTrack* p = ZorvExt::Memory::New<TMultiTrack>();
    if (!p) return -1;
    p->UpdateParams(ulTracks);
    *ppOut = p;
    return 0;
}

void Destroy_TMultiTrack(TMultiTrack** ppTool) { SND_fn_vDestroyTool(ppTool); }

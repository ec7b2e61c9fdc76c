// Multitrack streams (MTT): 2 to 16 tracks of one piece, played in sync from one stream. Every
// header and chunk word is a big-endian u32.
//
//   file header (28 bytes): tag 0x00100008, (unread), track count, chunk count, chunk header size
//       (8 + 4 x tracks), size of the track header block, size of the first chunk
//   track header block: each track's header size (4 x tracks), then the header data of track 0,
//       1, ... back to back; a track's header data reach its decoder before its chunk bytes, and
//       again after each restart of the stream
//   chunks, back to back: id 3, size of the next chunk (header included), each track's byte
//       count, then the bytes of track 0, 1, ...; the stream ends exactly with the last chunk
//
// TMultiTrack, the demultiplexer, has one child (the source reading the stream) and one caller
// per track (the track's decoder). A track that runs short makes it read whole chunks from the
// source; every chunk's slices are queued for all tracks (CTrackBuffer), in blocks recycled by
// each track's pool. Every size of the stream is checked against what holds it: a stream that
// breaks a rule is "invalid MTT file format" (13) and the tool is done.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndlist.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/mixing/sndtool.h"

constexpr uint32_t SND_C_MTT_TAG = 0x00100008;
constexpr uint32_t SND_C_MTT_FILE_HEADER_SIZE = 28;
constexpr uint32_t SND_C_MTT_CHUNK_ID = 3;
constexpr uint32_t SND_C_MTT_MIN_TRACKS = 2;
constexpr uint32_t SND_C_MTT_MAX_TRACKS = 16;
// The largest chunk and track header block a stream may state.
constexpr uint32_t SND_C_MTT_MAX_CHUNK = 1u << 20;

// Frees engine-heap tables and clears their pointers.
template <typename... T>
void SND_fn_vFreeTables(T*&... ppTables) {
    ((ZorvExt::Memory::Free(ppTables), ppTables = nullptr), ...);
}

class CBlockMemory {
public:
    CBlockMemory(uint32_t ulSize, int32_t lTag);
    virtual void SetIsUsed(int32_t bUsed);
    virtual ~CBlockMemory();
    CBlockMemory(const CBlockMemory&) = delete;
    CBlockMemory& operator=(const CBlockMemory&) = delete;

    uint8_t* m_pucData = nullptr;
    uint32_t m_ulSize = 0;
    uint32_t m_bUsed = 0;
    uint32_t m_ulCounter = 0;
    int32_t m_lTag;  // -1: the block allocated its data and frees it
};

class CDataBlockMemory : public CBlockMemory {
public:
    CDataBlockMemory(uint32_t ulSize, int32_t lTag) : CBlockMemory(ulSize, lTag) {}
    // Also clears the read offset and the fill.
    void SetIsUsed(int32_t bUsed) override;

    uint32_t m_ulRead = 0;
    uint32_t m_ulFill = 0;
};

// Every block the pool ever made, used or not; blocks go back to the heap with the pool.
class CMemoryManager : public sndCList<CBlockMemory*, CBlockMemory* const&> {
public:
    CMemoryManager() = default;
    virtual ~CMemoryManager();
    // First fit from the head, else a new plain block (its size added to the total); null
    // without memory.
    virtual CBlockMemory* GetBlockMemory(uint32_t ulSize, int32_t lTag);
    uint32_t GetTotal() const { return m_ulTotal; }

protected:
    uint32_t m_ulTotal = 0;
};

class CDataMemoryManager : public CMemoryManager {
public:
    // A free block of at least the size and the same tag (next fit), else a new one; marked used,
    // read offset and fill 0. Null when memory runs out (a block whose data cannot be allocated
    // is not kept).
    CBlockMemory* GetBlockMemory(uint32_t ulSize, int32_t lTag) override;
    virtual CBlockMemory* GetUnusedBlockMemory(uint32_t ulSize, int32_t lTag);
    virtual void SetMemoryBlockFree(CDataBlockMemory* pBlock);
    CDataBlockMemory* GetDataBlock(uint32_t ulSize, int32_t lTag) {
        return static_cast<CDataBlockMemory*>(GetBlockMemory(ulSize, lTag));
    }

private:
    Node* m_pCursor = nullptr;
    int32_t m_bHasFreeBlock = 0;
};

// The bytes read for one track and not yet pulled.
class CTrackBuffer {
public:
    CTrackBuffer();
    ~CTrackBuffer();
    CTrackBuffer(const CTrackBuffer&) = delete;
    CTrackBuffer& operator=(const CTrackBuffer&) = delete;

    // 0, 4 (this read reached the end of the track) or 6 (not enough queued: nothing taken).
    int32_t GetData(char* pcDest, uint32_t ulWanted, uint32_t& ulGot);
    // Queues a filled block; bLast for a slice of the stream's last chunk. False (the block given
    // back) when the queue cannot grow.
    bool SetData(CDataBlockMemory* pBlock, int32_t bLast);
    // The stream's last chunk was dispatched: the track ends after what it holds (also a track
    // with no bytes in that chunk).
    void MarkEnd();

    CDataMemoryManager& Pool() { return m_oPool; }
    uint32_t GetAvailable() const { return m_ulAvailable; }
    int32_t GetBytesToEnd() const { return m_lBytesToEnd; }
    uint32_t GetQueued() const { return m_ulCount; }

private:
    CDataMemoryManager m_oPool;
    uint32_t m_ulAvailable = 0;
    int32_t m_lBytesToEnd = -1;
    CDataBlockMemory** m_ppQueue = nullptr;
    uint32_t m_ulCapacity = 0;
    uint32_t m_ulCount = 0;
};

class TMultiTrack : public CTool {
public:
    TMultiTrack();
    ~TMultiTrack() override;

    // 1, or 0 for a count outside 2..16 or without memory (no tracks then). Another count makes
    // new empty track buffers; then the full reset.
    int32_t UpdateParams(uint32_t ulTracks);
    // 1, or 0 for no caller, a track out of range or one that has its caller.
    int32_t Associate(void* pvCaller, uint32_t ulTrack);
    int32_t GetAssociatedTrack(void* pvCaller) const;
    // The same stream again from its start (the caller restarts the source): the headers are read
    // again, and the tool no longer ends by itself.
    void ResetFileInfo();

    int32_t AddChild(CTool* pChild) override;
    int32_t ChangeChild(CTool* pChild, int32_t lId) override;
    int32_t RemoveChild(int32_t lId) override;
    int32_t IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const override;
    // The caller's track: 0 data, 1 paused, 2 finished, 4 the track's last bytes, 5 data and the
    // source's end approaches, 6 not ready (ask again), -1 error.
    int32_t GetDataByte(_SND_tdstToolBufferByte* pstRequest, uint32_t* pulCount, void* pvCaller, int32_t lStrict) override;

    uint32_t GetNbTracks() const { return m_ulNbTracks; }
    CTool* GetSource() const { return m_pSource; }
    CTrackBuffer* GetTrackBuffer(uint32_t ulTrack) const { return ulTrack < m_ulNbTracks ? m_ppTracks[ulTrack] : nullptr; }
    bool IsTrackHeaderHeld() const { return m_pucTrackHeaders != nullptr; }
    uint32_t GetChunksReceived() const { return m_ulChunksReceived; }

private:
    struct TrackHeader {
        uint32_t ulSize;
        const uint8_t* pucData;
        uint32_t ulDelivered;
        uint32_t bDone;
    };

    void ReleaseTables();
    void ReleaseTrackHeaders();
    // The file header to read again, from the stream's first chunk on.
    void RestartHeaderRead();
    void ResetToInitState();
    // Reads from the source until the buffer holds ulSize bytes: the source's status (6 keeps
    // what came, for the next call).
    int32_t ReadExact(uint8_t* pucTo, uint32_t ulSize, uint32_t& ulFill);
    int32_t Invalid();
    int32_t ReadHeaders();
    bool CheckFileHeader() const;
    uint32_t DeliverHeader(uint32_t ulTrack, uint8_t* pucTo, uint32_t ulWanted);
    void UndoHeader(uint32_t ulTrack, uint32_t ulBytes);
    int32_t FeedTrackBuffer(uint32_t ulTrack, uint32_t ulNeeded);
    int32_t DispatchChunkDataToTrackBuffers(uint32_t ulDelivered, int32_t bLast);
    int32_t Serve(uint32_t ulTrack, uint8_t* pucTo, uint32_t ulWanted, uint32_t* pulCount);

    CTool* m_pSource = nullptr;
    uint32_t m_ulChunkCapacity = 0;
    uint8_t* m_pucChunk = nullptr;
    uint32_t m_ulChunkFill = 0;  // bytes of the current chunk read so far
    int32_t m_bEndOfStream = 0;
    uint32_t* m_pbFinished = nullptr;
    int32_t m_bHeaderReady = 0;
    int32_t m_bHeaderEnd = 0;
    uint32_t m_ulNbTracks = 0;
    uint32_t m_aulFileHeader[7] = {};
    uint8_t m_aucFileHeader[SND_C_MTT_FILE_HEADER_SIZE] = {};
    uint32_t m_ulFileHeaderFill = 0;
    uint8_t* m_pucTrackHeaders = nullptr;
    uint32_t m_ulTrackHeadersFill = 0;
    TrackHeader* m_pstTrackHeaders = nullptr;
    CTrackBuffer** m_ppTracks = nullptr;
    void** m_ppvCallers = nullptr;
    uint32_t* m_pbHeaderPending = nullptr;
    int32_t m_bNoAutoDone = 0;
    uint32_t m_ulNextChunkSize = 0;
    uint32_t m_ulChunksReceived = 0;
    int32_t m_bHeaderToRead = 1;
};

int32_t Create_TMultiTrack(TMultiTrack** ppOut, uint32_t ulTracks);
void Destroy_TMultiTrack(TMultiTrack** ppTool);

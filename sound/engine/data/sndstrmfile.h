// Asynchronous, double-buffered reading of streamed sound data from the disc.
//
// A stream delivers `size` bytes of a disc file from an offset. Its two buffers alternate: one is
// delivered from while the next is read into, with at most one read in flight per stream. The
// buffers hold the rate times the prefetch length (at least 32768 bytes, at most 1 MiB) and
// come from the engine heap, since streams are made and read on the engine's own threads. Those
// threads read beside the game thread's archive loads: a disc request waits its turn for the
// drive (foundation/stream.h).
//
// A stream is a handle; SND_C_INVALID_STREAM stands for none. A destroyed stream's handle names
// nothing after (sndhandles.h): the calls report it (category 8) and answer as for none. A stream
// is used by one thread at a time, its owner's.
#pragma once

#include <cstdint>

class STRM_NgcDVD;

typedef int32_t SND_tdhStreamAsync;
constexpr SND_tdhStreamAsync SND_C_INVALID_STREAM = -1;

// What a delivery answers.
enum SND_tdeStreamAsyncState : int32_t {
    SND_C_STREAM_DELIVERED = 0,    // the bytes asked, more to come
    SND_C_STREAM_LAST = 1,         // the last byte of the stream has been delivered
    SND_C_STREAM_PARTIAL = 2,      // fewer bytes than asked: the rest is not read yet
    SND_C_STREAM_END_OF_FILE = 3,  // the file ended before the stream's total: all it held is delivered
    SND_C_STREAM_READING = 4,      // nothing delivered: the first bytes are still being read
    SND_C_STREAM_NONE = 5,         // no stream, nothing delivered
};

// Buffer sizes: the smallest (and the size for the rate SND_C_STREAM_RATE_SMALL), the largest.
constexpr uint32_t SND_C_STREAM_MIN_BUFFER = 32768;
constexpr uint32_t SND_C_STREAM_MAX_BUFFER = 0x100000;
constexpr int32_t SND_C_STREAM_RATE_SMALL = -2;

// One of the two buffers.
struct SND_tdstStreamBuffer {
    uint32_t ulCapacity;     // bytes
    unsigned char* pucData;  // engine heap
    uint32_t bPending;       // a read into it was issued and its completion not taken yet
    uint32_t ulReadSize;     // bytes asked of the disc for it
    uint32_t ulConsumed;     // bytes already delivered from it
    uint32_t ulFilled;       // bytes the disc delivered into it
};

// The record behind a stream handle.
struct SND_tdstStreamAsync {
    STRM_NgcDVD* poStream;  // owned
    uint32_t ulStartOffset;
    uint32_t ulTotal;       // bytes to deliver
    uint32_t ulDelivered;   // bytes delivered so far
    SND_tdstStreamBuffer stBufferA;
    SND_tdstStreamBuffer stBufferB;
    SND_tdstStreamBuffer* pstCurrent;  // delivered from
    SND_tdstStreamBuffer* pstNext;     // read into
    uint32_t ulRequested;   // bytes asked of the disc since the start (never past the total)
    uint32_t ulRead;        // bytes the disc delivered since the start
    uint32_t bCutShort;     // a read came back short: the file ends before the total
};

// Records the prefetch length (seconds of data per buffer). → true.
bool SND_fn_bInitStreamAsyncSnd(uint32_t ulStreams, float fPrefetchSeconds);
void SND_fn_vDesInitStreamAsyncSnd();
float SND_fn_fGetStreamAsyncPrefetchSnd();

// Opens the disc file and makes the two buffers for a rate in bytes per second (0 is reported
// as invalid and read as the smallest). SND_C_INVALID_STREAM when the file cannot be opened or a
// buffer allocated; nothing is then left allocated.
SND_tdhStreamAsync SND_fn_hCreateStreamAsyncSnd(const char* szName, int32_t lBytesPerSecond);
// Starts delivering lSize bytes from the offset: the first read goes into the first buffer.
void SND_fn_vStartStreamAsyncSnd(SND_tdhStreamAsync hStream, uint32_t ulOffset, int32_t lSize);
// Delivers up to ulSize bytes of what has been read, in order, into the buffer; *pulDelivered
// receives the count. Each buffer used up is read into again while more remains.
SND_tdeStreamAsyncState SND_fn_eSynchStreamAsyncSnd(SND_tdhStreamAsync hStream, uint32_t ulSize, void* pvBuffer,
                                                    uint32_t* pulDelivered);
// Whether what is left to deliver fits in the current buffer (false for no stream).
bool SND_fn_bIsLastStreamAsyncDoneSnd(SND_tdhStreamAsync hStream);
// Closes the file and frees the buffers; nothing for no stream.
void SND_fn_vDestroyStreamAsyncSnd(SND_tdhStreamAsync hStream);
// The record of a stream (tools and tests look at it); null for no stream.
const SND_tdstStreamAsync* SND_fn_pstGetStreamAsyncSnd(SND_tdhStreamAsync hStream);

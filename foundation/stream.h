// File streams over the disc.
//
// Every disc read goes through one shared 32 KB bounce buffer in chunks of whole 32-byte units
// from 4-byte-aligned offsets, asynchronously, one request at a time for the whole system.
// While a caller waits, the status calls keep the remotes, the HOME button, the reset button,
// the disc-error screens and the loading screen alive, through the console services that the
// console layer installs.
//
// Threads: the streams of threads started by OSCreateThread (the sound engine's) read beside the
// game thread's. A request that finds another thread's request in flight waits its turn and
// starts when that one ends; the state behind the bounce buffer is kept under the drive's lock.
// The console services run only on the game thread; other threads' polls service the drive.
#pragma once

#include <thread>

#include "sdk/dvd/dvd.h"

class STRM_Streamer {
public:
    virtual ~STRM_Streamer() = default;
    virtual int iOpen(const char* szName, const char* szMode) = 0;
    virtual void Close() = 0;
    virtual int iWriteBin(void* pvData, unsigned long ulSize, unsigned long ulCount) = 0;
    virtual int iReadBin(void* pvBuffer, unsigned long ulSize) = 0;
    virtual int iSeek(int iOffset, int iOrigin) = 0;
    virtual int iWriteText(char* szText) = 0;
    virtual int iAtTheEnd() = 0;
    virtual unsigned long ulGetSize() = 0;
    virtual unsigned long ulGetPos() = 0;
    virtual int iReadText(char* szBuffer, unsigned int uiMax) = 0;
    virtual int iReadAsync(void* pvBuffer, unsigned long ulSize) = 0;
    virtual unsigned int uiAsyncStatus() = 0;
    virtual unsigned int uiGetReqReadBytes() = 0;
};

class STRM_File : public STRM_Streamer {
public:
    // One line: reads byte by byte until a byte cannot be read, a line feed has been read or
    // max - 1 characters are stored; CR and LF are not stored. → characters stored + 1.
    int iReadText(char* szBuffer, unsigned int uiMax) override;
    int iReadAsync(void*, unsigned long) override { return 0; }
    unsigned int uiAsyncStatus() override { return 0; }
    unsigned int uiGetReqReadBytes() override { return 0; }

    // The loading screen's handler, called with the seconds elapsed during long reads.
    static void (*m_pLoadingHandler)(float fSeconds);
    static bool m_bLHEnabled;

protected:
    // Frees the two optional buffers.
    void FreeBuffers();

    void* m_pvBuffer1 = nullptr;
    unsigned int m_uiSize = 0;
    void* m_pvBuffer2 = nullptr;
};

class STRM_NgcDVD : public STRM_File {
public:
    // Bytes of one disc transfer, and of the bounce buffer (a transfer plus one 32-byte unit).
    static constexpr unsigned int CHUNK_SIZE = 32768;
    static constexpr unsigned int AUX_BUFFER_SIZE = CHUNK_SIZE + 32;
    // Files larger than this drive the loading handler while they are read.
    static constexpr unsigned int LOADING_HANDLER_MIN_SIZE = 0x100000;

    STRM_NgcDVD();
    ~STRM_NgcDVD() override;
    STRM_NgcDVD(const STRM_NgcDVD&) = delete;
    STRM_NgcDVD& operator=(const STRM_NgcDVD&) = delete;

    // 0 for a write mode (the disc is read-only), a name that is not on the disc or does not fit
    // the 256-character name buffer, or a failed open; otherwise 1.
    int iOpen(const char* szName, const char* szMode) override;
    void Close() override;
    int iWriteBin(void*, unsigned long, unsigned long) override { return 0; }
    // Starts the read and waits for it. → the iReadAsync result.
    int iReadBin(void* pvBuffer, unsigned long ulSize) override;
    int iSeek(int iOffset, int iOrigin) override;
    int iWriteText(char*) override { return 0; }
    int iAtTheEnd() override;
    unsigned long ulGetSize() override { return m_uiSize; }
    unsigned long ulGetPos() override;
    int iReadText(char* szBuffer, unsigned int uiMax) override { return STRM_File::iReadText(szBuffer, uiMax); }
    // Starts reading min(size, what is left) bytes into the buffer. → 1 when a request started
    // (or waits its turn behind another thread's), 0 for nothing to read or a refused request.
    int iReadAsync(void* pvBuffer, unsigned long ulSize) override;
    // Non-zero while the request waits or is in flight; each call services the system.
    unsigned int uiAsyncStatus() override;
    unsigned int uiGetReqReadBytes() override;

    bool bIsOpen() const { return m_ucOpen != 0; }
    // A stream whose requests always wait their turn, even behind a request of its own thread's
    // other streams (the sound engine's streams, which one thread may serve several of).
    void SetWaitsForDrive(bool bWaits) { m_bWaitsForDrive = bWaits; }

    // Called with the drive status when a read runs into a disc error.
    static void (*ms_pFnErrorHandler)(int iStatus);

    // The console's services a stream calls; the console layer installs them. Each may be null
    // (nothing is done; the field rate counts as 60 Hz).
    struct TConsoleServices {
        void (*pfCheckDiscError)();       // at open and close, each request and each status poll
        void (*pfCheckReset)();           // once per new retrace while a request is served
        void (*pfWhileWaiting)();         // each turn of a blocking read's wait (remotes, HOME menu)
        unsigned int (*pfFieldRate)();    // Hz; the loading handler's time runs on it
    };
    static TConsoleServices ms_oConsole;

private:
    static void ReadCallback(s32 iResult, DVDFileInfo* poInfo);
    // The request's checks and start (under the drive's lock). → as iReadAsync.
    int iRequest(void* pvBuffer, unsigned long ulSize);
    // Whether a request of that thread waits or is in flight.
    static bool bHasRequest(std::thread::id oThread);
    // Takes the bounce buffer and reads the first chunk.
    void Begin();
    static void StartNextWaiting();
    void LeaveWaitingList();
    // Reads the next chunk into the bounce buffer at the position; ends the request on refusal.
    void StartChunk(unsigned int uiLength);
    // Ends the request and hands the bounce buffer to the first waiting one.
    void EndRequest();
    void ServiceStep();

    DVDFileInfo m_oFileInfo;
    unsigned char m_ucOpen = 0;
    unsigned int m_uiPos = 0;
    unsigned int m_uiTotal = 0;
    unsigned int m_uiDelivered = 0;
    unsigned int m_uiSkip = 0;
    unsigned int m_uiChunk = 0;
    unsigned char* m_pucDest = nullptr;
    volatile int m_iBusy = 0;  // the request waits or is in flight
    unsigned int m_uiLastRetrace = 0;
    bool m_bWaitsForDrive = false;
    std::thread::id m_oRequester;
    STRM_NgcDVD* m_poNextWaiting = nullptr;

    static unsigned char* m_spucAuxBuffer;
    static STRM_NgcDVD* ms_poInFlight;
    static STRM_NgcDVD* ms_poFirstWaiting;  // requests waiting for the bounce buffer, oldest first
};

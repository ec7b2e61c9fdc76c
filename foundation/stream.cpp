/*
 * Serves disc reads through one bounce buffer that all streams share. iRequest checks a request
 * and either queues it or lets Begin start it; from then on ReadCallback copies each chunk to the
 * caller's buffer and asks for the next, until EndRequest passes the bounce buffer to the first
 * waiting stream. Callers poll uiAsyncStatus to learn when a request is over, and iReadBin does
 * this for them. The pointers to the active and waiting streams are shared between threads, so
 * they are used under the drive's lock.
 */
#include "foundation/stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/stringutils.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"

namespace {

// The error reports name the stream class as their file.
constexpr const char* kErrFile = "STRM_NgcDVD";
constexpr int kNameSize = 256;
constexpr int kAuxBufferAlign = 128;
constexpr int kAuxBufferBlock = 1;

unsigned int RoundUp32(unsigned int n) { return (n + 31u) & ~31u; }

typedef std::lock_guard<std::recursive_mutex> DriveGuard;

// The console's disc checks belong to the game's own thread; other threads only read.
void CheckDiscError() {
    if (STRM_NgcDVD::ms_oConsole.pfCheckDiscError && OSHostIsMainThread()) STRM_NgcDVD::ms_oConsole.pfCheckDiscError();
}

}  // namespace

void (*STRM_File::m_pLoadingHandler)(float) = nullptr;
bool STRM_File::m_bLHEnabled = true;
void (*STRM_NgcDVD::ms_pFnErrorHandler)(int) = nullptr;
unsigned char* STRM_NgcDVD::m_spucAuxBuffer = nullptr;
STRM_NgcDVD* STRM_NgcDVD::ms_poInFlight = nullptr;
STRM_NgcDVD* STRM_NgcDVD::ms_poFirstWaiting = nullptr;
STRM_NgcDVD::TConsoleServices STRM_NgcDVD::ms_oConsole = {nullptr, nullptr, nullptr, nullptr};

// Returns 0 only for a null buffer or a zero size. An empty line and the end of the file both
// return 1, so the result alone does not tell them apart. A line longer than the buffer is split:
// the rest comes with the next call.
int STRM_File::iReadText(char* szBuffer, unsigned int uiMax) {
    if (!szBuffer || uiMax == 0) return 0;
    unsigned int n = 0;
    while (n + 1 < uiMax) {
        unsigned char c = 0;
        const unsigned long ulBefore = ulGetPos();
        if (!iReadBin(&c, 1) || ulGetPos() == ulBefore) break;
        if (c == '\n') break;
        if (c != '\r') szBuffer[n++] = static_cast<char>(c);
    }
    szBuffer[n] = '\0';
    return static_cast<int>(n + 1);
}

void STRM_File::FreeBuffers() {
    if (m_pvBuffer1) vFreeing(m_pvBuffer1);
    if (m_pvBuffer2) vFreeing(m_pvBuffer2);
    // Cleared so that a second Close does not free them again.
    m_pvBuffer1 = m_pvBuffer2 = nullptr;
}

STRM_NgcDVD::STRM_NgcDVD() {
    DriveGuard oDrive(DVDHostDriveLock());
    if (m_spucAuxBuffer) return;
    if (OSHostIsMainThread()) {
        CMemBlockScope oBlock(kAuxBufferBlock);
        m_spucAuxBuffer = static_cast<unsigned char*>(pAlignAlloc(kAuxBufferAlign, AUX_BUFFER_SIZE));
    } else {
        // The memory blocks belong to the game thread; a stream made first on another thread
        // takes the bounce buffer (kept for good, as the block's is) from the C heap.
        constexpr size_t kSize = (AUX_BUFFER_SIZE + kAuxBufferAlign - 1) / kAuxBufferAlign * kAuxBufferAlign;
        // aligned_alloc may refuse a size that is not a multiple of the alignment, so the 32800
        // bytes are rounded up to 32896.
        m_spucAuxBuffer = static_cast<unsigned char*>(std::aligned_alloc(kAuxBufferAlign, kSize));
    }
}

STRM_NgcDVD::~STRM_NgcDVD() {
    if (m_ucOpen) Close();
}

int STRM_NgcDVD::iOpen(const char* szName, const char* szMode) {
    if (!szName || !szMode || szMode[0] == 'w' || szMode[0] == 'W') return 0;
    // The old file is closed before the name is checked, so an open that fails from here on leaves
    // the stream closed.
    if (m_ucOpen) Close();
    // A name cut to fit could name another file: such names are refused.
    const size_t len = std::strlen(szName);
    if (len >= static_cast<size_t>(kNameSize)) return 0;
    char szPath[kNameSize];
    std::memcpy(szPath, szName, len + 1);
    Convert2FWSlashes(szPath);
    const s32 iEntry = DVDConvertPathToEntrynum(szPath);
    if (iEntry < 0 || !DVDFastOpen(iEntry, &m_oFileInfo)) return 0;
    if (!m_spucAuxBuffer) {
        DVDClose(&m_oFileInfo);
        return 0;
    }
    CheckDiscError();
    m_uiSize = m_oFileInfo.length;
    m_uiPos = 0;
    m_uiTotal = m_uiDelivered = m_uiSkip = m_uiChunk = 0;
    m_pucDest = nullptr;
    m_iBusy = 0;
    m_uiLastRetrace = VIGetRetraceCount();
    m_ucOpen = 1;
    return 1;
}

void STRM_NgcDVD::Close() {
    {
        DriveGuard oDrive(DVDHostDriveLock());
        FreeBuffers();
        const bool bInFlight = ms_poInFlight == this;
        // Cleared before DVDClose, so that a late callback finds no active stream and writes
        // nothing to the old destination.
        if (bInFlight) ms_poInFlight = nullptr;
        LeaveWaitingList();
        m_iBusy = 0;
        DVDClose(&m_oFileInfo);
        m_ucOpen = 0;
        // The next transfer reuses the bounce buffer, so it starts only after this file is closed.
        if (bInFlight) StartNextWaiting();
    }
    CheckDiscError();
}

int STRM_NgcDVD::iReadAsync(void* pvBuffer, unsigned long ulSize) {
    int iStarted;
    {
        DriveGuard oDrive(DVDHostDriveLock());
        iStarted = iRequest(pvBuffer, ulSize);
    }
    if (iStarted) {
        CheckDiscError();
        ServiceStep();
    }
    return iStarted;
}

int STRM_NgcDVD::iRequest(void* pvBuffer, unsigned long ulSize) {
    if (!m_ucOpen) {
        error_expanded(kErrFile, __LINE__, "Read without open");
        return 0;
    }
    if (ulSize == 0) return 0;
    if (!pvBuffer) {
        error_expanded(kErrFile, __LINE__, "NULL pointer to read buffer");
        return 0;
    }
    // The bounce buffer is shared: one request at a time for the whole system. A thread that
    // starts a second request of its own before the first ends is refused, unless its stream
    // waits its turn; requests of different threads wait their turn.
    const std::thread::id oMe = std::this_thread::get_id();
    // A busy stream is refused whatever its setting. Another stream of the same thread is refused
    // too, unless SetWaitsForDrive was turned on for it.
    if (m_iBusy || (!m_bWaitsForDrive && bHasRequest(oMe))) {
        error_expanded(kErrFile, __LINE__, "Trying to start new request without finish previous one");
        return 0;
    }
    // Cut to what the file still holds: 200 bytes asked for at position 900 of a 1000-byte file
    // become 100, and the call still returns 1.
    const unsigned int uiTotal = static_cast<unsigned int>(std::min<unsigned long>(ulSize, m_uiSize - m_uiPos));
    if (uiTotal == 0) return 0;  // at the end: nothing to ask the drive for
    m_uiTotal = uiTotal;
    m_pucDest = static_cast<unsigned char*>(pvBuffer);
    m_uiDelivered = 0;
    // Set before Begin, because a drive that refuses the first chunk ends the request in there and
    // clears the flag. Set afterwards, it would stay up and a waiting caller would never return.
    m_iBusy = 1;
    m_oRequester = oMe;
    if (ms_poInFlight) {
        STRM_NgcDVD** ppoLast = &ms_poFirstWaiting;
        while (*ppoLast) ppoLast = &(*ppoLast)->m_poNextWaiting;
        *ppoLast = this;
        m_poNextWaiting = nullptr;
    } else {
        Begin();
    }
    return 1;
}

bool STRM_NgcDVD::bHasRequest(std::thread::id oThread) {
    if (ms_poInFlight && ms_poInFlight->m_oRequester == oThread) return true;
    for (STRM_NgcDVD* s = ms_poFirstWaiting; s; s = s->m_poNextWaiting)
        if (s->m_oRequester == oThread) return true;
    return false;
}

// Reads start at multiples of 4, so the position steps back and the callback drops the extra
// bytes. For 40000 bytes at position 6 the skip is 2, the read starts at 4, and the first chunk is
// 32768 bytes, of which 32766 are delivered.
void STRM_NgcDVD::Begin() {
    ms_poInFlight = this;
    m_uiSkip = m_uiPos % 4;
    m_uiPos -= m_uiSkip;
    StartChunk(m_uiTotal + m_uiSkip >= CHUNK_SIZE ? CHUNK_SIZE : RoundUp32(m_uiTotal + m_uiSkip));
}

void STRM_NgcDVD::StartNextWaiting() {
    if (ms_poInFlight || !ms_poFirstWaiting) return;
    STRM_NgcDVD* s = ms_poFirstWaiting;
    // Unlinked before Begin, which comes back here through EndRequest when the drive refuses the
    // read and must then find the following stream.
    ms_poFirstWaiting = s->m_poNextWaiting;
    s->m_poNextWaiting = nullptr;
    s->Begin();
}

void STRM_NgcDVD::LeaveWaitingList() {
    // Walking the links rather than the streams lets the head be removed like any other entry. A
    // stream that is not queued changes nothing.
    for (STRM_NgcDVD** pp = &ms_poFirstWaiting; *pp; pp = &(*pp)->m_poNextWaiting) {
        if (*pp == this) {
            *pp = m_poNextWaiting;
            m_poNextWaiting = nullptr;
            return;
        }
    }
}

void STRM_NgcDVD::StartChunk(unsigned int uiLength) {
    m_uiChunk = uiLength;
    if (!DVDReadAsyncPrio(&m_oFileInfo, m_spucAuxBuffer, static_cast<s32>(uiLength), static_cast<s32>(m_uiPos),
                          ReadCallback, 2))
        EndRequest();
}

void STRM_NgcDVD::EndRequest() {
    m_iBusy = 0;
    if (ms_poInFlight != this) return;
    ms_poInFlight = nullptr;
    StartNextWaiting();
}

void STRM_NgcDVD::ReadCallback(s32 iResult, DVDFileInfo* poInfo) {
    STRM_NgcDVD* s = ms_poInFlight;
    if (!s || poInfo != &s->m_oFileInfo) return;
    // An error ends the request with what has arrived so far; uiGetReqReadBytes gives that count.
    if (iResult < 1) {
        s->EndRequest();
        return;
    }
    // The last chunk's length is rounded up to 32, so the surplus is trimmed here. In the example
    // at Begin, 7234 bytes remain, 7264 are asked for and at most 7234 are taken, which ends at
    // position 40006.
    const unsigned int uiGot =
        std::min(static_cast<unsigned int>(iResult), s->m_uiTotal + s->m_uiSkip - s->m_uiDelivered);
    if (uiGot <= s->m_uiSkip) {  // nothing beyond the dropped bytes arrived
        s->EndRequest();
        return;
    }
    std::memcpy(s->m_pucDest + s->m_uiDelivered, m_spucAuxBuffer + s->m_uiSkip, uiGot - s->m_uiSkip);
    s->m_uiDelivered += uiGot - s->m_uiSkip;
    s->m_uiPos += uiGot;
    s->m_uiSkip = 0;
    if (s->m_uiDelivered < s->m_uiTotal) {
        const unsigned int uiLeft = s->m_uiTotal - s->m_uiDelivered;
        s->StartChunk(s->m_uiDelivered + CHUNK_SIZE < s->m_uiTotal ? CHUNK_SIZE : RoundUp32(uiLeft));
    } else {
        s->EndRequest();
    }
}

void STRM_NgcDVD::ServiceStep() {
    if (!OSHostIsMainThread()) return;
    const unsigned int uiNow = VIGetRetraceCount();
    // Polls within the same retrace do nothing, so a tight waiting loop does not flood the
    // handlers.
    if (uiNow == m_uiLastRetrace) return;
    if (m_pLoadingHandler && m_bLHEnabled && m_uiSize > LOADING_HANDLER_MIN_SIZE) {
        const unsigned int uiRate = ms_oConsole.pfFieldRate ? ms_oConsole.pfFieldRate() : 0;
        const unsigned int uiFreq = uiRate ? uiRate : 60;
        // Three retraces at 60 Hz pass 0.05 seconds.
        m_pLoadingHandler(static_cast<float>(uiNow - m_uiLastRetrace) * (1.0f / static_cast<float>(uiFreq)));
    }
    m_uiLastRetrace = uiNow;
    if (ms_oConsole.pfCheckReset) ms_oConsole.pfCheckReset();
}

unsigned int STRM_NgcDVD::uiAsyncStatus() {
    if (OSHostIsMainThread()) {
        CheckDiscError();
        ServiceStep();
    } else {
        DVDHostService();
    }
    DriveGuard oDrive(DVDHostDriveLock());
    return m_iBusy ? 1u : 0u;
}

int STRM_NgcDVD::iReadBin(void* pvBuffer, unsigned long ulSize) {
    const int iResult = iReadAsync(pvBuffer, ulSize);
    if (iResult) {
        while (uiAsyncStatus()) {
            if (!OSHostIsMainThread())
                OSYieldThread();
            else if (ms_oConsole.pfWhileWaiting)
                ms_oConsole.pfWhileWaiting();
        }
    }
    // A 1 says that the request was accepted, not that every byte came; uiGetReqReadBytes shows a
    // short read.
    return iResult;
}

// The position moves in the read callbacks, which may run on another thread.
int STRM_NgcDVD::iAtTheEnd() {
    DriveGuard oDrive(DVDHostDriveLock());
    return m_uiPos >= m_uiSize ? 1 : 0;
}

unsigned long STRM_NgcDVD::ulGetPos() {
    DriveGuard oDrive(DVDHostDriveLock());
    return m_uiPos;
}

unsigned int STRM_NgcDVD::uiGetReqReadBytes() {
    DriveGuard oDrive(DVDHostDriveLock());
    return m_uiDelivered;
}

int STRM_NgcDVD::iSeek(int iOffset, int iOrigin) {
    DriveGuard oDrive(DVDHostDriveLock());
    // While a request waits or runs, the position belongs to it and must not move.
    if (!m_ucOpen || m_iBusy) return static_cast<int>(m_uiPos);
    long long llPos;
    switch (iOrigin) {
        case 0: llPos = iOffset; break;
        case 1: llPos = static_cast<long long>(m_uiPos) + iOffset; break;
        // Counts back from the end: offset 10 in a 100-byte file gives 90.
        case 2: llPos = static_cast<long long>(m_uiSize) - iOffset; break;
        default: return static_cast<int>(m_uiPos);
    }
    llPos = std::clamp<long long>(llPos, 0, m_uiSize);
    if (DVDSeekPrio(&m_oFileInfo, static_cast<s32>(llPos), 2) == DVD_RESULT_GOOD)
        m_uiPos = static_cast<unsigned int>(llPos);
    return static_cast<int>(m_uiPos);
}

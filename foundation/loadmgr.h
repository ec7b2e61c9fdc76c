// The load queue: archives a phase needs while it runs, loaded in the background one at a time
// through the archive manager's asynchronous loading while the game keeps drawing.
//
// A ring of 128 requests, each naming an archive and the memory block that receives it. Update
// serves the request at the read position: at most one archive starts and one finishes per
// call. Loaded requests keep their slots until the slot is reused or their block invalidated.
#pragma once

// States of a load request.
enum eLoadRequestState : int {
    LRS_EMPTY = 0,
    LRS_QUEUED = 1,
    LRS_FAILED = 2,
    LRS_LOADING = 3,
    LRS_LOADED = 4,
};

struct TLoadRequest {
    static constexpr int NAME_SIZE = 256;

    char m_szName[NAME_SIZE];  // the archive path, "$LANG$" already replaced
    int m_iMemBlock;
    int m_eState;              // eLoadRequestState
    unsigned int m_uiFlags;    // TLoadRequest::FLAG_*
    float m_fLoadingTime;      // seconds spent loading

    // The archive holds sound events to register once it is loaded; they are registered.
    enum : unsigned int { FLAG_EVENTS = 1, FLAG_EVENTS_REGISTERED = 2 };
};

class CLoadMgr {
public:
    static constexpr int NUM_REQUESTS = 128;

    // Every slot empty, both positions 0.
    static void Init();
    // Queues the archive for the block at the write position. A name of NAME_SIZE characters or
    // more, and a request whose slot still holds a queued or loading request, are refused with a
    // message (false); a failed or loaded request there is overwritten.
    static bool LoadFile(const char* szName, int iMemBlock, int iFlags);
    // The state of the oldest request of that name (any case); LRS_EMPTY when there is none.
    static int eGetLRS(const char* szName);
    // Serves the request at the read position; fSeconds counts towards its loading time.
    static void Update(float fSeconds);
    // Nothing for -1. Otherwise empties the block's requests, drops its archives (a loading one
    // too) and empties the whole memory block.
    static void Invalidate(int iMemBlock);
    // Waits for the archive being loaded, finishes it and empties the ring.
    static void Finish();

    static TLoadRequest m_oReq[NUM_REQUESTS];
    static int m_iReadPos;
    static int m_iWritePos;
};

// The load queue for archives that carry sound events: once such an archive has loaded, each
// sound event object in it is registered with the sound front end, and it is unregistered
// before the archive's memory block goes. Also a synchronous load that runs the queue until its
// request is over.
//
// A sound event object is a directory entry whose name ends in eight hexadecimal digits starting
// with '1' (an event) and ".bao" (any case); the digits are the event id.
#pragma once

class CQVZLoadMgr {
public:
    // Serves the queue (CLoadMgr::Update); a request it moved past, loaded and holding sound
    // events, has them registered.
    static void Update(float fSeconds);
    // Queues the archive and serves the queue until the oldest request of that name is neither
    // queued nor loading. → LRS_LOADED, LRS_FAILED (also when the request is refused) or
    // LRS_EMPTY.
    static int LoadFileSync(const char* szName, int iMemBlock, int iFlags);
    // Nothing for -1. Otherwise unregisters the sound events of the block's requests, then
    // invalidates the block in the queue (its archives and memory go).
    static void Invalidate(int iMemBlock);
    // Each sound event object of the loaded archive of that name is loaded (mode 1) or unloaded
    // (any other mode) in the sound front end; an archive not loaded is ignored.
    static void ProcessEvents(const char* szArchive, int iMode);
    // The event id of a directory entry's name; -1 when it is not a sound event object.
    static long lGetEventObjectID(const char* szEntry);
};

// Host implementation of the console's disc: a read-only folder. Names are looked up without
// regard to case, may start with "/" and never reach outside the folder.
//
// Asynchronous commands complete when the drive is serviced: by the status polls
// (DVDGetDriveStatus, DVDGetCommandBlockStatus, DVDGetFileInfoStatus) and by every retrace wait.
// A status poll of the main thread is a wait of the game: the operating system's idle function
// runs in it. A service completes the commands that were queued before it began, so a callback
// that issues the next command sees it completed at the next service, never inside its own call.
//
// Threads: every call takes the drive's lock (a recursive one), and the callbacks run under it on
// whichever thread serviced the drive. Threads started by OSCreateThread may read and poll too;
// their polls only service the drive (no idle function, no retrace wait).
#pragma once
#include <mutex>
#include <string>

#include "sdk/os/types.h"

struct DVDCommandBlock;
struct DVDFileInfo;
typedef void (*DVDCallback)(s32 result, DVDFileInfo* fileInfo);
typedef void (*DVDCBCallback)(s32 result, DVDCommandBlock* block);

struct DVDCommandBlock {
    s32 state = 0;  // a drive status: DVD_STATE_BUSY while queued, DVD_STATE_END when done
    s32 transferredSize = 0;
    void* userData = nullptr;
    DVDCBCallback callback = nullptr;
};

struct DVDFileInfo {
    DVDCommandBlock cb;
    u32 startAddr = 0;  // entry number
    u32 length = 0;
    DVDCallback callback = nullptr;
    s32 entry = -1;
};

// Drive statuses.
enum {
    DVD_STATE_FATAL_ERROR = -1,
    DVD_STATE_END = 0,
    DVD_STATE_BUSY = 1,
    DVD_STATE_WAITING = 2,
    DVD_STATE_COVER_CLOSED = 3,
    DVD_STATE_NO_DISK = 4,
    DVD_STATE_COVER_OPEN = 5,
    DVD_STATE_WRONG_DISK = 6,
    DVD_STATE_MOTOR_STOPPED = 7,
    DVD_STATE_PAUSING = 8,
    DVD_STATE_IGNORED = 9,
    DVD_STATE_CANCELED = 10,
    DVD_STATE_RETRY = 11,
    DVD_STATE_NO_INPUT = 12,
};
enum { DVD_RESULT_GOOD = 0, DVD_RESULT_FATAL_ERROR = -1, DVD_RESULT_IGNORED = -2, DVD_RESULT_CANCELED = -3 };

// The drive's transfer rules: lengths in whole 32-byte units, offsets on 4-byte boundaries.
constexpr s32 DVD_LENGTH_ALIGN = 32;
constexpr s32 DVD_OFFSET_ALIGN = 4;

void DVDInit();
void DVDSetAutoFatalMessaging(BOOL enable);
s32 DVDConvertPathToEntrynum(const char* path);
BOOL DVDFastOpen(s32 entrynum, DVDFileInfo* fileInfo);
BOOL DVDOpen(const char* path, DVDFileInfo* fileInfo);
// Closes the file; a command of it still queued is dropped without its callback.
BOOL DVDClose(DVDFileInfo* fileInfo);
// Queues a read of length bytes (a multiple of 32) at offset (a multiple of 4) into addr. The
// callback (may be null) receives the bytes read, fewer at the end of the file, or a negative
// result. FALSE, with nothing queued, when the file is not open, a command of the same file is
// still queued, or the length or offset breaks the transfer rules.
BOOL DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, DVDCallback callback, s32 prio);
inline BOOL DVDReadAsync(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, DVDCallback callback) {
    return DVDReadAsyncPrio(fileInfo, addr, length, offset, callback, 2);
}
// Moves the head to offset (0 .. file length); 0 on success, a negative result otherwise.
s32 DVDSeekPrio(DVDFileInfo* fileInfo, s32 offset, s32 prio);
s32 DVDGetDriveStatus();
s32 DVDGetCommandBlockStatus(const DVDCommandBlock* block);
inline s32 DVDGetFileInfoStatus(const DVDFileInfo* fileInfo) { return DVDGetCommandBlockStatus(&fileInfo->cb); }
// Checks whether a disc is in the drive; the callback receives 1 for a disc, 0 for none. The
// command's status (DVDGetCommandBlockStatus) is busy until the check has run.
BOOL DVDCheckDiskAsync(DVDCommandBlock* block, DVDCBCallback callback);

// ---- Host side ---------------------------------------------------------------------------------
// Sets the disc folder and indexes it (only its top level unless recursive). Returns false with
// a message when it is not a folder. Queued commands are dropped.
bool DVDHostSetRoot(const std::string& dir, std::string& error, bool recursive = true);
const std::string& DVDHostGetRoot();
// The host path of an entry, or "" when there is none.
std::string DVDHostEntryPath(s32 entrynum);
bool DVDHostIsDirectory(s32 entrynum);

// Completes the queued commands (see above). While an injected status other than busy or
// waiting is in force, nothing completes: the commands wait for the drive to recover.
void DVDHostService();
// Called by every retrace with the number of passes of the main loop ended so far: starts and
// ends the scheduled faults, then services the drive.
void DVDHostRetrace(long frame);
// Forces the drive status that the polls report (the disc-error tests); DVDHostClearDriveStatus
// gives the drive back its own status.
void DVDHostSetDriveStatus(s32 status);
void DVDHostClearDriveStatus();
// From the first retrace once `frame` passes have ended, the drive reports `status` for
// `retraces` retraces (-1: for good).
void DVDHostScheduleFault(s32 status, long frame, long retraces);
// Sees every read as it is queued (tests): the entry, the offset and the length.
typedef void (*DVDHostReadHook)(s32 entrynum, s32 offset, s32 length);
void DVDHostSetReadHook(DVDHostReadHook hook);
// What the disc check finds (tests): a disc unless told otherwise.
void DVDHostSetDiscInDrive(bool present);
// Paced reads: each read takes the time a drive reading bytesPerSecond would (0: no pacing), one
// after the other, still asynchronous. A status poll finding a read still going that was polled
// already within the same retrace calls waitHook (the wait for the next retrace), so that a
// game polling in a loop lets time move on.
void DVDHostSetReadSpeed(double bytesPerSecond, void (*waitHook)());
// Drive accesses so far: opens, closes, reads, seeks, status polls and disc checks (a path
// looked up in the disc's table is not one).
u32 DVDHostDriveAccesses();
// The drive's lock, for a layer that keeps state of its own about its requests (the disc streams'
// shared bounce buffer): it holds the lock while it changes that state.
std::recursive_mutex& DVDHostDriveLock();
// Drops every queued command, the faults and the injected status, puts the disc back and
// clears the access count (tests).
void DVDHostReset();

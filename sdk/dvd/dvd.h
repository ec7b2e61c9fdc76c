// Host implementation of the console's disc: a read-only folder. Names are looked up without
// regard to case, may start with "/" and never reach outside the folder.
#pragma once
#include <string>

#include "sdk/os/types.h"

struct DVDFileInfo;
typedef void (*DVDCallback)(s32 result, DVDFileInfo* fileInfo);

struct DVDCommandBlock {
    s32 state = 0;
    void* userData = nullptr;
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

void DVDInit();
void DVDSetAutoFatalMessaging(BOOL enable);
s32 DVDConvertPathToEntrynum(const char* path);
BOOL DVDFastOpen(s32 entrynum, DVDFileInfo* fileInfo);
BOOL DVDOpen(const char* path, DVDFileInfo* fileInfo);
BOOL DVDClose(DVDFileInfo* fileInfo);
// Blocking read; returns the bytes read or a negative result.
s32 DVDReadPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, s32 prio);
inline s32 DVDRead(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset) {
    return DVDReadPrio(fileInfo, addr, length, offset, 2);
}
s32 DVDGetDriveStatus();

// ---- Host side ---------------------------------------------------------------------------------
// Sets the disc folder and indexes it. Returns false with a message when it is not a folder.
bool DVDHostSetRoot(const std::string& dir, std::string& error);
const std::string& DVDHostGetRoot();
// The host path of an entry, or "" when there is none.
std::string DVDHostEntryPath(s32 entrynum);
bool DVDHostIsDirectory(s32 entrynum);

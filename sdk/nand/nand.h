// Host implementation of the console's flash storage: the title's save folder is a folder on
// the host (--nand), written atomically.
//
// Paths: the home directory (NANDGetCurrentDir) is NAND_HOME_DIR, which stands for the folder
// itself, so the title's files lie at its top level. A path is absolute under NAND_HOME_DIR or
// relative to it; anything else, a name starting with "." (so "." and ".."), and a path that a
// link would lead out of the folder are refused. Paths are at most NAND_MAX_PATH - 1 characters,
// names at most NAND_MAX_NAME.
//
// Asynchronous calls do their work at once and call their callback before they return, as if
// the storage answered instantly; their immediate answer is NAND_RESULT_OK, or NAND_RESULT_BUSY
// when the call was not taken and must be issued again. Read and write callbacks receive the
// number of bytes moved, the others NAND_RESULT_OK; a failure is a negative result.
//
// Writes are atomic: a file opened for writing is written into a temporary file beside it,
// which its close flushes and renames over the file (then flushes the folder). A failed write
// or a failed close leaves the file as it was. Temporaries left by a killed process are
// removed when the folder is set. NANDCreateAsync makes an empty file, as the console's does;
// NANDHostCreateFileAsync makes a file with its contents through the same temporary, so that a
// file the host makes never exists empty or in part.
//
// Space: a file takes whole blocks of NAND_FS_BLOCK_SIZE bytes. A quota (NANDHostSetQuota)
// limits the blocks and files the folder may still take; without one the host's free space
// counts. Faults (NANDHostScheduleFault) make a chosen call answer a chosen result.
#pragma once
#include <string>
#include <vector>

#include "sdk/os/types.h"

// Results (0 or negative).
enum {
    NAND_RESULT_OK = 0,
    NAND_RESULT_ACCESS = -1,          // not allowed (outside the title's folder, read-only)
    NAND_RESULT_ALLOC_FAILED = -2,
    NAND_RESULT_BUSY = -3,            // the call was not taken: issue it again
    NAND_RESULT_CORRUPT = -4,         // the storage is corrupt
    NAND_RESULT_ECC_CRIT = -5,        // uncorrectable data error
    NAND_RESULT_EXISTS = -6,          // the file or directory exists already
    NAND_RESULT_INVALID = -7,         // bad argument or path
    NAND_RESULT_MAXBLOCKS = -8,       // no block left
    NAND_RESULT_MAXFD = -9,           // too many open files
    NAND_RESULT_MAXFILES = -10,       // no file left
    NAND_RESULT_NOEXISTS = -11,       // no such file or directory
    NAND_RESULT_NOTEMPTY = -12,
    NAND_RESULT_OPENFD = -13,         // the file is open (deletion)
    NAND_RESULT_AUTHENTICATION = -14, // data check failed
    NAND_RESULT_UNKNOWN = -15,        // any other failure
    NAND_RESULT_FATAL_ERROR = -16,
};

constexpr int NAND_MAX_PATH = 64;
constexpr int NAND_MAX_NAME = 12;
constexpr u32 NAND_FS_BLOCK_SIZE = 16384;
constexpr const char* NAND_HOME_DIR = "/fitcoach";

// Access modes of NANDOpen.
enum { NAND_ACCESS_READ = 1, NAND_ACCESS_WRITE = 2, NAND_ACCESS_RW = 3 };
// Permissions of created files and directories (the host ignores them).
enum {
    NAND_PERM_OWNER_READ = 0x10,
    NAND_PERM_OWNER_WRITE = 0x20,
    NAND_PERM_GROUP_READ = 0x04,
    NAND_PERM_GROUP_WRITE = 0x08,
    NAND_PERM_OTHER_READ = 0x01,
    NAND_PERM_OTHER_WRITE = 0x02,
};
// Shortage flags of NANDCheck's answer.
enum {
    NAND_CHECK_HOME_NO_SPACE = 0x1,
    NAND_CHECK_HOME_NO_INODES = 0x2,
    NAND_CHECK_SYS_NO_SPACE = 0x4,
    NAND_CHECK_SYS_NO_INODES = 0x8,
};

struct NANDFileInfo {
    s32 handle = -1;  // host handle while open
};

struct NANDCommandBlock;
typedef void (*NANDCallback)(s32 result, NANDCommandBlock* block);

struct NANDCommandBlock {
    void* userData = nullptr;
    NANDCallback callback = nullptr;
};

// The title's home directory (at least NAND_MAX_PATH bytes). Fails while no folder is set.
s32 NANDGetCurrentDir(char* path);

s32 NANDOpenAsync(const char* path, NANDFileInfo* info, u8 access, NANDCallback cb, NANDCommandBlock* block);
s32 NANDCloseAsync(NANDFileInfo* info, NANDCallback cb, NANDCommandBlock* block);
// Blocking close: the result itself.
s32 NANDClose(NANDFileInfo* info);
s32 NANDReadAsync(NANDFileInfo* info, void* buf, u32 length, NANDCallback cb, NANDCommandBlock* block);
s32 NANDWriteAsync(NANDFileInfo* info, const void* buf, u32 length, NANDCallback cb, NANDCommandBlock* block);
s32 NANDGetLengthAsync(NANDFileInfo* info, u32* length, NANDCallback cb, NANDCommandBlock* block);
s32 NANDCreateAsync(const char* path, u8 perm, u8 attr, NANDCallback cb, NANDCommandBlock* block);
// Host addition: creates a file holding length bytes in one step (written to a temporary,
// flushed and renamed into place); NAND_RESULT_EXISTS when the path exists. Faults count it as
// a create, an open, a write and a close, and the first of them with a fault answers.
s32 NANDHostCreateFileAsync(const char* path, const void* buf, u32 length, NANDCallback cb, NANDCommandBlock* block);
s32 NANDCreateDirAsync(const char* path, u8 perm, u8 attr, NANDCallback cb, NANDCommandBlock* block);
// Deletes a file, or a directory with everything in it.
s32 NANDDeleteAsync(const char* path, NANDCallback cb, NANDCommandBlock* block);
// The entries of a directory: their number in *num, and with nameList their names, each
// zero-terminated, one after the other, sorted (the buffer holds *num x (NAND_MAX_NAME + 1)
// bytes on entry; at most that many names are written).
s32 NANDReadDirAsync(const char* path, char* nameList, u32* num, NANDCallback cb, NANDCommandBlock* block);
// Whether fsBlock more blocks and inode more files fit: the NAND_CHECK_* shortages in *answer.
s32 NANDCheckAsync(u32 fsBlock, u32 inode, u32* answer, NANDCallback cb, NANDCommandBlock* block);

// ---- Save banner -------------------------------------------------------------------------------
// The banner the console's data manager shows, 61,600 bytes, all fields big-endian:
//   0   4  signature NAND_BANNER_SIGNATURE
//   4   4  flags (NAND_BANNER_FLAG_NOCOPY)
//   8   2  icon animation speeds, 2 bits per icon, icon 0 in the lowest bits (0: no icon)
//  10  22  zero
//  32  64  title, 32 UTF-16 characters, zero-filled
//  96  64  comment, 32 UTF-16 characters, zero-filled
// 160  24576  banner picture, 192 x 64 texels of RGB5A3 in the texture tile layout
// 24736  8 x 4608  icons, 48 x 48 texels each, the same way
constexpr u32 NAND_BANNER_SIGNATURE = 0x4643424E;  // "FCBN"
constexpr u32 NAND_BANNER_FLAG_NOCOPY = 0x10;
constexpr int NAND_BANNER_TITLE_MAX = 32;
constexpr int NAND_BANNER_ICON_MAX = 8;
constexpr u32 NAND_BANNER_TEXTURE_SIZE = 192 * 64 * 2;
constexpr u32 NAND_BANNER_ICON_SIZE = 48 * 48 * 2;

struct NANDBanner {
    u8 signature[4];
    u8 flag[4];
    u8 iconSpeed[2];
    u8 reserved[22];
    u8 title[NAND_BANNER_TITLE_MAX * 2];
    u8 comment[NAND_BANNER_TITLE_MAX * 2];
    u8 bannerTexture[NAND_BANNER_TEXTURE_SIZE];
    u8 iconTexture[NAND_BANNER_ICON_MAX][NAND_BANNER_ICON_SIZE];
};
static_assert(sizeof(NANDBanner) == 61600, "banner layout");

// Clears the banner and fills its header: signature, flags, title and comment (each cut at 32
// characters; null counts as empty).
void NANDInitBanner(NANDBanner* banner, u32 flag, const char16_t* title, const char16_t* comment);
// Sets the animation speed (0 to 3) of icon n.
void NANDSetIconSpeed(NANDBanner* banner, int n, int speed);
int NANDGetIconSpeed(const NANDBanner* banner, int n);

// ---- Host side ---------------------------------------------------------------------------------
// Sets the flash-storage folder, creating it when missing, removes the temporaries a killed
// process left and forgets open files, quota, write speed, faults and call counts. Returns false with a
// message when the folder cannot be created, or cannot be written for a reason other than
// being read-only: a read-only folder is taken (NANDHostIsReadOnly), its files read and every
// write to it refused (NAND_RESULT_ACCESS).
bool NANDHostSetRoot(const std::string& dir, std::string& error);
const std::string& NANDHostGetRoot();
bool NANDHostIsReadOnly();
// Writes a whole host file atomically: a temporary file beside it, flushed to disk, then
// renamed over the target. On failure the old file is untouched.
bool NANDHostWriteFileAtomic(const std::string& path, const void* data, size_t size, std::string& error);

// From now on the folder may take at most `blocks` more blocks and `files` more files and
// directories than it holds now. Negative: no quota.
void NANDHostSetQuota(long blocks, long files);
// From now on writes go a block at a time at no more than that many bytes a second, as a slow
// flash memory does (0: as fast as the host goes).
void NANDHostSetWriteSpeed(double bytesPerSecond);

// The calls a fault can strike.
enum NANDHostCall {
    NAND_CALL_OPEN,
    NAND_CALL_READ,
    NAND_CALL_WRITE,
    NAND_CALL_CLOSE,
    NAND_CALL_CREATE,
    NAND_CALL_DELETE,
    NAND_CALL_LENGTH,
    NAND_CALL_CHECK,
    NAND_CALL_COUNT
};

struct NANDHostFault {
    s32 result;         // a NAND_RESULT_* other than OK
    NANDHostCall call;
    long nth;           // 1: the next call of that kind
};
// The nth call of that kind from now answers the result instead of doing its work (busy as
// the immediate answer, the others through the callback). Faults add up.
void NANDHostScheduleFault(const NANDHostFault& fault);
void NANDHostClearFaults();
// RESULT@CALL[#N]: RESULT one of corrupt, ecc, auth, maxblocks, maxfiles, busy, inuse, fatal,
// other; CALL one of open, read, write, close, create, delete, length, check; N from 1.
bool NANDHostParseFault(const char* text, NANDHostFault& fault);
// BLOCKS:FILES, both whole numbers from 0.
bool NANDHostParseQuota(const char* text, long& blocks, long& files);
// The name of a result ("ok", "busy", ...).
const char* NANDHostResultName(s32 result);

/*
 * Serves disc-style file access from a folder of the host. DVDHostSetRoot walks the folder into a
 * table, where an entry's number is its position, and an index from lower-case paths to those
 * numbers. Opening a file ties a DVDFileInfo to an entry; reads and disc checks are then queued,
 * not carried out. DVDHostService does the work and runs the callbacks, and it is called from the
 * status polls and from DVDHostRetrace, so a command finishes only if one of these keeps being
 * called. The drive's lock covers the queue, faults and pacing, and is taken before the table's
 * mutex where both are held.
 */
#include "sdk/dvd/dvd.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string hostPath;
    u32 length;
    bool directory;
};

// Not recursive: code that holds it must not call FileEntry or IsOpen, which lock it themselves.
std::mutex s_mutex;  // the disc's table (below the drive's lock)
std::string s_root;
std::vector<Entry>* s_entries = nullptr;
std::unordered_map<std::string, s32>* s_index = nullptr;

// The drive's lock: the queue, the faults, the pacing and the command blocks of the files.
std::recursive_mutex& DriveLock() {
    // Recursive because callbacks run with the lock held and may call back into the functions here
    // on the same thread.
    static std::recursive_mutex s_lock;
    return s_lock;
}
typedef std::lock_guard<std::recursive_mutex> DriveGuard;

// Queued commands, served by whichever thread services the drive.
struct Command {
    enum Kind { READ, CHECK } kind;
    // Identifies the command for Cancel. The block, and a read's file and buffer, must stay valid
    // until the command is served or cancelled.
    DVDCommandBlock* block;
    DVDFileInfo* file;  // reads only
    void* addr;
    s32 length;
    s32 offset;
    DVDCBCallback blockCallback;  // checks only
    OSTime ready;                 // paced reads: not done before this time
};
std::deque<Command>* s_queue = nullptr;
// Set while commands are being served. A callback that polls the drive comes back into
// DVDHostService, which then returns at once instead of nesting.
bool s_servicing = false;

bool s_injected = false;
s32 s_injectedStatus = DVD_STATE_END;

// One scheduled drive status: it starts at the first retrace whose frame reaches frame and is held
// for retraces retraces, counted down in left. A negative count holds it for good.
struct Fault {
    s32 status;
    long frame;
    long retraces;
    bool active;
    bool done;
    long left;
};
std::vector<Fault>* s_faults = nullptr;
DVDHostReadHook s_readHook = nullptr;
bool s_discInDrive = true;
u32 s_accesses = 0;

// Paced reads (0: none): one read at a time, each done when the drive would have read it.
double s_ticksPerByte = 0.0;
// When the last queued paced read will be done; the next one starts no earlier.
OSTime s_driveFreeAt = 0;
void (*s_waitHook)() = nullptr;
u64 s_retraces = 0;
// Starts at a value the retrace count does not have, so the very first poll is not taken for a
// repeated one.
u64 s_lastPendingPoll = ~u64{0};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Disc path to the index key: lower case, no leading '/', no "." parts; backslashes separate
// like slashes. False on a path that tries to climb out with "..".
bool NormalisePath(const char* path, std::string& key) {
    // Empty parts vanish too, so "/Data//./Map.bin" becomes "data/map.bin", and "/" becomes the
    // empty key of the root folder. Any ".." is refused, even one that would stay inside the disc,
    // as in "a/../b".
    key.clear();
    std::string part;
    auto flush = [&]() -> bool {
        if (part == "..") return false;
        if (!part.empty() && part != ".") {
            if (!key.empty()) key += '/';
            key += Lower(part);
        }
        part.clear();
        return true;
    };
    for (const char* p = path; *p; ++p) {
        if (*p == '/' || *p == '\\') {
            if (!flush()) return false;
        } else {
            part += *p;
        }
    }
    return flush();
}

std::deque<Command>& Queue() {
    if (!s_queue) {
        HostAllocScope host;
        s_queue = new std::deque<Command>;
    }
    return *s_queue;
}

void DropQueue() {
    DriveGuard drive(DriveLock());
    HostAllocScope host;
    if (s_queue) s_queue->clear();
}

// The entry's host path and length, or false when it is not a file of the disc.
bool FileEntry(s32 entrynum, std::string& path) {
    HostAllocScope host;
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_entries || entrynum < 0 || entrynum >= static_cast<s32>(s_entries->size()) ||
        (*s_entries)[entrynum].directory)
        return false;
    // Copied out under the lock, so that the file can be read without holding up the table.
    path = (*s_entries)[entrynum].hostPath;
    return true;
}

bool IsOpen(const DVDFileInfo* info) {
    std::lock_guard<std::mutex> lock(s_mutex);
    return info && s_entries && info->entry >= 0 && info->entry < static_cast<s32>(s_entries->size()) &&
           !(*s_entries)[info->entry].directory;
}

// A status that stops the drive (anything but idle, busy and waiting).
bool Stopped() {
    return s_injected && s_injectedStatus != DVD_STATE_END && s_injectedStatus != DVD_STATE_BUSY &&
           s_injectedStatus != DVD_STATE_WAITING;
}

s32 ReadFile(const std::string& path, void* addr, s32 length, s32 offset) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return DVD_RESULT_FATAL_ERROR;
    s32 got = 0;
    // pread may deliver less than asked, so it is repeated until the length is reached or the file
    // ends. The end gives a short count, not an error: 64 bytes from offset 32 of an 80-byte file
    // return 48. A failure replaces the partial count with the error code.
    while (got < length) {
        ssize_t n = ::pread(fd, static_cast<char*>(addr) + got, static_cast<size_t>(length - got),
                            static_cast<off_t>(offset) + got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            got = DVD_RESULT_FATAL_ERROR;
            break;
        }
        if (n == 0) break;
        got += static_cast<s32>(n);
    }
    ::close(fd);
    return got;
}

void Execute(const Command& c) {
    s32 result = 0;
    if (c.kind == Command::READ) {
        std::string path;
        result = FileEntry(c.file->entry, path) ? ReadFile(path, c.addr, c.length, c.offset) : DVD_RESULT_FATAL_ERROR;
    } else {
        // Released at the end of this block, before the callback runs: a callback that opens a
        // file needs this mutex again.
        std::lock_guard<std::mutex> lock(s_mutex);
        result = s_entries && s_discInDrive ? 1 : 0;
    }
    c.block->transferredSize = result > 0 ? result : 0;
    // Set before the callback, so that the callback can start the next read on the same block; a
    // busy block would be refused.
    c.block->state = DVD_STATE_END;
    if (c.kind == Command::READ) {
        if (c.file->callback) c.file->callback(result, c.file);
    } else if (c.blockCallback) {
        c.blockCallback(result, c.block);
    }
}

void Cancel(const DVDCommandBlock* block) {
    if (!s_queue) return;
    HostAllocScope host;
    // The caller holds the drive's lock. Erasing from a deque invalidates its iterators, so the
    // loop goes on from the one erase returns. The cancelled commands' callbacks do not run.
    for (auto it = s_queue->begin(); it != s_queue->end();)
        it = it->block == block ? s_queue->erase(it) : it + 1;
}

}  // namespace

bool DVDHostSetRoot(const std::string& dir, std::string& error, bool recursive) {
    HostAllocScope host;
    std::error_code ec;
    // Made canonical because the test for links leading outside compares resolved paths with this
    // one as a prefix.
    fs::path root = fs::canonical(dir, ec);
    if (ec || !fs::is_directory(root, ec)) {
        error = "the disc folder '" + dir + "' does not exist or is not a folder";
        return false;
    }
    // Queued reads refer to files by entry number, which would mean something else in the new
    // table. The drive's lock is free again before the table's mutex is taken.
    DropQueue();
    std::lock_guard<std::mutex> lock(s_mutex);
    delete s_entries;
    delete s_index;
    s_entries = new std::vector<Entry>;
    s_index = new std::unordered_map<std::string, s32>;
    s_root = root.string();
    // The root is entry 0 under the empty key, which is what NormalisePath makes of "/".
    s_entries->push_back({s_root, 0, true});
    (*s_index)[""] = 0;
    // The closing slash keeps out siblings: without it, a root "/disc" would also accept
    // "/disc2/a".
    const std::string prefix = s_root + "/";
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!recursive) it.disable_recursion_pending();
        const fs::path& p = it->path();
        std::error_code ec2;
        // The walk follows no folder link from the canonical root: only a link itself needs
        // resolving, and an entry is named by the path it resolves to.
        const fs::path real = it->is_symlink(ec2) ? fs::canonical(p, ec2) : p;
        // Links that lead outside the disc are not part of it.
        if (ec2 || real.string().compare(0, prefix.size(), prefix) != 0) continue;
        const fs::file_status status = fs::status(real, ec2);
        bool isDir = fs::is_directory(status);
        bool isFile = !isDir && fs::is_regular_file(status);
        if (!isDir && !isFile) continue;
        std::string key = Lower(real.generic_string().substr(prefix.size()));
        // Names that differ only in case, or a link and its target, share a key. The one the walk
        // meets first is kept.
        if (s_index->count(key)) continue;
        u64 size = isFile ? fs::file_size(real, ec2) : 0;
        // Lengths are 32 bits, so larger files are left out. A failed file_size returns the
        // largest value and is dropped here as well.
        if (size > 0xFFFFFFFFull) continue;
        (*s_index)[key] = static_cast<s32>(s_entries->size());
        s_entries->push_back({real.string(), static_cast<u32>(size), isDir});
    }
    return true;
}

const std::string& DVDHostGetRoot() { return s_root; }

std::string DVDHostEntryPath(s32 entrynum) {
    HostAllocScope host;
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_entries || entrynum < 0 || entrynum >= static_cast<s32>(s_entries->size())) return std::string();
    return (*s_entries)[entrynum].hostPath;
}

bool DVDHostIsDirectory(s32 entrynum) {
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_entries && entrynum >= 0 && entrynum < static_cast<s32>(s_entries->size()) &&
           (*s_entries)[entrynum].directory;
}

void DVDInit() {}
void DVDSetAutoFatalMessaging(BOOL) {}

// Finds folders as well as files and returns -1 for a path that is not on the disc; DVDFastOpen is
// what turns folders down.
s32 DVDConvertPathToEntrynum(const char* path) {
    if (!path) return -1;
    HostAllocScope host;
    std::string key;
    if (!NormalisePath(path, key)) return -1;
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_index) return -1;
    auto it = s_index->find(key);
    return it == s_index->end() ? -1 : it->second;
}

BOOL DVDFastOpen(s32 entrynum, DVDFileInfo* fileInfo) {
    if (!fileInfo) return FALSE;
    DriveGuard drive(DriveLock());
    ++s_accesses;
    u32 length = 0;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (!s_entries || entrynum < 0 || entrynum >= static_cast<s32>(s_entries->size()) ||
            (*s_entries)[entrynum].directory)
            return FALSE;
        length = (*s_entries)[entrynum].length;
    }
    // A read still queued for this block would otherwise run against the new entry, as Execute
    // takes the entry and callback from the file info when it runs. Cancel compares addresses
    // only, so the block may still be uninitialised.
    Cancel(&fileInfo->cb);
    fileInfo->entry = entrynum;
    fileInfo->startAddr = static_cast<u32>(entrynum);
    fileInfo->length = length;
    fileInfo->callback = nullptr;
    fileInfo->cb.state = DVD_STATE_END;
    fileInfo->cb.transferredSize = 0;
    return TRUE;
}

BOOL DVDOpen(const char* path, DVDFileInfo* fileInfo) {
    s32 e = DVDConvertPathToEntrynum(path);
    return e < 0 ? FALSE : DVDFastOpen(e, fileInfo);
}

BOOL DVDClose(DVDFileInfo* fileInfo) {
    if (!fileInfo) return FALSE;
    DriveGuard drive(DriveLock());
    ++s_accesses;
    // After this no queued command points at the block, and the entry of -1 makes IsOpen refuse
    // later reads and seeks.
    Cancel(&fileInfo->cb);
    fileInfo->cb.state = DVD_STATE_END;
    fileInfo->entry = -1;
    return TRUE;
}

BOOL DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, DVDCallback callback, s32) {
    DriveGuard drive(DriveLock());
    ++s_accesses;
    // IsOpen also rejects a null fileInfo, so it has to come before the look at the block's state.
    if (!IsOpen(fileInfo) || !addr || fileInfo->cb.state == DVD_STATE_BUSY) return FALSE;
    // Only the start is checked against the file's length. An aligned read may run past the end
    // and then reports fewer bytes.
    if (length <= 0 || length % DVD_LENGTH_ALIGN != 0 || offset < 0 || offset % DVD_OFFSET_ALIGN != 0 ||
        static_cast<u32>(offset) > fileInfo->length)
        return FALSE;
    fileInfo->callback = callback;
    fileInfo->cb.state = DVD_STATE_BUSY;
    fileInfo->cb.transferredSize = 0;
    {
        HostAllocScope host;
        OSTime ready = 0;
        if (s_ticksPerByte > 0.0) {
            // Reads follow one another: at time 1000, with the drive busy until 1500 and 2 ticks a
            // byte, 64 bytes are ready at 1628.
            const OSTime start = std::max(OSGetTime(), s_driveFreeAt);
            ready = start + static_cast<OSTime>(s_ticksPerByte * static_cast<double>(length));
            s_driveFreeAt = ready;
        }
        Queue().push_back({Command::READ, &fileInfo->cb, fileInfo, addr, length, offset, nullptr, ready});
    }
    // Runs when the read is queued, before any data has arrived, and with the drive's lock held.
    if (s_readHook) s_readHook(fileInfo->entry, offset, length);
    return TRUE;
}

s32 DVDSeekPrio(DVDFileInfo* fileInfo, s32 offset, s32) {
    DriveGuard drive(DriveLock());
    ++s_accesses;
    if (!IsOpen(fileInfo) || offset < 0 || static_cast<u32>(offset) > fileInfo->length || Stopped())
        return DVD_RESULT_FATAL_ERROR;
    // Nothing moves, since each read carries its own offset; a seek just checks its arguments and
    // the drive's status.
    return DVD_RESULT_GOOD;
}

BOOL DVDCheckDiskAsync(DVDCommandBlock* block, DVDCBCallback callback) {
    DriveGuard drive(DriveLock());
    ++s_accesses;
    if (!block || block->state == DVD_STATE_BUSY) return FALSE;
    block->state = DVD_STATE_BUSY;
    block->callback = callback;
    HostAllocScope host;
    // Has no ready time of its own but keeps its place in the queue, so it waits behind a paced
    // read ahead of it.
    Queue().push_back({Command::CHECK, block, nullptr, nullptr, 0, 0, callback, 0});
    return TRUE;
}

void DVDHostService() {
    DriveGuard drive(DriveLock());
    // A stopped drive keeps its commands, and they go on once the status is cleared.
    if (s_servicing || Stopped() || !s_queue) return;
    s_servicing = true;
    // Only what was queued before this service: callbacks queue the next command for the next.
    for (size_t n = s_queue->size(); n > 0 && !s_queue->empty(); --n) {
        // Taken by value because the entry is popped before it runs. The loop tests for an empty
        // queue besides counting, as a callback may cancel commands that were counted.
        Command c = s_queue->front();
        if (c.kind == Command::READ && c.ready > OSGetTime()) break;  // the drive is still reading
        {
            HostAllocScope host;
            s_queue->pop_front();
        }
        Execute(c);
        // The callback may have injected a stopping status, which holds back the commands behind
        // it.
        if (Stopped()) break;
    }
    s_servicing = false;
}

// A poll that finds a paced read still going, polled already within this retrace, is a game
// waiting on the drive in a loop: it waits for the next retrace, so that time moves on.
static void WaitIfSpinning() {
    void (*wait)() = nullptr;
    {
        DriveGuard drive(DriveLock());
        if (s_ticksPerByte <= 0.0 || !s_queue || s_queue->empty()) return;
        const Command& c = s_queue->front();
        if (c.kind != Command::READ || c.ready <= OSGetTime()) return;
        // The first poll in a retrace only notes its number; a second one with the same number
        // picks up the hook.
        if (s_lastPendingPoll == s_retraces) wait = s_waitHook;
        s_lastPendingPoll = s_retraces;
    }
    // Called with this function's guard gone, because DVDHostRetrace needs the drive's lock to
    // move the count on.
    if (wait) wait();
}

// A poll of the game's own thread is a wait of the game: the retrace wait of a spinning poll and
// the idle function run in it, outside the drive's lock. Other threads only service the drive.
static void GameWait() {
    if (!OSHostIsMainThread()) return;
    WaitIfSpinning();
    OSHostRunIdle();
}

s32 DVDGetDriveStatus() {
    GameWait();
    DriveGuard drive(DriveLock());
    ++s_accesses;
    // The poll itself serves the queue, so a caller looping on the status makes progress.
    DVDHostService();
    if (s_injected) return s_injectedStatus;
    return s_queue && !s_queue->empty() ? DVD_STATE_BUSY : DVD_STATE_END;
}

s32 DVDGetCommandBlockStatus(const DVDCommandBlock* block) {
    if (!block) return DVD_STATE_FATAL_ERROR;
    GameWait();
    DriveGuard drive(DriveLock());
    ++s_accesses;
    DVDHostService();
    // An injected status shows on a busy block only; a finished one still reports its own state.
    if (block->state == DVD_STATE_BUSY && s_injected) return s_injectedStatus;
    return block->state;
}

void DVDHostSetDriveStatus(s32 status) {
    DriveGuard drive(DriveLock());
    s_injected = true;
    s_injectedStatus = status;
}

void DVDHostClearDriveStatus() {
    DriveGuard drive(DriveLock());
    s_injected = false;
    s_injectedStatus = DVD_STATE_END;
}

void DVDHostScheduleFault(s32 status, long frame, long retraces) {
    DriveGuard drive(DriveLock());
    HostAllocScope host;
    if (!s_faults) s_faults = new std::vector<Fault>;
    s_faults->push_back({status, frame, retraces, false, false, 0});
}

void DVDHostRetrace(long frame) {
    DriveGuard drive(DriveLock());
    ++s_retraces;
    if (s_faults) {
        for (Fault& f : *s_faults) {
            if (f.done) continue;
            if (!f.active) {
                // With frame 100 and retraces 2, the status is set at frame 100, where left drops
                // to 1, reaches 0 at 101 and is cleared at 102. With retraces 0 it is set and
                // cleared in the same call.
                if (frame < f.frame) continue;
                f.active = true;
                f.left = f.retraces;
                DVDHostSetDriveStatus(f.status);
            }
            if (f.left < 0) continue;  // for good
            if (f.left == 0) {
                f.done = true;
                DVDHostClearDriveStatus();
            } else {
                --f.left;
            }
        }
    }
    // Comes after the faults, so that a drive freed in this retrace takes up its queue at once.
    DVDHostService();
}

void DVDHostSetReadHook(DVDHostReadHook hook) {
    DriveGuard drive(DriveLock());
    s_readHook = hook;
}

void DVDHostSetDiscInDrive(bool present) {
    DriveGuard drive(DriveLock());
    s_discInDrive = present;
}

void DVDHostSetReadSpeed(double bytesPerSecond, void (*waitHook)()) {
    DriveGuard drive(DriveLock());
    // A speed of zero or less turns pacing off for new reads; those already queued keep their
    // ready time.
    s_ticksPerByte = bytesPerSecond > 0.0 ? static_cast<double>(OS_TIMER_CLOCK) / bytesPerSecond : 0.0;
    s_waitHook = waitHook;
    s_driveFreeAt = 0;
}

u32 DVDHostDriveAccesses() {
    DriveGuard drive(DriveLock());
    return s_accesses;
}

std::recursive_mutex& DVDHostDriveLock() { return DriveLock(); }

// Returns the drive to its starting settings but keeps the disc's table, so entry numbers stay
// valid. The calls that lock again rely on the lock being recursive.
void DVDHostReset() {
    DriveGuard drive(DriveLock());
    DropQueue();
    HostAllocScope host;
    if (s_faults) s_faults->clear();
    DVDHostClearDriveStatus();
    s_readHook = nullptr;
    s_discInDrive = true;
    s_accesses = 0;
    s_ticksPerByte = 0.0;
    s_waitHook = nullptr;
    s_driveFreeAt = 0;
}

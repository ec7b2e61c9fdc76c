/*
 * Serves the flash-storage calls from a folder on the host. An asynchronous call does its work in
 * a Do function and passes the result to Complete, which runs the callback; a scheduled fault can
 * take the place of that work. Paths become host paths in Resolve, and open files sit in a fixed
 * table of slots that HandleOf searches by handle. A write handle works on a temporary copy, which
 * EndHandle renames over the file or throws away. NANDHostSetRoot must succeed before paths
 * resolve, and it clears the quota and write speed, so those are set after it.
 */
#include "sdk/nand/nand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "sdk/nand/nand_internal.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os_error.h"

namespace fs = std::filesystem;

namespace {

// Host files whose names start with this are the temporaries of files open for writing.
constexpr const char* kTempPrefix = ".~";
constexpr int kMaxHandles = 16;

// For a read handle fd is the file itself, for a write handle it is the temporary. The position is
// kept here because reads and writes pass explicit offsets to the host and never move the
// descriptor's own.
struct Handle {
    bool open = false;
    u8 access = 0;
    int fd = -1;
    std::string path;  // the host file
    std::string temp;  // the temporary that a write handle writes into
    u32 pos = 0;
    u32 committedBlocks = 0;  // blocks of the file when it was opened
    bool failed = false;      // a write failed: the close discards the temporary
};

std::string s_root;  // canonical host folder
bool s_readOnly = false;  // the folder refuses writes
Handle s_handles[kMaxHandles];
// A file's handle is its slot and, above the low eight bits, the slot's serial at the open: a
// closed file's handle never names the file opened next in its slot.
constexpr s32 kHandleSlotBits = 8;
// The largest serial has 23 bits; shifted up by the 8 slot bits it still fits in 31, so a handle
// is never negative and cannot be mistaken for the -1 of a closed info.
constexpr u32 kMaxHandleSerial = 0x7FFFFF;
// Changing the folder empties the slots but leaves these serials, so an info from before the
// change does not match the next file opened in its slot.
u32 s_handleSerials[kMaxHandles];
bool s_hasQuota = false;
long s_capBlocks = 0, s_capFiles = 0;
double s_bytesPerSecond = 0.0;  // 0: as fast as the host goes

// Rounds up to whole blocks: 0 bytes take 0 blocks, 1 and 16384 bytes take 1, and 16385 bytes take
// 2.
u32 BlocksOf(u64 bytes) { return static_cast<u32>((bytes + NAND_FS_BLOCK_SIZE - 1) / NAND_FS_BLOCK_SIZE); }

// Writes every byte at the offset, a block at a time when the storage has a speed (and paced); 0
// or the errno (ENOSPC when nothing more goes in).
int WriteAll(int fd, const char* data, size_t length, u64 offset, bool paced = true) {
    using Clock = std::chrono::steady_clock;
    // Each pause ends at a time counted from this start, not from the previous piece, so time
    // spent in the write itself is absorbed. At 16384 bytes a second the second block finishes no
    // sooner than 2 seconds after the start.
    const Clock::time_point start = Clock::now();
    const double bytesPerSecond = paced ? s_bytesPerSecond : 0.0;
    size_t done = 0;
    while (done < length) {
        const size_t piece = bytesPerSecond > 0.0 ? std::min<size_t>(length - done, NAND_FS_BLOCK_SIZE) : length - done;
        const ssize_t n = ::pwrite(fd, data + done, piece, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // A write that accepts nothing without an error would loop forever, so it counts as a full
        // disk.
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        done += static_cast<size_t>(n);
        if (bytesPerSecond > 0.0)
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(done / bytesPerSecond)));
    }
    return 0;
}

// The caller chooses what a full disk means: no file left when an entry was being made, no block
// left when contents were being written.
s32 ResultOfErrno(int e, s32 noSpace) {
    switch (e) {
        case ENOENT: case ENOTDIR: return NAND_RESULT_NOEXISTS;
        case EEXIST: return NAND_RESULT_EXISTS;
        case EACCES: case EPERM: case EROFS: return NAND_RESULT_ACCESS;
        case ENOSPC: case EDQUOT: return noSpace;
        case EIO: return NAND_RESULT_ECC_CRIT;
        case ENOMEM: return NAND_RESULT_ALLOC_FAILED;
        default: return NAND_RESULT_UNKNOWN;
    }
}

// The callback runs inside the caller's own call, so it may issue further calls before the first
// one has returned. Both the callback and the block may be null.
void Complete(s32 result, NANDCallback cb, NANDCommandBlock* block) {
    if (block) block->callback = cb;
    if (cb) cb(result, block);
}

// Runs a call: a fault answers instead of the work; busy is the immediate answer.
template <typename Work>
s32 Run(NANDHostCall call, NANDCallback cb, NANDCommandBlock* block, Work work) {
    HostAllocScope host;
    const s32 fault = NANDHostTakeFault(call);
    // Busy returns before Complete, so the callback does not run. Any other failure, from a fault
    // or from the work, reaches only the callback while the call itself returns OK.
    if (fault == NAND_RESULT_BUSY) return NAND_RESULT_BUSY;
    Complete(fault != NAND_RESULT_OK ? fault : work(), cb, block);
    return NAND_RESULT_OK;
}

// The character after the root must be a slash, or a sibling sharing the prefix would pass: with
// the root /save, /save/a is inside but /save2/a is not. Both sides must be canonical for this
// text comparison to hold.
bool IsInside(const fs::path& p) {
    const std::string s = p.string();
    return s == s_root || (s.size() > s_root.size() && s.compare(0, s_root.size(), s_root) == 0 &&
                           s[s_root.size()] == '/');
}

// The host path of a NAND path (see the header's path rules); home tells whether it is the home
// directory itself.
s32 Resolve(const char* path, std::string& host, bool* home = nullptr) {
    if (s_root.empty() || !path) return NAND_RESULT_INVALID;
    const size_t n = strnlen(path, NAND_MAX_PATH);
    // strnlen stops at 64, so a length of 64 means no terminator was found in range; the longest
    // accepted path has 63 characters.
    if (n == 0 || n >= static_cast<size_t>(NAND_MAX_PATH)) return NAND_RESULT_INVALID;
    std::string rel(path, n);
    const std::string homeDir = NAND_HOME_DIR;
    if (rel[0] == '/') {
        if (rel == homeDir)
            rel.clear();
        else if (rel.compare(0, homeDir.size() + 1, homeDir + "/") == 0)
            rel = rel.substr(homeDir.size() + 1);
        else
            return NAND_RESULT_ACCESS;
    }
    // The loop below would drop a trailing slash and treat "a/" as "a", so it is refused here. The
    // home directory with a trailing slash is already empty by now and passes.
    if (!rel.empty() && rel.back() == '/') return NAND_RESULT_INVALID;
    host = s_root;
    size_t start = 0;
    while (start < rel.size()) {
        size_t end = rel.find('/', start);
        if (end == std::string::npos) end = rel.size();
        const std::string name = rel.substr(start, end - start);
        if (name.empty() || name.size() > static_cast<size_t>(NAND_MAX_NAME)) return NAND_RESULT_INVALID;
        // Besides "." and "..", this keeps callers away from the temporaries, whose names start
        // with a dot.
        if (name[0] == '.') return NAND_RESULT_ACCESS;
        host += "/" + name;
        start = end + 1;
    }
    std::error_code ec;
    // The weak form accepts a last part that does not exist yet, which creation needs, while still
    // following links in the part that does. Only the check uses the resolved path; the caller
    // gets the path as it was built.
    const fs::path real = fs::weakly_canonical(host, ec);
    if (ec || !IsInside(real)) return NAND_RESULT_ACCESS;
    if (home) *home = rel.empty();
    return NAND_RESULT_OK;
}

struct Usage {
    long blocks = 0;
    long files = 0;
};

// Directories count as files but take no blocks, and the root itself is not counted. Names
// starting with a dot are left out with all they contain, so a temporary adds nothing until it is
// renamed into place.
Usage CountUsage() {
    Usage u;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(s_root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string()[0] == '.') {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        ++u.files;
        if (it->is_regular_file(ec)) u.blocks += BlocksOf(it->file_size(ec));
    }
    return u;
}

// The open file of the info; the info of a file closed since, or a handle never given, is reported
// unless quiet (-1, no file, is not).
Handle* HandleOf(const NANDFileInfo* info, bool quiet = false) {
    if (!info) return nullptr;
    // Handle 515 splits into slot 3 (515 & 255) and serial 2 (515 >> 8). It is accepted only while
    // slot 3 is open and its serial is still 2.
    const s32 slot = info->handle & ((1 << kHandleSlotBits) - 1);
    if (info->handle >= 0 && slot < kMaxHandles && s_handles[slot].open &&
        s_handleSerials[slot] == static_cast<u32>(info->handle) >> kHandleSlotBits)
        return &s_handles[slot];
    if (!quiet && info->handle != -1) OSReport("NAND: file handle %d is not that of an open file; nothing done\n", info->handle);
    return nullptr;
}

// Flushing the folder makes a new, renamed or removed entry itself last through a power loss.
// Failure is ignored, because by then the change has already been made.
void SyncFolder(const std::string& path) {
    const std::string dir = fs::path(path).parent_path().string();
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    ::fsync(dfd);
    ::close(dfd);
}

// For /save/a.bin this gives /save/.~a.bin. Staying in the same folder keeps both names on one
// file system, without which rename could not replace the file in one step.
std::string TempOf(const std::string& path) {
    const fs::path p(path);
    return (p.parent_path() / (std::string(kTempPrefix) + p.filename().string())).string();
}

// The steps of an atomic write, for messages.
enum AtomicStep { ATOMIC_OPEN, ATOMIC_WRITE, ATOMIC_FLUSH, ATOMIC_RENAME };

// Writes a whole file through a temporary beside it, flushed to disk and renamed over the file,
// then flushes the folder: the file is either as it was or whole. 0, or the errno with the step
// that failed (the temporary is gone then).
int WriteAtomic(const std::string& path, const void* data, size_t size, AtomicStep& step) {
    const std::string tmp = TempOf(path);
    step = ATOMIC_OPEN;
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    step = ATOMIC_WRITE;
    int e = WriteAll(fd, static_cast<const char*>(data), size, 0);
    if (e == 0) {
        step = ATOMIC_FLUSH;
        // The contents must reach the disk before the rename; otherwise a power loss could leave
        // the final name on a file whose data was never stored.
        if (::fsync(fd) != 0) e = errno;
    }
    // The descriptor is closed whatever happened, but a close error counts only if nothing failed
    // earlier, so the first cause is kept. It is then reported under the flush step.
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e == 0) {
        step = ATOMIC_RENAME;
        if (::rename(tmp.c_str(), path.c_str()) != 0) e = errno;
    }
    if (e != 0) {
        ::unlink(tmp.c_str());
        return e;
    }
    SyncFolder(path);
    return 0;
}

// A temporary holding a copy of the file, open for reading and writing.
s32 OpenTemp(Handle& h) {
    h.temp = TempOf(h.path);
    const int src = ::open(h.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (src < 0) return ResultOfErrno(errno, NAND_RESULT_MAXBLOCKS);
    h.fd = ::open(h.temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (h.fd < 0) {
        // Saved first, because closing the source may change errno.
        const int e = errno;
        ::close(src);
        return ResultOfErrno(e, NAND_RESULT_MAXBLOCKS);
    }
    // A full disk takes part of a write before it refuses the rest: WriteAll goes on until the
    // refusal, whose reason is then the one given (ENOSPC), not an earlier call's.
    char buf[65536];
    u64 copied = 0;
    for (;;) {
        const ssize_t n = ::read(src, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        // The last argument turns pacing off, so a set write speed does not slow down the opening
        // of a large file.
        const int e = n < 0 ? errno : WriteAll(h.fd, buf, static_cast<size_t>(n), copied, false);
        if (e != 0) {
            ::close(src);
            ::close(h.fd);
            ::unlink(h.temp.c_str());
            h.fd = -1;
            return ResultOfErrno(e, NAND_RESULT_MAXBLOCKS);
        }
        copied += static_cast<u64>(n);
    }
    ::close(src);
    return NAND_RESULT_OK;
}

// Opens only files that exist; creation is a separate call. The handle is built in a local and
// stored once everything has succeeded, so a failed open takes no slot and leaves the caller's
// info unchanged.
s32 DoOpen(const char* path, NANDFileInfo* info, u8 access) {
    if (!info || access < NAND_ACCESS_READ || access > NAND_ACCESS_RW) return NAND_RESULT_INVALID;
    std::string host;
    const s32 r = Resolve(path, host);
    if (r != NAND_RESULT_OK) return r;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return ResultOfErrno(errno, NAND_RESULT_UNKNOWN);
    if (!S_ISREG(st.st_mode)) return NAND_RESULT_INVALID;
    int slot = 0;
    while (slot < kMaxHandles && s_handles[slot].open) ++slot;
    if (slot == kMaxHandles) return NAND_RESULT_MAXFD;
    Handle h;
    h.access = access;
    h.path = host;
    // DoWrite takes these blocks off the folder's usage, because the committed file is still
    // counted there while its replacement grows.
    h.committedBlocks = BlocksOf(static_cast<u64>(st.st_size));
    if (access == NAND_ACCESS_READ) {
        h.fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
        if (h.fd < 0) return ResultOfErrno(errno, NAND_RESULT_UNKNOWN);
    } else {
        // Even a write-only handle starts from a full copy, so opening does not truncate: writing
        // 10 bytes to a 100-byte file and closing it leaves 100 bytes, the first 10 replaced.
        const s32 t = OpenTemp(h);
        if (t != NAND_RESULT_OK) return t;
    }
    h.open = true;
    s_handles[slot] = h;
    u32& serial = s_handleSerials[slot];
    // Raising the serial at each open is what makes older handles to this slot stale. The first
    // open of slot 0 gives serial 1 and handle 256.
    serial = serial == kMaxHandleSerial ? 0 : serial + 1;
    info->handle = static_cast<s32>(serial << kHandleSlotBits) | slot;
    return NAND_RESULT_OK;
}

// Ends a handle: a write handle's temporary is committed unless discard (or a failed write).
s32 EndHandle(Handle& h, bool discard) {
    s32 r = NAND_RESULT_OK;
    if (h.access != NAND_ACCESS_READ) {
        if (discard || h.failed) {
            ::close(h.fd);
            ::unlink(h.temp.c_str());
        } else if (::fsync(h.fd) != 0) {
            r = ResultOfErrno(errno, NAND_RESULT_MAXBLOCKS);
            ::close(h.fd);
            ::unlink(h.temp.c_str());
        } else if (::close(h.fd) != 0 || ::rename(h.temp.c_str(), h.path.c_str()) != 0) {
            // The error is translated before the unlink, which could overwrite errno. If the close
            // failed, the rename was not attempted.
            r = ResultOfErrno(errno, NAND_RESULT_MAXBLOCKS);
            ::unlink(h.temp.c_str());
        } else {
            SyncFolder(h.path);
        }
    } else {
        ::close(h.fd);
    }
    // The slot is freed even when the commit failed, so a failed close cannot be tried again.
    h = Handle();
    return r;
}

// A fault does not skip the work here: the handle is still ended, with its temporary discarded,
// and the fault is returned in place of the real result. Setting the handle to -1 makes a second
// close answer INVALID without a report.
s32 DoClose(NANDFileInfo* info, s32 fault) {
    Handle* h = HandleOf(info);
    if (!h) return NAND_RESULT_INVALID;
    const s32 r = EndHandle(*h, fault != NAND_RESULT_OK);
    info->handle = -1;
    return fault != NAND_RESULT_OK ? fault : r;
}

// Reads until the length is met or the file ends, so a short count is not an error: at position 90
// of a 100-byte file, asking for 32 returns 10, and the next read returns 0.
s32 DoRead(NANDFileInfo* info, void* buf, u32 length) {
    Handle* h = HandleOf(info);
    if (!h || !(h->access & NAND_ACCESS_READ) || (!buf && length)) return NAND_RESULT_INVALID;
    u32 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(h->fd, static_cast<char*>(buf) + done, length - done, h->pos + done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ResultOfErrno(errno, NAND_RESULT_UNKNOWN);
        if (n == 0) break;
        done += static_cast<u32>(n);
    }
    // Reached only without an error, so a failed read leaves the position where it was.
    h->pos += done;
    return static_cast<s32>(done);
}

s32 DoWrite(NANDFileInfo* info, const void* buf, u32 length) {
    Handle* h = HandleOf(info);
    if (!h || !(h->access & NAND_ACCESS_WRITE) || (!buf && length)) return NAND_RESULT_INVALID;
    struct stat st;
    if (::fstat(h->fd, &st) != 0) return ResultOfErrno(errno, NAND_RESULT_UNKNOWN);
    // Overwriting inside the file does not lengthen it: with 100 bytes present, 20 bytes at
    // position 10 keep the length at 100, while 20 at position 90 make it 110.
    const u64 newLength = std::max<u64>(static_cast<u64>(st.st_size), static_cast<u64>(h->pos) + length);
    if (newLength > 0x7FFFFFFFu) return NAND_RESULT_MAXBLOCKS;
    if (s_hasQuota) {
        const Usage u = CountUsage();
        // Swaps the file's old blocks for its new ones: if the folder holds 10 blocks, 1 of them
        // this file's, growing it to 40000 bytes (3 blocks) needs 10 - 1 + 3 = 12.
        if (u.blocks - static_cast<long>(h->committedBlocks) + static_cast<long>(BlocksOf(newLength)) > s_capBlocks)
            return NAND_RESULT_MAXBLOCKS;
    }
    // A failure may leave part of the data in the temporary. The position does not move then, and
    // NANDWriteAsync marks the handle so that the part is never committed.
    const int e = WriteAll(h->fd, static_cast<const char*>(buf), length, h->pos);
    if (e != 0) return ResultOfErrno(e, NAND_RESULT_MAXBLOCKS);
    h->pos += length;
    return static_cast<s32>(length);
}

s32 DoCreate(const char* path, bool directory) {
    std::string host;
    const s32 r = Resolve(path, host);
    if (r != NAND_RESULT_OK) return r;
    struct stat st;
    // lstat looks at the entry itself, so a link whose target is missing still counts as taking
    // the name. The home directory answers EXISTS here too.
    if (::lstat(host.c_str(), &st) == 0) return NAND_RESULT_EXISTS;
    if (s_hasQuota && CountUsage().files + 1 > s_capFiles) return NAND_RESULT_MAXFILES;
    if (directory) {
        if (::mkdir(host.c_str(), 0755) != 0) return ResultOfErrno(errno, NAND_RESULT_MAXFILES);
    } else {
        // O_EXCL makes the host refuse a name that appeared after the check above, instead of
        // opening that file.
        const int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return ResultOfErrno(errno, NAND_RESULT_MAXFILES);
        ::close(fd);
    }
    SyncFolder(host);
    return NAND_RESULT_OK;
}

// A new file with its contents, made in one step.
s32 DoCreateFile(const char* path, const void* data, u32 length) {
    if (!data && length) return NAND_RESULT_INVALID;
    std::string host;
    const s32 r = Resolve(path, host);
    if (r != NAND_RESULT_OK) return r;
    struct stat st;
    if (::lstat(host.c_str(), &st) == 0) return NAND_RESULT_EXISTS;
    // Both limits are tested before anything is written, so a refusal by the quota leaves nothing
    // to clean up.
    if (s_hasQuota) {
        const Usage u = CountUsage();
        if (u.files + 1 > s_capFiles) return NAND_RESULT_MAXFILES;
        if (u.blocks + static_cast<long>(BlocksOf(length)) > s_capBlocks) return NAND_RESULT_MAXBLOCKS;
    }
    AtomicStep step;
    const int e = WriteAtomic(host, data, length, step);
    if (e == 0) return NAND_RESULT_OK;
    // A full disk while opening the temporary means that no entry could be made; at a later step
    // it means that the contents did not fit.
    return ResultOfErrno(e, step == ATOMIC_OPEN ? NAND_RESULT_MAXFILES : NAND_RESULT_MAXBLOCKS);
}

s32 DoDelete(const char* path) {
    std::string host;
    bool home = false;
    const s32 r = Resolve(path, host, &home);
    if (r != NAND_RESULT_OK) return r;
    if (home) return NAND_RESULT_ACCESS;
    struct stat st;
    // A missing path has to be caught here, because remove_all does not treat it as an error.
    if (::lstat(host.c_str(), &st) != 0) return ResultOfErrno(errno, NAND_RESULT_UNKNOWN);
    // Deleting "a" is refused while "a" or "a/x" is open. The added slash keeps an open "ab" from
    // matching. Both sides come from Resolve, so they can be compared as text.
    for (const Handle& h : s_handles)
        if (h.open && (h.path == host || h.path.compare(0, host.size() + 1, host + "/") == 0))
            return NAND_RESULT_OPENFD;
    std::error_code ec;
    fs::remove_all(host, ec);
    if (ec) return ResultOfErrno(ec.value(), NAND_RESULT_UNKNOWN);
    SyncFolder(host);
    return NAND_RESULT_OK;
}

// On entry *num is the room in names, used only when there is a list; on success it becomes the
// number of names. Without a list it is the full count, so a caller can ask for the number first
// and then fetch the names.
s32 DoReadDir(const char* path, char* nameList, u32* num) {
    if (!num) return NAND_RESULT_INVALID;
    std::string host;
    const s32 r = Resolve(path, host);
    if (r != NAND_RESULT_OK) return r;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return ResultOfErrno(errno, NAND_RESULT_UNKNOWN);
    if (!S_ISDIR(st.st_mode)) return NAND_RESULT_INVALID;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Longer names are hidden because Resolve would refuse them anyway.
        if (name[0] != '.' && name.size() <= static_cast<size_t>(NAND_MAX_NAME)) names.push_back(name);
    }
    if (ec) return ResultOfErrno(ec.value(), NAND_RESULT_UNKNOWN);
    std::sort(names.begin(), names.end());
    if (nameList) {
        const size_t room = *num;
        // The cut comes after the sort, so a short buffer gets the first names in order, not
        // whichever the host listed first.
        if (names.size() > room) names.resize(room);
        char* p = nameList;
        for (const std::string& name : names) {
            // The extra byte copies the terminator; "a" and "bc" together take 5 bytes.
            std::memcpy(p, name.c_str(), name.size() + 1);
            p += name.size() + 1;
        }
    }
    *num = static_cast<u32>(names.size());
    return NAND_RESULT_OK;
}

s32 DoCheck(u32 fsBlock, u32 inode, u32* answer) {
    if (!answer || s_root.empty()) return NAND_RESULT_INVALID;
    *answer = 0;
    if (s_hasQuota) {
        const Usage u = CountUsage();
        // With a cap of 12 blocks and 10 in use, asking for 2 passes and asking for 3 sets the
        // flag.
        if (static_cast<long>(fsBlock) > s_capBlocks - u.blocks) *answer |= NAND_CHECK_HOME_NO_SPACE;
        if (static_cast<long>(inode) > s_capFiles - u.files) *answer |= NAND_CHECK_HOME_NO_INODES;
    }
    struct statvfs vfs;
    // The host's own limits are tested even when a quota is set, so flags of both kinds can come
    // back together. If the host cannot tell, the system flags stay clear.
    if (::statvfs(s_root.c_str(), &vfs) == 0) {
        if (static_cast<u64>(vfs.f_bavail) * vfs.f_frsize < static_cast<u64>(fsBlock) * NAND_FS_BLOCK_SIZE)
            *answer |= NAND_CHECK_SYS_NO_SPACE;
        // Some file systems report a total of 0 because they have no fixed number of inodes; for
        // those the free count says nothing.
        if (vfs.f_files > 0 && vfs.f_favail < inode) *answer |= NAND_CHECK_SYS_NO_INODES;
    }
    return NAND_RESULT_OK;
}

void RemoveTemporaries(const std::string& dir) {
    std::error_code ec;
    // The paths are gathered first and removed afterwards, so the walk does not run over folders
    // that are changing beneath it.
    std::vector<fs::path> stale;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().compare(0, 2, kTempPrefix) == 0 && it->is_regular_file(ec))
            stale.push_back(it->path());
    for (const fs::path& p : stale) fs::remove(p, ec);
}

}  // namespace

s32 NANDGetCurrentDir(char* path) {
    if (!path || s_root.empty()) return NAND_RESULT_UNKNOWN;
    std::strcpy(path, NAND_HOME_DIR);
    return NAND_RESULT_OK;
}

s32 NANDOpenAsync(const char* path, NANDFileInfo* info, u8 access, NANDCallback cb, NANDCommandBlock* block) {
    return Run(NAND_CALL_OPEN, cb, block, [&] { return DoOpen(path, info, access); });
}

s32 NANDCloseAsync(NANDFileInfo* info, NANDCallback cb, NANDCommandBlock* block) {
    HostAllocScope host;
    // Run is not used because a fault must still reach DoClose, which ends the handle. Only busy
    // leaves the file open, ready for the call to be issued again.
    const s32 fault = NANDHostTakeFault(NAND_CALL_CLOSE);
    if (fault == NAND_RESULT_BUSY) return NAND_RESULT_BUSY;
    Complete(DoClose(info, fault), cb, block);
    return NAND_RESULT_OK;
}

s32 NANDClose(NANDFileInfo* info) {
    HostAllocScope host;
    return DoClose(info, NANDHostTakeFault(NAND_CALL_CLOSE));
}

s32 NANDReadAsync(NANDFileInfo* info, void* buf, u32 length, NANDCallback cb, NANDCommandBlock* block) {
    return Run(NAND_CALL_READ, cb, block, [&] { return DoRead(info, buf, length); });
}

s32 NANDWriteAsync(NANDFileInfo* info, const void* buf, u32 length, NANDCallback cb, NANDCommandBlock* block) {
    HostAllocScope host;
    const s32 fault = NANDHostTakeFault(NAND_CALL_WRITE);
    if (fault == NAND_RESULT_BUSY) return NAND_RESULT_BUSY;
    // A fault skips the write, yet like any negative result it dooms the handle: the close will
    // discard the temporary, including earlier writes that succeeded. Busy has already returned
    // and dooms nothing.
    s32 r = fault != NAND_RESULT_OK ? fault : DoWrite(info, buf, length);
    if (r < 0)
        if (Handle* h = HandleOf(info, true)) h->failed = true;
    Complete(r, cb, block);
    return NAND_RESULT_OK;
}

s32 NANDGetLengthAsync(NANDFileInfo* info, u32* length, NANDCallback cb, NANDCommandBlock* block) {
    return Run(NAND_CALL_LENGTH, cb, block, [&] {
        Handle* h = HandleOf(info);
        struct stat st;
        // The casts give each return of the lambda the same type, without which its return type
        // could not be deduced. For a write handle the length is that of the temporary, so it
        // includes writes not yet committed.
        if (!h || !length) return static_cast<s32>(NAND_RESULT_INVALID);
        if (::fstat(h->fd, &st) != 0) return ResultOfErrno(errno, NAND_RESULT_UNKNOWN);
        *length = static_cast<u32>(st.st_size);
        return static_cast<s32>(NAND_RESULT_OK);
    });
}

s32 NANDCreateAsync(const char* path, u8, u8, NANDCallback cb, NANDCommandBlock* block) {
    return Run(NAND_CALL_CREATE, cb, block, [&] { return DoCreate(path, false); });
}

// Shares its fault kind with file creation, so a fault scheduled for create may strike either.
s32 NANDCreateDirAsync(const char* path, u8, u8, NANDCallback cb, NANDCommandBlock* block) {
    return Run(NAND_CALL_CREATE, cb, block, [&] { return DoCreate(path, true); });
}

s32 NANDDeleteAsync(const char* path, NANDCallback cb, NANDCommandBlock* block) {
    return Run(NAND_CALL_DELETE, cb, block, [&] { return DoDelete(path); });
}

s32 NANDReadDirAsync(const char* path, char* nameList, u32* num, NANDCallback cb, NANDCommandBlock* block) {
    // There is no fault kind for listing, so this call neither uses up a fault nor answers busy.
    HostAllocScope host;
    Complete(DoReadDir(path, nameList, num), cb, block);
    return NAND_RESULT_OK;
}

s32 NANDCheckAsync(u32 fsBlock, u32 inode, u32* answer, NANDCallback cb, NANDCommandBlock* block) {
    return Run(NAND_CALL_CHECK, cb, block, [&] { return DoCheck(fsBlock, inode, answer); });
}

s32 NANDHostCreateFileAsync(const char* path, const void* buf, u32 length, NANDCallback cb, NANDCommandBlock* block) {
    HostAllocScope host;
    s32 fault = NAND_RESULT_OK;
    // The loop goes through all four kinds even after finding a fault, so that the call counts
    // once for each. The first result other than OK is kept.
    for (NANDHostCall call : {NAND_CALL_CREATE, NAND_CALL_OPEN, NAND_CALL_WRITE, NAND_CALL_CLOSE}) {
        const s32 f = NANDHostTakeFault(call);
        if (fault == NAND_RESULT_OK) fault = f;
    }
    if (fault == NAND_RESULT_BUSY) return NAND_RESULT_BUSY;
    Complete(fault != NAND_RESULT_OK ? fault : DoCreateFile(path, buf, length), cb, block);
    return NAND_RESULT_OK;
}

// Takes a host path as it is, without Resolve or the quota, so it also works outside the storage
// folder and before one is set.
bool NANDHostWriteFileAtomic(const std::string& path, const void* data, size_t size, std::string& error) {
    HostAllocScope host;
    AtomicStep step;
    const int e = WriteAtomic(path, data, size, step);
    if (e == 0) return true;
    switch (step) {
        case ATOMIC_OPEN:
        case ATOMIC_WRITE: error = "cannot write " + TempOf(path); break;
        case ATOMIC_FLUSH: error = "cannot flush " + TempOf(path); break;
        case ATOMIC_RENAME: error = "cannot replace " + path; break;
    }
    error += std::string(": ") + std::strerror(e);
    return false;
}

bool NANDHostSetRoot(const std::string& dir, std::string& error) {
    HostAllocScope host;
    // Open files are ended without a commit: unfinished writes are dropped and the files in the
    // old folder keep their last closed contents.
    for (Handle& h : s_handles)
        if (h.open) EndHandle(h, true);
    // Cleared before the new folder is examined, so a failure below leaves no folder set and path
    // calls answer INVALID instead of using the old one.
    s_root.clear();
    s_readOnly = false;
    s_hasQuota = false;
    s_bytesPerSecond = 0.0;
    NANDHostResetFaults();
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
        error = "the flash storage folder '" + dir + "' is a file, not a folder (--nand names a folder)";
        return false;
    }
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        error = "the flash storage folder '" + dir + "' cannot be created";
        return false;
    }
    RemoveTemporaries(dir);
    // A file written and removed at once: the check needs no flush to the disk.
    const std::string probe = (fs::path(dir) / ".fitcoach-write-check").string();
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && ::write(fd, "ok", 2) == 2;
    // Kept before the close and unlink, either of which may change errno, because both the
    // read-only test and the message depend on it.
    const int e = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(probe.c_str());
    // A folder that refuses writes for good (a read-only mount, no write permission) still gives
    // its saves: every write to it fails as the storage's own failures do.
    s_readOnly = !written && fd < 0 && (e == EROFS || e == EACCES || e == EPERM);
    if (!written && !s_readOnly) {
        error = "the flash storage folder '" + dir + "' is not writable (cannot write " + probe + ": " + std::strerror(e) +
                ")";
        return false;
    }
    // The root is stored in canonical form because IsInside compares it with resolved paths; a
    // link left in it would make every path seem to lie outside.
    s_root = fs::canonical(dir, ec).string();
    if (ec) {
        error = "the flash storage folder '" + dir + "' cannot be opened";
        s_root.clear();
        return false;
    }
    return true;
}

const std::string& NANDHostGetRoot() { return s_root; }

bool NANDHostIsReadOnly() { return s_readOnly; }

void NANDHostSetQuota(long blocks, long files) {
    HostAllocScope host;
    // Without a folder there is nothing to measure, so the quota stays off; it has to be set after
    // the root.
    s_hasQuota = blocks >= 0 && files >= 0 && !s_root.empty();
    if (!s_hasQuota) return;
    const Usage u = CountUsage();
    // The caps are totals, not what is left: a folder holding 10 blocks with an allowance of 2
    // gets a cap of 12, and deleting files makes room again.
    s_capBlocks = u.blocks + blocks;
    s_capFiles = u.files + files;
}

// A negative or NaN speed fails the comparison and becomes 0, which turns pacing off.
void NANDHostSetWriteSpeed(double bytesPerSecond) { s_bytesPerSecond = bytesPerSecond > 0.0 ? bytesPerSecond : 0.0; }

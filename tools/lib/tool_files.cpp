/*
 * Opens, checks and reads files for commands, with one routine deciding what counts as a readable
 * file. Both reading overloads share a template, and the OrSay forms wrap the plain ones and print
 * the reason. Failure is only returned as false, so the exit status is left to the caller.
 */
#include "tools/lib/tool_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sdk/os/alloc_scope.h"

namespace {

// An open descriptor of a regular file that can be read, or -1 with the reason.
int OpenForReading(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "an empty path names no file";
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ENOENT ? path + " does not exist" : "cannot read " + path + ": " + std::strerror(errno);
        return -1;
    }
    // Opening a folder read-only succeeds on POSIX systems, so the type is checked on the
    // descriptor. The zeroed st makes a failed fstat fall into the "not a regular file" message.
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        error = folder ? path + " is a folder, not a file" : "cannot read " + path + ": not a regular file";
        ::close(fd);
        return -1;
    }
    return fd;
}

template <typename Buffer>
bool ReadAll(const std::string& path, Buffer& out, std::string& error) {
    HostAllocScope host;
    const int fd = OpenForReading(path, error);
    if (fd < 0) return false;
    // Cleared only once the file is open: a refused path leaves the caller's buffer as it was,
    // while a later read error leaves the part read so far.
    out.clear();
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        // A signal can interrupt a read before it delivers anything; that is no failure, so the
        // read is repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The message is made before the close, which may change errno.
            error = "cannot read " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        out.insert(out.end(), chunk, chunk + n);
    }
    ::close(fd);
    return true;
}

void Say(const char* what, const std::string& error) { std::fprintf(stderr, "fctool %s: %s\n", what, error.c_str()); }

}  // namespace

bool ReadToolFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    return ReadAll(path, bytes, error);
}

bool ReadToolFile(const std::string& path, std::string& text, std::string& error) { return ReadAll(path, text, error); }

// Really opens the file instead of only looking it up, so missing permission is found too.
bool CheckToolFile(const std::string& path, std::string& error) {
    HostAllocScope host;
    const int fd = OpenForReading(path, error);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool ReadToolFileOrSay(const char* what, const std::string& path, std::vector<uint8_t>& bytes) {
    std::string error;
    if (ReadToolFile(path, bytes, error)) return true;
    Say(what, error);
    return false;
}

bool ReadToolFileOrSay(const char* what, const std::string& path, std::string& text) {
    std::string error;
    if (ReadToolFile(path, text, error)) return true;
    Say(what, error);
    return false;
}

bool CheckToolFileOrSay(const char* what, const std::string& path) {
    std::string error;
    if (CheckToolFile(path, error)) return true;
    Say(what, error);
    return false;
}

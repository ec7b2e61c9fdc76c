#include "sdk/nand/nand.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "sdk/os/alloc_scope.h"

namespace fs = std::filesystem;

namespace {
std::string s_root;
}  // namespace

bool NANDHostWriteFileAtomic(const std::string& path, const void* data, size_t size, std::string& error) {
    HostAllocScope host;
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + tmp + ": " + std::strerror(errno);
        return false;
    }
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot write " + tmp + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        error = "cannot flush " + tmp + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    std::string dir = fs::path(path).parent_path().string();
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool NANDHostSetRoot(const std::string& dir, std::string& error) {
    HostAllocScope host;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        error = "the flash storage folder '" + dir + "' cannot be created";
        return false;
    }
    std::string probe = (fs::path(dir) / ".fitcoach-write-check").string();
    static const char kProbe[] = "ok";
    std::string werr;
    if (!NANDHostWriteFileAtomic(probe, kProbe, 2, werr)) {
        error = "the flash storage folder '" + dir + "' is not writable (" + werr + ")";
        return false;
    }
    fs::remove(probe, ec);
    s_root = fs::absolute(dir, ec).string();
    return true;
}

const std::string& NANDHostGetRoot() { return s_root; }

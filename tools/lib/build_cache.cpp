/*
 * Stores blocks of bytes under text keys, one file each. Read and Write both find the file through
 * PathOf, so they agree on its name. Two keys can share a CRC; the full key on the first line then
 * tells them apart, and the later write replaces the earlier.
 */
#include "tools/lib/build_cache.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "foundation/crc.h"

namespace build_cache {

namespace {

namespace fs = std::filesystem;

std::string PathOf(const std::string& dir, const std::string& key) {
    char name[32];
    std::snprintf(name, sizeof name, "%08x.cache", uiContinueCRC(0, key.data(), key.size()));
    return (fs::path(dir) / name).string();
}

}  // namespace

bool Read(const std::string& dir, const std::string& key, std::vector<uint8_t>& bytes) {
    if (dir.empty()) return false;
    std::ifstream in(PathOf(dir, key), std::ios::binary);
    std::string first;
    if (!in || !std::getline(in, first) || first != key) return false;
    const std::streampos at = in.tellg();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg() - at;
    in.seekg(at);
    if (size < 0) return false;
    bytes.resize(static_cast<size_t>(size));
    return size == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

void Write(const std::string& dir, const std::string& key, const std::vector<uint8_t>& bytes) {
    // Read compares one line only, so a key holding a newline could never match.
    if (dir.empty() || key.find('\n') != std::string::npos) return;
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::string path = PathOf(dir, key);
    const std::string temp = path + "." + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary);
        out << key << '\n';
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            fs::remove(temp, ec);
            return;
        }
    }
    // The stream is closed by now, so its buffered bytes have been handed over before the file
    // takes its final name.
    fs::rename(temp, path, ec);
    if (ec) fs::remove(temp, ec);
}

}  // namespace build_cache

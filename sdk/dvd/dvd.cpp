#include "sdk/dvd/dvd.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "sdk/os/alloc_scope.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string hostPath;
    u32 length;
    bool directory;
};

std::mutex s_mutex;
std::string s_root;
std::vector<Entry>* s_entries = nullptr;
std::unordered_map<std::string, s32>* s_index = nullptr;
s32 s_driveStatus = DVD_STATE_END;

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Disc path to the index key: lower case, no leading '/', no "." parts. Empty on a path that
// tries to climb out with "..".
bool NormalisePath(const char* path, std::string& key) {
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
        if (*p == '/') {
            if (!flush()) return false;
        } else {
            part += *p;
        }
    }
    return flush();
}

}  // namespace

bool DVDHostSetRoot(const std::string& dir, std::string& error) {
    HostAllocScope host;
    std::error_code ec;
    fs::path root = fs::canonical(dir, ec);
    if (ec || !fs::is_directory(root, ec)) {
        error = "the disc folder '" + dir + "' does not exist or is not a folder";
        return false;
    }
    std::lock_guard<std::mutex> lock(s_mutex);
    delete s_entries;
    delete s_index;
    s_entries = new std::vector<Entry>;
    s_index = new std::unordered_map<std::string, s32>;
    s_root = root.string();
    s_entries->push_back({s_root, 0, true});
    (*s_index)[""] = 0;
    const std::string prefix = s_root + "/";
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        std::error_code ec2;
        fs::path real = fs::canonical(p, ec2);
        // Links that lead outside the disc are not part of it.
        if (ec2 || real.string().compare(0, prefix.size(), prefix) != 0) continue;
        bool isDir = fs::is_directory(real, ec2);
        bool isFile = !isDir && fs::is_regular_file(real, ec2);
        if (!isDir && !isFile) continue;
        std::string rel = fs::relative(p, root, ec2).generic_string();
        std::string key = Lower(rel);
        if (s_index->count(key)) continue;
        u64 size = isFile ? fs::file_size(real, ec2) : 0;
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
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_entries || entrynum < 0 || entrynum >= static_cast<s32>(s_entries->size()) ||
        (*s_entries)[entrynum].directory)
        return FALSE;
    fileInfo->entry = entrynum;
    fileInfo->startAddr = static_cast<u32>(entrynum);
    fileInfo->length = (*s_entries)[entrynum].length;
    fileInfo->callback = nullptr;
    fileInfo->cb.state = DVD_STATE_END;
    return TRUE;
}

BOOL DVDOpen(const char* path, DVDFileInfo* fileInfo) {
    s32 e = DVDConvertPathToEntrynum(path);
    return e < 0 ? FALSE : DVDFastOpen(e, fileInfo);
}

BOOL DVDClose(DVDFileInfo* fileInfo) {
    fileInfo->entry = -1;
    return TRUE;
}

s32 DVDReadPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, s32) {
    if (!fileInfo || fileInfo->entry < 0 || length < 0 || offset < 0) return DVD_RESULT_FATAL_ERROR;
    std::string path = DVDHostEntryPath(fileInfo->entry);
    if (path.empty()) return DVD_RESULT_FATAL_ERROR;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return DVD_RESULT_FATAL_ERROR;
    s32 got = 0;
    if (std::fseek(f, offset, SEEK_SET) == 0) got = static_cast<s32>(std::fread(addr, 1, static_cast<size_t>(length), f));
    std::fclose(f);
    return got;
}

s32 DVDGetDriveStatus() { return s_driveStatus; }

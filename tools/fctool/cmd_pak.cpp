// fctool pak: makes archives and reads them back through the game's own archive manager.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/pakfile.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/alloc_scope.h"
#include "tools/fctool/command.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/tool_files.h"

namespace fs = std::filesystem;

namespace cmd_pak {

namespace {

// Packs a folder into an archive, or lists, prints or unpacks an existing one. RunPak picks the
// command by its first word. Creating goes through the pak writer alone, while the three reading
// commands all start with LoadArchive, which registers the archive with CPAKFileMgr, a manager
// shared by the whole process. They then reach the files through that manager, so nothing may be
// looked up before LoadArchive has returned 0. Bad usage gives 2 and other failures give 1 or the
// refusal code of the file check.
constexpr const char* kUsage =
    "usage: fctool pak create OUT.pak DIR [--scramble] [--align N] [--version M.m]\n"
    "       fctool pak list FILE.pak\n"
    "       fctool pak cat FILE.pak NAME\n"
    "       fctool pak extract FILE.pak DIR\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Takes a whole decimal number or nothing: null, empty text and trailing characters are refused,
// and out is left untouched on failure. The range test matters where unsigned long is wider than
// 32 bits, since the cast would otherwise drop the upper bits.
bool ParseUnsigned(const char* s, unsigned& out) {
    if (!s || !*s) return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(s, &end, 10);
    if (*end || v > 0xFFFFFFFFul) return false;
    out = static_cast<unsigned>(v);
    return true;
}

// Options start at argv[4], after the output archive in argv[2] and the folder in argv[3].
int Create(int argc, char** argv) {
    if (argc < 4) return Usage();
    PakOptions o;
    bool versionGiven = false, alignGiven = false;
    for (int i = 4; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--scramble") {
            o.scramble = true;
        } else if (a == "--align" && i + 1 < argc) {
            if (!ParseUnsigned(argv[++i], o.alignment)) {
                std::fprintf(stderr, "fctool pak create: --align takes a number of bytes, not '%s'\n", argv[i]);
                return 2;
            }
            alignGiven = true;
        } else if (a == "--version" && i + 1 < argc) {
            const std::string v = argv[++i];
            const size_t dot = v.find('.');
            // Splits at the first dot: "1.2" gives major 1 and minor 2. "1." fails on its empty
            // second half, and "1.2.3" fails because "2.3" is not a whole number.
            if (dot == std::string::npos || !ParseUnsigned(v.substr(0, dot).c_str(), o.major) ||
                !ParseUnsigned(v.substr(dot + 1).c_str(), o.minor)) {
                std::fprintf(stderr, "fctool pak create: --version takes MAJOR.MINOR, not '%s'\n", v.c_str());
                return 2;
            }
            versionGiven = true;
        } else {
            return Usage();
        }
    }
    // An alignment of its own needs a version after 1.0, which is always laid out at 4096.
    if (alignGiven && !versionGiven) o.minor = 1;
    std::vector<PakEntry> files;
    std::string error;
    // The files are collected first, and a failure there skips the writing, so error holds the
    // reason of the step that failed.
    if (!CollectPakFiles(argv[3], files, error) || !WritePakFile(argv[2], files, o, error)) {
        std::fprintf(stderr, "fctool pak create: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %zu files\n", argv[2], files.size());
    return 0;
}

void StderrSink(const char* text) { std::fputs(text, stderr); }

// Loads the archive through the archive manager, with the archive's folder as the disc, and
// gives its name on that disc. 0, or the exit status after reporting why it could not be loaded.
int LoadArchive(const char* command, const char* path, std::string& name) {
    std::string error;
    {
        // Covers the host-side path and string work; the block ends before the game memory is set
        // up and the archive manager runs.
        HostAllocScope host;
        if (!CheckToolFileOrSay((std::string("pak ") + command).c_str(), path)) return kToolFileRefused;
        const fs::path p(path);
        name = p.filename().string();
        // "out/a.pak" gives the root "out" and the name "a.pak"; a bare "a.pak" has no parent, so
        // the current folder becomes the root.
        const std::string dir = p.has_parent_path() ? p.parent_path().string() : ".";
        if (!DVDHostSetRoot(dir, error, false)) {
            std::fprintf(stderr, "fctool pak %s: %s\n", command, error.c_str());
            return 1;
        }
    }
    ToolInitGameMemory();
    // Set before the archive is added so that its messages are seen. They go to stderr because cat
    // and list use stdout for their results.
    ERR_SetDebugSink(StderrSink);  // the archive manager says why it refuses an archive
    if (!CPAKFileMgr::AddPAKFile(name.c_str())) {
        std::fprintf(stderr, "fctool pak %s: %s cannot be read as an archive\n", command, path);
        return 1;
    }
    return 0;
}

int List(int argc, char** argv) {
    if (argc != 3) return Usage();
    std::string name;
    if (const int status = LoadArchive("list", argv[2], name)) return status;
    const CPAKFile* pak = CPAKFileMgr::poGetPAKFile(name.c_str());
    for (int i = 0; pak && i < pak->iGetFileCount(); ++i)
        std::printf("%10u  %s\n", pak->uiGetFileSize(i), pak->szGetFileName(i));
    return 0;
}

int Cat(int argc, char** argv) {
    if (argc != 4) return Usage();
    std::string name;
    if (const int status = LoadArchive("cat", argv[2], name)) return status;
    // Looks the file up by name alone; the archive just loaded is the only one this command adds.
    CMFile* file = CPAKFileMgr::poLoad(argv[3]);
    if (!file) {
        std::fprintf(stderr, "fctool pak cat: %s is not in %s\n", argv[3], argv[2]);
        return 1;
    }
    const size_t size = static_cast<size_t>(file->iSize());
    // The flush is part of the check, since a full disk or closed pipe may only show when buffered
    // bytes are written out.
    const bool ok = std::fwrite(file->pGetPointer(), 1, size, stdout) == size && std::fflush(stdout) == 0;
    // Comes after the write because the bytes are reached through this file object.
    file->Close();
    return ok ? 0 : 1;
}

// Every file of the archive into DIR under its name (lower case, as stored).
int Extract(int argc, char** argv) {
    if (argc != 4) return Usage();
    std::string name;
    if (const int status = LoadArchive("extract", argv[2], name)) return status;
    const CPAKFile* pak = CPAKFileMgr::poGetPAKFile(name.c_str());
    // Without an archive object the count is 0, so the loop never touches the null pointer.
    const int count = pak ? pak->iGetFileCount() : 0;
    for (int i = 0; i < count; ++i) {
        std::string error;
        const std::string file = pak->szGetFileName(i);
        const unsigned char* bytes = pak->pGetFile(i);
        // A name that climbs out of DIR is refused rather than written elsewhere.
        if (file.empty() || file[0] == '/' || fs::path(file).lexically_normal().string().rfind("..", 0) == 0) {
            std::fprintf(stderr, "fctool pak extract: %s: the name \"%s\" leads out of %s\n", argv[2], file.c_str(),
                         argv[3]);
            return 1;
        }
        // Opened for each file, so the copied bytes and the path are both made and released inside
        // it.
        HostAllocScope host;
        if (!WriteBytesFile(std::string(argv[3]) + "/" + file,
                            std::vector<uint8_t>(bytes, bytes + pak->uiGetFileSize(i)), error)) {
            std::fprintf(stderr, "fctool pak extract: %s\n", error.c_str());
            return 1;
        }
    }
    std::printf("%s: %d files\n", argv[3], count);
    return 0;
}

int RunPak(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string sub = argv[1];
    if (sub == "create") return Create(argc, argv);
    if (sub == "list") return List(argc, argv);
    if (sub == "cat") return Cat(argc, argv);
    if (sub == "extract") return Extract(argc, argv);
    return Usage();
}

}  // namespace

// This help text is separate from kUsage, which is printed on wrong usage, so a changed option has
// to be edited in both.
FCTOOL_COMMAND(pak, "pak",
               "create OUT.pak DIR [--scramble] [--align N] [--version M.m]\n"
               "                           pack a folder into an archive (version 1.0 at 4096 bytes unless told)\n"
               "  pak list FILE.pak        list an archive's files with their sizes\n"
               "  pak cat FILE.pak NAME    write one file of an archive to stdout\n"
               "  pak extract FILE.pak DIR write every file of an archive into DIR",
               RunPak);

}  // namespace cmd_pak

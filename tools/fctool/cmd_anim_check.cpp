// fctool anim check: loads animation files through the game's importer and says how each load
// ended, one line a file: PATH KIND RESULT [maxtime T]. With --disc, every ".xac", ".xsm" and
// ".xpm" of a disc folder, loose or inside its archives (PATH then ARCHIVE:NAME), read through
// the game's archive manager. The library's messages go to stderr with --trace. Exit status 0
// only when every load is complete.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/mfile.h"
#include "foundation/pakfile.h"
#include "animation/library/pmorphmotion.h"
#include "animation/library/skeletalmotion.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/alloc_scope.h"
#include "tools/fctool/anim_command.h"
#include "tools/lib/anim/anim_load.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/tool_files.h"

namespace fs = std::filesystem;

namespace cmd_anim_check {

namespace {

int Usage() {
    std::fprintf(stderr, "usage: fctool anim check FILE...|--disc DIR [--trace]\n");
    return 2;
}

void ToStderr(const char* line) { std::fprintf(stderr, "%s\n", line); }
void Quiet(const char*) {}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool HasExtension(const std::string& name, const char* extension) {
    const std::string lower = Lower(name);
    const size_t n = std::strlen(extension);
    return lower.size() >= n && lower.compare(lower.size() - n, n, extension) == 0;
}

bool IsAnimationFile(const std::string& name) {
    return HasExtension(name, ".xac") || HasExtension(name, ".xsm") || HasExtension(name, ".xpm");
}

// One line for one image; true when its load is complete.
bool Check(const std::string& path, const std::vector<uint8_t>& bytes) {
    animfile::EFileKind kind;
    if (!animfile::KindOfFile(bytes, path, kind)) {
        std::printf("%s unknown refused \"neither an actor, a motion nor a morph file\"\n", path.c_str());
        return false;
    }
    // The extension names the kind the game loads it as.
    if (HasExtension(path, ".xac")) kind = animfile::FILE_ACTOR;
    if (HasExtension(path, ".xsm")) kind = animfile::FILE_MOTION;
    if (HasExtension(path, ".xpm")) kind = animfile::FILE_MORPH;
    const animfile::AnimLoad load(bytes, kind);
    std::printf("%s %s %s", path.c_str(), animfile::KindName(kind), load.ResultText().c_str());
    if (load.motion) std::printf(" maxtime %g", load.motion->GetMaxTime());
    if (load.morph) std::printf(" maxtime %g", load.morph->GetMaxTime());
    std::printf("\n");
    return load.complete();
}

bool CheckLooseFile(const std::string& shown, const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadToolFile(path, bytes, error)) {
        std::printf("%s unknown refused \"cannot be read\"\n", shown.c_str());
        return false;
    }
    return Check(shown, bytes);
}

// Every animation file of an archive of the disc, read through the archive manager.
bool CheckArchive(const std::string& archive) {
    if (!CPAKFileMgr::AddPAKFile(archive.c_str())) {
        std::printf("%s archive refused \"cannot be read as an archive\"\n", archive.c_str());
        return false;
    }
    bool ok = true;
    std::vector<std::string> names;
    if (const CPAKFile* pak = CPAKFileMgr::poGetPAKFile(archive.c_str()))
        for (int i = 0; i < pak->iGetFileCount(); ++i)
            if (IsAnimationFile(pak->szGetFileName(i))) names.push_back(pak->szGetFileName(i));
    for (const std::string& name : names) {
        CMFile* file = CPAKFileMgr::poLoad(name.c_str());
        if (!file) {
            std::printf("%s:%s unknown refused \"cannot be read from the archive\"\n", archive.c_str(), name.c_str());
            ok = false;
            continue;
        }
        const uint8_t* data = static_cast<const uint8_t*>(file->pGetPointer());
        {
            // The copy and the import are the tool's own memory, not the current game block's
            // (an actor with its meshes outgrows it).
            HostAllocScope host;
            const std::vector<uint8_t> bytes(data, data + file->iSize());
            ok &= Check(archive + ":" + name, bytes);
        }
        file->Close();
    }
    CPAKFileMgr::DelPAKFile(archive.c_str());
    return ok;
}

bool CheckDisc(const std::string& dir, bool& found) {
    std::vector<std::string> files;
    {
        HostAllocScope host;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), dir, ec).generic_string());
        std::sort(files.begin(), files.end());
        std::string error;
        if (!DVDHostSetRoot(dir, error)) {
            std::fprintf(stderr, "fctool anim check: %s\n", error.c_str());
            return false;
        }
    }
    ToolInitGameMemory();
    CPAKFileMgr::m_bTryDiskFiles = false;  // archive entries only: never the loose file of that name
    bool ok = true;
    for (const std::string& file : files) {
        if (IsAnimationFile(file)) {
            found = true;
            ok &= CheckLooseFile(file, dir + "/" + file);
        } else if (HasExtension(file, ".pak")) {
            found = true;
            ok &= CheckArchive(file);
        }
    }
    return ok;
}

int RunCheck(int argc, char** argv) {
    std::vector<std::string> paths;
    const char* disc = nullptr;
    bool trace = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--trace"))
            trace = true;
        else if (!std::strcmp(argv[i], "--disc") && i + 1 < argc && !disc)
            disc = argv[++i];
        else if (argv[i][0] != '-')
            paths.push_back(argv[i]);
        else
            return Usage();
    }
    if (disc ? !paths.empty() : paths.empty()) return Usage();
    for (const std::string& path : paths)
        if (!CheckToolFileOrSay("anim check", path)) return kToolFileRefused;
    animfile::ImportScope scope(false, trace ? ToStderr : Quiet);
    if (!scope.IsStarted()) {
        std::fprintf(stderr, "fctool anim check: the animation library cannot be started\n");
        return 1;
    }
    bool ok = true;
    if (disc) {
        bool found = false;
        ok = CheckDisc(disc, found);
    } else {
        for (const std::string& path : paths) ok &= CheckLooseFile(path, path);
    }
    return ok ? 0 : 1;
}

}  // namespace

FCTOOL_ANIM_COMMAND(check, "check", "FILE...|--disc DIR [--trace]   how the game's importer loads animation files", RunCheck);

}  // namespace cmd_anim_check

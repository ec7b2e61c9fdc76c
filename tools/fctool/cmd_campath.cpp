// fctool campath: loads a camera path as the game does and prints its kind and duration, then
// for each time asked the pose the path gives there (no easing): eye, target, up vector and field
// of view. A file the game refuses prints the game's message and exits with 1.
#include <cmath>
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
#include "sdk/os/os.h"
#include "tools/fctool/command.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/tool_files.h"
#include "workout/campath.h"

namespace fs = std::filesystem;

namespace cmd_campath {

namespace {

constexpr const char* kUsage =
    "usage: fctool campath [--disc DIR] FILE.cam [--at T]...\n"
    "FILE is looked up on the disc DIR (loose files and the archives the game has loaded by then,\n"
    "data/pak0.pak and data/gamedata/gamedata.pak); without --disc the file's folder is the disc.\n"
    "Prints the kind and duration, then one line per --at time.\n";

const char* const kArchives[] = {"data/pak0.pak", "data/gamedata/gamedata.pak"};

std::string s_messages;  // what the game reported while loading

void CollectError(char* szMessage) {
    std::string s = szMessage;
    const size_t at = s.rfind("(file: ");
    s_messages += (at == std::string::npos ? s : s.substr(0, at)) + "\n";
}
void CollectTrace(const char* szText) {
    // Only warnings: the loader's other debug text is not the tool's business.
    if (!std::strncmp(szText, "WARNING: ", 9)) CollectError(const_cast<char*>(szText + 9));
}

// Rounded to the three decimals shown, without the sign of a value that rounds to zero.
double Shown(float f) { return std::round(static_cast<double>(f) * 1000.0) / 1000.0 + 0.0; }

const char* KindName(int kind) {
    switch (kind) {
        case CCamSequence::KIND_ACAM: return "ACAM";
        case CCamSequence::KIND_ACAF: return "ACAF";
        default: return "empty";
    }
}

int RunCampath(int argc, char** argv) {
    std::string disc, file;
    std::vector<float> times;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        if (!std::strcmp(argv[i], "--disc") && i + 1 < argc) {
            disc = argv[++i];
        } else if (!std::strcmp(argv[i], "--at") && i + 1 < argc) {
            const float t = std::strtof(argv[++i], &end);
            if (end == argv[i] || *end || !std::isfinite(t)) {
                std::fprintf(stderr, "fctool campath: %s is not a time\n", argv[i]);
                return 2;
            }
            times.push_back(t);
        } else if (argv[i][0] != '-' && file.empty()) {
            file = argv[i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (file.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    {
        HostAllocScope host;
        if (disc.empty()) {
            const fs::path p(file);
            if (!CheckToolFileOrSay("campath", file)) return kToolFileRefused;
            disc = p.has_parent_path() ? p.parent_path().string() : ".";
            file = p.filename().string();
        }
        std::string error;
        if (!DVDHostSetRoot(disc, error)) {
            std::fprintf(stderr, "fctool campath: %s\n", error.c_str());
            return 1;
        }
    }
    ToolInitGameMemory();
    OSHostSetGameThread(false);  // the tool's own memory stays with the host
    CPAKFileMgr::m_bTryDiskFiles = true;
    for (const char* archive : kArchives)
        if (CPAKFileMgr::bExists(archive)) CPAKFileMgr::AddPAKFile(archive);

    gErrorCallback = CollectError;
    ERR_SetDebugSink(CollectTrace);
    CCamSequence sequence;
    const bool loaded = CAnimCamera::bImportSequence(file.c_str(), &sequence, 1.0f);
    ERR_SetDebugSink(nullptr);
    if (!loaded) {
        std::fputs(s_messages.empty() ? ("cannot load " + file + "\n").c_str() : s_messages.c_str(), stderr);
        return 1;
    }

    std::printf("%s duration %.3f s\n", KindName(sequence.m_iKind), sequence.m_fDuration);
    CAnimCamera camera;
    camera.PlaySequence(&sequence, false);
    for (float t : times) {
        camera.UpdateState(t);
        const MTH_CPoint3 up = CAnimCamera::oUpVector(camera.m_fTilt);
        const MTH_CPoint3& e = camera.m_oEye;
        const MTH_CPoint3& g = camera.m_oTarget;
        std::printf("%.3f eye %.3f %.3f %.3f target %.3f %.3f %.3f up %.3f %.3f %.3f fov %.3f\n", Shown(t), Shown(e.x),
                    Shown(e.y), Shown(e.z), Shown(g.x), Shown(g.y), Shown(g.z), Shown(up.x), Shown(up.y), Shown(up.z),
                    Shown(camera.m_fFov));
    }
    return 0;
}

}  // namespace

FCTOOL_COMMAND(campath, "campath", "[--disc DIR] FILE.cam [--at T]...  camera path poses", RunCampath);

}  // namespace cmd_campath

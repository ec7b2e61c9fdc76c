// fctool sound package: sound packages loaded by the package mode's loader thread, with the
// objects and streamed entries each one brought.
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/sndpackage.h"
#include "sound/engine/data/sndproject.h"
#include "sound/engine/data/sndstrmfile.h"
#include "tools/fctool/sound_command.h"
#include "tools/lib/sound_objects.h"
#include "tools/lib/sound_objects_dump.h"
#include "tools/lib/tool_disc.h"

namespace cmd_sound_package {

namespace {

// Starts the sound data side with a project built in memory, then hands package names to the
// loader one at a time and blocks until each has answered. RunPackage and the callback Finished
// share one result slot, s_result, guarded by s_lock and signalled through s_done, so a new
// request may be queued only after the previous one has reported. After a load, the package's own
// id lists are printed, and streamed entries are looked up by id in the manager. The exit status
// is 2 for bad arguments, 1 when the disc, the start or a package fails, and 0 otherwise.
const char kUsage[] =
    "usage: fctool sound package [--disc DIR] NAME...\n"
    "  starts the sound data side in package mode (master directory data/sound/, a project of its\n"
    "  own), has the loader thread load each package NAME (NAME.pk and NAME.lpk) in turn and prints\n"
    "  per package its result, the objects loaded from each file and its streamed entries\n"
    "  (identifier, file, offset, size); engine messages are shown\n";

std::mutex s_lock;
std::condition_variable s_done;
// Negative means no answer yet, and any value from 0 up ends the wait: 0 is printed as failed, 1
// as loaded and 2 as already loaded.
int32_t s_result = -1;

// Stores the result under the lock, so the store cannot fall between the waiter's test of s_result
// and its going to sleep, which would lose the wake-up.
void Finished(void*, int32_t result) {
    std::lock_guard<std::mutex> lock(s_lock);
    s_result = result;
    s_done.notify_all();
}

void PrintIds(const std::string& file, const SND_PackageManager::IdList& ids) {
    std::printf("  %s objects:", file.c_str());
    for (uint32_t id : ids) std::printf(" 0x%08" PRIx32, id);
    std::printf("\n");
}

void PrintStreamed(SND_PackageManager& manager, const SND_PackageManager::IdList& ids) {
    for (uint32_t id : ids) {
        // An id the manager has no streaming information for is passed over without a line.
        const SND_PackageManager::StreamingInfo* info = manager.GetStreamingInfo(id);
        if (info)
            std::printf("  streamed 0x%08" PRIx32 " %s offset %" PRIu32 " size %" PRIu32 "\n", id, info->pstFile->oName.c_str(),
                        info->ulOffset, info->ulSize);
    }
}

int RunPackage(int argc, char** argv) {
    const char* disc = nullptr;
    std::vector<const char*> names;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--disc") && i + 1 < argc)
            disc = argv[++i];
        else if (argv[i][0] != '-')
            names.push_back(argv[i]);
        else {
            std::fprintf(stderr, "fctool sound package: bad argument %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (names.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    ToolGameDisc gameDisc;
    if (!sound_objects::OpenSoundDisc(gameDisc, disc, "package")) return 1;
    sound_objects::StartDataSide(false);
    SND_fn_bInitStreamAsyncSnd(1, 0.5f);
    sound_objects::Project project;
    project.keyword = "PACKAGE";
    const sound_objects::Bytes image = sound_objects::Bao(sound_objects::kProjectKind, sound_objects::ProjectBody(project));
    // If this gives zero the loop below does not run, but both shutdown calls at the end still do.
    const bool started = SND_fn_bInitDataLoadSnd(
                             SND_LoadAtomicObject(sound_objects::kProjectId, image.data(), static_cast<uint32_t>(image.size()))) != 0;
    int status = started ? 0 : 1;
    if (!started) std::printf("the package mode did not start\n");
    for (size_t i = 0; started && i < names.size(); ++i) {
        SND_PackageManager& manager = *SND_PackageManager::Instance();
        // Held from the reset until the wait releases it, so even a very quick load cannot have
        // its result overwritten by the -1. The callback must therefore come from another thread:
        // called from inside QueuePackageLoad, it would block on this lock.
        std::unique_lock<std::mutex> lock(s_lock);
        s_result = -1;
        manager.QueuePackageLoad(reinterpret_cast<void*>(i + 1), names[i], Finished);
        s_done.wait(lock, [] { return s_result >= 0; });
        const int32_t result = s_result;
        lock.unlock();
        std::fflush(stdout);
        std::printf("package %s: %s\n", names[i], result == 1 ? "loaded" : result == 2 ? "already loaded" : "failed");
        // A failed package marks the whole run as failed, yet the names after it are still loaded.
        if (result == 0) status = 1;
        SND_PackageManager::LoadedPackage* package = nullptr;
        manager.GetExistingPackageHandle(names[i], package);
        // Lists are printed for a fresh load only; result 2 gets its one line and leaves the exit
        // status alone.
        if (!package || result != 1) continue;
        PrintIds(std::string(names[i]) + ".pk", package->aIds);
        PrintIds(std::string(names[i]) + ".lpk", package->aLocalisedIds);
        PrintStreamed(manager, package->aStreamed);
        PrintStreamed(manager, package->aLocalisedStreamed);
    }
    sound_objects::EndDataSide();
    SND_fn_vDesInitStreamAsyncSnd();
    return status;
}

}  // namespace

FCTOOL_SOUND_COMMAND(package, "package", "[--disc DIR] NAME...   sound packages loaded by the package mode's loader thread", RunPackage);

}  // namespace cmd_sound_package

// fctool sound maps: the map descriptors of a disc's maps file, read as the map load mode reads
// them.
#include <cstdio>
#include <cstring>
#include <string>

#include "sdk/os/alloc_scope.h"
#include "sound/engine/data/sndmaps.h"
#include "tools/fctool/sound_command.h"
#include "tools/lib/sound_objects_dump.h"
#include "tools/lib/tool_disc.h"

namespace cmd_sound_maps {

namespace {

// Opens the disc, starts the sound data side and the map load mode on top of it, prints the
// descriptor list and then takes both down in reverse order. The list is fetched between the two
// set-up calls and their counterparts, and all its descriptors are read there.
const char kUsage[] =
    "usage: fctool sound maps [--disc DIR] [--localised]\n"
    "  reads data/sound/MAPS.SM7 (MAPS.LM7 with --localised) as the map load mode does and prints\n"
    "  `maps N`, then per descriptor `I NAME map` or `I NAME fix`; a damaged file shows the engine's\n"
    "  message (exit status 1)\n";

int RunMaps(int argc, char** argv) {
    const char* disc = nullptr;
    // Handed to the engine's list getter, where it chooses between the two maps files.
    long localised = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--disc") && i + 1 < argc) {
            disc = argv[++i];
        } else if (!std::strcmp(argv[i], "--localised")) {
            localised = 1;
        } else {
            std::fprintf(stderr, "fctool sound maps: bad argument %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    ToolGameDisc gameDisc;
    if (!sound_objects::OpenSoundDisc(gameDisc, disc, "maps")) return 1;
    sound_objects::StartDataSide(false);
    SND_fn_bInitDataLoadSnd_Map();
    const _tdstMapDescList* list = fn_pstGetMapDescList(localised);
    // Without a list nothing is printed here, but the clean-up below still runs.
    if (list) {
        std::printf("maps %u\n", list->ulCount);
        for (uint32_t i = 0; i < list->ulCount; ++i)
            std::printf("%u %s %s\n", i, list->pstDescs[i].szName(), list->pstDescs[i].ulIsMapFix() ? "fix" : "map");
    }
    SND_fn_bDesInitDataLoadSnd_Map();
    sound_objects::EndDataSide();
    // Only whether the pointer is null matters by now; the descriptors are not read again once the
    // data side has ended.
    return list ? 0 : 1;
}

}  // namespace

FCTOOL_SOUND_COMMAND(maps, "maps", "[--disc DIR] [--localised]   the map descriptors of a disc's maps file", RunMaps);

}  // namespace cmd_sound_maps

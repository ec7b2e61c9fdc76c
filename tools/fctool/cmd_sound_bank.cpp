// fctool sound bank: a disc's bank file loaded through the bank load mode's state machines, its
// events and resources, editor-id searches and the unloading.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sound/engine/data/sndbank.h"
#include "sound/engine/output/sndsubblockhw.h"
#include "tools/fctool/sound_command.h"
#include "tools/lib/sound_objects_dump.h"
#include "tools/lib/tool_disc.h"

namespace cmd_sound_bank {

namespace {

// Loads one bank by name and reports on it. The whole command line is checked before the disc is
// opened; then the data side starts, the hooks go in, the bank mode starts and the bank loads. The
// element found by name afterwards feeds the status line, the listing, the searches and the
// optional unload. Teardown runs in the reverse order of the setup.
const char kUsage[] =
    "usage: fctool sound bank [--disc DIR] NAME [--find ID]... [--unload]\n"
    "  starts the bank load mode (master directory data/sound/), loads the bank NAME (NAME.SB7)\n"
    "  through its loader and prints `status S` (3 loaded, 4 failed), then `events N` with\n"
    "  `I 0xEDITORID type T` per event, `resources N` with `I 0xID kind K` per resource and\n"
    "  `subblocks N` with `I id ID size S`; per --find (decimal or 0x hexadecimal) `ID -> INDEX` or\n"
    "  `ID -> not found`; with --unload the bank is unloaded and `status S` printed again; engine\n"
    "  messages are shown; exit status 1 when the bank did not load\n";

// Without a header the three counts are 0, so no loop runs and the arrays are not touched.
void PrintBank(const _tdstBankElement& bank) {
    const _tdstBankHeader* header = bank.pstHeader;
    const uint32_t events = header ? header->ulNbEvents : 0;
    const uint32_t resources = header ? header->ulNbResources : 0;
    const uint32_t blocks = header ? header->ulNbSubBlocks : 0;
    std::printf("events %" PRIu32 "\n", events);
    for (uint32_t i = 0; i < events; ++i)
        std::printf("%" PRIu32 " 0x%08" PRIx32 " type %" PRIu32 "\n", i, bank.pstEvents[i].GetEditorId(), bank.pstEvents[i].GetType());
    std::printf("resources %" PRIu32 "\n", resources);
    for (uint32_t i = 0; i < resources; ++i)
        std::printf("%" PRIu32 " 0x%08" PRIx32 " kind %" PRIu32 "\n", i, bank.pstResources[i].ulId, bank.pstResources[i].ulKind);
    std::printf("subblocks %" PRIu32 "\n", blocks);
    for (uint32_t i = 0; i < blocks; ++i)
        std::printf("%" PRIu32 " id %" PRIu32 " size %" PRIu32 "\n", i, bank.pstSubBlocks[i].ulId, bank.pstSubBlocks[i].ulSize);
}

int RunBank(int argc, char** argv) {
    const char* disc = nullptr;
    const char* name = nullptr;
    std::vector<const char*> finds;
    bool unload = false;
    for (int i = 1; i < argc; ++i) {
        // An option given last, without its value, fails this test and ends in the bad argument
        // branch because it starts with a dash. A second bare name ends there too.
        if (!std::strcmp(argv[i], "--disc") && i + 1 < argc) {
            disc = argv[++i];
        } else if (!std::strcmp(argv[i], "--find") && i + 1 < argc) {
            finds.push_back(argv[++i]);
        } else if (!std::strcmp(argv[i], "--unload")) {
            unload = true;
        } else if (argv[i][0] != '-' && !name) {
            name = argv[i];
        } else {
            std::fprintf(stderr, "fctool sound bank: bad argument %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (!name) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Base 0 reads 0x10 as 16, 10 as ten and 010 as octal eight. The test on *find refuses an
    // empty string, and the one on *end refuses trailing characters, as in 12z.
    for (const char* find : finds) {
        char* end = nullptr;
        std::strtoul(find, &end, 0);
        if (!*find || *end) {
            std::fprintf(stderr, "fctool sound bank: bad identifier %s\n%s", find, kUsage);
            return 2;
        }
    }
    ToolGameDisc gameDisc;
    if (!sound_objects::OpenSoundDisc(gameDisc, disc, "bank")) return 1;
    sound_objects::StartDataSide(false);
    SND_fn_vInstallSubBlockHWHooks();
    SND_fn_bInitDataLoadSnd_Bank();
    const bool loaded = fn_bLoadBank(name) != 0;
    // Looked up even after a failed load, because the element's status tells what happened; with
    // no element the line shows 0.
    _tdstBankElement* bank = fn_pstGetBank(name, 0);
    std::printf("status %" PRId32 "\n", bank ? bank->lStatus : 0);
    if (loaded) PrintBank(*bank);
    for (const char* find : finds) {
        const uint32_t id = static_cast<uint32_t>(std::strtoul(find, nullptr, 0));
        // The -1 keeps the search off the bank's header and events when nothing was loaded, and
        // prints as not found.
        const int32_t index = loaded ? fn_lEventFastSearch(id, bank->pstEvents, bank->pstHeader->ulNbEvents) : -1;
        if (index < 0)
            std::printf("%s -> not found\n", find);
        else
            std::printf("%s -> %" PRId32 "\n", find, index);
    }
    // Tests bank rather than loaded, so an element whose load failed is unloaded as well.
    if (unload && bank) {
        fn_bUnLoadBank(name);
        std::printf("status %" PRId32 "\n", bank->lStatus);
    }
    // The report leaves the buffer before teardown starts.
    std::fflush(stdout);
    SND_fn_bDesInitDataLoadSnd_Bank();
    SND_fn_vSetSubBlockHWHooks(nullptr);
    sound_objects::EndDataSide();
    // Only the load decides the status; an identifier that is not found still gives 0.
    return loaded ? 0 : 1;
}

}  // namespace

FCTOOL_SOUND_COMMAND(bank, "bank", "[--disc DIR] NAME [--find ID]... [--unload]   a bank loaded, searched and unloaded",
                     RunBank);

}  // namespace cmd_sound_bank

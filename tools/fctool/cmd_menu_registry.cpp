// fctool menu registry
//   the game's menu action table as every menu host registers it, one line a row: the row, the
//   name pages use, its CRC-32 id ("0xXXXXXXXX") and "missing" for a row whose class gives no
//   factory yet (pages naming it get the engine's do-nothing action).
#include <cstdio>

#include "menu_engine/core/id.h"
#include "menus/actionregister.h"
#include "menus/actions/actiondirections.h"
#include "menus/actions/elementactions.h"
#include "menus/actions/playerdataactions.h"
#include "tools/fctool/menu_command.h"

namespace cmd_menu_registry {

namespace {

int RunRegistry(int argc, char** argv) {
    if (argc > 1) {
        std::fprintf(stderr, "fctool menu registry: no arguments expected, not %s\n", argv[1]);
        return 2;
    }
    SorvoCorvane::InstallDirectionActions();
    SorvoCorvane::InstallPlayerDataActions();
    SorvoCorvane::InstallElementActions();
    int missing = 0;
    for (int i = 0; i < SorvoCorvane::ActionRegister::NB_ACTIONS; ++i) {
        const SorvoCorvane::ActionRegister::TRow& row = *SorvoCorvane::ActionRegister::poGetRow(i);
        missing += row.pfCreate == nullptr;
        std::printf("%3d %s 0x%08X%s\n", i, row.szName, sorvo::Id::Hash(row.szName).GetValue(),
                    row.pfCreate ? "" : " missing");
    }
    std::printf("%d actions, %d without factory\n", SorvoCorvane::ActionRegister::NB_ACTIONS, missing);
    return 0;
}

}  // namespace

FCTOOL_MENU_COMMAND(registry, "registry", "   the game's menu actions by row, name and id, those without factory marked",
                    RunRegistry);

}  // namespace cmd_menu_registry

// fctool menu: the menu engine's subcommands.
#include <cstdlib>

#include "menu_engine/core/memory.h"
#include "tools/fctool/command.h"
#include "tools/fctool/menu_command.h"

namespace {

// Built on first use, so registrars in other files can add commands during static initialisation,
// whatever order they run in.
FcToolCommandGroup& MenuCommands() {
    static FcToolCommandGroup commands("menu");
    return commands;
}

int RunMenu(int argc, char** argv) { return MenuCommands().Run(argc, argv); }

// A request for 0 bytes becomes 1, because malloc(0) may return null.
void* HeapAlloc(unsigned int size, const char*) { return std::malloc(size ? size : 1); }
void HeapFree(void* p) { std::free(p); }

}  // namespace

FcToolMenuRegistrar::FcToolMenuRegistrar(const FcToolCommand& command) { MenuCommands().Add(command); }

// Sets both hooks together, so that HeapFree gets only malloc's blocks.
void UseCHeapForMenuEngine() {
    sorvo::g_pfnSorvoAlloc = HeapAlloc;
    sorvo::g_pfnSorvoFree = HeapFree;
}

FCTOOL_COMMAND(menu, "menu", "SUBCOMMAND [ARGS]   the menu engine (fctool menu --help lists them)", RunMenu);

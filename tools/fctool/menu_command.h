// fctool menu: the menu engine's subcommands register themselves here, one source file each.
#pragma once
#include "tools/fctool/command.h"

struct FcToolMenuRegistrar {
    explicit FcToolMenuRegistrar(const FcToolCommand& command);
};

#define FCTOOL_MENU_COMMAND(ident, name, usage, fn) \
    static FcToolMenuRegistrar fctool_menu_command_##ident({name, usage, fn})

// Points the menu engine's allocation hooks at the C heap for the rest of the run.
void UseCHeapForMenuEngine();

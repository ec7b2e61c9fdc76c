// fctool menu check [--disc DIR] FILE...
//   starts the menu engine as the menu host does and loads the packages in order (named from the
//   disc; loose files count; without --disc the current folder is the disc), one line each:
//   "FILE: TEXT (CODE), unresolved U, invalid I" (with the reason and offset of a refusal), then a
//   warning line for each action class id of the package that no class is registered for.
//   Exit 1 when a package failed to load.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "menu_engine/core/enginecorvane.h"
#include "tools/fctool/menu_command.h"
#include "tools/lib/menu_engine_host.h"

namespace cmd_menu_check {

namespace {

int Usage() {
    std::fprintf(stderr, "usage: fctool menu check [--disc DIR] FILE...\n");
    return 2;
}

int RunCheck(int argc, char** argv) {
    std::string disc = ".";
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--disc") == 0) {
            if (i + 1 >= argc) return Usage();
            disc = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            std::fprintf(stderr, "fctool menu check: unknown option %s\n", argv[i]);
            return 2;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty()) return Usage();
    ToolMenuEngine host;
    std::string error;
    if (!host.Start(disc, error)) {
        std::fprintf(stderr, "fctool menu check: %s\n", error.c_str());
        return 2;
    }
    sorvo::Engine* poEngine = host.Engine();
    bool bAllLoaded = true;
    for (const char* szFile : files) {
        sorvo::FileNameStd oName;
        oName.SetIdentifier(szFile);
        sorvo::loadpackageerrors::LoadErrorId eError = sorvo::loadpackageerrors::SUCCESS;
        const bool bLoaded = poEngine->LoadPackage(&oName, eError) != nullptr;
        bAllLoaded &= bLoaded;
        std::printf("%s: %s (%d), unresolved %u, invalid %u", szFile, sorvo::loadpackageerrors::GetText(eError),
                    static_cast<int>(eError), bLoaded ? poEngine->GetLastUnresolvedCount() : 0u,
                    bLoaded ? poEngine->GetLastInvalidCount() : 0u);
        if (*poEngine->GetLastFaultReason())
            std::printf(", %s at offset %u", poEngine->GetLastFaultReason(), poEngine->GetLastFaultOffset());
        std::printf("\n");
        if (bLoaded)
            for (const sorvo::Id& roAction : poEngine->GetLastUnregisteredActions())
                std::printf("%s: warning: action class 0x%08X is not registered\n", szFile, roAction.GetValue());
    }
    return bAllLoaded ? 0 : 1;
}

}  // namespace

FCTOOL_MENU_COMMAND(check, "check", "[--disc DIR] FILE...   loads the packages in order as the menu host does", RunCheck);

}  // namespace cmd_menu_check

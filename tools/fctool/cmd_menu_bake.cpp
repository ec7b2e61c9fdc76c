// fctool menu bake [--disc DIR] PACKAGE.mgb... PAGE COLOUR.png [ALPHA.png]
//   the page as the menu host bakes it: the engine started as the host starts it, the packages
//   loaded in order (named from the disc; without --disc the current folder is the disc), the
//   page (the generic object of the name, else the area) pushed and the stack baked into the
//   host's two 640 x 480 render targets, the colour image over "data/menus/textures/bkg_menu"
//   and the alpha image, written as PNG pictures (the alpha one grey). Exit 2 with a message for
//   a package that does not load or a page none of them holds.
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/memblock.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menus/sorvomanager.h"
#include "render/display/dc_ngcgx.h"
#include "render/material/mattexunit.h"
#include "tools/fctool/menu_command.h"
#include "tools/lib/menu_engine_host.h"
#include "tools/lib/texture_tool.h"
#include "tools/lib/tool_display.h"

namespace cmd_menu_bake {

namespace {

constexpr int kTargetBlock = 26;
constexpr int kTargetBlockSize = 0x400000;
constexpr const char* kUsage = "usage: fctool menu bake [--disc DIR] PACKAGE.mgb... PAGE COLOUR.png [ALPHA.png]\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "fctool menu bake: %s\n", message.c_str());
    return 2;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The target's picture as an opaque PNG.
bool Write(GEOM_MatTexUnitManual* target, const std::string& path, std::string& error) {
    return ToolWriteTexturePng(target ? target->m_poTexture : nullptr, path, error);
}

// The page the host would push for the name: the generic object's, else the area of that name in
// the last package that has one.
sorvo::Page* FindPage(const std::vector<sorvo::Package*>& packages, const std::string& name) {
    if (sorvo::Page* page = SorvoCorvane::SorvoManager::poFindPage(name.c_str())) return page;
    for (auto it = packages.rbegin(); it != packages.rend(); ++it)
        if (sorvo::Page* page = sorvo::cast<sorvo::Page>((*it)->FindArea(sorvo::Id::Hash(name.c_str())))) {
            SorvoCorvane::SorvoManager::NamePage(page, name.c_str());
            return page;
        }
    return nullptr;
}

int RunBake(int argc, char** argv) {
    std::string disc = ".";
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--disc") {
            if (i + 1 >= argc) return Fail("a folder is missing after --disc");
            disc = argv[++i];
        } else {
            args.push_back(arg);
        }
    }
    std::string alpha;
    if (args.size() >= 4 && EndsWith(args.back(), ".png") && EndsWith(args[args.size() - 2], ".png")) {
        alpha = args.back();
        args.pop_back();
    }
    if (args.size() < 3 || !EndsWith(args.back(), ".png")) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string colour = args.back();
    const std::string pageName = args[args.size() - 2];
    const std::vector<std::string> files(args.begin(), args.end() - 2);

    ToolDisplay display;
    ToolMenuEngine engine;
    std::string error;
    if (!engine.Start(disc, error)) return Fail(error);
    std::vector<sorvo::Package*> packages;
    for (const std::string& file : files) {
        sorvo::FileNameStd name;
        name.SetIdentifier(file.c_str());
        sorvo::loadpackageerrors::LoadErrorId code = sorvo::loadpackageerrors::SUCCESS;
        sorvo::Package* package = engine.Engine()->LoadPackage(&name, code);
        if (!package) return Fail(file + " does not load: " + sorvo::loadpackageerrors::GetText(code));
        packages.push_back(package);
    }
    sorvo::Page* page = FindPage(packages, pageName);
    if (!page) return Fail("no page \"" + pageName + "\" in the loaded packages");

    SorvoCorvane::SorvoManager* host = new SorvoCorvane::SorvoManager;
    host->m_poEngine = engine.Engine();
    host->m_iMemBlock = ToolMenuEngine::kiEngineBlock;
    SorvoCorvane::SorvoManager::CreateSingleton(host);
    {
        // The targets in a block of their own: the engine's holds the packages and their fonts.
        if (!gpoMB[kTargetBlock]) {
            MEMSys_ForceSuperBlock(0);
            MemBlockInit(kTargetBlock, kTargetBlockSize, "MENU BAKE", MEM_POLICY_LIST_FF, nullptr);
            MEMSys_ForceSuperBlock(-1);
        }
        CMemBlockScope block(kTargetBlock);
        host->InitRenderTargets();
    }
    if (!host->m_poBackground) std::fprintf(stderr, "fctool menu bake: no background %s\n", host->BACKGROUND);
    host->PushPage(page, false, 0);
    host->RenderTT(E3D_Color(0.0f, 0.0f, 0.0f, 0.0f));
    const bool written = Write(host->m_poColorRTT, colour, error) && (alpha.empty() || Write(host->m_poAlphaRTT, alpha, error));
    host->m_poEngine = nullptr;  // the tool's engine goes with it
    SorvoCorvane::SorvoManager::DestroySingleton();
    if (!written) {
        std::fprintf(stderr, "fctool menu bake: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

FCTOOL_MENU_COMMAND(bake, "bake",
                    "[--disc DIR] PACKAGE.mgb... PAGE COLOUR.png [ALPHA.png]   a page baked as the menu host bakes "
                    "it, into its colour and alpha pictures",
                    RunBake);

}  // namespace cmd_menu_bake

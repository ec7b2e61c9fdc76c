// fctool menu render [--disc DIR] --load FILE.mgb... --area NAME [--at MS] --png OUT.png [--background RRGGBB]
//   starts the menu engine as the menu host does, loads the packages in order (named from the
//   disc; without --disc the current folder is the disc), sets the named area (of the last package
//   that has it) to MS milliseconds (0 by default) and draws it headless through the console
//   renderer into a picture of its package's display size over an opaque background (black by
//   default). Exit 2 with a message for a package that does not load or an unknown area.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/render.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/package.h"
#include "render/display/dc_ngcgx.h"
#include "sdk/host/png.h"
#include "tools/fctool/menu_command.h"
#include "tools/lib/menu_engine_host.h"
#include "tools/lib/tool_display.h"

namespace cmd_menu_render {

namespace {

constexpr const char* kUsage =
    "usage: fctool menu render [--disc DIR] --load FILE.mgb... --area NAME [--at MS] --png OUT.png "
    "[--background RRGGBB]\n";

struct RenderArgs {
    std::string disc = ".";
    std::vector<std::string> packages;
    std::string area, png;
    unsigned long at = 0;
    unsigned long background = 0;
};

bool Fail(const char* message, const std::string& what) {
    std::fprintf(stderr, "fctool menu render: %s%s\n", message, what.c_str());
    return false;
}

// False after a message for an unknown option, a missing value or a bad number.
bool ParseRender(int argc, char** argv, RenderArgs& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return Fail("a value is missing after ", option);
        const std::string value = argv[++i];
        char* end = nullptr;
        if (option == "--disc") {
            args.disc = value;
        } else if (option == "--load") {
            args.packages.push_back(value);
        } else if (option == "--area") {
            args.area = value;
        } else if (option == "--png") {
            args.png = value;
        } else if (option == "--at") {
            args.at = std::strtoul(value.c_str(), &end, 10);
            if (value.empty() || *end || value[0] == '-') return Fail("--at needs milliseconds, not ", value);
        } else if (option == "--background") {
            args.background = std::strtoul(value.c_str(), &end, 16);
            if (value.size() != 6 || *end) return Fail("--background needs RRGGBB, not ", value);
        } else {
            return Fail("unknown option ", option);
        }
    }
    if (args.packages.empty() || args.area.empty() || args.png.empty()) {
        std::fputs(kUsage, stderr);
        return false;
    }
    return true;
}

// The packages in order; null after a message when one does not load.
bool LoadAll(sorvo::Engine& engine, const std::vector<std::string>& files, std::vector<sorvo::Package*>& loaded) {
    for (const std::string& file : files) {
        sorvo::FileNameStd name;
        name.SetIdentifier(file.c_str());
        sorvo::loadpackageerrors::LoadErrorId error = sorvo::loadpackageerrors::SUCCESS;
        sorvo::Package* package = engine.LoadPackage(&name, error);
        if (!package) {
            std::string reason = std::string(sorvo::loadpackageerrors::GetText(error)) + " (" +
                                 std::to_string(static_cast<int>(error)) + ")";
            if (*engine.GetLastFaultReason())
                reason += std::string(", ") + engine.GetLastFaultReason() + " at offset " +
                          std::to_string(engine.GetLastFaultOffset());
            return Fail("", file + " does not load: " + reason);
        }
        loaded.push_back(package);
    }
    return true;
}

// The area of the name in the last package that has it; null when none has.
sorvo::Area* FindArea(const std::vector<sorvo::Package*>& packages, const std::string& name) {
    for (auto it = packages.rbegin(); it != packages.rend(); ++it)
        if (sorvo::Area* area = (*it)->FindArea(sorvo::Id::Hash(name.c_str()))) return area;
    return nullptr;
}

int RunRender(int argc, char** argv) {
    RenderArgs args;
    if (!ParseRender(argc, argv, args)) return 2;
    ToolDisplay display;
    ToolMenuEngine host;
    std::string error;
    if (!host.Start(args.disc, error)) {
        std::fprintf(stderr, "fctool menu render: %s\n", error.c_str());
        return 2;
    }
    std::vector<sorvo::Package*> packages;
    if (!LoadAll(*host.Engine(), args.packages, packages)) return 2;
    sorvo::Area* area = FindArea(packages, args.area);
    if (!area) {
        std::fprintf(stderr, "fctool menu render: no area \"%s\" in the loaded packages\n", args.area.c_str());
        return 2;
    }
    const sorvo::DisplayConfiguration* configuration = sorvo::cast<sorvo::DisplayConfiguration>(area->GetParent());
    const int width = configuration ? configuration->GetDisplayWidth() : 640;
    const int height = configuration ? configuration->GetDisplayHeight() : 480;
    if (width <= 0 || height <= 0 || width > 640 || height > 528) {
        std::fprintf(stderr, "fctool menu render: a display of %d x %d does not fit the frame buffer (640 x 528)\n", width,
                     height);
        return 2;
    }
    sorvo::DisplayStack* stack = sorvo::DisplayStack::S();
    stack->SetDisplaySize(static_cast<short>(width), static_cast<short>(height));
    if (configuration) stack->SetDisplayOffset(configuration->GetDisplayOffsetX(), configuration->GetDisplayOffsetY());
    area->SetTime(static_cast<unsigned int>(args.at), false, true);

    display.poDC()->Viewport(0, 0, width, height);
    display.poDC()->Scissor(0, 0, width, height);
    ToolDisplay::Clear(static_cast<uint8_t>(args.background >> 16), static_cast<uint8_t>(args.background >> 8),
                       static_cast<uint8_t>(args.background));
    sorvo::Render* render = sorvo::Render::S();
    render->BeginRendering(true);
    stack->ClearMasks();
    stack->ClearLastBlendingMode();
    stack->ClearLastAddressingMode();
    render->BeginPageRendering();
    area->Draw();
    render->EndPageRendering();
    render->EndRendering();
    const std::vector<uint8_t> rgba = ToolDisplay::ReadFrame(width, height);
    if (!HostWritePng(args.png, rgba.data(), width, height, error)) {
        std::fprintf(stderr, "fctool menu render: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

FCTOOL_MENU_COMMAND(render, "render",
                    "[--disc DIR] --load FILE.mgb... --area NAME [--at MS] --png OUT.png [--background RRGGBB]   an "
                    "area drawn headless at a time into a picture of its package's display",
                    RunRender);

}  // namespace cmd_menu_render

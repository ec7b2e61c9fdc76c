// fctool menu dump [--disc DIR] [--load EARLIER.mgb]... FILE.mgb
//   starts the menu engine as the menu host does, loads the earlier packages then FILE (named from
//   the disc; without --disc the current folder is the disc) and prints FILE as loaded: the
//   package (id, display, counts, unresolved and invalid links), each area (kind, name, rate,
//   static box) with its elements (element class, widget kind, flags, keyframes, state class),
//   their area links (the area shown, "unresolved" for a target never found, "none" for an empty
//   or cleared link) and the action callers' actions (name,
//   parameter count) and event lists. Names come from the package's name file (FILE.names), else
//   0xXXXXXXXX. Exit 1 when a package does not load.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/widgets/widget.h"
#include "tools/fctool/menu_command.h"
#include "tools/lib/menu_engine_host.h"

namespace cmd_menu_dump {

namespace {

int Usage() {
    std::fprintf(stderr, "usage: fctool menu dump [--disc DIR] [--load EARLIER.mgb]... FILE.mgb\n");
    return 2;
}

// Turns ids into readable text for the dump. The table is filled once by Read and then only looked
// up, so the dump functions take it by const reference.
class Namer {
public:
    // Each line is a hexadecimal id, a space and the name, split at the first space: "0000002A
    // main menu" maps 0x2A to "main menu". Lines without a space are skipped, and the last of two
    // lines with the same id wins. A file that cannot be opened gives no lines, so the table stays
    // empty and ids print as numbers.
    void Read(const std::string& path) {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            const size_t space = line.find(' ');
            if (space == std::string::npos) continue;
            m_names[static_cast<uint32_t>(std::strtoul(line.substr(0, space).c_str(), nullptr, 16))] = line.substr(space + 1);
        }
    }
    // Known names come out in quotes, which tells them from the bare 0x form of an unknown id.
    std::string operator()(sorvo::Id id) const {
        const auto it = m_names.find(id.GetValue());
        if (it != m_names.end()) return "\"" + it->second + "\"";
        // "0x" and eight digits take 10 characters and the terminator one more, so 16 is enough.
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", id.GetValue());
        return text;
    }

private:
    std::map<uint32_t, std::string> m_names;
};

// Serves areas, elements and keyframes alike, as all three are passed as action callers. One
// without an executer prints nothing.
void DumpCaller(const sorvo::ActionCaller& caller, const Namer& name, const char* indent) {
    const sorvo::ActionExecuter* executer = caller.GetActionExecuter();
    if (!executer) return;
    for (unsigned int i = 0; i < executer->GetNbActions(); ++i) {
        const sorvo::Action* action = executer->GetAction(i);
        std::printf("%saction %u %s, %u parameters\n", indent, i, name(action->GetId()).c_str(), action->GetDataNb());
    }
    // Null when the executer is not of the event kind. The loop below tests it first, so such an
    // executer lists its actions and no events.
    const sorvo::ActionExecuterEvent* events = sorvo::cast<sorvo::ActionExecuterEvent>(executer);
    for (unsigned int e = 0; events && e < events->GetNbEvents(); ++e) {
        // Events without actions are left out, so the event numbers printed may have gaps.
        if (events->GetNbActionsForEvent(e) == 0) continue;
        std::printf("%sevent %u:", indent, e);
        // The position in the event's list comes first and the event second. The numbers printed
        // are action indices, to be matched with the action lines above.
        for (unsigned int k = 0; k < events->GetNbActionsForEvent(e); ++k) std::printf(" %d", events->GetActionIndexForEvent(k, e));
        std::printf("\n");
    }
}

// The unresolved and invalid counts come from the engine and describe its last load, so this must
// be called before another package is loaded.
void DumpPackage(const sorvo::Package& package, const sorvo::Engine& engine, const Namer& name) {
    // May be null, in which case the line reads "no strings" instead of a count.
    const sorvo::StringTable* table = package.GetStringTable();
    std::printf("package %s, display %d x %d at %d %d, %d areas, %d materials, %d fonts, %d font families, %s strings, "
                "unresolved %u, invalid %u\n",
                name(package.GetId()).c_str(), package.GetDisplayWidth(), package.GetDisplayHeight(),
                package.GetDisplayOffsetX(), package.GetDisplayOffsetY(), package.GetNbArea(), package.GetNbMaterial(),
                package.GetNbFont(), package.GetNbFontFamilies(),
                table ? std::to_string(table->GetNbStringResource()).c_str() : "no", engine.GetLastUnresolvedCount(),
                engine.GetLastInvalidCount());
    for (int a = 0; a < package.GetNbArea(); ++a) {
        const sorvo::Area* area = package.GetArea(a);
        // Printed as left, right, top, bottom, not as two corner points.
        const sorvo::Rect2D<short>& box = area->GetStaticBox();
        std::printf("area %s %s, rate %d, box %d %d %d %d\n", area->GetType()->GetName(), name(area->GetId()).c_str(),
                    area->GetFrameRate(), box.left, box.right, box.top, box.bottom);
        DumpCaller(*area, name, "  ");
        for (int e = 0; e < area->GetNbElement(); ++e) {
            const sorvo::Element* element = area->GetElement(e);
            const sorvo::Widget* widget = element->GetWidget();
            // An element may have no widget, and a widget no current state. Either gap prints as
            // "-", so the line keeps its fields.
            const sorvo::State* state = widget ? widget->GetCurrentState() : nullptr;
            std::printf("  element %s %s %s, %s%s, %d keyframes, %s\n", element->GetType()->GetName(),
                        widget ? widget->GetType()->GetName() : "-", name(element->GetId()).c_str(),
                        element->IsVisible() ? "visible" : "hidden", element->IsDuplicatable() ? ", duplicatable" : "",
                        element->GetNbKeyframe(), state ? state->GetType()->GetName() : "-");
            DumpCaller(*element, name, "    ");
            // The widget test sits in the loop condition, so an element without a widget has no
            // link lines.
            for (int l = 0; widget && l < widget->GetAreaLinkNb(); ++l) {
                const sorvo::AreaLink* link = widget->GetAreaLink(l);
                if (link->GetArea())
                    std::printf("    link %d: area %s of %s\n", l, name(link->GetArea()->GetId()).c_str(),
                                link->GetPackage() ? name(link->GetPackage()->GetId()).c_str() : "-");
                else
                    std::printf("    link %d: %s\n", l, link->IsUnresolved() ? "unresolved" : "none");
            }
            // Keyframe actions have the same indent as the element's own and follow its links.
            // Only their place tells them apart.
            for (int k = 0; k < element->GetNbKeyframe(); ++k) DumpCaller(*element->GetKeyframe(k), name, "    ");
        }
    }
}

int RunDump(int argc, char** argv) {
    std::string disc = ".";
    std::vector<const char*> earlier;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--disc") == 0 || std::strcmp(argv[i], "--load") == 0) {
            if (i + 1 >= argc) return Usage();
            // Only "--disc" and "--load" get this far, so the third character is enough to tell
            // them apart. Another option added to the test above would need a full comparison
            // here.
            if (argv[i][2] == 'd')
                disc = argv[++i];
            else
                earlier.push_back(argv[++i]);
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            std::fprintf(stderr, "fctool menu dump: unknown option %s\n", argv[i]);
            return 2;
        } else if (file) {
            // A second bare name is refused: earlier packages have to be given with their own
            // option.
            return Usage();
        } else {
            file = argv[i];
        }
    }
    if (!file) return Usage();
    // Must outlive the dump, since the engine used below is obtained from it.
    ToolMenuEngine host;
    std::string error;
    if (!host.Start(disc, error)) {
        std::fprintf(stderr, "fctool menu dump: %s\n", error.c_str());
        return 2;
    }
    sorvo::Engine* engine = host.Engine();
    // FILE goes to the end of the list: with a.mgb and b.mgb to load first and c.mgb as FILE, the
    // order is a, b, c. After the loop both package and the engine's last load figures are
    // therefore those of FILE.
    earlier.push_back(file);
    sorvo::Package* package = nullptr;
    for (const char* name : earlier) {
        sorvo::FileNameStd fileName;
        fileName.SetIdentifier(name);
        sorvo::loadpackageerrors::LoadErrorId code = sorvo::loadpackageerrors::SUCCESS;
        package = engine->LoadPackage(&fileName, code);
        // Any package that fails ends the run, an earlier one as much as FILE, and nothing is
        // dumped.
        if (!package) {
            // The engine's fault reason may be empty. The comma is printed only when there is one.
            std::fprintf(stderr, "fctool menu dump: %s: %s (%d)%s%s\n", name, sorvo::loadpackageerrors::GetText(code),
                         static_cast<int>(code), *engine->GetLastFaultReason() ? ", " : "", engine->GetLastFaultReason());
            return 1;
        }
    }
    Namer namer;
    // For disc "d" and file "menus/a.mgb" this reads "d/menus/a.mgb.names". Name files of the
    // earlier packages are not read, so an id named only there prints as a number.
    namer.Read(disc + "/" + file + ".names");
    DumpPackage(*package, *engine, namer);
    return 0;
}

}  // namespace

FCTOOL_MENU_COMMAND(dump, "dump", "[--disc DIR] [--load EARLIER.mgb]... FILE.mgb   prints the package as loaded", RunDump);

}  // namespace cmd_menu_dump

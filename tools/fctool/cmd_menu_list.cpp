// fctool menu list [--disc DIR] PACKAGE.mgb...
//   loads the packages in order into an engine that knows the game's menu actions (as every menu
//   host does) and lists what the game and its actions reach by name, package by package:
//     generic NAME PAGE                                    each generic object and its target
//     element PAGE NAME KIND LEFT TOP RIGHT BOTTOM         each element of each page (its widget's
//                                                          box as drawn without transformation)
//     string TABLEID RESID TEXT                            each string of the string table
//     action CALLER NAME KEY...                            each bound action with its keys
//     unregistered NAME                                    action classes no table holds
//   Names come from the name files beside the packages (PACKAGE.mgb.names) and the action table,
//   else 0xXXXXXXXX. A package that does not load is named and exits 2.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/genericobject.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/widgets/widget.h"
#include "menus/actionregister.h"
#include "menus/actions/actiondirections.h"
#include "tools/fctool/menu_command.h"
#include "tools/lib/menu_engine_host.h"

namespace cmd_menu_list {

namespace {

std::map<unsigned int, std::string> g_names;

void ReadNames(const std::string& path) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const size_t space = line.find(' ');
        if (space != std::string::npos)
            g_names[static_cast<unsigned int>(std::strtoul(line.substr(0, space).c_str(), nullptr, 16))] = line.substr(space + 1);
    }
}

std::string Name(sorvo::Id id) {
    const auto it = g_names.find(id.GetValue());
    if (it != g_names.end()) return it->second;
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", id.GetValue());
    return text;
}

std::string Utf8(const sorvo::BasicString<unsigned short>& text) {
    std::string out;
    for (unsigned short c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void ListActions(const sorvo::ActionCaller& caller) {
    const sorvo::ActionExecuter* executer = caller.GetActionExecuter();
    for (unsigned int i = 0; executer && i < executer->GetNbActions(); ++i) {
        const sorvo::Action* action = executer->GetAction(i);
        std::printf("action %s %s", Name(caller.GetId()).c_str(), Name(action->GetId()).c_str());
        for (unsigned int k = 0; k < action->GetDataNb(); ++k)
            std::printf(" %s", Name(action->GetUserDataItem(k)->GetName()).c_str());
        std::printf("\n");
    }
}

void ListPackage(const sorvo::Package& package) {
    if (const sorvo::GenericObjectTable* table = package.GetGenericObjectTable())
        for (unsigned int i = 0; i < table->GetNbGenericObjects(); ++i) {
            const sorvo::GenericObject* object = table->GetGenericObject(i);
            const sorvo::EngineObject* target = object->GetLink().GetLastObject();
            const sorvo::NamedObject* named = sorvo::cast<sorvo::NamedObject>(target);
            std::printf("generic %s %s\n", Name(object->GetId()).c_str(), named ? Name(named->GetId()).c_str() : "-");
        }
    for (int a = 0; a < package.GetNbArea(); ++a) {
        const sorvo::Area* area = package.GetArea(a);
        ListActions(*area);
        const bool page = sorvo::cast<sorvo::Page>(area) != nullptr;
        for (int e = 0; e < area->GetNbElement(); ++e) {
            const sorvo::Element* element = area->GetElement(e);
            const sorvo::Widget* widget = element->GetWidget();
            if (page) {
                sorvo::Rect2D<short> box;
                if (widget) widget->GetUntransformedBoundingBox(box);
                std::printf("element %s %s %s %d %d %d %d\n", Name(area->GetId()).c_str(), Name(element->GetId()).c_str(),
                            widget ? widget->GetType()->GetName() : "-", box.left, box.top, box.right, box.bottom);
            }
            ListActions(*element);
        }
    }
    if (const sorvo::StringTable* table = package.GetStringTable())
        for (int i = 0; i < table->GetNbStringResource(); ++i) {
            const sorvo::StringResource* resource = table->GetStringResource(i);
            std::printf("string %s %s %s\n", Name(table->GetId()).c_str(), Name(resource->GetId()).c_str(),
                        Utf8(resource->GetString()).c_str());
        }
}

int RunList(int argc, char** argv) {
    std::string disc = ".";
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--disc" && i + 1 < argc)
            disc = argv[++i];
        else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "fctool menu list: unknown option %s\n", arg.c_str());
            return 2;
        } else
            files.push_back(arg);
    }
    if (files.empty()) {
        std::fputs("usage: fctool menu list [--disc DIR] PACKAGE.mgb...\n", stderr);
        return 2;
    }
    ToolMenuEngine engine;
    std::string error;
    if (!engine.Start(disc, error)) {
        std::fprintf(stderr, "fctool menu list: %s\n", error.c_str());
        return 2;
    }
    // The rows' factories as the game has them; which lack one is fctool menu registry's to say.
    SorvoCorvane::InstallDirectionActions();
    ERR_SetNoticeSink([](const char*) {});
    SorvoCorvane::ActionRegister::RegisterCustomActions(sorvo::ActionServer::S());
    ERR_SetNoticeSink(nullptr);
    for (int i = 0; i < SorvoCorvane::ActionRegister::NB_ACTIONS; ++i) {
        const char* name = SorvoCorvane::ActionRegister::poGetRow(i)->szName;
        g_names[sorvo::Id::Hash(name).GetValue()] = name;
    }
    for (const std::string& file : files) {
        ReadNames(disc + "/" + file + ".names");
        sorvo::FileNameStd name;
        name.SetIdentifier(file.c_str());
        sorvo::loadpackageerrors::LoadErrorId code = sorvo::loadpackageerrors::SUCCESS;
        sorvo::Package* package = engine.Engine()->LoadPackage(&name, code);
        if (!package) {
            std::fprintf(stderr, "fctool menu list: %s does not load: %s\n", file.c_str(),
                         sorvo::loadpackageerrors::GetText(code));
            return 2;
        }
        ListPackage(*package);
        for (const sorvo::Id& id : engine.Engine()->GetLastUnregisteredActions())
            std::printf("unregistered %s\n", Name(id).c_str());
    }
    return 0;
}

}  // namespace

FCTOOL_MENU_COMMAND(list, "list",
                    "[--disc DIR] PACKAGE.mgb...   generic objects, page elements, strings, bound actions and "
                    "action classes no table holds",
                    RunList);

}  // namespace cmd_menu_list

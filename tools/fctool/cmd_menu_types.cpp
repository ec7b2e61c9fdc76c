// fctool menu types: the menu engine's type registry, one line per slot, fields separated by
// tabs: slot, class name, Id of the name, depth, child count, template flag, base names
// (comma-separated). The lines of the value types end with two more fields: the size of the
// type's enumeration (0 when it is none) and its invalid value.
// With --actions the type lines are followed by the action server's entries once the engine's
// own actions are registered, in registration order ("action NAME 0xID"), then one line per
// action executer kind ("executer NAME N events").
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "menu_engine/core/objecttype.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/actionexecuter.h"
#include "tools/fctool/menu_command.h"
#include "tools/fctool/menu_values.h"

namespace cmd_menu_types {

namespace {

// The names of the actions the engine registers itself (the server keeps only their Ids).
const char* const kStandardActionNames[] = {"Stop", "Continue", "PushPage", "PopPage", "GotoFrameIndex", "GotoKeyframe"};

void PrintActions() {
    sorvo::ActionServer::CreateSingleton(new sorvo::ActionServer);
    sorvo::ActionServer& server = *sorvo::ActionServer::S();
    server.RegisterStandardActions();
    for (unsigned int i = 0; i < server.GetNbEntries(); ++i) {
        const sorvo::Id id = server.GetEntry(i)->m_oId;
        const char* name = "?";
        for (const char* candidate : kStandardActionNames)
            if (sorvo::Id::Hash(candidate) == id) name = candidate;
        std::printf("action %s 0x%08X\n", name, id.GetValue());
    }
    sorvo::ActionServer::DeleteSingleton();
    sorvo::ActionExecuterEvent* const executers[] = {
        new sorvo::ActionExecuterEvent,      new sorvo::ActionExecuterInputable, new sorvo::ActionExecuterFocusable,
        new sorvo::ActionExecuterPage,       new sorvo::ActionExecuterEditbox,   new sorvo::ActionExecuterListbox,
        new sorvo::ActionExecuterPageInstance, new sorvo::ActionExecuterSlider,
    };
    for (sorvo::ActionExecuterEvent* executer : executers) {
        std::printf("executer %s %u events\n", executer->GetType()->GetName(), executer->GetNbEvents());
        delete executer;
    }
}

int RunTypes(int argc, char** argv) {
    const bool actions = argc == 2 && std::strcmp(argv[1], "--actions") == 0;
    if (argc != 1 && !actions) {
        std::fprintf(stderr, "usage: fctool menu types [--actions]\n");
        return 2;
    }
    UseCHeapForMenuEngine();
    sorvo::objecttypemanager::Initialize();
    const std::map<const sorvo::BaseObject::ObjectTypeInfo*, std::string> invalidValues = MenuInvalidValueTexts();
    const unsigned int count = sorvo::objecttypemanager::GetCount();
    for (unsigned int slot = 0; slot < count; ++slot) {
        const sorvo::BaseObject::ObjectTypeInfo* type =
            sorvo::objecttypemanager::GetType(static_cast<unsigned char>(slot));
        if (!type) continue;
        std::printf("%u\t%s\t0x%08X\t%u\t%u\t%d\t", slot, type->GetName(), sorvo::Id::Hash(type->GetName()).GetValue(),
                    type->GetDepth(), type->GetChildCount(), type->IsTemplate() ? 1 : 0);
        for (unsigned char i = 0; i < type->GetParentCount(); ++i) {
            const sorvo::BaseObject::ObjectTypeInfo* parent = type->GetParent(i);
            std::printf("%s%s", i ? "," : "", parent ? parent->GetName() : "?");
        }
        const auto value = invalidValues.find(type);
        if (value != invalidValues.end()) {
            const auto* valueType = static_cast<const sorvo::AnonymousType::ObjectTypeInfo*>(type);
            std::printf("\t%zu\t%s", valueType->GetEnumeratedTypeEntries().size(), value->second.c_str());
        }
        std::printf("\n");
    }
    if (actions) PrintActions();
    sorvo::objecttypemanager::UnInitialize();
    return 0;
}

}  // namespace

FCTOOL_MENU_COMMAND(types, "types",
                    "[--actions]   the type registry: slot, name, Id, depth, children, template, bases; value "
                    "types add their enumeration size and invalid value; --actions adds the action server's "
                    "entries and the event count of each action executer kind",
                    RunTypes);

}  // namespace cmd_menu_types

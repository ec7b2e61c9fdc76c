// fctool menu props: the menu engine's generic property table, one line per id, fields separated
// by tabs: id, id text, display name, value type (its record's name), flag (0 or 1), and the
// default parameter of an address built without one: "none" for a void value, else the value's
// type and the value.
#include <cstdio>
#include <string>

#include "menu_engine/core/genericproperty.h"
#include "tools/fctool/menu_command.h"
#include "tools/fctool/menu_values.h"

namespace cmd_menu_props {

namespace {

std::string DefaultParameter(unsigned int id) {
    const sorvo::RefPtr<sorvo::AnonymousType> parameter = sorvo::genericproperty::FillDefaultParameter(id, sorvo::VoidType);
    if (!parameter.IsValid()) return "?";
    if (parameter->Cast(sorvo::SpecificType<void>::GetTypeStatic())) return "none";
    return std::string(parameter->GetType()->GetName()) + " " + MenuValueText(*parameter);
}

int RunProps(int argc, char** argv) {
    (void)argv;
    if (argc != 1) {
        std::fprintf(stderr, "usage: fctool menu props\n");
        return 2;
    }
    UseCHeapForMenuEngine();
    if (!sorvo::genericproperty::Initialize()) {
        std::fprintf(stderr, "fctool menu props: no memory for the property table\n");
        return 1;
    }
    for (unsigned int id = 0; id < sorvo::genericproperty::COUNT; ++id) {
        const sorvo::PropertySignature& row = sorvo::genericproperty::GetProperty(id);
        std::printf("%u\t%s\t%s\t%s\t%d\t%s\n", static_cast<unsigned int>(row.GetId()), row.GetIdText(),
                    row.GetDisplayName(), row.GetValueType()->GetName(), row.GetFlag() ? 1 : 0,
                    DefaultParameter(id).c_str());
    }
    sorvo::genericproperty::UnInitialize();
    return 0;
}

}  // namespace

FCTOOL_MENU_COMMAND(props, "props",
                    "   the generic property table: id, id text, display name, value type, flag, default parameter",
                    RunProps);

}  // namespace cmd_menu_props

// fctool menu types: the menu engine's type registry, one line per slot, fields separated by
// tabs: slot, class name, Id of the name, depth, child count, template flag, base names
// (comma-separated). The lines of the value types end with two more fields: the size of the
// type's enumeration (0 when it is none) and its invalid value.
#include <cstdio>
#include <map>
#include <string>

#include "menu_engine/core/objecttype.h"
#include "tools/fctool/menu_command.h"
#include "tools/fctool/menu_values.h"

namespace {

int RunTypes(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: fctool menu types\n");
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
    sorvo::objecttypemanager::UnInitialize();
    return 0;
}

}  // namespace

FCTOOL_MENU_COMMAND(types, "types",
                    "   the type registry: slot, name, Id, depth, children, template, bases; value types add their "
                    "enumeration size and invalid value",
                    RunTypes);

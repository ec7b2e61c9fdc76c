// fctool menu types: the menu engine's type registry, one line per slot, fields separated by
// tabs: slot, class name, Id of the name, depth, child count, template flag, base names
// (comma-separated).
#include <cstdio>

#include "menu_engine/core/objecttype.h"
#include "tools/fctool/menu_command.h"

namespace {

int RunTypes(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: fctool menu types\n");
        return 2;
    }
    UseCHeapForMenuEngine();
    sorvo::objecttypemanager::Initialize();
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
        std::printf("\n");
    }
    sorvo::objecttypemanager::UnInitialize();
    return 0;
}

}  // namespace

FCTOOL_MENU_COMMAND(types, "types", "   the type registry: slot, name, Id, depth, children, template, bases", RunTypes);

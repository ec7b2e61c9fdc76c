// fctool menu types: the menu engine's type registry, one line per slot, fields separated by
// tabs: slot, class name, Id of the name, depth, child count, template flag, base names
// (comma-separated). The lines of the value types end with two more fields: the size of the
// type's enumeration (0 when it is none) and its invalid value.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>

#include "menu_engine/core/objecttype.h"
#include "menu_engine/core/specifictype.h"
#include "menu_engine/core/stringutil.h"
#include "tools/fctool/menu_command.h"

namespace {

std::string Text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Text(const char* format, ...) {
    char buffer[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Invalid values as text: numbers in decimal, floats as numbers (NaNs by their bits), packed
// values and pointers in hexadecimal, strings quoted, compound values in parentheses.
std::string Format(bool b) { return b ? "true" : "false"; }
std::string Format(int i) { return Text("%d", i); }
std::string Format(short s) { return Text("%d", s); }
std::string Format(unsigned short us) { return Text("%u", us); }
std::string Format(float f) {
    if (f == f) return Text("%g", static_cast<double>(f));
    unsigned int bits;
    std::memcpy(&bits, &f, sizeof bits);
    return Text("nan:0x%08X", bits);
}
std::string Format(sorvo::Id id) { return Text("0x%08X", id.GetValue()); }
std::string Format(const sorvo::BasicString<char>& s) { return "\"" + std::string(s.c_str()) + "\""; }
std::string Format(const sorvo::BasicString<unsigned short>& s) { return Format(sorvo::StringUtil::ToAnsi(s)); }
std::string Format(sorvo::ScreenColor color) { return Text("0x%08X", color.GetValue()); }
template <class T>
std::string Format(const sorvo::Vector2D<T>& v) {
    return "(" + Format(v.x) + ", " + Format(v.y) + ")";
}
std::string Format(const sorvo::Rect2D<short>& r) {
    return "(" + Format(r.left) + ", " + Format(r.right) + ", " + Format(r.top) + ", " + Format(r.bottom) + ")";
}
std::string Format(const sorvo::Region& r) {
    return "(" + Format(r.fOffsetX) + ", " + Format(r.fOffsetY) + ", " + Format(r.fTilingX) + ", " + Format(r.fTilingY) +
           ")";
}
std::string Format(const void* p) { return p ? Text("0x%" PRIXPTR, reinterpret_cast<uintptr_t>(p)) : "null"; }
std::string Format(const sorvo::DataPtr<sorvo::EngineObject>& p) { return Format(static_cast<const void*>(p.Get())); }
std::string Format(sorvo::ControllerDirectionKey key) { return Text("%u", key.GetKey()); }
std::string Format(sorvo::InputType controller) { return Text("%u", static_cast<unsigned int>(controller)); }
template <class E, class = std::enable_if_t<std::is_enum<E>::value>>
std::string Format(E value) {
    return Text("%d", static_cast<int>(value));
}

// The extra fields of each value type's line, by its record.
std::map<const sorvo::BaseObject::ObjectTypeInfo*, std::string> InvalidValues() {
    using namespace sorvo;  // the list names the types as seen from the engine's namespace
    std::map<const BaseObject::ObjectTypeInfo*, std::string> values;
    values[SpecificType<void>::Type] = "-";
#define FCTOOL_INVALID_VALUE_(T) values[SpecificType<T>::Type] = Format(Trait<T>::InvalidValue);
    SORVO_VALUE_TYPES(FCTOOL_INVALID_VALUE_)
#undef FCTOOL_INVALID_VALUE_
    return values;
}

int RunTypes(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: fctool menu types\n");
        return 2;
    }
    UseCHeapForMenuEngine();
    sorvo::objecttypemanager::Initialize();
    const std::map<const sorvo::BaseObject::ObjectTypeInfo*, std::string> invalidValues = InvalidValues();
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

/*
 * Turns menu engine values into text through a set of Format overloads, one for each kind of
 * value. The two public functions expand the engine's list of value types with a macro, and
 * overload resolution picks the form for each type. A type added to that list therefore needs a
 * Format that accepts it, and a change to an overload shows in both functions.
 */
#include "tools/fctool/menu_values.h"

#include <cinttypes>
#include <cstring>
#include <type_traits>

#include "menu_engine/core/specifictype.h"
#include "menu_engine/core/stringutil.h"
#include "tools/lib/text_format.h"

namespace {

std::string Format(bool b) { return b ? "true" : "false"; }
std::string Format(int i) { return FormatText("%d", i); }
std::string Format(short s) { return FormatText("%d", s); }
std::string Format(unsigned short us) { return FormatText("%u", us); }
std::string Format(float f) {
    // Only a NaN differs from itself. Its bits are printed because %g would not tell one NaN from
    // another, as in nan:0x7FC00000.
    if (f == f) return FormatText("%g", static_cast<double>(f));
    unsigned int bits;
    std::memcpy(&bits, &f, sizeof bits);
    return FormatText("nan:0x%08X", bits);
}
std::string Format(sorvo::Id id) { return FormatText("0x%08X", id.GetValue()); }
std::string Format(const sorvo::BasicString<char>& s) { return "\"" + std::string(s.c_str()) + "\""; }
std::string Format(const sorvo::BasicString<unsigned short>& s) { return Format(sorvo::StringUtil::ToAnsi(s)); }
std::string Format(sorvo::ScreenColor color) { return FormatText("0x%08X", color.GetValue()); }
// The overloads for the component types must stand above this template: for a built-in type such
// as float, one declared later is not found.
template <class T>
std::string Format(const sorvo::Vector2D<T>& v) {
    return "(" + Format(v.x) + ", " + Format(v.y) + ")";
}
// The order printed is left, right, top, bottom.
std::string Format(const sorvo::Rect2D<short>& r) {
    return "(" + Format(r.left) + ", " + Format(r.right) + ", " + Format(r.top) + ", " + Format(r.bottom) + ")";
}
std::string Format(const sorvo::Region& r) {
    return "(" + Format(r.fOffsetX) + ", " + Format(r.fOffsetY) + ", " + Format(r.fTilingX) + ", " + Format(r.fTilingY) +
           ")";
}
// Without this overload a plain object pointer would convert to bool and print as "true".
std::string Format(const void* p) { return p ? FormatText("0x%" PRIXPTR, reinterpret_cast<uintptr_t>(p)) : "null"; }
std::string Format(const sorvo::DataPtr<sorvo::EngineObject>& p) { return Format(static_cast<const void*>(p.Get())); }
std::string Format(sorvo::ControllerDirectionKey key) { return FormatText("%u", key.GetKey()); }
std::string Format(sorvo::InputType controller) { return FormatText("%u", static_cast<unsigned int>(controller)); }
// Taken by enums without an overload of their own; on an equal match the ordinary function wins
// over the template.
template <class E, class = std::enable_if_t<std::is_enum<E>::value>>
std::string Format(E value) {
    return FormatText("%d", static_cast<int>(value));
}

}  // namespace

std::string MenuValueText(const sorvo::AnonymousType& value) {
    using namespace sorvo;  // the list names the types as seen from the engine's namespace
// One test per listed type; the first cast that succeeds returns its text. A void value matches
// none and falls through to the empty text.
#define FCTOOL_VALUE_TEXT_(T) \
    if (const SpecificType<T>* held = cast<SpecificType<T>>(&value)) return Format(held->GetValue());
    SORVO_VALUE_TYPES(FCTOOL_VALUE_TEXT_)
#undef FCTOOL_VALUE_TEXT_
    return std::string();
}

std::map<const sorvo::BaseObject::ObjectTypeInfo*, std::string> MenuInvalidValueTexts() {
    using namespace sorvo;
    std::map<const BaseObject::ObjectTypeInfo*, std::string> values;
    // Void holds no value that Format could take, so its entry is written by hand.
    values[SpecificType<void>::Type] = "-";
#define FCTOOL_INVALID_VALUE_(T) values[SpecificType<T>::Type] = Format(Trait<T>::InvalidValue);
    SORVO_VALUE_TYPES(FCTOOL_INVALID_VALUE_)
#undef FCTOOL_INVALID_VALUE_
    return values;
}

/*
 * Lets a menu action override one property of an element while the menu runs. Execute reads the
 * target, the property's name and the value from the action's user data, PropertyNamed finds the
 * property, and ValueOf turns the value into the type that property holds. A step that fails
 * prints a line through Report and ends the action.
 */
#include "tools/lib/menu_property_action.h"

#include <cstring>

#include "foundation/error.h"
#include "menu_engine/core/genericproperty.h"
#include "menu_engine/core/specifictype.h"
#include "menu_engine/core/variant.h"
#include "menu_engine/document/area.h"
#include "menu_engine/widgets/widgetbase.h"

SORVO_DEFINE_TYPE(ToolSetPropertyAction, sorvo::Action);

// ToolMenuEngine::Start registers this under kName, so that packages can name the action.
sorvo::Action* ToolSetPropertyAction::CreateObject() { return new ToolSetPropertyAction; }

namespace {

using sorvo::AnonymousType;
using sorvo::RefPtr;
using sorvo::SpecificType;
using sorvo::Variant;

// The property whose id text is the name; NONE when none has it.
sorvo::genericproperty::Type PropertyNamed(const char* szName) {
    // The match is exact, case included, and index 0 is not searched.
    for (unsigned int i = 1; i < sorvo::genericproperty::COUNT; ++i)
        if (std::strcmp(sorvo::genericproperty::GetProperty(i).GetIdText(), szName) == 0)
            return static_cast<sorvo::genericproperty::Type>(i);
    return sorvo::genericproperty::NONE;
}

// Integers and booleans stand in for each other. A float does not count, so only a float property
// takes one.
bool IsNumber(const Variant& value) {
    return value.GetType() == Variant::TYPE_INT32 || value.GetType() == Variant::TYPE_BOOL;
}

// Call only after IsNumber: whatever is not a boolean is read as an int32.
int NumberOf(const Variant& value) {
    return value.GetType() == Variant::TYPE_BOOL ? (value.GetBool() ? 1 : 0) : value.GetInt32();
}

// The value as the type holds it; null when the type cannot take it.
RefPtr<AnonymousType> ValueOf(const AnonymousType::ObjectTypeInfo* poType, const Variant& value) {
    if (!poType) return RefPtr<AnonymousType>();
    if (poType == SpecificType<bool>::Type && IsNumber(value)) return sorvo::MakeValue(NumberOf(value) != 0);
    if (poType == SpecificType<int>::Type && IsNumber(value)) return sorvo::MakeValue(NumberOf(value));
    if (poType == SpecificType<float>::Type) {
        if (value.GetType() == Variant::TYPE_FLOAT32) return sorvo::MakeValue(value.GetFloat32());
        if (IsNumber(value)) return sorvo::MakeValue(static_cast<float>(NumberOf(value)));
    }
    // The number is a place in the type's entry list, not the enumerator's own value: with three
    // entries, 0 to 2 pick one, while -1 or 3 falls through to null.
    if (poType->IsEnumeratedType() && IsNumber(value)) {
        const sorvo::Vector<RefPtr<AnonymousType>> entries = poType->GetEnumeratedTypeEntries();
        const int iPlace = NumberOf(value);
        if (iPlace >= 0 && static_cast<size_t>(iPlace) < entries.size()) return entries[static_cast<size_t>(iPlace)];
    }
    return RefPtr<AnonymousType>();
}

// How a line names the element: its Id and its widget's kind.
void Report(const sorvo::Element* poElement, const char* szProperty, const char* szWhat) {
    // The element may be null, since Execute also reports a target it could not find; the line
    // then shows id 0.
    const sorvo::Widget* poWidget = poElement ? poElement->GetWidget() : nullptr;
    scr_printf("SetProperty: element 0x%08X (%s): %s %s\n", poElement ? poElement->GetId().GetValue() : 0u,
               poWidget ? poWidget->GetType()->GetName() : "no widget", szProperty, szWhat);
}

}  // namespace

bool ToolSetPropertyAction::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::Element* poTarget = nullptr;
    sorvo::BasicString<char> name;
    // The target is looked up first; if that fails the property is not read, and the report shows
    // an empty name.
    if (!GetUserDataElement(sorvo::BasicString<char>("Target"), poTarget) ||
        !GetUserDataString(sorvo::BasicString<char>("Property"), name)) {
        Report(poTarget, name.c_str(), "not written: the action names no element or no property");
        return false;
    }
    const sorvo::genericproperty::Type eId = PropertyNamed(name.c_str());
    if (eId == sorvo::genericproperty::NONE) {
        Report(poTarget, name.c_str(), "is no property");
        return false;
    }
    const Variant* poValue = GetUserData(sorvo::Id::Hash("Value"));
    const RefPtr<AnonymousType> value =
        poValue ? ValueOf(sorvo::genericproperty::GetProperty(eId).GetValueType(), *poValue) : RefPtr<AnonymousType>();
    // A missing "Value" item ends here too, with the same message as a value of the wrong type.
    // The check must come before *value below.
    if (!value.GetPtr()) {
        Report(poTarget, name.c_str(), "not written: its type takes no such value");
        return false;
    }
    if (!poTarget->OverrideProperty(sorvo::DetailedProperty(eId), *value, sorvo::StateOverride::NO_INTERPOLATION))
        Report(poTarget, name.c_str(), "not written: the element has no such property");
    // Success returns false as well, so only the printed lines tell a failure apart.
    return false;
}

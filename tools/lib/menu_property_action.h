// The tools' menu action that writes one property of an element, so that a demo package can show
// what a property changes: "Target" (an element link), "Property" (the property's id text, such as
// "OUTLINE_FLAG") and "Value" (a bool, an integer or a float, as the property's value type takes
// it; an integer names an enumerated value by its place in the type's order, the value itself for
// the modes). A property the element does not publish, a name no property has or a value its type
// cannot take writes nothing: one line on the debug text, and the event's later actions run.
// ToolMenuEngine registers it as "SetProperty"; the game does not know it.
#pragma once
#include "menu_engine/document/action.h"

class ToolSetPropertyAction : public sorvo::Action {
    SORVO_OBJECT(ToolSetPropertyAction, sorvo::Action)
public:
    static constexpr const char* kName = "SetProperty";
    static sorvo::Action* CreateObject();
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;
};

// Action executers: what runs an element's actions when its events fire, one kind per kind of
// element (events, inputs, focusables, pages, page instances, list boxes, edit boxes, sliders).
// Stand-in until the executers are built: the type records and pools; no kind adds anything to
// its base at construction.
#pragma once
#include "menu_engine/core/memorypool.h"
#include "menu_engine/document/engineobject.h"

namespace sorvo {

class ActionExecuter : public EngineObject {
    SORVO_OBJECT(ActionExecuter, EngineObject)
    SORVO_POOLED(ActionExecuter)
public:
    void Accept(Visitor&) override {}
    void Accept(ConstVisitor&) const override {}
};

#define SORVO_EXECUTER_KIND_(Class, Base) \
    class Class : public Base {           \
        SORVO_OBJECT(Class, Base)         \
        SORVO_POOLED(Class)               \
    };
SORVO_EXECUTER_KIND_(ActionExecuterEvent, ActionExecuter)
SORVO_EXECUTER_KIND_(ActionExecuterInputable, ActionExecuterEvent)
SORVO_EXECUTER_KIND_(ActionExecuterFocusable, ActionExecuterInputable)
SORVO_EXECUTER_KIND_(ActionExecuterPage, ActionExecuterInputable)
SORVO_EXECUTER_KIND_(ActionExecuterPageInstance, ActionExecuterFocusable)
SORVO_EXECUTER_KIND_(ActionExecuterListbox, ActionExecuterFocusable)
SORVO_EXECUTER_KIND_(ActionExecuterEditbox, ActionExecuterFocusable)
SORVO_EXECUTER_KIND_(ActionExecuterSlider, ActionExecuterFocusable)
#undef SORVO_EXECUTER_KIND_

}  // namespace sorvo

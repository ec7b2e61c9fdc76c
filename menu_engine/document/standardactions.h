// The engine's own actions, registered with the action server at start-up: timeline control
// (stop an area, start it, jump to a frame or a keyframe) and page navigation (push and pop
// pages). Each overrides only Execute, which never stops the later actions of an event (false).
// Parameters: Stop (0: area link); Continue ("Area to start": area link); PushPage (0: page link,
// 1: top level, 2: priority, 3: select the default elements); PopPage (0: priority); GotoFrameIndex
// ("Area": area link, "Frame": frame, 0 when missing); GotoKeyframe (0: keyframe link). Priorities
// are their low 8 bits taken as signed. The output flag of Stop, GotoFrameIndex and GotoKeyframe
// is the result of the area's SetTime (false when they do not call it). A push whose page no
// loaded package holds tells the page stack (ReportMissingPage) and pushes nothing.
#pragma once
#include "menu_engine/document/action.h"

// X(Class) for each of the six classes, in registration order.
#define SORVO_STANDARD_ACTIONS(X) \
    X(ActionStop) X(ActionContinue) X(ActionPushPage) X(ActionPopPage) X(ActionGotoFrameIndex) X(ActionGotoKeyFrame)

namespace sorvo {

#define SORVO_STANDARD_ACTION_(Class)                                  \
    class Class : public Action {                                      \
        SORVO_OBJECT(Class, Action)                                    \
    public:                                                            \
        static Action* CreateObject();                                 \
        bool Execute(ActionIOState* poPayload, bool& rbOutput) override; \
    };
SORVO_STANDARD_ACTIONS(SORVO_STANDARD_ACTION_)
#undef SORVO_STANDARD_ACTION_

// A page push whose link names a package and a page that no loaded package holds: true, with the
// two Ids. False for another action and for a push without a page link.
bool PushesMissingPage(const Action* poAction, Id& roPackage, Id& roPage);

}  // namespace sorvo

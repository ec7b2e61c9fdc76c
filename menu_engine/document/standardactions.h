// The engine's own actions, registered with the action server at start-up: timeline control
// (stop an area, start it, jump to a frame or a keyframe) and page navigation (push and pop
// pages). Each overrides only Execute, which never stops the later actions of an event.
// Stand-in until the built-in actions are built: each Execute does nothing and returns false.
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

}  // namespace sorvo

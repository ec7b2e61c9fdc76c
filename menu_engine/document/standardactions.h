// The engine's own actions, registered with the action server at start-up: timeline control
// (stop an area, start it, jump to a frame or a keyframe) and page navigation (push and pop
// pages). Each overrides only Execute, which never stops the later actions of an event.
// Stand-in until the built-in actions are built: each Execute does nothing and returns false.
#pragma once
#include "menu_engine/document/action.h"

namespace sorvo {

#define SORVO_STANDARD_ACTION_(Class)                                  \
    class Class : public Action {                                      \
        SORVO_OBJECT(Class, Action)                                    \
    public:                                                            \
        static Action* CreateObject();                                 \
        bool Execute(ActionIOState* poPayload, bool& rbOutput) override; \
    };
SORVO_STANDARD_ACTION_(ActionStop)
SORVO_STANDARD_ACTION_(ActionContinue)
SORVO_STANDARD_ACTION_(ActionPushPage)
SORVO_STANDARD_ACTION_(ActionPopPage)
SORVO_STANDARD_ACTION_(ActionGotoFrameIndex)
SORVO_STANDARD_ACTION_(ActionGotoKeyFrame)
#undef SORVO_STANDARD_ACTION_

}  // namespace sorvo

// Stand-in until the built-in actions are built.
#include "menu_engine/document/standardactions.h"

namespace sorvo {

#define SORVO_STANDARD_ACTION_(Class)                                      \
    SORVO_DEFINE_TYPE(Class, Action);                                      \
    Action* Class::CreateObject() { return new Class; }                    \
    bool Class::Execute(ActionIOState* poPayload, bool& rbOutput) {        \
        return Action::Execute(poPayload, rbOutput);                       \
    }
SORVO_STANDARD_ACTIONS(SORVO_STANDARD_ACTION_)
#undef SORVO_STANDARD_ACTION_

void ActionServer::RegisterStandardActions() {
    ReserveActionCount(GetNbEntries() + 6);
    RegisterAction("Stop", &ActionStop::CreateObject);
    RegisterAction("Continue", &ActionContinue::CreateObject);
    RegisterAction("PushPage", &ActionPushPage::CreateObject);
    RegisterAction("PopPage", &ActionPopPage::CreateObject);
    RegisterAction("GotoFrameIndex", &ActionGotoFrameIndex::CreateObject);
    RegisterAction("GotoKeyframe", &ActionGotoKeyFrame::CreateObject);
}

}  // namespace sorvo

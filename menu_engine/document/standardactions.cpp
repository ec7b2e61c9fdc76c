// The built-in actions. A missing target (no link, a link to nothing, a parameter missing or of
// another kind) makes an action do nothing.
#include "menu_engine/document/standardactions.h"

#include "menu_engine/core/engine.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/page.h"

namespace sorvo {

// The class list in the header drives both the declarations there and these definitions, so a
// class added to it gets its type and factory here. Its Execute and its registration are still
// written by hand.
#define SORVO_STANDARD_ACTION_(Class) \
    SORVO_DEFINE_TYPE(Class, Action); \
    Action* Class::CreateObject() { return new Class; }
SORVO_STANDARD_ACTIONS(SORVO_STANDARD_ACTION_)
#undef SORVO_STANDARD_ACTION_

namespace {

// The low 8 bits as a signed value: 300 gives 44, 200 gives -56.
signed char Priority(int iValue) { return static_cast<signed char>(static_cast<unsigned char>(iValue & 0xFF)); }

// The last area of the positional area link; null when there is none.
Area* LinkedArea(const Action& roAction, unsigned int uiParameter) {
    // The link is read only after the lookup succeeds; until then it is null.
    FullLink* poLink = nullptr;
    return roAction.GetParameterAreaLink(uiParameter, poLink) ? poLink->GetLastArea() : nullptr;
}

// Null when there is no engine, which the push and pop actions test before use.
PageStack* EnginePageStack() {
    Engine* poEngine = Engine::S();
    return poEngine ? &poEngine->GetPageStack() : nullptr;
}

}  // namespace

// Playing is switched off before the time is set. Without a payload, or with a negative time, the
// area halts where it is and the output stays false. The sign test must precede the cast, since -1
// would turn into a huge unsigned time.
bool ActionStop::Execute(ActionIOState* poPayload, bool& rbOutput) {
    rbOutput = false;
    Area* poArea = LinkedArea(*this, 0);
    if (!poArea) return false;
    poArea->SetPlaying(false, false);
    // As a keyframe action: halt exactly at the keyframe, without running its actions again.
    if (poPayload && poPayload->m_iTime >= 0)
        rbOutput = poArea->SetTime(static_cast<unsigned int>(poPayload->m_iTime), false, false);
    return false;
}

// Resumes playing without setting a time, and leaves the output flag as the caller passed it.
bool ActionContinue::Execute(ActionIOState*, bool&) {
    Area* poArea = nullptr;
    if (GetUserDataArea(BasicString<char>("Area to start"), poArea) && poArea) poArea->SetPlaying(true, false);
    return false;
}

// Two Ids in the link but no area found for them mark the page as missing. Both Ids are written
// before the page Id is checked, so they count only when the result is true.
bool PushesMissingPage(const Action* poAction, Id& roPackage, Id& roPage) {
    FullLink* poLink = nullptr;
    if (!cast<ActionPushPage>(poAction) || !poAction->GetParameterAreaLink(0, poLink) ||
        poLink->GetObjectCount() != 2 || poLink->GetLastArea())
        return false;
    roPackage = poLink->GetObjectId(0);
    roPage = poLink->GetObjectId(1);
    return roPage.IsValid();
}

bool ActionPushPage::Execute(ActionIOState*, bool&) {
    Page* poPage = cast<Page>(LinkedArea(*this, 0));
    bool bTopLevel = false;
    int iPriority = 0;
    bool bSelectDefaults = false;
    PageStack* poStack = EnginePageStack();
    Id oPackage, oPage;
    // Reported before the other parameters are read, so a missing page is made known even when one
    // of those is absent.
    if (!poPage && poStack && PushesMissingPage(this, oPackage, oPage)) poStack->ReportMissingPage(oPackage, oPage);
    if (!poPage || !GetParameterBool(1, bTopLevel) || !GetParameterInt32(2, iPriority) ||
        !GetParameterBool(3, bSelectDefaults))
        return false;
    if (!poStack) return false;
    // The defaults are selected after the push, for the controllers the stack then gives as
    // active.
    poStack->Push(poPage, bTopLevel, Priority(iPriority));
    if (bSelectDefaults) poPage->SelectDefaultElements(poStack->GetActiveControllers());
    return false;
}

// Uses the same narrowing as the push, so a page pushed with priority 300 and a pop with 44 name
// the same level.
bool ActionPopPage::Execute(ActionIOState*, bool&) {
    int iPriority = 0;
    PageStack* poStack = EnginePageStack();
    if (!GetParameterInt32(0, iPriority) || !poStack) return false;
    poStack->Pop(false, Priority(iPriority), false);
    return false;
}

bool ActionGotoFrameIndex::Execute(ActionIOState* poPayload, bool& rbOutput) {
    rbOutput = false;
    Area* poArea = nullptr;
    if (!GetUserDataArea(BasicString<char>("Area"), poArea) || !poArea) return false;
    int iFrame = 0;
    // A missing frame leaves 0, the start of the area, but one that exists and is not an integer
    // ends the action.
    if (IsUserDataExisting(Id::Hash("Frame")) && !GetUserDataInteger(BasicString<char>("Frame"), iFrame)) return false;
    const unsigned short usTimePerFrame = poArea->GetTimePerFrame();
    // Run by the area's own element at the frame it goes to: halt there. Without a time per
    // frame there is no frame to compare.
    if (poPayload && usTimePerFrame != 0 && iFrame == poPayload->m_iTime / static_cast<int>(usTimePerFrame)) {
        // Integer division maps a time to its frame: with 40 per frame, time 130 lies in frame 3.
        // The halt applies only when the calling element is found in the target area, so a jump
        // made from another area does not stop it.
        const Element* poCaller = cast<Element>(GetParent());
        if (poCaller && poArea->FindElementIndex(poCaller) >= 0) poArea->SetPlaying(false, false);
    }
    const unsigned int uiTime = static_cast<unsigned int>(iFrame) * usTimePerFrame;
    // The time is set even after the halt above, which moves the area to the start of the frame:
    // frame 3 at 40 per frame gives 120.
    rbOutput = poArea->SetTime(uiTime, true, false);
    return false;
}

bool ActionGotoKeyFrame::Execute(ActionIOState* poPayload, bool& rbOutput) {
    rbOutput = false;
    FullLink* poLink = nullptr;
    if (!GetParameterKeyframeLink(0, poLink)) return false;
    Area* poArea = poLink->GetLastArea();
    Element* poElement = poLink->GetLastElement();
    const Keyframe* poKeyframe = poLink->GetKeyframe();
    if (!poArea || !poKeyframe) return false;
    // The halt needs the action to belong to the very element the link names, and that element to
    // be on the target frame already. SetTime is then not called, so the output stays false.
    if (poPayload && poPayload->m_iTime > -1 && poElement && GetParent() == poElement) {
        const Keyframe* poCurrent = poElement->GetCurrentKeyframe();
        if (poCurrent && poCurrent->GetFrameIdx() == poKeyframe->GetFrameIdx()) {
            // Already on the target keyframe: halt there.
            poArea->SetPlaying(false, false);
            return false;
        }
    }
    // Keyframes store a frame index, not a time: index 10 at 40 per frame gives 400.
    const unsigned int uiTime = static_cast<unsigned int>(poKeyframe->GetFrameIdx()) * poArea->GetTimePerFrame();
    rbOutput = poArea->SetTime(uiTime, true, false);
    return false;
}

// The reservation adds to the entries already present, and its 6 must match the number of
// registrations below. The strings are the lookup names and may differ from the class names, as in
// "GotoKeyframe".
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

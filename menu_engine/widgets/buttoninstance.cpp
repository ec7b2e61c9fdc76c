// Button instances: the element's state shown through the button area, and keys and the pointer
// turned into selection moves, presses, activations and escapes.
#include "menu_engine/core/input.h"
#include "menu_engine/core/keymapper.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/page.h"
#include "menu_engine/states/timingstrategy.h"
#include "menu_engine/widgets/areainstance.h"

namespace sorvo {

// Translates input into calls on a Focusable and requests in the MessageData, and mirrors the
// button area's timing in the instance. A matching key press marks the element pressed, and the
// release is what activates or escapes it. Pointer handlers keep over and pressed flags per
// controller, and the release reads the over flag to decide on activation. UpdateState stores the
// next timing stop, which later PropagateTime calls test. Without a key mapper no key matches.
bool ButtonInstance::IsMatchingKey(ActionCode eCode, const KeyInput& roKey) {
    const KeyMapper* poMapper = KeyMapper::S();
    return poMapper && poMapper->IsMatchingKeyButtonInstance(eCode, roKey);
}

// SetState has to come first: the time, the next stop and the playing flag are read back from the
// button, and would otherwise belong to the previous state.
void ButtonInstance::UpdateState(Focusable* poElement, bool bExecuteActions) {
    Button* poButton = cast<Button>(GetLink().GetArea());
    if (!poElement || !poButton) return;
    const TimingStrategy* poStrategy = GetLink().GetTimingStrategy();
    const bool bStart = poStrategy && poStrategy->StartPlayingOnStateChange();
    poButton->SetState(poElement->GetStateIndex(), bExecuteActions, bStart);
    SetTime(poButton->GetTime());
    m_uiNextStop = poButton->GetNextTimingStop(poButton->GetTime());
    SetPlaying(poButton->IsPlaying());
}

bool ButtonInstance::PropagateTime(unsigned int, bool, bool) { return false; }

bool ButtonInstance::PropagateTime(unsigned int uiTime, unsigned int uiElapsed, bool bExecuteActions) {
    // Summed in 64 bits so that a late time cannot wrap: 4294967290 + 10 would give 4 in 32 bits
    // and miss the stop.
    const unsigned long long ullReached = static_cast<unsigned long long>(GetTime()) + uiElapsed;
    // Clears playing in the step that crosses the stop: time 90 with 15 elapsed reaches 105, past
    // a stop at 100. A time already at the stop fails the strict test.
    if (IsPlaying() && GetTime() < m_uiNextStop && ullReached >= m_uiNextStop) SetPlaying(false);
    return AutonomousAreaInstance::PropagateTime(uiTime, uiElapsed, bExecuteActions);
}

bool ButtonInstance::OnKeyDown(Focusable* poElement, const KeyInput& roInput, MessageData& roMessage) {
    if (!poElement) return false;
    for (int iCode = UP; iCode <= RIGHT; ++iCode) {
        if (IsMatchingKey(static_cast<ActionCode>(iCode), roInput)) {
            // The cast carries the number over, so the codes UP to RIGHT must have the same values
            // as their directions.
            roMessage.SetSelectionDirection(static_cast<Direction::Type>(iCode));
            return true;
        }
    }
    if (!IsMatchingKey(ACTIVATE, roInput) && !IsMatchingKey(ESCAPE, roInput)) return false;
    // A repeat, or a press while a key or the pointer already holds the element, is swallowed.
    if (poElement->IsCapturePossible(&roInput)) {
        roMessage.SetKeyCapture();
        poElement->SetPressed(roInput.GetController(), true);
    }
    return true;
}

bool ButtonInstance::OnKeyUp(Focusable* poElement, const KeyInput& roInput, MessageData& roMessage) {
    if (!poElement) return false;
    const bool bActivate = IsMatchingKey(ACTIVATE, roInput);
    if (!bActivate && !IsMatchingKey(ESCAPE, roInput)) return false;
    // Capture and pressed flag are dropped before the cancel test, so a cancelled release does not
    // leave the element held.
    roMessage.ReleaseKeyCapture();
    poElement->SetPressed(roInput.GetController(), false);
    if (roMessage.IsCanceling()) return true;
    if (bActivate)
        poElement->Activate();
    else
        poElement->Escape();
    return true;
}

bool ButtonInstance::OnMouseDown(Focusable* poElement, const MouseInput& roInput, MessageData&) {
    if (!poElement || !(roInput.GetButtonFlags() & kMainButton)) return false;
    poElement->SetPressed(roInput.GetController(), true);
    return true;
}

bool ButtonInstance::OnMouseUp(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) {
    if (!poElement || !(roInput.GetButtonFlags() & kMainButton)) return false;
    const InputType controller = roInput.GetController();
    poElement->SetPressed(controller, false);
    if (roMessage.IsCanceling()) return true;
    if (poElement->IsOver(controller)) {
        // Selection is requested before the activation, and skipped when this controller already
        // has the element selected.
        const Page* poPage = poElement->GetPage();
        if (!poPage || poPage->GetSelected(controller) != poElement) roMessage.SetSelection();
        poElement->Activate();
    }
    // Released elsewhere (or the activation took the pointer away): the page finds what is under
    // the pointer now.
    if (!poElement->IsOver(controller)) roMessage.ScheduleMouseMove();
    return true;
}

bool ButtonInstance::OnMouseEnter(Focusable* poElement, const MouseInput& roInput, MessageData&) {
    if (!poElement) return false;
    poElement->SetOver(roInput.GetController(), true);
    return true;
}

bool ButtonInstance::OnMouseLeave(Focusable* poElement, const MouseInput& roInput, MessageData&) {
    if (!poElement) return false;
    poElement->SetOver(roInput.GetController(), false);
    return true;
}

}  // namespace sorvo

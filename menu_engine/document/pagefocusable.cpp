/*
 * Lets an element that shows a page inside another page act as a focusable of the outer page,
 * while the inner page keeps its own selection for a controller. State queries combine the
 * element's own answer with what the inner page holds. Input is announced to the element's own
 * handlers first, then goes to the inner page if the element may take it, with mouse positions
 * converted to inner coordinates. Selection works from outside inwards: a path is filled one depth
 * at a time, and setting or removing it passes from this element to its page.
 */
#include "menu_engine/document/action.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/handler.h"
#include "menu_engine/document/page.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/pageinstance.h"

namespace sorvo {

namespace {

// The action event of a page-instance entry.
constexpr unsigned int kEventEnterPageInstance = 15;

}  // namespace

// May be null, so the users of this method test the result before calling through it.
PageInstance* PageFocusable::GetPageInstance() const { return cast<PageInstance>(GetWidget()); }

Page* PageFocusable::GetContainedPage() const {
    const PageInstance* poInstance = GetPageInstance();
    return poInstance ? poInstance->GetContainedPage() : nullptr;
}

// The test comes in as a member pointer so that one loop serves pressed, selected and over. The
// first match ends the search; a missing page or one without focusables gives false.
bool PageFocusable::InnerFocusable(bool (Focusable::*pfTest)(InputType) const, InputType controller) const {
    const Page* poPage = GetContainedPage();
    if (!poPage) return false;
    for (Page::ConstFocusableIterator it(*poPage); !it.EndOfList(); ++it)
        if (((*it)->*pfTest)(controller)) return true;
    return false;
}

// Being the default here also needs a default element inside; otherwise choosing this element
// would lead to no default within its page.
bool PageFocusable::IsDefault(InputType controller) const {
    const Page* poPage = GetContainedPage();
    return Focusable::IsDefault(controller) && poPage && poPage->GetDefaultElement(controller);
}

// A page whose focusables are all disabled, or that has none, makes this element disabled too,
// whatever its own setting says.
bool PageFocusable::IsEnabled() const {
    const Page* poPage = GetContainedPage();
    if (!Focusable::IsEnabled() || !poPage) return false;
    for (Page::ConstFocusableIterator it(*poPage); !it.EndOfList(); ++it)
        if ((*it)->IsEnabled()) return true;
    return false;
}

bool PageFocusable::IsPressed(InputType controller) const {
    return Focusable::IsPressed(controller) && InnerFocusable(&Focusable::IsPressed, controller);
}

// The element's own flag is not enough: with the flag set but nothing selected inside, this is
// false and SetFocus still does its work.
bool PageFocusable::IsSelected(InputType controller) const {
    return Focusable::IsSelected(controller) && InnerFocusable(&Focusable::IsSelected, controller);
}

bool PageFocusable::IsOver(InputType controller) const {
    return Focusable::IsOver(controller) && InnerFocusable(&Focusable::IsOver, controller);
}

// Outer flag first, then the inner page's remembered element, then the notification, so handlers
// run once both levels are updated. Returns false at once when already selected, so no second
// notification is sent.
bool PageFocusable::SetFocus(InputType controller) {
    if (IsSelected(controller)) return false;
    SetSelected(controller, true);
    if (Page* poPage = GetContainedPage())
        if (Focusable* poInner = poPage->GetSelected(controller)) poInner->SetFocus(controller);
    return NotifySetFocus();
}

// The selected test must come before the flag is cleared, as it reads that flag. The inner element
// loses focus through its own KillFocus; the inner page's record is not cleared here, which is
// left to RecursivelyRemoveSelection.
bool PageFocusable::KillFocus(InputType controller) {
    if (!IsSelected(controller)) return false;
    SetSelected(controller, false);
    if (Page* poPage = GetContainedPage())
        if (Focusable* poInner = poPage->GetSelected(controller)) poInner->KillFocus(controller);
    return NotifyKillFocus();
}

// ---- Input ----

Page* PageFocusable::InputPage(InputType controller) const {
    // Null tells the callers not to forward the input: the widget is missing or has input
    // processing off, the element is not selectable for this controller, or there is no inner
    // page.
    const Widget* poWidget = GetWidget();
    if (!poWidget || !poWidget->IsInputProcessingEnabled() || !PageUtil::IsElementSelectable(this, controller))
        return nullptr;
    return GetContainedPage();
}

// The notification comes before the InputPage test, so this element's handlers hear the key even
// when the inner page may not. The result is the inner page's alone, false when nothing was
// forwarded.
bool PageFocusable::KeyDown(const KeyInput& roKey, MessageData& roData) {
    NotifyKeyDown(roKey);
    Page* poPage = InputPage(roKey.GetController());
    return poPage && poPage->KeyDown(roKey, roData);
}

bool PageFocusable::KeyUp(const KeyInput& roKey, MessageData& roData) {
    NotifyKeyUp(roKey);
    Page* poPage = InputPage(roKey.GetController());
    return poPage && poPage->KeyUp(roKey, roData);
}

// Undoes the instance's current transform, taking a point from outer to inner coordinates. For a
// state that merely shifts by (100, 50), the point (130, 70) becomes (30, 20). Without a current
// state the position stays as it is.
void PageFocusable::TransformInput(MouseInput& roMouse) const {
    const PageInstance* poInstance = GetPageInstance();
    const State* poState = poInstance ? poInstance->GetCurrentState() : nullptr;
    if (!poState) return;
    Vector2D<short> position = roMouse.GetPosition();
    poState->InverseTransform(&position);
    roMouse.SetPosition(position);
}

bool PageFocusable::ToPage(const MouseInput& roMouse, MessageData& roData,
                           bool (Page::*pfOperation)(const MouseInput&, MessageData&)) {
    Page* poPage = InputPage(roMouse.GetController());
    if (!poPage) return false;
    // Work on a copy: the caller's event must keep its outer coordinates, and each nested level
    // converts its own copy once more.
    MouseInput local = roMouse;
    TransformInput(local);
    return (poPage->*pfOperation)(local, roData);
}

bool PageFocusable::MouseDown(const MouseInput& roMouse, MessageData& roData) {
    NotifyMouseDown(roMouse);
    return ToPage(roMouse, roData, &Page::MouseDown);
}

bool PageFocusable::MouseUp(const MouseInput& roMouse, MessageData& roData) {
    NotifyMouseUp(roMouse);
    return ToPage(roMouse, roData, &Page::MouseUp);
}

bool PageFocusable::MouseDoubleClick(const MouseInput& roMouse, MessageData& roData) {
    NotifyMouseDoubleClick(roMouse);
    return ToPage(roMouse, roData, &Page::MouseDoubleClick);
}

// Repeats the steps of ToPage because Page::MouseMove takes a third argument and so does not fit
// the member pointer that ToPage accepts.
bool PageFocusable::MouseMove(const MouseInput& roMouse, MessageData& roData) {
    NotifyMouseMove(roMouse);
    Page* poPage = InputPage(roMouse.GetController());
    if (!poPage) return false;
    MouseInput local = roMouse;
    TransformInput(local);
    return poPage->MouseMove(local, roData, true);
}

bool PageFocusable::MouseEnter(const MouseInput& roMouse, MessageData& roData) {
    NotifyMouseEnter(roMouse);
    return ToPage(roMouse, roData, &Page::MouseEnter);
}

bool PageFocusable::MouseLeave(const MouseInput& roMouse, MessageData& roData) {
    NotifyMouseLeave(roMouse);
    return ToPage(roMouse, roData, &Page::MouseLeave);
}

// ---- Selection ----

bool PageFocusable::RecursivelyFillSelection(PageUtil::SelectionPath& roPath, unsigned int uiDepth,
                                             Direction::Type eDirection, bool& rbUnchanged) {
    // Chooses an element of the inner page for slot uiDepth, in this order: the path's own entry,
    // the page's kept selection, the enter notification, the default for the direction, the page's
    // default element, the first compatible one. The chosen element then fills the next slot.
    Page* poPage = GetContainedPage();
    if (!poPage) return false;
    const InputType controller = roPath.m_oController;
    // Only an element of the contained page may be chosen: another page's element would sit in
    // this page's selection record.
    auto usable = [&](const Focusable* poElement) {
        return poElement && poElement->GetParent() == poPage && PageUtil::IsElementSelectable(poElement, controller);
    };
    // A path shorter than this depth has no proposal here, which counts as null rather than
    // reading past its end.
    Focusable* poCandidate = uiDepth < roPath.m_oElements.size() ? roPath.m_oElements[uiDepth] : nullptr;
    // A kept selection is taken as it is.
    if (!usable(poCandidate)) poCandidate = poPage->GetSelected(controller);
    if (!poCandidate) {
        // Without a direction, the notification and the directional default are both skipped, and
        // the search starts at the page's default element.
        if (eDirection != Direction::NONE) {
            Page* poOuter = GetPage();
            Page* poTop = poOuter ? poOuter->FindTopPage() : nullptr;
            Focusable* poTopSelected = poTop ? poTop->GetSelected(controller) : nullptr;
            PageInstance* poTopInstance = poTopSelected ? cast<PageInstance>(poTopSelected->GetWidget()) : nullptr;
            // A true return may still leave the candidate null; the usable test below then goes on
            // to the defaults, just as after a false return.
            if (!NotifyEnterPageInstance(controller, poTopInstance, poTopSelected, poCandidate)) poCandidate = nullptr;
        }
        if (!usable(poCandidate)) {
            const PageInstance* poInstance = GetPageInstance();
            poCandidate = eDirection != Direction::NONE && poInstance ? poInstance->GetDefaultFocus(controller, eDirection)
                                                                      : nullptr;
        }
        if (!usable(poCandidate)) poCandidate = poPage->GetDefaultElement(controller);
        if (!usable(poCandidate)) poCandidate = poPage->FindFirstCompatibleElement(controller);
        // The result of the last search is checked for null alone, not by the usable test.
        if (!poCandidate) return false;
    }
    // Grows the path but never shortens it, so deeper entries remain as proposals for the levels
    // below. At depth 1, a path of size 1 grows to 2.
    if (roPath.m_oElements.size() < uiDepth + 1) roPath.m_oElements.resize(uiDepth + 1, nullptr);
    roPath.m_oElements[uiDepth] = poCandidate;
    // The slot is already written when a deeper level fails, so the path is complete only on a
    // true return.
    if (!poCandidate->RecursivelyFillSelection(roPath, uiDepth + 1, eDirection, rbUnchanged)) return false;
    // The path is unchanged only when this element, too, is its page's selection: coming back
    // to a kept inner selection is a change.
    const Page* poOuter = GetPage();
    rbUnchanged = rbUnchanged && poOuter && poOuter->InternalGetSelection(controller) == this;
    return true;
}

// This element is set before its page, which is handed the next depth because its selection lies
// one level further in.
void PageFocusable::RecursivelySetSelection(PageUtil::SelectionPath& roPath, unsigned int uiDepth) {
    Focusable::RecursivelySetSelection(roPath, uiDepth);
    if (Page* poPage = GetContainedPage()) poPage->InternalSetSelection(roPath, uiDepth + 1);
}

void PageFocusable::RecursivelyRemoveSelection(InputType controller) {
    Focusable::RecursivelyRemoveSelection(controller);
    if (Page* poPage = GetContainedPage()) poPage->InternalClearSelection(controller);
}

// Asks the event actions first and the handlers second, so a valid choice by an action wins. On
// false, rpoChosen is left untouched.
bool PageFocusable::NotifyEnterPageInstance(InputType controller, PageInstance* poTopInstance,
                                            Focusable* poTopSelected, Focusable*& rpoChosen) {
    PageInstance* poOwn = GetPageInstance();
    ActionIOState state;
    state.m_poPageInstance = poTopInstance;
    state.m_poFocusable = poTopSelected;
    state.m_poOwnPageInstance = poOwn;
    // Starts as null so that, when no action makes a choice, the test below fails and the handlers
    // are asked.
    state.m_poResult = nullptr;
    ExecuteEventActions(kEventEnterPageInstance, &state);
    // A choice outside the contained page is passed over: it would sit in that page's record.
    const Page* poPage = GetContainedPage();
    auto inPage = [poPage](const Focusable* poElement) { return poElement && poPage && poElement->GetParent() == poPage; };
    if (inPage(state.m_poResult)) {
        rpoChosen = state.m_poResult;
        return true;
    }
    // Handlers receive the instance by reference, so it must exist from here on; the actions above
    // got a pointer that may be null.
    if (!poOwn) return false;
    // The first added is asked first, unlike the other notifications.
    for (int i = 0; i < GetEventHandlerCount(); ++i) {
        EventHandler* poHandler = GetEventHandler(i);
        // Declared inside the loop so that a choice passed over from one handler cannot carry over
        // to the next.
        Focusable* poChosen = nullptr;
        if (!poHandler || !poHandler->EnterPageInstance(controller, poTopInstance, poTopSelected, *poOwn, poChosen))
            continue;
        // A handler that returns true without a choice ends the asking and leaves the decision to
        // the defaults. One that names an element of another page is passed over, and the next
        // handler is asked.
        if (!poChosen || inPage(poChosen)) {
            rpoChosen = poChosen;
            return true;
        }
    }
    return false;
}

}  // namespace sorvo
